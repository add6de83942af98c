// The demo in headless Chromium against the native program, run in the
// same test: the effects' checksums, a run driven by keys typed into the
// page, the canvas's picture, and the page's bad-input lines; and the page
// as a newcomer meets it: its title, keys, warning, clicks, help and the
// text screen's 80 columns. Prints the sizes and the frame costs of both.
//
// node --test tests/web/ with DEMO_NATIVE the native demo and build-web/ built.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { serveFolder, startBrowser } from './browser.mjs';

const root = fileURLToPath(new URL('../../', import.meta.url));
const site = join(root, 'build-web');
const native = process.env.DEMO_NATIVE || join(root, 'build-test/driver/demo');
const Seeds = [1, 2, 3];
const CardMenu = 'Select Your 32VaRe Sound Card';
const Headless = ['--video=none', '--audio=none'];
const Poll = 100;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function runNative(args) {
  return new Promise((resolve, reject) => {
    const child = spawn(native, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { err += d; });
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, out, err }));
  });
}

// Effect name -> { frames, cost (us a frame), checksum } from --stats lines.
function parseStats(text) {
  const stats = new Map();
  for (const line of text.split('\n')) {
    const m = line.match(/^(.*?)\s+(\d+) frames .*?([\d.]+) us\s+checksum ([0-9a-f]{16})/);
    if (m) stats.set(m[1], { frames: Number(m[2]), cost: Number(m[3]), checksum: m[4] });
  }
  return stats;
}

function pageState(page) {
  return page.evaluate(() => ({
    exit: document.body.dataset.exitCode ?? null,
    status: document.getElementById('status').textContent,
    console: document.getElementById('console').textContent,
    log: document.getElementById('log').textContent,
    canvasShown: !document.getElementById('canvas').hidden,
    waiting: typeof DemoPage === 'object' && DemoPage.waitingForKey(),
  }));
}

