// The browser version in Debian's chromium, headless, as a phone: the whole playthrough
// through window.witchroom.run, real touch taps on what is drawn, saves across reloads
// (also at random moments), an offline start from the service worker, and damaged or
// newer saves in localStorage.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { dump, keptPictures, launch, objectNamed, openGame, phone, run, serve, siteAndBrowser, siteDir, sourceDir, touch, until } from './support.mjs';

const suite = siteAndBrowser();

// Each test gets a page of its own in a fresh browser context: its own storage,
// caches and service workers, as a new visitor would have.
async function freshContext() {
  return suite.browser.createBrowserContext();
}

// A page in a fresh context whose game pack is held back until RELEASE is called;
// ASKEDFOR settles once the page has asked for it.
async function pageHoldingGamePack() {
  const context = await freshContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  await page.setRequestInterception(true);
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  let asked;
  const askedFor = new Promise((resolve) => { asked = resolve; });
  page.on('request', (request) => {
    if (request.url().endsWith('/witchroom-game.data')) {
      asked();
      released.then(() => request.continue());
    } else {
      request.continue();
    }
  });
  return { context, page, release, askedFor };
}

function scriptLines(name) {
  return readFileSync(path.join(sourceDir, 'tests/e2e', name), 'utf8').split('\n');
}

// Runs LINES in the page one after another without a frame of the page in between, as
// `--script -` would; returns the answers.
async function runAll(page, lines) {
  return page.evaluate(async (all) => {
    const answers = [];
    for (const line of all) answers.push(await window.witchroom.run(line));
    return answers;
  }, lines);
}

// The files of the game pack, as the game sees them (its index: see scripts/web-packs).
const gamePackFiles = (() => {
  const pack = readFileSync(path.join(siteDir, 'witchroom-game.data'));
  const index = JSON.parse(pack.subarray(8, 8 + pack.readUInt32LE(4)).toString('utf8'));
  return new Set(index.map(([file]) => file));
})();

function storedSave(page, name) {
  return page.evaluate((key) => localStorage.getItem(key), 'witchroom.save.' + name);
}

