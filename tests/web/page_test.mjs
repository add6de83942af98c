// The demo in headless Chromium against the native program, run in the
// same test: the effects' checksums, the kit's mix sample for sample, a run
// driven by keys typed into the page, the canvas's picture, and the page's
// bad-input lines; and the page as a newcomer meets it: its title, keys,
// warning, clicks, help and the text screen's 80 columns. Prints the sizes
// and the frame costs of both.
//
// node --test tests/web/ with DEMO_NATIVE the native demo and build-web/
// built; the native kit's mix comes from kit_song_mix beside the tests
// (DEMO_KIT_MIX, else <DEMO_NATIVE's build>/tests/kit_song_mix).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { serveFolder, startBrowser } from './browser.mjs';

const root = fileURLToPath(new URL('../../', import.meta.url));
const site = join(root, 'build-web');
const native = process.env.DEMO_NATIVE || join(root, 'build-test/driver/demo');
const kitMix = process.env.DEMO_KIT_MIX || join(dirname(dirname(native)), 'tests/kit_song_mix');
// The native monitor's picture of a frame, built beside the program.
const crtPicture = join(dirname(native), '../tests/crt_picture');
const Seeds = [1, 2, 3];
const CardMenu = 'Select Your 32VaRe Sound Card';
const Headless = ['--video=none', '--audio=none'];
const Poll = 100;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function runNative(args, program = native) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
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

