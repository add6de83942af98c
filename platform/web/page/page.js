// The page around the program: it checks what the browser offers, takes the
// arguments from the address, loads the program, and does for it what
// web_page.js asks (DemoPage).
const Width = 320;
const Height = 200;
const SoundStartTimeoutMs = 1000;

const screen = document.getElementById('screen');
const consoleText = document.getElementById('console');
const canvas = document.getElementById('canvas');
const status = document.getElementById('status');
const timeline = document.getElementById('timeline');
const log = document.getElementById('log');

function say(line) {
  status.textContent = line;
}

// index.html?--clock=virtual&--seed=1 gives the arguments --clock=virtual
// --seed=1. A part whose %XX do not spell UTF-8 is no argument at all: it
// is given back as the reason, and nothing starts.
function argumentsFromAddress() {
  const query = location.search.replace(/^\?/, '');
  const args = [];
  for (const part of query.split('&').filter((text) => text !== '')) {
    try {
      args.push(decodeURIComponent(part.replace(/\+/g, ' ')));
    } catch {
      return { args: [], unreadable: part };
    }
  }
  return { args, unreadable: null };
}

// The page opened as a file never gets here (browsers load no module
// scripts from file://): index.html's own line says so.
function missingFeature() {
  if (typeof WebAssembly !== 'object') return 'This browser has no WebAssembly, which the demo needs to run.';
  if (typeof AudioContext !== 'function' || typeof AudioWorkletNode !== 'function') {
    return 'This browser has no Web Audio (or no AudioWorklet), which the demo needs for its music.';
  }
  return null;
}

// The frame: converted into a 320 x 200 picture, then drawn enlarged by
// whole factors without smoothing into the canvas, which the page scales.
const frame = document.createElement('canvas');
frame.width = Width;
frame.height = Height;
const frameContext = frame.getContext('2d');
const picture = frameContext.createImageData(Width, Height);
const picturePixels = new Uint32Array(picture.data.buffer);
const canvasContext = canvas.getContext('2d');

function fitCanvas() {
  if (pictureShown) {
    fitConsole(screen.getBoundingClientRect());
    return;
  }
  const scale = window.devicePixelRatio || 1;
  const box = screen.getBoundingClientRect();
  const width = Width * Math.max(1, Math.ceil(box.width * scale / Width));
  const height = Height * Math.max(1, Math.ceil(box.height * scale / Height));
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    drawFrame();
  }
  fitConsole(box);
}

// The text screen's cells: the font is sized from its advance as the page
// lays it out (DejaVu Sans Mono's is 0.602 em; another font's may differ),
// and what is left of the width after rounding is spread between the
// letters, so that 80 columns fill the width exactly.
const ProbeSizePx = 100;
const probe = document.createElement('span');
probe.className = 'probe';
probe.textContent = '0'.repeat(80);
screen.appendChild(probe);

function fitConsole(box) {
  probe.style.fontSize = `${ProbeSizePx}px`;
  const advance = probe.getBoundingClientRect().width / 80 / ProbeSizePx;
  const size = box.width / 80 / advance;
  probe.style.fontSize = `${size}px`;
  const spacing = (box.width - probe.getBoundingClientRect().width) / 80;
  consoleText.style.fontSize = `${size}px`;
  consoleText.style.letterSpacing = `${spacing}px`;
  consoleText.style.lineHeight = `${box.height / 25}px`;
}

function showFrame(pixels) {
  for (let i = 0; i < pixels.length; ++i) {
    const p = pixels[i];
    picturePixels[i] = 0xff000000 | ((p & 0xff) << 16) | (p & 0xff00) | ((p >>> 16) & 0xff);
  }
  frameContext.putImageData(picture, 0, 0);
  drawFrame();
}

// Also after the canvas is resized, which clears it: a paused show keeps
// its picture.
function drawFrame() {
  canvasContext.imageSmoothingEnabled = false;
  canvasContext.drawImage(frame, 0, 0, canvas.width, canvas.height);
}