// Opens the page with the arguments; page.errors gathers its uncaught errors.
async function openDemo(browser, origin, args) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 850 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${origin}/index.html?${args.map(encodeURIComponent).join('&')}`);
  page.errors = errors;
  return page;
}

async function waitForExit(page, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const state = await pageState(page);
    if (state.exit !== null) return state;
    assert.ok(Date.now() < end, `the page did not end in time: ${state.status}\n${state.console}`);
    await sleep(Poll);
  }
}

describe('the demo in a browser', { concurrency: false }, () => {
  let server, chromium;
  const measured = {};

  before(async () => {
    server = await serveFolder(site);
    chromium = await startBrowser();
  });

  after(async () => {
    await chromium?.close();
    await server?.close();
    report(measured);
  });

  it('shows the same frames as the native program for three seeds', { timeout: 400000 }, async () => {
    // One seed after the other, so that the frame costs are not shared out;
    // without a canvas, whose presents would wait for the display.
    const results = [];
    for (const seed of Seeds) {
      const args = ['--clock=virtual', `--seed=${seed}`, '--card=1', '--stats'];
      const [nativeRun, page] = await Promise.all([
        runNative([...Headless, ...args]),
        openDemo(chromium.browser, server.origin, ['--video=none', ...args]),
      ]);
      const state = await waitForExit(page, 200000);
      await page.close();
      assert.deepEqual(page.errors, []);
      assert.equal(state.exit, String(nativeRun.code));
      results.push({ seed, native: parseStats(nativeRun.err), web: parseStats(state.log) });
    }
    for (const { seed, native: expected, web } of results) {
      assert.equal(expected.size, 9, `native stats of seed ${seed}`);
      assert.deepEqual([...web.keys()], [...expected.keys()], `effects of seed ${seed}`);
      for (const [effect, stats] of expected) {
        assert.equal(web.get(effect).frames, stats.frames, `${effect} frames, seed ${seed}`);
        assert.equal(web.get(effect).checksum, stats.checksum, `${effect} checksum, seed ${seed}`);
      }
      if (seed === Seeds[0]) measured.costs = { native: expected, web };
    }
  });

  it('reaches the end screen with keys typed into the page', { timeout: 120000 }, async () => {
    const nativeRun = await runNative([...Headless, '--clock=virtual', '--seed=4', '--card=7']);
    const endScreen = nativeRun.out.slice(nativeRun.out.lastIndexOf('Nosound') + 'Nosound'.length)
      .split('\n').map((line) => line.trimEnd()).filter((line) => line !== '');
    assert.ok(endScreen.length >= 3, nativeRun.out);

    const page = await openDemo(chromium.browser, server.origin, ['--clock=virtual', '--seed=4']);
    const end = Date.now() + 100000;
    let step = 'menu';
    for (;;) {
      const state = await pageState(page);
      if (state.exit !== null) {
        assert.equal(step, 'skipped');
        assert.equal(state.exit, '0');
        const shown = state.console.split('\n').map((line) => line.trimEnd()).filter((line) => line !== '');
        assert.deepEqual(shown.slice(-endScreen.length), endScreen);
        break;
      }
      if (step === 'menu' && state.waiting && state.console.includes(CardMenu)) {
        await page.keyboard.type('1');
        step = 'answered';
      } else if (step === 'answered' && state.canvasShown) {
        await sleep(500);
        await page.keyboard.press('Space');
        step = 'skipped';
      }
      assert.ok(Date.now() < end, `no end screen: ${step}\n${state.console}`);
      await sleep(Poll);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('shows the logo zoom on the canvas as the crisp 4:3 picture', { timeout: 120000 }, async () => {
    const nativeRun = await runNative([...Headless, '--clock=virtual', '--seed=1', '--card=1', '--stats']);
    const stats = parseStats(nativeRun.err);
    // The middle of the logo zoom, counted in presented frames.
    const frame = stats.get('glowing title').frames + Math.floor(stats.get('logo zoom').frames / 2);

    const page = await openDemo(chromium.browser, server.origin, ['--clock=virtual', '--seed=1', '--card=1']);
    await page.waitForFunction(() => typeof DemoPage === 'object');
    // Holds the program after that frame: it does not come back from its
    // turn until the test lets it.
    await page.evaluate((stopAt) => {
      let shown = 0;
      const show = DemoPage.showFrame, turn = DemoPage.yieldTurn;
      DemoPage.showFrame = (pixels) => {
        show(pixels);
        if (++shown === stopAt) window.heldFrame = Array.from(pixels);
      };
      DemoPage.yieldTurn = (untilFrame, wakeUp) => {
        if (window.heldFrame && !window.released) window.resume = () => turn(untilFrame, wakeUp);
        else turn(untilFrame, wakeUp);
      };
    }, frame);
    while (!(await page.evaluate(() => Boolean(window.resume)))) {
      assert.equal((await pageState(page)).exit, null);
      await sleep(Poll);
    }
    const canvas = await page.$('#canvas');
    const box = await canvas.boundingBox();
    assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `4:3: ${box.width} x ${box.height}`);
    const png = await canvas.screenshot({ encoding: 'base64' });
    // The screenshot read back in the page: the centre of each of the 320 x
    // 200 pixels there is that pixel of the frame.
    const check = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const board = document.createElement('canvas');
      board.width = image.width;
      board.height = image.height;
      const context = board.getContext('2d');
      context.drawImage(image, 0, 0);
      const shot = context.getImageData(0, 0, image.width, image.height).data;
      let off = 0;
      const colours = new Set();
      for (let y = 0; y < 200; ++y) {
        for (let x = 0; x < 320; ++x) {
          const sx = Math.floor((x + 0.5) * image.width / 320), sy = Math.floor((y + 0.5) * image.height / 200);
          const at = 4 * (sy * image.width + sx), p = window.heldFrame[y * 320 + x];
          const expected = [(p >>> 16) & 255, (p >>> 8) & 255, p & 255];
          if (expected.some((c, i) => Math.abs(c - shot[at + i]) > 8)) ++off;
          colours.add(p);
        }
      }
      return { width: image.width, height: image.height, off, colours: colours.size };
    }, png);
    await page.evaluate(() => { window.released = true; window.resume(); });
    await page.close();
    assert.ok(Math.abs(check.width * 3 - check.height * 4) <= 4, `screenshot ${check.width} x ${check.height}`);
    assert.ok(check.colours > 16, `a picture, not a blank: ${check.colours} colours`);
    assert.ok(check.off < 320, `${check.off} of 64000 pixels differ from the frame`);
  });

  it('plays the music through its AudioWorklet on the real clock, the positions following what is heard', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, []);
    await page.waitForFunction(() => typeof DemoPage === 'object' && DemoPage.waitingForKey(), { timeout: 30000 });
    await page.keyboard.type('1');
    await page.waitForFunction(() => DemoPage.audio.heardFrames() > 0, { timeout: 10000 });
    // What the output plays, tapped, and the song's position twice a second apart.
    const listen = () => page.evaluate(() => {
      const audio = DemoPage.audio;
      if (!window.tap) {
        window.tap = audio.context.createAnalyser();
        audio.node.connect(window.tap);
      }
      const wave = new Float32Array(window.tap.fftSize);
      window.tap.getFloatTimeDomainData(wave);
      return { state: audio.context.state, rate: audio.context.sampleRate, heard: audio.heardFrames(),
        row: DemoPage.song.row(), peak: wave.reduce((top, v) => Math.max(top, Math.abs(v)), 0) };
    });
    await listen();
    await sleep(1000);
    const first = await listen();
    await sleep(1000);
    const second = await listen();
    await page.close();
    assert.deepEqual(page.errors, []);
    assert.equal(first.state, 'running');
    assert.equal(first.rate, 44100);
    assert.ok(second.peak > 0.01, `the output is silent: peak ${second.peak}`);
    assert.ok(Math.abs(second.heard - first.heard - first.rate) < first.rate / 4, `${second.heard - first.heard} frames in 1 s`);
    assert.notEqual(second.row, first.row);
  });

  it('stands still on F9, the song held, and goes on on F9 again', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, []);
    await page.waitForFunction(() => typeof DemoPage === 'object' && DemoPage.waitingForKey(), { timeout: 30000 });
    await page.evaluate(() => {
      window.shown = 0;
      const show = DemoPage.showFrame;
      DemoPage.showFrame = (pixels) => { ++window.shown; show(pixels); };
    });
    await page.keyboard.type('1');
    await page.waitForFunction(() => window.shown > 60, { timeout: 10000 });
    const look = () => page.evaluate(() => ({ shown: window.shown, row: DemoPage.song.row() }));
    await page.keyboard.press('F9');
    await sleep(300);
    const paused = await look();
    await sleep(1000);
    assert.deepEqual(await look(), paused, 'frames and song while paused');
    await page.keyboard.press('F9');
    await sleep(1000);
    const after = await look();
    const state = await pageState(page);
    await page.close();
    assert.deepEqual(page.errors, []);
    assert.ok(after.shown > paused.shown + 20, `${after.shown - paused.shown} frames after the pause`);
    assert.notEqual(after.row, paused.row);
    assert.equal(state.exit, null);
  });

  it('puts the picture in full screen on F11 and a double click, neither a key for the program', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, ['--clock=virtual', '--seed=1']);
    await page.waitForFunction(() => typeof DemoPage === 'object' && DemoPage.waitingForKey(), { timeout: 30000 });
    const fullScreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    assert.equal(await fullScreen(), 'screen');
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
    await page.click('#screen', { clickCount: 2 });
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    assert.equal(await fullScreen(), 'screen');
    const state = await pageState(page);
    await page.close();
    assert.ok(state.waiting && state.console.includes(CardMenu), 'the card menu still waits for its key');
    assert.deepEqual(page.errors, []);
  });

  it('says in the page what is wrong with an argument, in the program\'s words, and where the page\'s help is', { timeout: 60000 }, async () => {
    const nativeRun = await runNative(['--bogus']);
    const page = await openDemo(chromium.browser, server.origin, ['--bogus']);
    await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, { timeout: 30000 });
    const state = await pageState(page);
    await page.close();
    assert.equal(state.exit, String(nativeRun.code));
    const [nativeReason, nativeHint] = nativeRun.err.trim().split('\n');
    assert.equal(nativeHint, 'Try \'demo --help\'.');
    assert.deepEqual(state.log.trim().split('\n'), [nativeReason, 'Try \'index.html?--help\'.']);
  });

  it('refuses --record in the page as the program refuses a file it cannot record', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, ['--record=show.mp4']);
    await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, { timeout: 30000 });
    const state = await pageState(page);
    await page.close();
    assert.equal(state.exit, '2');
    assert.match(state.log.trim(), /^demo: cannot record to "show\.mp4": a page records no video/);
  });

  it('names the demo in its title, and shows its keys and the flashing warning below the picture before the show', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, []);
    await page.waitForFunction(() => typeof DemoPage === 'object' && DemoPage.waitingForKey(), { timeout: 30000 });
    const look = await page.evaluate(() => {
      const box = (id) => {
        const { top, bottom, height } = document.getElementById(id).getBoundingClientRect();
        return { top, bottom, height };
      };
      return {
        title: document.title, keys: document.getElementById('keys').textContent.replace(/\s+/g, ' '),
        warning: document.getElementById('warning').textContent.replace(/\s+/g, ' '),
        screen: box('screen').bottom, keysBox: box('keys'), warningBox: box('warning'), height: innerHeight,
      };
    });
    const state = await pageState(page);
    await page.close();
    assert.deepEqual(page.errors, []);
    assert.match(look.title, /^Kalvern Gravospline 32VaRe, a 1990s PC demo/);
    for (const key of [/\b1 music \(or a click\)/, /\b7 silent\b/, /any key skips to the end/, /\bF9 pause\b/,
      /\bF11 or a double click: full screen\b/]) {
      assert.match(look.keys, key);
    }
    assert.match(look.warning, /^Warning: the last effects flash strongly and quickly\./);
    assert.ok(state.console.includes(CardMenu) && !state.canvasShown, 'still at the card menu');
    for (const [name, box] of [['keys', look.keysBox], ['warning', look.warningBox]]) {
      assert.ok(box.top >= look.screen - 0.5 && box.bottom <= look.height && box.height > 0,
        `${name} below the picture and in sight: ${JSON.stringify(box)}, picture to ${look.screen}, page ${look.height}`);
    }
  });

  it('takes a click on the picture as the card menu\'s 1, and a click during the show as no key', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, ['--clock=virtual', '--seed=1', '--audio=none']);
    await page.waitForFunction(() => typeof DemoPage === 'object' && DemoPage.waitingForKey(), { timeout: 30000 });
    await page.evaluate(() => {
      window.shown = 0;
      const show = DemoPage.showFrame;
      DemoPage.showFrame = (pixels) => { ++window.shown; show(pixels); };
    });
    await page.click('#screen');
    // Card 7 would show one frame of each effect, nine in all, and end.
    await page.waitForFunction(() => window.shown > 30, { timeout: 10000 });
    const before = await page.evaluate(() => window.shown);
    await page.click('#screen');
    await sleep(500);
    const after = await page.evaluate(() => window.shown);
    const state = await pageState(page);
    await page.close();
    assert.deepEqual(page.errors, []);
    assert.equal(state.exit, null, 'the show goes on after a click');
    assert.ok(state.canvasShown);
    assert.ok(after > before + 10, `${after - before} frames after the click`);
  });

  it('prints its own help for ?--help: the address\'s arguments and the page\'s keys', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, ['--help']);
    const state = await waitForExit(page, 30000);
    await page.close();
    assert.deepEqual(page.errors, []);
    assert.equal(state.exit, '0');
    for (const text of ['Usage: index.html?', '--card=N', '--audio=none', '--clock=virtual[:FPS]', '--seed=N',
      '--part=NAME', '--stats', 'Keys in the page:', 'a click', 'F9', 'F11, a double click', 'skip to the end']) {
      assert.ok(state.log.includes(text), `${text} in\n${state.log}`);
    }
    assert.doesNotMatch(state.log, /window|terminal|--video=term|--record|F12|\.png|Alt\+Enter/i);
    for (const line of state.log.trimEnd().split('\n')) assert.ok(line.length <= 80, line);
  });

  it('fills exactly 80 columns with the text screen at every size', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin,
      ['--video=none', '--audio=none', '--clock=virtual', '--seed=1', '--card=7']);
    await waitForExit(page, 30000);
    const sizes = [[1000, 850, 1], [640, 480, 1], [1366, 768, 1], [411, 731, 2.6], [1920, 1080, 1], [777, 555, 1.25]];
    for (const [width, height, deviceScaleFactor] of sizes) {
      await page.setViewport({ width, height, deviceScaleFactor });
      await sleep(200);
      // The end screen's first row is 80 characters, "Lumina-K77" at its end.
      const cells = await page.evaluate(() => {
        const screenBox = document.getElementById('screen').getBoundingClientRect();
        const walker = document.createTreeWalker(document.getElementById('console'), NodeFilter.SHOW_TEXT);
        let node = walker.nextNode();
        while (node && !node.data.includes('Lumina-K77')) node = walker.nextNode();
        const end = node.data.indexOf('Lumina-K77') + 'Lumina-K77'.length;
        const lineStart = node.data.lastIndexOf('\n', end - 1) + 1;
        const cell = (at) => {
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + 1);
          const box = range.getBoundingClientRect();
          return { left: box.left, right: box.right };
        };
        return { left: screenBox.left, right: screenBox.right, width: screenBox.width, columns: end - lineStart,
          first: cell(lineStart), last: cell(end - 1) };
      });
      const size = `${width} x ${height} at ${deviceScaleFactor}`;
      const cell = cells.width / 80;
      assert.equal(cells.columns, 80, size);
      assert.ok(Math.abs(cells.first.left - cells.left) <= 0.5, `${size}: the first column at ${cells.first.left}, the screen at ${cells.left}`);
      assert.ok(Math.abs(cells.last.right - cells.right) <= 0.5 && Math.abs(cells.last.left - (cells.right - cell)) <= 0.5,
        `${size}: the 80th column from ${cells.last.left} to ${cells.last.right}, its cell from ${cells.right - cell} to ${cells.right}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('shows an address part whose percent-encoding is not UTF-8 as a wrong argument, and starts nothing', { timeout: 60000 }, async () => {
    for (const [query, part] of [['%', '%'], ['--seed=%zz', '--seed=%zz'], ['--part=%ED%A0%80', '--part=%ED%A0%80'],
      ['--card=1&--seed=%E0%A4%A', '--seed=%E0%A4%A']]) {
      const page = await chromium.browser.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(`${server.origin}/index.html?${query}`);
      await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, { timeout: 10000 });
      await sleep(300);
      const state = await pageState(page);
      const started = await page.evaluate(() => typeof window.Module !== 'undefined' ||
        document.querySelector('script[src="demo.js"]') !== null);
      await page.close();
      assert.deepEqual(errors, [], query);
      assert.equal(state.exit, '2', query);
      assert.ok(state.log.startsWith(`demo: "${part}": `) && state.log.includes('Try \'index.html?--help\'.'),
        `${query}: ${state.log}`);
      assert.equal(started, false, `${query}: the program is not loaded`);
    }
  });

  it('says in one line that it needs a web server when opened as a file', { timeout: 60000 }, async () => {
    const page = await chromium.browser.newPage();
    await page.goto(`file://${site}/index.html`);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '', { timeout: 10000 });
    const state = await pageState(page);
    await page.close();
    assert.match(state.status, /web server.*scripts\/serve-web/);
    assert.equal(state.status.split('\n').length, 1);
    assert.equal(state.exit, null);
  });
});

function report(measured) {
  const files = readdirSync(site);
  const gzip = (name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
  const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
  const total = files.reduce((sum, name) => sum + gzip(name), 0);
  console.log(`\nsizes (gzip -9): demo.wasm ${kb(gzip('demo.wasm'))}, demo.js ${kb(gzip('demo.js'))}, ` +
    `libopenmpt.worklet.js ${kb(gzip('libopenmpt.worklet.js'))}, the whole page ${kb(total)}`);
  if (!measured.costs) return;
  console.log('frame cost, seed 1 (us a frame): effect, native, Chromium, ratio');
  for (const [effect, stats] of measured.costs.native) {
    const web = measured.costs.web.get(effect).cost;
    console.log(`  ${effect.padEnd(18)} ${String(stats.cost).padStart(7)} ${String(web).padStart(7)}  ` +
      `${(web / stats.cost).toFixed(2)}x`);
  }
}
