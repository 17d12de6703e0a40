// The browser version's figures for ./bench (not a test): prints one key=value line.
//   transfer_bytes    every file of the game as the server sends it (the best encoding it offers chromium)
//   title_bytes       what a first visit has received when the title's first frame is on the canvas
//   floor_bytes       the same for the start-up floor
//   start_ms          navigation to the first title frame, median of RUNS cold first visits
//   floor_ms          the same for the start-up floor (benchmarks/web_floor_start.cpp)
//   start_4x_ms       start_ms with the CPU throttled 4x (a mid-range phone); floor_4x_ms likewise
//   start_ratio, start_4x_ratio   the median of each round's game / floor
//   second_ms         the same on a second visit (the page reloaded: pictures from IndexedDB)
//   second_4x_ms      a second visit with the CPU throttled 4x
//   slide_frame_ms    the longest frame of the game's own work during wall slides
//   first_turns_frame_ms     the longest frame of the game's own work in the first ten turns and
//                            close-ups of a first visit, each begun as soon as the last has finished
//                            (median of the visits); first_turns_4x_frame_ms with the CPU throttled 4x
//   peak_mib          the largest JavaScript heap plus WebAssembly memory seen on the game scene
//
// Visits go in ABBA order (game, floor, floor, game, ...) at each rate, so that a burst of
// load on a shared machine falls on both sides.
import { existsSync, readdirSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { dump, keptPictures, launch, serve, siteDir, touch } from './support.mjs';

const runs = Number(process.env.WR_BENCH_RUNS || 7);
const floorDir = process.env.WR_WEB_FLOOR || path.join(siteDir, '../floor');
if (!existsSync(path.join(floorDir, 'floor.wasm'))) throw new Error(`no start-up floor in ${floorDir}; build the web preset`);
// The phone of the floor's measurements: 412 x 915 CSS pixels at 2.625 device pixels each.
const benchPhone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
}

// The bytes of NAME as the server at ADDRESS sends it to a browser that takes brotli and gzip.
function servedSize(address, name) {
  return new Promise((resolve, reject) => {
    http.get(new URL(name, address), { headers: { 'Accept-Encoding': 'br, gzip' } }, (response) => {
      let size = 0;
      response.on('data', (chunk) => { size += chunk.length; });
      response.on('end', () => resolve(size));
    }).on('error', reject);
  });
}