// The CRT look (--look=crt): the program draws the monitor's picture at
// the canvas's size on the display, and the canvas takes it as it is. The
// canvas keeps that size until the next picture, which a resize asks for.
let pictureShown = false;

function displaySize() {
  const scale = window.devicePixelRatio || 1;
  const box = screen.getBoundingClientRect();
  return { width: Math.round(box.width * scale), height: Math.round(box.height * scale) };
}

function showPicture(bytes, width, height) {
  pictureShown = true;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  canvasContext.putImageData(new ImageData(bytes, width, height), 0, 0);
}

// The look's control below the picture: the page again with or without
// --look=crt in its address.
const LookArgument = '--look=crt';

function setUpLookControl(args) {
  const control = document.getElementById('crt-look');
  control.checked = args.some((a) => a.startsWith('--look=crt'));
  control.addEventListener('change', () => {
    const kept = location.search.replace(/^\?/, '').split('&').filter((part) => {
      if (part === '') return false;
      try {
        return !decodeURIComponent(part.replace(/\+/g, ' ')).startsWith('--look=');
      } catch {
        return true;
      }
    });
    if (control.checked) kept.push(encodeURIComponent(LookArgument));
    location.search = kept.length > 0 ? `?${kept.join('&')}` : '';
  });
}

// An end before anything was shown (the help, the version, a wrong
// argument) folds the empty picture away, so that its lines come first.
let screenUsed = false;

function foldUnusedScreen() {
  if (!screenUsed) screen.hidden = true;
}

// F9: the show stands still, and the page and its tab say so.
const PageTitle = document.title;
function showPaused(paused) {
  document.getElementById('paused').hidden = !paused;
  document.title = paused ? `${PageTitle} (paused)` : PageTitle;
}

// The gentle mode is an argument like the others: the box reloads the page
// with it or without it.
function offerGentleBox(args) {
  const box = document.getElementById('gentle');
  box.checked = args.includes('--gentle');
  box.addEventListener('change', () => {
    const kept = location.search.replace(/^\?/, '').split('&').filter((part) => part !== '' && part !== '--gentle');
    if (box.checked) kept.push('--gentle');
    location.search = kept.length > 0 ? `?${kept.join('&')}` : '';
  });
}

// Where the system asks for less motion, the page asks before the show
// whether to soften the flashes; the answer is the argument.
function chooseGentleness(args) {
  if (args.includes('--gentle') || !window.matchMedia('(prefers-reduced-motion: reduce)').matches) {
    return Promise.resolve(args);
  }
  const offer = document.getElementById('offer');
  offer.hidden = false;
  return new Promise((resolve) => {
    const choose = (gentle) => {
      offer.hidden = true;
      resolve(gentle ? [...args, '--gentle'] : args);
    };
    document.getElementById('offer-gentle').addEventListener('click', () => choose(true), { once: true });
    document.getElementById('offer-plain').addEventListener('click', () => choose(false), { once: true });
  });
}

function showCanvas(shown) {
  screenUsed = true;
  canvas.hidden = !shown;
  consoleText.hidden = shown;
}

// The text screen is drawn once per turn of the browser, whatever the
// program wrote in between.
let consoleShown = { text: '', column: 0, row: 0 };
let consoleDrawPending = false;

function escapeHtml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function drawConsole() {
  consoleDrawPending = false;
  const rows = consoleShown.text.split('\n').slice(0, 25);
  const html = rows.map((row, index) => {
    if (index !== consoleShown.row) return escapeHtml(row);
    const padded = row.padEnd(consoleShown.column + 1, ' ');
    const at = consoleShown.column;
    return escapeHtml(padded.slice(0, at)) + '<span class="cursor">' + escapeHtml(padded[at]) + '</span>' +
      escapeHtml(padded.slice(at + 1));
  });
  consoleText.innerHTML = html.join('\n');
}