const MixRate = 44100;
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The native kit's mix of the song until seconds after its wrap: raw
// stereo samples, the frames and the wrap's frame.
async function nativeMix(secondsAfterWrap, options) {
  const folder = mkdtempSync(join(tmpdir(), 'demo-kit-mix-'));
  try {
    const out = join(folder, 'mix.raw');
    const run = await runNative([String(MixRate), String(secondsAfterWrap), out, ...options], kitMix);
    assert.equal(run.code, 0, run.err);
    const [, frames, wrap] = run.out.match(/^frames (\d+) wrap (\d+)/).map(Number);
    const rows = [...run.out.matchAll(/^row (\d+) (\d+) (\d+)$/gm)].map(([, frame, order, row]) =>
      ({ frame: Number(frame), order: Number(order), row: Number(row) }));
    const raw = readFileSync(out);
    assert.equal(raw.length, frames * 4);
    return { frames, wrap, rows, samples: raw, firstSound: raw.findIndex((byte) => byte !== 0) >> 2 };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The same mix in the page, from the files the program wrote into /tmp
// (-D /tmp), hashed there over the frame ranges [from, to); with the frames
// and the wrap's frame.
async function pageMix(page, secondsAfterWrap, ranges) {
  return page.evaluate(async (rate, after, ranges) => {
    // Called straight, not through ccall, which takes the program's own
    // wait for this call's.
    const text = (string) => {
      const at = Module._malloc(string.length + 1);
      Module.HEAPU8.set([...string].map((c) => c.charCodeAt(0)).concat(0), at);
      return at;
    };
    const driver = text('/tmp/gus.mse'), module = text('/tmp/module.tmp');
    const at = Module._WebMixSong(driver, module, rate, after * rate, 600 * rate);
    Module._free(driver);
    Module._free(module);
    const [samples, frames, wrap] = Module.HEAPU32.slice(at >> 2, (at >> 2) + 3);
    const hashes = [];
    for (const [from, to] of ranges) {
      const bytes = Module.HEAPU8.slice(samples + from * 4, samples + to * 4);
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      hashes.push(Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join(''));
    }
    return { frames, wrap, hashes };
  }, MixRate, secondsAfterWrap, ranges);
}

// From now on the page keeps a copy of every sample it gives its worklet.
function keepGiven(page) {
  return page.evaluate(() => {
    window.given = [];
    const write = DemoPage.audio.write.bind(DemoPage.audio);
    DemoPage.audio.write = (samples) => { window.given.push(samples.slice()); write(samples); };
  });
}

// Of what the page kept: the frame of the first sound, and a hash of the
// frames from there on.
function givenSong(page, frames) {
  return page.evaluate(async (frames) => {
    const all = new Int16Array(window.given.reduce((sum, chunk) => sum + chunk.length, 0));
    window.given.reduce((at, chunk) => { all.set(chunk, at); return at + chunk.length; }, 0);
    const first = all.findIndex((sample) => sample !== 0) >> 1;
    const song = all.slice(2 * first, 2 * (first + frames));
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', song.buffer));
    return { first, frames: song.length / 2, hash: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') };
  }, frames);
}

async function openAtCardMenu(browser, origin, args) {
  const page = await openDemo(browser, origin, ['-D', '/tmp', ...args]);
  await page.waitForFunction(() => typeof DemoPage === 'object' && DemoPage.waitingForKey(), { timeout: 30000 });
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

  it('mixes the song as the native kit does, sample for sample: its first 30 s and 10 s around its wrap', { timeout: 120000 }, async () => {
    const native = await nativeMix(5, []);
    assert.ok(native.wrap > 40 * MixRate, `the song wraps at frame ${native.wrap}`);
    const ranges = [[0, 30 * MixRate], [native.wrap - 5 * MixRate, native.wrap + 5 * MixRate]];
    const page = await openAtCardMenu(chromium.browser, server.origin, []);
    const web = await pageMix(page, 5, ranges);
    await page.close();
    assert.deepEqual(page.errors, []);
    assert.deepEqual({ frames: web.frames, wrap: web.wrap }, { frames: native.frames, wrap: native.wrap });
    const expected = ranges.map(([from, to]) => sha256(native.samples.subarray(from * 4, to * 4)));
    measured.mix = { wrap: native.wrap, hashes: expected };
    assert.deepEqual(web.hashes, expected);
  });

  it('mixes at --volume as the native kit does', { timeout: 120000 }, async () => {
    const ranges = [[0, 10 * MixRate]];
    const quiet = await nativeMix(0, ['--volume=40']);
    const loud = await nativeMix(0, []);
    const page = await openAtCardMenu(chromium.browser, server.origin, ['--volume=40']);
    const web = await pageMix(page, 0, ranges);
    await page.close();
    const hash = (mix) => sha256(mix.samples.subarray(0, ranges[0][1] * 4));
    assert.notEqual(hash(quiet), hash(loud), '--volume changes the mix');
    assert.deepEqual(web.hashes, [hash(quiet)]);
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

  it('shows the CRT look on the canvas as the native monitor draws it, pixel for pixel', { timeout: 180000 }, async () => {
    const nativeRun = await runNative([...Headless, '--clock=virtual', '--seed=1', '--card=1', '--stats']);
    const stats = parseStats(nativeRun.err);
    const frame = stats.get('glowing title').frames + Math.floor(stats.get('logo zoom').frames / 2);
    // The page held after that frame (as above): what the named output of
    // DemoPage was given, or with the look the canvas's pixels then.
    const held = async (args, output) => {
      const page = await openDemo(chromium.browser, server.origin, ['--clock=virtual', '--seed=1', '--card=1', ...args]);
      await page.waitForFunction(() => typeof DemoPage === 'object');
      await page.evaluate((stopAt, name) => {
        let shown = 0;
        const show = DemoPage[name], turn = DemoPage.yieldTurn;
        DemoPage[name] = (...given) => {
          show(...given);
          if (++shown !== stopAt) return;
          if (name === 'showFrame') {
            window.held = { pixels: Array.from(given[0]) };
            return;
          }
          const canvas = document.getElementById('canvas');
          const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          let text = '';
          for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          window.held = { width: canvas.width, height: canvas.height, display: DemoPage.displaySize(), rgba: btoa(text) };
        };
        DemoPage.yieldTurn = (untilFrame, wakeUp) => {
          if (window.held && !window.released) window.resume = () => turn(untilFrame, wakeUp);
          else turn(untilFrame, wakeUp);
        };
      }, frame, output);
      await page.waitForFunction(() => Boolean(window.resume), { timeout: 120000, polling: Poll });
      const result = await page.evaluate(() => window.held);
      await page.evaluate(() => { window.released = true; window.resume(); });
      await page.close();
      assert.deepEqual(page.errors, []);
      return result;
    };
    const sharp = await held([], 'showFrame');
    const crt = await held(['--look=crt'], 'showPicture');
    assert.equal(crt.width, crt.display.width, 'the canvas has its size on the display');
    assert.equal(crt.height, crt.display.height);
    const reference = await new Promise((resolve, reject) => {
      const child = spawn(crtPicture, [String(crt.width), String(crt.height), 'crt']);
      const parts = [];
      child.stdout.on('data', (d) => parts.push(d));
      child.on('error', reject);
      child.on('close', (code) => (code === 0 ? resolve(Buffer.concat(parts)) : reject(new Error(`crt_picture: ${code}`))));
      child.stdin.end(Buffer.from(new Uint32Array(sharp.pixels).buffer));
    });
    const rgba = Buffer.from(crt.rgba, 'base64');
    assert.equal(reference.length, crt.width * crt.height * 4);
    assert.equal(rgba.length, reference.length);
    let differ = 0, lit = 0;
    for (let i = 0; i < crt.width * crt.height; ++i) {
      const p = reference.readUInt32LE(4 * i);
      const expected = [(p >>> 16) & 255, (p >>> 8) & 255, p & 255];
      if (expected.some((c, k) => rgba[4 * i + k] !== c) || rgba[4 * i + 3] !== 255) ++differ;
      if (p !== 0) ++lit;
    }
    assert.ok(lit > crt.width * crt.height / 4, `a picture, not a blank: ${lit} pixels lit`);
    assert.equal(differ, 0, `${differ} of ${crt.width * crt.height} pixels differ from the native monitor's`);
  });

  it('reloads with the CRT look from the control below the picture, and without it again', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, ['--clock=virtual', '--seed=1']);
    await page.waitForFunction(() => typeof DemoPage === 'object');
    assert.equal(await page.$eval('#crt-look', (box) => box.checked), false);
    await Promise.all([page.waitForNavigation(), page.click('#crt-look')]);
    assert.equal(await page.evaluate(() => location.search), '?--clock%3Dvirtual&--seed%3D1&--look%3Dcrt');
    await page.waitForFunction(() => typeof DemoPage === 'object');
    assert.equal(await page.$eval('#crt-look', (box) => box.checked), true);
    await Promise.all([page.waitForNavigation(), page.click('#crt-look')]);
    assert.equal(await page.evaluate(() => location.search), '?--clock%3Dvirtual&--seed%3D1');
    await page.close();
    assert.deepEqual(page.errors, []);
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
        row: Module._WebHeardRow(), peak: wave.reduce((top, v) => Math.max(top, Math.abs(v)), 0) };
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

  it('stands still on F9, the song held, and goes on on F9 again from the sample where it stopped', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, []);
    await page.waitForFunction(() => typeof DemoPage === 'object' && DemoPage.waitingForKey(), { timeout: 30000 });
    await page.evaluate(() => {
      window.shown = 0;
      const show = DemoPage.showFrame;
      DemoPage.showFrame = (pixels) => { ++window.shown; show(pixels); };
    });
    await keepGiven(page);
    await page.keyboard.type('1');
    await page.waitForFunction(() => window.shown > 60, { timeout: 10000 });
    const look = () => page.evaluate(() => ({ shown: window.shown, row: Module._WebHeardRow(),
      taken: DemoPage.audio.taken }));
    const mark = () => page.evaluate(() => ({ shown: !document.getElementById('paused').hidden, title: document.title }));
    await page.keyboard.press('F9');
    await sleep(300);
    const paused = await look();
    const pausedMark = await mark();
    await sleep(1000);
    assert.deepEqual(await look(), paused, 'frames, song and samples played while paused');
    await page.keyboard.press('F9');
    await sleep(1000);
    const after = await look();
    const goneOnMark = await mark();
    assert.ok(pausedMark.shown, 'the picture says it is paused');
    assert.match(pausedMark.title, /\(paused\)$/);
    assert.ok(!goneOnMark.shown, 'and no longer once it goes on');
    assert.doesNotMatch(goneOnMark.title, /paused/);
    // What the worklet was given, from the song's first sound on, over the
    // frames it played.
    const given = await givenSong(page, after.taken - MixRate / 2);
    const state = await pageState(page);
    await page.close();
    assert.deepEqual(page.errors, []);
    assert.ok(after.shown > paused.shown + 20, `${after.shown - paused.shown} frames after the pause`);
    assert.notEqual(after.row, paused.row);
    assert.ok(after.taken > paused.taken + MixRate / 2, `${after.taken - paused.taken} frames played after the pause`);
    assert.equal(state.exit, null);
    // No sample left out or repeated at the pause: the song as the native kit mixes it.
    assert.ok(given.frames > paused.taken - given.first, `${given.frames} frames given past the pause`);
    const native = await nativeMix(0, []);
    const first = native.firstSound;
    assert.equal(given.hash, sha256(native.samples.subarray(first * 4, (first + given.frames) * 4)));
  });

  it('reports the row of the sample being heard, not of the last one mixed', { timeout: 60000 }, async () => {
    const native = await nativeMix(0, []);
    const page = await openDemo(chromium.browser, server.origin, []);
    await page.waitForFunction(() => typeof DemoPage === 'object' && DemoPage.waitingForKey(), { timeout: 30000 });
    await keepGiven(page);
    await page.keyboard.type('1');
    await page.waitForFunction((frames) => DemoPage.audio.heardFrames() > frames, { timeout: 10000 }, 2 * MixRate);
    const looks = [];
    for (let i = 0; i < 8; ++i) {
      looks.push(await page.evaluate(() => ({ heard: DemoPage.audio.heardFrames(), given: DemoPage.audio.given,
        row: Module._WebHeardRow() })));
      await sleep(150);
    }
    const given = await givenSong(page, 0);
    await page.close();
    assert.deepEqual(page.errors, []);
    // The song's frame 0 in what the worklet was given.
    const songStart = given.first - native.firstSound;
    const rowAt = (frame) => native.rows.findLast((start) => start.frame <= frame)?.row;
    const rowFrames = native.rows[2].frame - native.rows[1].frame;
    for (const { heard, given: mixed, row } of looks) {
      const frame = heard - songStart;
      // A chunk's row is the one at its end, 256 frames at most after the sample.
      assert.ok([rowAt(frame - 64), rowAt(frame + 384)].includes(row),
        `row ${row} reported at song frame ${frame}, where row ${rowAt(frame)} is heard`);
      assert.ok(mixed - heard > rowFrames, `the mix leads what is heard by ${mixed - heard} frames, under a row`);
    }
  });

  it('asks before the show whether to soften the flashes where the system asks for less motion', { timeout: 60000 }, async () => {
    const page = await chromium.browser.newPage();
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    await page.goto(`${server.origin}/index.html?--card=7&--video=none&--audio=none`);
    await page.waitForSelector('#offer:not([hidden])', { timeout: 10000 });
    assert.equal(await page.evaluate(() => typeof window.Module), 'undefined', 'nothing starts before the answer');
    await page.click('#offer-gentle');
    const state = await waitForExit(page, 30000);
    const args = await page.evaluate(() => Module.arguments);
    await page.close();
    assert.equal(state.exit, '0');
    assert.ok(args.includes('--gentle'), args.join(' '));

    // Without the system's wish there is nothing to answer, and the box
    // below the warning puts the argument into the address.
    const plain = await openDemo(chromium.browser, server.origin, ['--card=7', '--video=none', '--audio=none']);
    assert.equal(await plain.evaluate(() => document.getElementById('offer').hidden), true);
    await waitForExit(plain, 30000);
    await Promise.all([plain.waitForNavigation(), plain.click('#gentle')]);
    const address = await plain.evaluate(() => location.search);
    const checked = await plain.evaluate(() => document.getElementById('gentle').checked);
    await plain.close();
    assert.match(address, /--gentle/);
    assert.ok(checked);
  });

  // The show at 4 frames a second on the canvas, with what one key or click
  // does after a few frames; the page's --stats lines and the song's order
  // at every frame.
  async function playWithMove(move) {
    const page = await openDemo(chromium.browser, server.origin,
      ['--clock=virtual:4', '--seed=1', '--card=1', '--audio=none', '--stats']);
    await page.waitForFunction(() => typeof DemoPage === 'object', { timeout: 30000 });
    await page.evaluate(() => {
      window.orders = [];
      const show = DemoPage.showFrame;
      DemoPage.showFrame = (pixels) => { window.orders.push(Math.floor(Module._WebSongPlace() / 64)); show(pixels); };
    });
    await page.waitForFunction(() => window.orders.length > 20, { timeout: 30000 });
    const movedAt = await page.evaluate(() => window.orders.length);
    await move(page);
    const state = await waitForExit(page, 200000);
    const orders = await page.evaluate(() => window.orders);
    await page.close();
    assert.deepEqual(page.errors, []);
    assert.equal(state.exit, '0');
    return { stats: parseStats(state.log), orders: orders.slice(movedAt) };
  }

  // The effects whose lines differ from the native show's.
  function differentLines(web, native) {
    assert.deepEqual([...web.keys()], [...native.keys()]);
    return [...native.keys()].filter((effect) =>
      web.get(effect).frames !== native.get(effect).frames || web.get(effect).checksum !== native.get(effect).checksum);
  }

  it('moves on Right, Page Up and a click on the timeline to the frames the native show has there', { timeout: 300000 }, async () => {
    const native = parseStats((await runNative([...Headless, '--clock=virtual:4', '--seed=1', '--card=1', '--stats'])).err);
    assert.equal(native.size, 9);

    const right = await playWithMove((page) => page.keyboard.press('ArrowRight'));
    const cut = differentLines(right.stats, native);
    assert.equal(cut.length, 1, `one effect cut short: ${cut}`);
    assert.ok(right.stats.get(cut[0]).frames < native.get(cut[0]).frames);

    const pageUp = await playWithMove((page) => page.keyboard.press('PageUp'));
    const again = differentLines(pageUp.stats, native);
    assert.equal(again.length, 1, `one effect played again: ${again}`);
    assert.ok(pageUp.stats.get(again[0]).frames > native.get(again[0]).frames);

    // From the title to the voxel landscape, the sixth segment.
    const click = await playWithMove(async (page) => {
      await page.waitForSelector('#timeline:not([hidden]) .segment');
      const look = await page.evaluate(() => ({
        segments: document.querySelectorAll('#timeline .segment').length,
        current: [...document.querySelectorAll('#timeline .segment')].findIndex((s) => s.classList.contains('current')),
        below: document.getElementById('timeline').getBoundingClientRect().top >=
          document.getElementById('screen').getBoundingClientRect().bottom,
      }));
      assert.deepEqual(look, { segments: 9, current: 0, below: true });
      await page.click('#timeline .segment:nth-child(6)');
    });
    const effects = [...native.keys()];
    assert.deepEqual([...click.stats.keys()], ['glowing title', ...effects.slice(5)]);
    for (const effect of effects.slice(5)) assert.deepEqual(click.stats.get(effect), { ...native.get(effect), cost: click.stats.get(effect).cost }, effect);
    const firstMoved = click.orders.find((order) => order > 1);
    assert.equal(firstMoved, 14, 'the music at the first frame after the click: the voxel landscape\'s first order');
  });

  it('shows exactly one frame more on "." while paused, and stays paused', { timeout: 60000 }, async () => {
    const page = await openDemo(chromium.browser, server.origin, ['--clock=virtual', '--seed=1', '--card=1', '--audio=none']);
    await page.waitForFunction(() => typeof DemoPage === 'object', { timeout: 30000 });
    await page.evaluate(() => {
      window.shown = 0;
      const show = DemoPage.showFrame;
      DemoPage.showFrame = (pixels) => { ++window.shown; show(pixels); };
    });
    await page.waitForFunction(() => window.shown > 30, { timeout: 30000 });
    const shown = () => page.evaluate(() => window.shown);
    await page.keyboard.press('F9');
    await sleep(300);
    const paused = await shown();
    await page.keyboard.press('.');
    await sleep(300);
    const stepped = await shown();
    await sleep(300);
    const still = await shown();
    await page.keyboard.press('.');
    await page.keyboard.press('.');
    await sleep(300);
    const twice = await shown();
    await page.keyboard.press('F9');
    await sleep(500);
    const after = await shown();
    const state = await pageState(page);
    await page.close();
    assert.deepEqual(page.errors, []);
    assert.deepEqual([stepped - paused, still - paused, twice - paused], [1, 1, 3]);
    assert.ok(after > twice + 10, `${after - twice} frames after the pause`);
    assert.equal(state.exit, null, '"." is no key press');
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
      /\bF11 or a double click: full screen\b/, /→ next effect/, /← this effect's start, twice: the one before/,
      /Home the start/, /\. one frame while paused/]) {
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
      '--part=NAME', '--stats', 'Keys in the page:', 'a click', 'F9', 'F11, a double click', 'skip to the end',
      'Right, Page Down', 'Left, Page Up', 'Home', 'a click on the bar', 'one frame on while paused']) {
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
    `the whole page ${kb(total)}`);
  if (measured.mix) {
    console.log(`the kit's mix at ${MixRate} Hz, the same in the page and natively (SHA-256): ` +
      `first 30 s ${measured.mix.hashes[0]}, 10 s around the wrap at frame ${measured.mix.wrap} ${measured.mix.hashes[1]}`);
  }
  if (!measured.costs) return;
  console.log('frame cost, seed 1 (us a frame): effect, native, Chromium, ratio');
  for (const [effect, stats] of measured.costs.native) {
    const web = measured.costs.web.get(effect).cost;
    console.log(`  ${effect.padEnd(18)} ${String(stats.cost).padStart(7)} ${String(web).padStart(7)}  ` +
      `${(web / stats.cost).toFixed(2)}x`);
  }
}
