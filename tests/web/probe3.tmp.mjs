import { dump, launch, serve, touch } from './support.mjs';
const benchPhone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const server = await serve();
const browser = await launch();
  async function eagerTurns(rate) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(benchPhone);
    const t0 = Date.now();
    page.on('console', (m) => { if (m.text().includes('DIAG') && !m.text().includes('DIAG raster')) console.log(((Date.now()-t0)/1000).toFixed(2), m.text()); });
    await page.goto(server.address + '?save=eager&scene=GameScene', { waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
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
    await page.evaluate(() => window.witchroom.longestFrame());
    let longest = 0;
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
      const frame = await page.evaluate(() => window.witchroom.longestFrame()); console.log('STEP', step, frame.toFixed(1));
      steps.push(frame);
      longest = Math.max(longest, frame);
    }
    if (process.env.WR_BENCH_VERBOSE) console.error('eager', rate, steps.map((f) => f.toFixed(1)).join(' '));
    await context.close();
    return longest;
  }

await eagerTurns(1);
await browser.close(); server.close();