function showConsole(text, column, row) {
  if (text.trim() !== '') screenUsed = true;
  consoleShown = { text, column, row };
  if (!consoleDrawPending) {
    consoleDrawPending = true;
    setTimeout(drawConsole, 0);
  }
}

// A turn for the browser: until the next animation frame (presents at the
// display's rate), else a message round trip, which unlike a timer is never
// held back.
// The program's end unwinds its stack with an ExitStatus, which stops at
// the turn that resumed it: there it is the normal end, not an error.
function resume(wakeUp) {
  try {
    wakeUp();
  } catch (thrown) {
    if (!thrown || thrown.name !== 'ExitStatus') throw thrown;
  }
}

const turnChannel = new MessageChannel();
const turnWakers = [];
turnChannel.port1.onmessage = () => resume(turnWakers.shift());

// A hidden page gets no animation frames: a timer at their usual rate stands in.
const HiddenFrameMs = 1000 / 60;

function yieldTurn(untilAnimationFrame, wakeUp) {
  if (untilAnimationFrame && document.visibilityState === 'visible') {
    requestAnimationFrame(() => resume(wakeUp));
  } else if (untilAnimationFrame) {
    setTimeout(() => resume(wakeUp), HiddenFrameMs);
  } else {
    turnWakers.push(wakeUp);
    turnChannel.port2.postMessage(0);
  }
}

// While the program waits for a key, keyWaker is set; a key press wakes it.
let keyWaker = null;

function waitForKey(ms, wakeUp) {
  const timer = setTimeout(() => {
    keyWaker = null;
    resume(wakeUp);
  }, ms);
  keyWaker = () => {
    clearTimeout(timer);
    keyWaker = null;
    resume(wakeUp);
  };
}

function waitingForKey() {
  return keyWaker !== null;
}

// A click on the picture while the program waits for a key answers it as a
// key would (the program chooses which); at other times it is no key, so
// that a click does not end the show. A double click is the full screen's
// alone: a click answers only when no second one follows soon after.
const DoubleClickMs = 400;
let clickTimer = null;

function onClick(event) {
  clearTimeout(clickTimer);
  clickTimer = null;
  if (event.detail > 1 || !waitingForKey()) return;
  clickTimer = setTimeout(() => {
    clickTimer = null;
    if (!waitingForKey() || !window.Module || !Module._WebClicked) return;
    Module._WebClicked();
    keyWaker();
  }, DoubleClickMs);
}

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    screen.requestFullscreen().catch(() => {});
  }
}

// The keys the program reads: characters as their code, and the PC's codes
// of Enter, Escape, Backspace and Tab. F11 is the page's full screen, F9
// pauses the show and goes on.
const KeyCodes = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

function keyCode(event) {
  if (event.key in KeyCodes) return KeyCodes[event.key];
  if (event.key.length === 1 && event.key.charCodeAt(0) < 256) return event.key.charCodeAt(0);
  return null;
}

// The viewer's keys while the show plays (the program says whether it
// took one): the next effect, this effect's start (twice quickly, the one
// before), one frame while paused, the show's start. A held key moves once.
const ViewerKeys = { ArrowRight: 0, PageDown: 0, ArrowLeft: 1, PageUp: 1, '.': 2, Home: 3 };
const StepCommand = 2;
// The program's functions answer only from its start to its end.
let programRunning = false;

function takeViewerKey(event) {
  if (!(event.key in ViewerKeys) || event.ctrlKey || event.altKey || event.metaKey) return false;
  if (!programRunning) return false;
  const command = ViewerKeys[event.key];
  if (event.repeat && command !== StepCommand) {
    if (Module._WebTimelineEffects() === 0) return false;
  } else if (!Module._WebViewerKey(command)) {
    return false;
  }
  event.preventDefault();
  if (keyWaker) keyWaker();
  return true;
}

// The timeline under the picture while the show plays: a segment for each
// effect, as long as its orders of the song, the one on the screen marked,
// and a line at the song's place. A click on a segment goes to its effect.
const RowsAPattern = 64;
let timelineOrders = null;

