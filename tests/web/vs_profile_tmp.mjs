import { serveFolder, startBrowser } from './browser.mjs';
const server = await serveFolder('/tmp/vs_prof');
const chromium = await startBrowser();
const page = await chromium.browser.newPage();
const client = await page.target().createCDPSession();
await client.send('Profiler.enable');
await client.send('Profiler.setSamplingInterval', { interval: 50 });
const args = ['--video=none', '--clock=virtual', '--seed=1', '--card=1', '--stats', '--part=voxel-landscape'];
await client.send('Profiler.start');
await page.goto(`${server.origin}/index.html?${args.map(encodeURIComponent).join('&')}`);
for (;;) {
  const exit = await page.evaluate(() => document.body.dataset.exitCode ?? null);
  if (exit !== null) break;
  await new Promise((r) => setTimeout(r, 100));
}
const { profile } = await client.send('Profiler.stop');
console.log(await page.evaluate(() => document.getElementById('log').textContent));
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const parent = new Map();
for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
const self = new Map(); let total = 0;
const dt = profile.timeDeltas;
for (let i = 0; i < profile.samples.length; ++i) {
  let id = profile.samples[i]; const leaf = byId.get(id).callFrame.functionName || '(anon)';
  let inside = false;
  while (id !== undefined) { if ((byId.get(id).callFrame.functionName || '').startsWith('VoxelLandscapeFrame')) { inside = true; break; } id = parent.get(id); }
  if (!inside) continue;
  self.set(leaf, (self.get(leaf) || 0) + dt[i]); total += dt[i];
}
console.log('inside VoxelLandscapeFrame ms', total / 1000);
for (const [k, v] of [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log((100 * v / total).toFixed(1).padStart(5), k);
await chromium.close(); await server.close();
