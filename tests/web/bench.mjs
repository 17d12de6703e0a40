// The browser version's figures for ./bench (not a test): prints one key=value line.
//   transfer_bytes    every file of a first visit, gzip-compressed as the server sends them
//   start_ms          navigation to the first title frame, median of RUNS first visits
//   start_4x_ms       the same with the CPU throttled 4x (a mid-range phone)
//   second_ms         the same on a second visit (the page reloaded: pictures from IndexedDB)
//   second_4x_ms      a second visit with the CPU throttled 4x
//   slide_frame_ms    the longest frame of the game's own work during wall slides
//   peak_mib          the largest JavaScript heap plus WebAssembly memory seen on the game scene
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { dump, keptPictures, launch, phone, serve, siteDir, touch } from './support.mjs';

const runs = Number(process.env.WR_BENCH_RUNS || 5);

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
}

const transfer = readdirSync(siteDir)
  .filter((name) => name !== 'node-test.log')
  .reduce((sum, name) => sum + gzipSync(readFileSync(path.join(siteDir, name)), { level: 9 }).length, 0);

const server = await serve();
const browser = await launch();
try {
  async function firstVisit(rate, query = '') {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.goto(server.address + query, { waitUntil: 'load' });
    const at = await page.evaluate(() => window.witchroom.ready.then(() => window.witchroom.readyAt));
    return { context, page, cdp, at };
  }
  // A second visit: the page reloaded once the first visit's pictures are in IndexedDB.
  async function secondVisit(visit) {
    await keptPictures(visit.page);
    await visit.page.reload({ waitUntil: 'load' });
    return visit.page.evaluate(() => window.witchroom.ready.then(() => window.witchroom.readyAt));
  }
  const plain = [];
  const throttled = [];
  const plainAgain = [];
  const throttledAgain = [];
  // Alternating, so that a burst of load on the shared machine falls on both.
  for (let i = 0; i < runs; i++) {
    for (const [rate, list, again] of [[1, plain, plainAgain], [4, throttled, throttledAgain]]) {
      const visit = await firstVisit(rate);
      list.push(visit.at);
      again.push(await secondVisit(visit));
      await visit.context.close();
    }
  }

  // Wall slides on a phone-sized canvas, started by a finger on the arrows.
  const { context, page } = await firstVisit(1, '?save=bench&scene=GameScene');
  let peak = 0;
  const sample = async () => {
    const heap = (await page.metrics()).JSHeapUsedSize;
    const wasm = await page.evaluate(() => window.witchroom.wasmBytes());
    peak = Math.max(peak, heap + wasm);
  };
  await new Promise((r) => setTimeout(r, 1500));  // the scene's first pictures are drawn
  await page.evaluate(() => window.witchroom.longestFrame());
  const slides = [];
  for (let i = 0; i < 8; i++) {
    await touch(page, i % 2 ? 'objBtnR' : 'objBtnL');
    await new Promise((r) => setTimeout(r, 800));
    slides.push(await page.evaluate(() => window.witchroom.longestFrame()));
    await sample();
  }
  if (process.env.WR_BENCH_VERBOSE) console.error('slides', slides, 'page', (await dump(page)).components.find((c) => c.type === 'ChangeAction')?.fields);
  await context.close();
  // The first slide draws each wall's pictures for the first time; the others show the
  // frames a player sees once the room has been looked round.
  console.log(`transfer_bytes=${transfer} start_ms=${median(plain).toFixed(1)} start_4x_ms=${median(throttled).toFixed(1)} ` +
    `second_ms=${median(plainAgain).toFixed(1)} second_4x_ms=${median(throttledAgain).toFixed(1)} ` +
    `slide_frame_ms=${Math.max(...slides.slice(4)).toFixed(2)} first_slide_frame_ms=${Math.max(...slides.slice(0, 4)).toFixed(2)} ` +
    `peak_mib=${(peak / 1048576).toFixed(1)}`);
} finally {
  await browser.close();
  server.close();
}