describe('the web build in chromium', { timeout: 600000 }, () => {
  test('the playthrough script runs whole through witchroom.run', async () => {
    const context = await freshContext();
    const page = await openGame(context, suite.server.address, '?save=playthrough&scene=GameScene');
    const lines = scriptLines('playthrough.script');
    const answers = await runAll(page, lines);
    const failures = answers
      .map((answer, i) => ({ answer, line: i + 1 }))
      .filter(({ answer }) => answer !== 'ok' && !answer.startsWith('{'))
      .map(({ answer, line }) => `playthrough.script:${line}: ${lines[line - 1].trim()} -> ${answer}`);
    assert.deepEqual(failures, []);
    assert.equal(await run(page, 'expect scene EndScene'), 'ok');
    await context.close();
  });

  test('a finger starts the game, opens a close-up and picks an item up', async () => {
    const context = await freshContext();
    const page = await openGame(context, suite.server.address, '?save=touch');
    await touch(page, 'btnStart');
    await until(page, 'expect scene GameScene');
    await until(page, 'expect shown objBtnUP_baket');
    await touch(page, 'objBtnUP_baket');
    await until(page, 'expect shown objUp0_1');
    await until(page, 'expect shown objBtnGet_backet01');
    await touch(page, 'objBtnGet_backet01');
    await until(page, 'expect sprite "ButtonItem (0)" item_backet01');
    assert.equal(await run(page, 'expect store item_backet01 1'), 'ok');
    await context.close();
  });

  test('a reload after a step finds the step restored', async () => {
    const context = await freshContext();
    const page = await openGame(context, suite.server.address, '?save=reload&scene=GameScene');
    assert.deepEqual(await runAll(page, ['tap objBtnUP_baket', 'tap objBtnGet_backet01']), ['ok', 'ok']);
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    assert.deepEqual(await runAll(page, ['expect store item_backet01 1', 'expect sprite "ButtonItem (0)" item_backet01',
      'expect hidden objBtnGet_backet01']), ['ok', 'ok', 'ok']);
    await context.close();
  });

  test('a reload at any moment of a run of steps finds a whole step', async () => {
    // The playthrough's first steps, each saved as it is answered.
    const all = scriptLines('playthrough.script');
    const steps = all.slice(0, all.findIndex((l) => l.startsWith('# --- The deck brush')) > 0
      ? all.findIndex((l) => l.startsWith('# --- The deck brush')) : 200)
      .filter((l) => l.trim() && !l.trim().startsWith('#') && !l.trim().startsWith('expect'));
    const context = await freshContext();
    // Every save the run passes through, whole: the states a reload may find.
    const page = await openGame(context, suite.server.address, '?save=reference&scene=GameScene');
    const whole = new Set([null]);
    const started = Date.now();
    for (const line of steps) {
      assert.equal(await run(page, line), 'ok', line);
      whole.add(await storedSave(page, 'reference'));
    }
    const runTime = Date.now() - started;
    assert.ok(whole.size > 5, 'the run saves several steps');

    for (let trial = 0; trial < 6; trial++) {
      const name = 'interrupted' + trial;
      await page.goto(suite.server.address + `?save=${name}&scene=GameScene`, { waitUntil: 'load' });
      await page.evaluate(() => window.witchroom.ready);
      // The steps run on by themselves, one a task, while the page is reloaded under them.
      await page.evaluate((lines) => {
        (async () => {
          for (const line of lines) {
            await window.witchroom.run(line);
            await new Promise((r) => setTimeout(r, 0));
          }
        })();
      }, steps);
      await new Promise((r) => setTimeout(r, Math.random() * runTime));
      await page.reload({ waitUntil: 'load' });
      await page.evaluate(() => window.witchroom.ready);
      const kept = await storedSave(page, name);
      assert.ok(whole.has(kept), `trial ${trial}: the save after a reload is a whole step: ${kept}`);
      const restored = (await dump(page)).store;
      assert.deepEqual(restored, kept === null ? {} : JSON.parse(kept).values, `trial ${trial}: the game plays on from it`);
    }
    await context.close();
  });

  test('after a first visit the game starts with the network cut', async () => {
    const context = await freshContext();
    const page = await openGame(context, suite.server.address, '?save=offline');
    // The service worker has the whole version once it is active.
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      return registration.active.state;
    });
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    assert.equal(await run(page, 'expect scene TitleScene'), 'ok');
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true,
      'the page came from the service worker');
    // The game pack too: the game scene starts.
    await touch(page, 'btnStart');
    await until(page, 'expect scene GameScene');
    await page.setOfflineMode(false);
    await context.close();
  });

  test('the title needs only its own pack; はじめる waits, with the bar, for the game pack behind it', async () => {
    const { context, page, release, askedFor } = await pageHoldingGamePack();
    // Every file the game opens for reading, from before its main.
    await page.evaluateOnNewDocument(() => {
      window.readFiles = [];
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set(value) {
          module = value;
          (value.preRun ||= []).push(() => {
            const open = value.FS.open;
            value.FS.open = function (file, flags, ...rest) {
              if (flags === 'r' || (typeof flags === 'number' && (flags & 3) === 0)) window.readFiles.push(String(file));
              return open.call(this, file, flags, ...rest);
            };
          });
        },
      });
    });
    await page.goto(suite.server.address + '?save=stream', { waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    await askedFor;  // behind the title
    // witchroom.run waits for the game pack; the game's own entry does not.
    const now = (line) => page.evaluate((l) => Module.ccall('wr_run', 'string', ['string'], [l]), line);
    const [x, y, w, h] = objectNamed(JSON.parse(await now('dump -')), 'btnStart').screenRect;
    await page.touchscreen.tap((x + w / 2) / phone.deviceScaleFactor, (y + h / 2) / phone.deviceScaleFactor);
    const overlay = () => page.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display !== 'none' &&
      getComputedStyle(document.getElementById('bar')).display !== 'none', { timeout: 20000, polling: 50 });
    assert.equal(await now('expect scene TitleScene'), 'ok', 'the game scene waits for its files');
    // The title and its start read none of the game pack's files, which are empty until it comes.
    const read = () => page.evaluate(() => window.readFiles);
    const inGamePack = (files) => files.filter((file) => gamePackFiles.has(file));
    assert.deepEqual(inGamePack(await read()), []);
    release();
    await until(page, 'expect scene GameScene', 20);
    assert.equal(await overlay(), 'none', 'the bar goes once the pack is in');
    assert.equal(await run(page, 'expect shown objBtnR'), 'ok');
    assert.ok(inGamePack(await read()).includes('/assets/scenes/GameScene.toml'), 'the reads were seen');
    await context.close();
  });

  test('a first scene other than the title starts only once the game pack is in', async () => {
    const { context, page, release } = await pageHoldingGamePack();
    await page.goto(suite.server.address + '?save=first&scene=GameScene', { waitUntil: 'load' });
    // The runtime is up and waits: without the game pack its main would load empty files.
    await page.waitForFunction(() => window.witchroom.startedAt !== undefined, { timeout: 20000, polling: 50 });
    release();
    await page.evaluate(() => window.witchroom.ready);
    assert.equal(await run(page, 'expect scene GameScene'), 'ok');
    assert.equal(await run(page, 'expect shown objBtnR'), 'ok', 'the scene was built from its files');
    await context.close();
  });

  test('a second visit draws the title from the pictures the first kept in IndexedDB; a damaged one is drawn again', async () => {
    const context = await freshContext();
    const page = await openGame(context, suite.server.address, '?save=pictures');
    // What the first visit drew is in IndexedDB once its writes have gone through.
    const kept = await keptPictures(page);
    assert.ok(kept.length > 0, 'the first visit kept its pictures');
    const pictures = () => page.evaluate(() => ({ reads: window.witchroom.pictures.reads, writes: window.witchroom.pictures.writes }));

    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    const keptNow = await keptPictures(page);
    // The pictures the title shows are read; those drawn ahead for what a tap opens stay
    // kept, unread, until it opens. What this visit writes is only what the first had not
    // drawn (the cover of an ad that has come in meanwhile, say).
    const read = await page.evaluate(() => [...window.witchroom.pictures.read]);
    assert.ok(read.length > 0 && read.every((name) => kept.includes(name)), `read ${read} of ${kept}`);
    const added = keptNow.filter((name) => !kept.includes(name));
    assert.deepEqual(await pictures(), { reads: read.length, writes: added.length }, 'every picture shown read, none drawn again');

    // One entry the title reads cut short: dropped with one line, drawn from its SVG and kept again.
    const damaged = read[0];
    await page.evaluate((name) => new Promise((resolve) => {
      const request = indexedDB.open('witchroom-pictures');
      request.onsuccess = () => {
        const tx = request.result.transaction('pictures', 'readwrite');
        tx.objectStore('pictures').put(new Uint8Array([87, 82, 1, 2, 3]), name);
        tx.oncomplete = () => { request.result.close(); resolve(); };
      };
    }), damaged);
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    await new Promise((r) => setTimeout(r, 500));
    const log = await page.evaluate(() => window.witchroom.log);
    assert.equal(log.filter((l) => l.startsWith('raster cache: ' + damaged + ' dropped')).length, 1, log.join('\n'));
    assert.deepEqual(await pictures(), { reads: read.length, writes: 1 });
    assert.equal(await run(page, 'expect scene TitleScene'), 'ok');
    await context.close();
  });

  test('sound waits for the first tap; a frame with nothing new draws nothing, and a tap draws the next', async () => {
    const strict = await launch({ autoplay: false });  // sound only after a gesture, as on a phone
    try {
      const page = await strict.newPage();
      await page.setViewport(phone);
      await page.evaluateOnNewDocument(() => {
        window.drawCalls = 0;
        for (const name of ['drawArrays', 'drawElements']) {
          const original = WebGLRenderingContext.prototype[name];
          WebGLRenderingContext.prototype[name] = function (...args) { window.drawCalls++; return original.apply(this, args); };
        }
      });
      await page.goto(suite.server.address + '?save=quiet&scene=GameScene', { waitUntil: 'load' });
      await page.evaluate(() => window.witchroom.ready);
      const sound = () => page.evaluate(() => window.Module.SDL2.audioContext.state);
      assert.equal(await sound(), 'suspended');
      // The banner has come in by then; after it the room stands still.
      await new Promise((r) => setTimeout(r, 1500));
      const still = await page.evaluate(() => window.drawCalls);
      await new Promise((r) => setTimeout(r, 1000));
      assert.equal(await page.evaluate(() => window.drawCalls), still, 'a second of idle frames drew nothing');

      await touch(page, 'objBtnL');
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.ok(await page.evaluate(() => window.drawCalls) > still, 'the tap turned the wall on screen');
      for (let i = 0; i < 20 && (await sound()) !== 'running'; i++) await new Promise((r) => setTimeout(r, 50));
      assert.equal(await sound(), 'running', 'the first tap woke the sound');
    } finally {
      await strict.close();
    }
  });

  test('a damaged save is set aside and the game starts empty', async () => {
    const context = await freshContext();
    const page = await context.newPage();
    await page.goto(suite.server.address + 'manifest.webmanifest');
    await page.evaluate(() => localStorage.setItem('witchroom.save.damaged', '{"format":1,"values":{"item_backet01":1'));
    await page.goto(suite.server.address + '?save=damaged&scene=GameScene', { waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    const log = await page.evaluate(() => window.witchroom.log);
    const lines = log.filter((l) => l.includes('witchroom.save.damaged is damaged'));
    assert.equal(lines.length, 1, log.join('\n'));
    const aside = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('witchroom.save.damaged.damaged-')));
    assert.equal(aside.length, 1);
    assert.match(aside[0], /^witchroom\.save\.damaged\.damaged-\d{8}-\d{6}$/);
    assert.ok(lines[0].includes(aside[0]));
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), aside[0]), '{"format":1,"values":{"item_backet01":1');
    assert.deepEqual((await dump(page)).store, {});
    assert.equal(await run(page, 'expect sprite "ButtonItem (0)" item_box'), 'ok');
    await context.close();
  });

  test('a save of a newer version is left as it is', async () => {
    const context = await freshContext();
    const page = await context.newPage();
    await page.goto(suite.server.address + 'manifest.webmanifest');
    const newer = '{"format":7,"progress":[]}';
    await page.evaluate((v) => localStorage.setItem('witchroom.save.newer', v), newer);
    await page.goto(suite.server.address + '?save=newer&scene=GameScene', { waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    assert.deepEqual(await runAll(page, ['tap objBtnUP_baket', 'tap objBtnGet_backet01', 'expect store item_backet01 1']),
      ['ok', 'ok', 'ok'], 'the game plays on from memory');
    assert.equal(await storedSave(page, 'newer'), newer);
    const log = await page.evaluate(() => window.witchroom.log);
    assert.equal(log.filter((l) => l.includes('newer version (format 7)')).length, 1, log.join('\n'));
    await context.close();
  });
  test('a tab in the background is the app in the background, and its return brings the interstitial', async () => {
    const context = await freshContext();
    const page = await openGame(context, suite.server.address, '?save=background&scene=GameScene&ads=load=0.5');
    await new Promise((r) => setTimeout(r, 1500));  // the interstitial has loaded
    const visibility = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await visibility(true);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await run(page, 'expect ad NONE'), 'ok', 'nothing shows while the tab is hidden');
    await visibility(false);
    await until(page, 'expect ad interstitial', 5);
    await context.close();
  });

  test('links open in a new tab; the share uses the share sheet with the picture, else the clipboard', async () => {
    const context = await freshContext();
    await context.overridePermissions(suite.server.address.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write',
      'clipboard-sanitized-write']);
    const page = await openGame(context, suite.server.address, '?save=links');
    // No tab really opens: the addresses are outside this machine.
    await page.evaluate(() => {
      window.opened = [];
      window.open = (...args) => { window.opened.push(args); return {}; };
    });
    await touch(page, 'btnPrivacy');
    await page.waitForFunction(() => window.opened.length === 1, { timeout: 5000 });
    const [address, target] = await page.evaluate(() => window.opened[0]);
    assert.equal(target, '_blank');
    assert.match(address, /^https?:/);

    await page.goto(suite.server.address + '?save=links&scene=EndScene', { waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    await page.bringToFront();
    await page.evaluate(() => { delete Navigator.prototype.share; navigator.share = undefined; });
    await touch(page, 'btnShare');
    await page.waitForFunction(() => document.getElementById('note').textContent.includes('クリップボード'), { timeout: 5000 });
    assert.match(await page.evaluate(() => navigator.clipboard.readText()), /魔女の部屋からの脱出/);

    await page.evaluate(() => {
      window.shared = null;
      navigator.canShare = () => true;
      navigator.share = async (data) => { window.shared = { text: data.text, files: (data.files || []).map((f) => [f.name, f.type, f.size]) }; };
    });
    await touch(page, 'btnShare');
    await page.waitForFunction(() => window.shared !== null, { timeout: 5000 });
    const shared = await page.evaluate(() => window.shared);
    assert.match(shared.text, /魔女の部屋からの脱出/);
    assert.equal(shared.files.length, 1);
    assert.equal(shared.files[0][0], 'thornbrook_award.jpg');
    assert.equal(shared.files[0][1], 'image/jpeg');
    assert.ok(shared.files[0][2] > 1000);
    await context.close();
  });

  test('a bad setting in the address is said on the page, not played over', async () => {
    const context = await freshContext();
    const page = await context.newPage();
    await page.goto(suite.server.address + '?ads=fill=3', { waitUntil: 'load' });
    const why = await page.evaluate(() => window.witchroom.ready.then(() => 'started', (e) => e.message));
    assert.match(why, /bad value for --ads/);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'flex');
    assert.match(await page.evaluate(() => document.getElementById('status').textContent), /始められませんでした/);
    await context.close();
  });
  test('the notch\'s insets fit the bars, and a turn of the phone lays the canvas out anew', async () => {
    const context = await freshContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    // A notched phone: what env(safe-area-inset-*) gives there, 47 CSS pixels on top, 34 below.
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('DOMContentLoaded', () => {
        document.getElementById('safe').style.padding = '47px 0px 34px 0px';
      });
    });
    await page.goto(suite.server.address + '?save=notch', { waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    const top = ((844 - 47) / 844).toFixed(6), bottom = (34 / 844).toFixed(6);
    assert.equal(await run(page, `expect anchors UITop 0 ${top} 1 ${top}`), 'ok');
    assert.equal(await run(page, `expect anchors UIBottom 0 ${bottom} 1 ${bottom}`), 'ok');
    assert.deepEqual(objectNamed(await dump(page), 'BgFill').screenRect, [0, 0, 1170, 2532]);

    await page.setViewport({ ...phone, width: 844, height: 390 });
    await page.waitForFunction(() => document.getElementById('canvas').width === 844 * 3, { timeout: 5000 });
    await new Promise((r) => setTimeout(r, 200));
    // A wide screen shows the game in a portrait frame in its middle, as tall as the screen.
    const [x, y, w, h] = objectNamed(await dump(page), 'BgFill').screenRect;
    assert.deepEqual([Math.round(y), Math.round(h)], [0, 1170]);
    assert.ok(w < 2532 && Math.abs(x + w / 2 - 2532 / 2) < 2, `a frame in the middle: ${[x, y, w, h]}`);
    await context.close();
  });

  test('storage the browser refuses leaves the game playing from memory, and the page says so', async () => {
    const context = await freshContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError'); } });
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('denied', 'SecurityError'); } });
    });
    await page.goto(suite.server.address + '?save=private&scene=GameScene', { waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    assert.match(await page.evaluate(() => document.getElementById('note').textContent), /保存できません/);
    const log = await page.evaluate(() => window.witchroom.log);
    assert.equal(log.filter((l) => l.includes("browser's storage cannot be used")).length, 1, log.join('\n'));
    assert.deepEqual(await runAll(page, ['tap objBtnUP_baket', 'tap objBtnGet_backet01', 'expect store item_backet01 1']),
      ['ok', 'ok', 'ok']);
    // No IndexedDB either: the pictures are drawn at each visit, said once.
    const refused = (lines) => lines.filter((l) => l.startsWith('raster cache: nothing is kept (SecurityError)'));
    let later = [];
    for (let i = 0; i < 30 && refused(later).length === 0; i++) {
      await new Promise((r) => setTimeout(r, 100));
      later = await page.evaluate(() => window.witchroom.log);
    }
    assert.equal(refused(later).length, 1, later.join('\n'));
    await context.close();
  });

  test('a browser without WebAssembly is told so in Japanese', async () => {
    const context = await freshContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.goto(suite.server.address, { waitUntil: 'load' });
    assert.equal(await page.evaluate(() => window.witchroom.ready.then(() => 'started', (e) => e.message)), 'no WebAssembly');
    assert.match(await page.evaluate(() => document.getElementById('status').textContent), /WebAssembly に対応していない/);
    await context.close();
  });
  test('a new build replaces the kept one whole, on the visit after it was downloaded', async () => {
    // A copy of the site that can be rebuilt under the running server.
    const scratch = mkdtempSync(path.join(os.tmpdir(), 'witchroom-web-'));
    const site = path.join(scratch, 'site');
    const page0 = path.join(scratch, 'page');
    cpSync(siteDir, site, { recursive: true });
    cpSync(path.join(sourceDir, 'web'), page0, { recursive: true });
    const stamp = () => execFileSync('/usr/bin/python3', [path.join(sourceDir, 'scripts/web-page'), '--page', page0,
      '--site', site]);
    stamp();
    const copy = await serve(site);
    const context = await freshContext();
    try {
      const page = await openGame(context, copy.address, '?save=update');
      await page.evaluate(() => navigator.serviceWorker.ready);
      const first = await page.evaluate(() => window.witchroom.version);

      // The next build: the page's script changed, so the version and the worker change.
      const script = path.join(page0, 'witchroom-page.js');
      writeFileSync(script, readFileSync(script, 'utf8') + '\nwindow.WR_NEXT_BUILD = true;\n');
      stamp();
      // This visit still runs the kept version, whole, while the new one is gathered.
      await page.reload({ waitUntil: 'load' });
      await page.evaluate(() => window.witchroom.ready);
      assert.equal(await page.evaluate(() => window.witchroom.version), first);
      assert.equal(await page.evaluate(() => window.WR_NEXT_BUILD === true), false);
      await page.waitForFunction(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return !!(registration && registration.waiting);
      }, { timeout: 20000, polling: 200 });
      await page.close();

      // The next visit: the new version, every file of it, also with the network cut.
      const next = await context.newPage();
      await next.setViewport(phone);
      await next.goto(copy.address + '?save=update', { waitUntil: 'load' });
      await next.evaluate(() => window.witchroom.ready);
      const second = await next.evaluate(() => window.witchroom.version);
      assert.notEqual(second, first);
      assert.equal(await next.evaluate(() => window.WR_NEXT_BUILD === true), true);
      await next.setOfflineMode(true);
      await next.reload({ waitUntil: 'load' });
      await next.evaluate(() => window.witchroom.ready);
      assert.equal(await next.evaluate(() => window.witchroom.version), second);
      assert.deepEqual(await next.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('witchroom-'))),
        ['witchroom-' + second], 'the old version is gone whole');
      await next.setOfflineMode(false);
    } finally {
      await context.close();
      copy.close();
      rmSync(scratch, { recursive: true, force: true });
    }
  });
  test('a failed download says so in Japanese, and the retry button loads the game', async () => {
    const context = await freshContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await page.setRequestInterception(true);
    let refused = 0;
    page.on('request', (request) => {
      if (request.url().endsWith('/witchroom.data') && refused === 0) {
        refused++;
        request.respond({ status: 503, contentType: 'text/plain', body: 'busy' });
      } else {
        request.continue();
      }
    });
    await page.goto(suite.server.address + '?save=retry', { waitUntil: 'load' });
    await page.waitForFunction(() => getComputedStyle(document.getElementById('retry')).display !== 'none', { timeout: 10000 });
    assert.match(await page.evaluate(() => document.getElementById('status').textContent), /読み込みに失敗しました/);
    await page.tap('#retry');
    await page.evaluate(() => window.witchroom.ready);
    assert.equal(await run(page, 'expect scene TitleScene'), 'ok');
    assert.equal(refused, 1);
    await context.close();
  });
});