function buildTimeline(effects, songOrders) {
  const firsts = [];
  for (let i = 0; i < effects; ++i) firsts.push(Module._WebTimelineFirstOrder(i));
  timeline.replaceChildren();
  firsts.forEach((first, i) => {
    const segment = document.createElement('button');
    segment.className = 'segment';
    segment.dataset.effect = String(i);
    segment.title = `effect ${i + 1}`;
    const end = i + 1 < firsts.length ? firsts[i + 1] : songOrders;
    segment.style.flexGrow = String(Math.max(1, end - first));
    segment.addEventListener('click', () => {
      Module._WebTimelineGoTo(i);
      if (keyWaker) keyWaker();
    });
    timeline.appendChild(segment);
  });
  const place = document.createElement('div');
  place.className = 'place';
  timeline.appendChild(place);
  timelineOrders = songOrders;
}

function updateTimeline() {
  requestAnimationFrame(updateTimeline);
  const effects = programRunning ? Module._WebTimelineEffects() : 0;
  if (effects === 0) {
    timeline.hidden = true;
    return;
  }
  const songOrders = Module._WebSongOrders();
  if (timelineOrders !== songOrders || timeline.querySelectorAll('.segment').length !== effects) {
    buildTimeline(effects, songOrders);
  }
  timeline.hidden = false;
  const current = Module._WebTimelineEffect();
  timeline.querySelectorAll('.segment').forEach((segment, i) => segment.classList.toggle('current', i === current));
  const place = Module._WebSongPlace() / RowsAPattern / Math.max(1, songOrders);
  timeline.querySelector('.place').style.left = `${Math.min(100, place * 100)}%`;
}

function onKeyDown(event) {
  if (takeViewerKey(event)) return;
  if (event.key === 'F11') {
    event.preventDefault();
    toggleFullScreen();
    return;
  }
  if (event.key === 'F9' && window.Module && Module._WebPauseKey) {
    event.preventDefault();
    Module._WebPauseKey();
    if (keyWaker) keyWaker();
    return;
  }
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const code = keyCode(event);
  if (code === null || !window.Module || !Module._WebKeyPressed) return;
  event.preventDefault();
  Module._WebKeyPressed(code);
  if (keyWaker) keyWaker();
}

// The sound output: an AudioWorklet at the kit's rate playing the chunks
// of the kit's mix that the program writes. The worklet tells how many
// frames it has taken, and from which of its frames that count runs on.
const audio = {
  context: null,
  node: null,
  reason: '',
  channels: 2,
  given: 0,
  taken: 0,
  offset: 0,
  flowing: false,

  async open(rate, channels) {
    try {
      this.channels = channels;
      this.given = this.taken = this.offset = 0;
      this.flowing = false;
      this.context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
      await this.context.audioWorklet.addModule('kit_worklet.js');
      this.node = new AudioWorkletNode(this.context, 'kit-output',
        { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: { channels } });
      this.node.port.onmessage = (message) => this.report(message.data);
      this.node.connect(this.context.destination);
      if (this.context.state !== 'running') {
        await Promise.race([this.context.resume(),
          new Promise((resolve) => setTimeout(resolve, SoundStartTimeoutMs))]);
      }
      if (this.context.state !== 'running') {
        throw new Error('the browser holds the sound back until a key is pressed on the page');
      }
      return true;
    } catch (error) {
      this.reason = String(error.message || error);
      this.close();
      return false;
    }
  },

  // The program mixes on: the worklet has taken more.
  report({ taken, offset, flowing }) {
    this.taken = taken;
    this.offset = offset;
    this.flowing = flowing;
    if (this.node !== null && document.body.dataset.exitCode === undefined) Module._WebKitFeed();
  },

  write(samples) {
    this.given += samples.length / this.channels;
    this.node.port.postMessage({ samples }, [samples.buffer]);
  },

  pause(paused) {
    this.node.port.postMessage({ paused });
  },

  // Taken by now: as many more since the worklet's last word as it played
  // since, if it was playing then.
  playedFrames() {
    if (this.context === null) return 0;
    if (!this.flowing) return this.taken;
    const now = this.context.currentTime * this.context.sampleRate - this.offset;
    return Math.min(this.given, Math.max(this.taken, now));
  },

  heardFrames() {
    if (this.context === null) return 0;
    return Math.max(0, this.playedFrames() - (this.context.outputLatency || 0) * this.context.sampleRate);
  },

  close() {
    if (this.context) this.context.close();
    this.context = null;
    this.node = null;
  },
};