const server = await serve();
const floorServer = await serve(floorDir);
const browser = await launch();
try {
  let transfer = 0;
  for (const name of readdirSync(siteDir).filter((n) => n !== 'node-test.log')) transfer += await servedSize(server.address, name);

  // A cold first visit to ADDRESS in a fresh context (no cache, no storage, no service
  // worker): the time its first frame is on the canvas and what had come over the network by then.
  async function firstVisit(address, rate, isFloor, query = '') {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(benchPhone);
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    // Chromium's throttling slows the page's thread, not the workers that draw its pictures:
    // the game is asked to slow them as much.
    const slowed = isFloor || rate === 1 ? query : `${query}${query ? '&' : '?'}slowhelpers=${rate}`;
    await page.goto(address + slowed, { waitUntil: 'load' });
    const at = await page.evaluate((floor) => (floor ? window.floor : window.witchroom).ready.then(() => {
      const readyAt = (floor ? window.floor : window.witchroom).readyAt;
      const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      const bytes = entries.filter((e) => e.responseEnd <= readyAt).reduce((sum, e) => sum + e.transferSize, 0);
      // The game's start step by step, for WR_BENCH_VERBOSE (ms from the navigation).
      const w = window.witchroom, wasm = entries.find((e) => e.name.endsWith('/witchroom.wasm'));
      const steps = floor ? null : { wasm: wasm && wasm.responseEnd, compiled: w.compiledAt, downloaded: w.downloadedAt,
        titlePack: w.titlePackAt, main: w.startedAt, mainDone: w.mainDoneAt, helpers: w.helpersUpAt, ready: readyAt };
      return { readyAt, bytes, steps };
    }), isFloor);
    return { context, page, cdp, ...at };
  }
  // A second visit: the page reloaded once the first visit's pictures are in IndexedDB.
  async function secondVisit(visit) {
    await keptPictures(visit.page);
    await visit.page.reload({ waitUntil: 'load' });
    return visit.page.evaluate(() => window.witchroom.ready.then(() => window.witchroom.readyAt));
  }
  const figures = {};
  const list = (key) => (figures[key] ||= []);
  for (let i = 0; i < runs; i++) {
    for (const rate of [1, 4]) {
      const suffix = rate === 1 ? '' : '_4x';
      const order = i % 2 ? ['floor', 'game'] : ['game', 'floor'];
      const round = {};
      for (const side of order) {
        if (side === 'floor') {
          const visit = await firstVisit(floorServer.address, rate, true);
          round.floor = visit.readyAt;
          list('floor' + suffix).push(visit.readyAt);
          list('floor_bytes').push(visit.bytes);
          await visit.context.close();
        } else {
          const visit = await firstVisit(server.address, rate, false);
          round.game = visit.readyAt;
          list('start' + suffix).push(visit.readyAt);
          list('steps' + suffix).push(visit.steps);
          list('title_bytes').push(visit.bytes);
          list('second' + suffix).push(await secondVisit(visit));
          await visit.context.close();
        }
      }
      list('ratio' + suffix).push(round.game / round.floor);
    }
  }
  if (process.env.WR_BENCH_VERBOSE) {
    const { steps, steps_4x: steps4, ...rest } = figures;
    console.error(JSON.stringify(rest));
    for (const [rate, visits] of [['1x', steps], ['4x', steps4]]) {
      const step = (key) => median(visits.map((v) => v[key] || 0)).toFixed(0);
      console.error(`steps ${rate} (medians, ms): ` + Object.keys(visits[0]).map((key) => `${key} ${step(key)}`).join(', '));
    }
  }

  // A first visit that plays at once, as an eager player: the game scene straight from the
  // address (?scene=GameScene: the same scene as after はじめる, with nothing of it drawn
  // yet and no pictures stored), then five turns and five close-ups opened and closed,
  // each begun the moment the one before has finished. The close-up is the first one the
  // wall in view offers.
  async function eagerTurns(rate) {
    const { context, page } = await firstVisit(server.address, rate, false, '?save=eager&scene=GameScene');
    const width = benchPhone.width * benchPhone.deviceScaleFactor;
    const shown = (state, name) => state.objects.some((o) => o.name === name && o.shownInScene);
    const until = async (done) => {
      for (let i = 0; i < 1000; i++) {
        const state = await dump(page);
        if (done(state)) return state;
        await new Promise((r) => setTimeout(r, 10));
      }
      throw new Error('bench: a turn or a close-up did not finish');
    };
    const slide = (state) => state.components.find((c) => c.type === 'ChangeAction').fields;
    await page.evaluate(() => { window.witchroom.longestFrame(); window.witchroom.longestHold(); });
    let longest = 0, held = 0;
    const steps = [];
    for (const step of ['objBtnR', 'closeup', 'objBtnR', 'closeup', 'objBtnR', 'closeup', 'objBtnR', 'closeup', 'objBtnL', 'closeup']) {
      let state = await dump(page);
      if (step === 'closeup') {
        const opener = state.objects.filter((o) => o.name.startsWith('objBtnUP_') && o.shownInScene &&
          o.screenRect[0] >= 0 && o.screenRect[0] + o.screenRect[2] <= width).map((o) => o.name).sort()[0];
        await touch(page, opener);
        await until((s) => shown(s, 'objBtnD') && !shown(s, 'objBtnR'));
        await touch(page, 'objBtnD');
        await until((s) => shown(s, 'objBtnR'));
      } else {
        const from = slide(state).pageNo;
        await touch(page, step);
        await until((s) => slide(s).pageNo !== from && slide(s).timeCounter === 0);
      }
      const frame = await page.evaluate(() => window.witchroom.longestFrame());
      steps.push(frame);
      longest = Math.max(longest, frame);
      held = Math.max(held, await page.evaluate(() => window.witchroom.longestHold()));
    }
    if (process.env.WR_BENCH_VERBOSE) console.error('eager', rate, steps.map((f) => f.toFixed(1)).join(' '), 'held', held.toFixed(1));
    await context.close();
    list(rate === 1 ? 'eager_held' : 'eager_4x_held').push(held);
    return longest;
  }
  const eagerRuns = Math.max(3, Math.ceil(runs / 3));
  for (let i = 0; i < eagerRuns; i++) {
    list('eager').push(await eagerTurns(1));
    list('eager_4x').push(await eagerTurns(4));
  }

  // Wall slides on a phone-sized canvas, started by a finger on the arrows.
  const { context, page } = await firstVisit(server.address, 1, false, '?save=bench&scene=GameScene');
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
  const m = (key) => median(figures[key]).toFixed(1);
  // The first slide draws each wall's pictures for the first time; the others show the
  // frames a player sees once the room has been looked round.
  console.log(`transfer_bytes=${transfer} title_bytes=${median(figures.title_bytes)} floor_bytes=${median(figures.floor_bytes)} ` +
    `start_ms=${m('start')} floor_ms=${m('floor')} start_ratio=${median(figures.ratio).toFixed(3)} ` +
    `start_4x_ms=${m('start_4x')} floor_4x_ms=${m('floor_4x')} start_4x_ratio=${median(figures.ratio_4x).toFixed(3)} ` +
    `second_ms=${m('second')} second_4x_ms=${m('second_4x')} ` +
    `slide_frame_ms=${Math.max(...slides.slice(4)).toFixed(2)} first_slide_frame_ms=${Math.max(...slides.slice(0, 4)).toFixed(2)} ` +
    `first_turns_frame_ms=${median(figures.eager).toFixed(2)} first_turns_4x_frame_ms=${median(figures.eager_4x).toFixed(2)} ` +
    `first_turns_held_ms=${median(figures.eager_held).toFixed(1)} first_turns_4x_held_ms=${median(figures.eager_4x_held).toFixed(1)} ` +
    `peak_mib=${(peak / 1048576).toFixed(1)}`);
} finally {
  await browser.close();
  server.close();
  floorServer.close();
}