function writeLog(line) {
  log.textContent += line + '\n';
  console.log(line);
}

// Animation frames a second, counted over a quarter of a second (0 when
// the page is hidden and gets none).
function measureRefresh() {
  return new Promise((resolve) => {
    let first = null, frames = 0;
    const count = (time) => {
      if (first === null) first = time;
      else ++frames;
      if (time - first < 250) requestAnimationFrame(count);
      else resolve(Math.round(frames * 1000 / (time - first)));
    };
    if (document.visibilityState !== 'visible') resolve(0);
    else requestAnimationFrame(count);
  });
}

function waitForGesture() {
  return new Promise((resolve) => {
    const go = () => {
      window.removeEventListener('keydown', go, true);
      window.removeEventListener('pointerdown', go, true);
      resolve();
    };
    window.addEventListener('keydown', go, true);
    window.addEventListener('pointerdown', go, true);
  });
}

// A part of the address that cannot be read, said as the program says a
// wrong argument; the program is not started.
function refuseAddress(part) {
  writeLog(`demo: "${part}": this part of the address is not text: a "%" takes two hexadecimal digits, ` +
    'and together they must spell UTF-8\n' +
    "Try 'index.html?--help'.");
  document.body.dataset.exitCode = '2';
  foldUnusedScreen();
  say('The demo did not start (exit code 2).');
}

async function start() {
  const address = argumentsFromAddress();
  if (address.unreadable !== null) {
    refuseAddress(address.unreadable);
    return;
  }
  offerGentleBox(address.args);
  const args = await chooseGentleness(address.args);
  const missing = missingFeature();
  if (missing !== null) {
    say(missing);
    return;
  }
  setUpLookControl(args);
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('fullscreenchange', fitCanvas);
  screen.addEventListener('click', onClick);
  screen.addEventListener('dblclick', toggleFullScreen);
  window.addEventListener('keydown', onKeyDown);
  requestAnimationFrame(updateTimeline);

  say('Loading…');
  const refreshHz = await measureRefresh();
  window.DemoPage = {
    showFrame, showPicture, displaySize, showCanvas, showPaused, yieldTurn, waitForKey, waitingForKey, showConsole,
    resume, audio, refreshHz,
  };

  // With the card answered in the address there is no menu key, and a page
  // may start sound only after one.
  const audible = !args.includes('--audio=none') && !args.some((a) => a.startsWith('--clock=virtual'));
  if (audible && args.some((a) => a.startsWith('--card='))) {
    say('Press a key or click to start: browsers let a page play sound only after one.');
    await waitForGesture();
  }

  say('');
  window.Module = {
    arguments: args,
    print: writeLog,
    printErr: writeLog,
    onRuntimeInitialized: () => { programRunning = true; },
    onExit: (code) => {
      programRunning = false;
      // The last screen is drawn before the end is told, so that whoever
      // sees the exit code reads the screen the program ended on.
      if (consoleDrawPending) drawConsole();
      document.body.dataset.exitCode = String(code);
      foldUnusedScreen();
      say(`The demo has ended (exit code ${code}).`);
    },
    onAbort: (what) => {
      programRunning = false;
      if (consoleDrawPending) drawConsole();
      document.body.dataset.exitCode = 'abort';
      say(`The demo stopped on an error: ${what}`);
    },
  };
  const program = document.createElement('script');
  program.src = 'demo.js';
  document.body.appendChild(program);
}

start();
