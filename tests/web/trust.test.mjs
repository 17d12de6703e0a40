// What a phone player must be able to count on in the browser: two tabs of one save keep
// both tabs' steps, a storage that fills up is said and caught up on, a new version reaches
// open tabs without breaking into a game, a first visit downloads the game once, a deploy
// under a first visit never starts two versions at once, the back button steps back in the
// game, a hidden tab is silent and a bad address has a way on. In chromium as a 412 x 915
// phone at 2.625 with touch; the ones that need no chromium-only protocol run in WebKit too
// (the describe at the end).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { dump, openGame, run, siteAndBrowser, siteVersions, touch, waitFor } from './support.mjs';
import { startWebKit, webkitMissing } from './webkit.mjs';

const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

const bucket = ['tap objBtnUP_baket', 'tap objBtnGet_backet01'];
const flask = ['tap objBtnR', 'wait 0.2', 'tap objBtnUP_flask', 'tap objBtnGet_flask01'];

// The next build of the site: its page's script changed (a mark the tests can read), and with
// DATA its asset package too, as a change of the game would.
const nextBuild = ({ data = false } = {}) => (pageDir, siteDir) => {
  appendFileSync(path.join(pageDir, 'witchroom-page.js'), '\nwindow.WR_NEXT_BUILD = true;\n');
  if (data) appendFileSync(path.join(siteDir, 'witchroom.data'), Buffer.alloc(4096, 7));
};

// A page's state as the tests read it, the same in chromium (puppeteer) and WebKit (WebDriver).
const probes = {
  shown: (id) => getComputedStyle(document.getElementById(id)).display !== 'none',
  text: (id) => document.getElementById(id).textContent,
  stored: (save) => {
    const text = localStorage.getItem('witchroom.save.' + save);
    return text === null ? null : JSON.parse(text).values;
  },
  started: () => !!(window.witchroom && window.witchroom.readyAt),
  version: () => ({ version: window.witchroom.version, next: window.WR_NEXT_BUILD === true }),
};

const suite = siteAndBrowser();

async function open(context, address, query) {
  return openGame(context, address, query, phone);
}

// A page whose start may reload it (into another version): it is on once a first frame is.
async function openStarting(context, address) {
  const page = await context.newPage();
  await page.setViewport(phone);
  await page.goto(address, { waitUntil: 'load' });
  await page.waitForFunction(probes.started, { timeout: 60000, polling: 100 });
  return page;
}

async function steps(page, lines) {
  const answers = await page.evaluate(async (all) => {
    const out = [];
    for (const line of all) out.push(await window.witchroom.run(line));
    return out;
  }, lines);
  assert.deepEqual(answers, lines.map(() => 'ok'), lines.join('; '));
}

const probe = (page, name, arg) => page.evaluate(probes[name], arg);

async function waitShown(page, id, on = true) {
  await page.waitForFunction((i, o) => (getComputedStyle(document.getElementById(i)).display !== 'none') === o,
    { timeout: 30000, polling: 100 }, id, on);
}

function logOf(page) {
  return page.evaluate(() => window.witchroom.log);
}

// The player's tab behind another one and back (the page's visibility, as a phone switches apps).
function visibility(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

describe('trust in chromium', { timeout: 900000 }, () => {
  describe('two tabs of one save keep both tabs\' steps', () => {
    // FREEZE: the first tab is frozen (as a phone freezes a tab behind others) from before
    // the second opens until after the second has saved.
    for (const freeze of [false, true]) {
      test(freeze ? 'the first tab frozen while the second takes over and saves' : 'both tabs awake', async () => {
        const save = freeze ? 'frozen' : 'tabs';
        const query = `?save=${save}&scene=GameScene`;
        const context = await suite.browser.createBrowserContext();
        const a = await open(context, suite.server.address, query);
        await steps(a, bucket);
        assert.deepEqual(await probe(a, 'stored', save), { item_backet01: 1 });
        const cdp = await a.createCDPSession();
        if (freeze) await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });

        const b = await context.newPage();
        await b.setViewport(phone);
        await b.goto(suite.server.address + query, { waitUntil: 'load' });
        await waitShown(b, 'elsewhere');
        assert.equal(await probe(b, 'text', 'elsewhere-text'), 'このゲームは別のタブで開いています');
        assert.equal(await probe(b, 'text', 'here'), 'ここで続ける');
        assert.equal(await probe(b, 'started'), false, 'the second tab waits before it plays');
        await b.tap('#here');
        await b.evaluate(() => window.witchroom.ready);
        await waitShown(b, 'elsewhere', false);
        assert.equal(await run(b, 'expect store item_backet01 1'), 'ok', 'the second tab goes on from the first one\'s steps');
        await steps(b, flask);
        const both = { item_backet01: 1, item_flask01: 1 };
        assert.deepEqual(await probe(b, 'stored', save), both);

        if (freeze) await cdp.send('Page.setWebLifecycleState', { state: 'active' });
        // Whatever the first tab does now is not written over the second one's steps.
        await a.bringToFront();
        assert.equal(await run(a, 'store item_apple01 1'), 'ok');
        await waitShown(a, 'elsewhere');
        assert.deepEqual(await probe(a, 'stored', save), both);

        // A reload of either finds both steps: the second tab plays on, the first waits.
        await b.bringToFront();
        await b.reload({ waitUntil: 'load' });
        await b.evaluate(() => window.witchroom.ready);
        assert.deepEqual((await dump(b)).store, both);
        await a.bringToFront();
        await a.reload({ waitUntil: 'load' });
        await waitShown(a, 'elsewhere');
        await a.tap('#here');
        await a.evaluate(() => window.witchroom.ready);
        assert.deepEqual((await dump(a)).store, both);
        await waitShown(b, 'elsewhere');
        await context.close();
      });
    }

    test('without Web Locks or a channel the save\'s revision alone keeps them', async () => {
      const context = await suite.browser.createBrowserContext();
      const query = '?save=guard&scene=GameScene';
      const pages = [];
      for (let i = 0; i < 2; i++) {
        const page = await context.newPage();
        await page.setViewport(phone);
        await page.evaluateOnNewDocument(() => {
          Object.defineProperty(Navigator.prototype, 'locks', { configurable: true, get: () => undefined });
          delete window.BroadcastChannel;
        });
        await page.goto(suite.server.address + query, { waitUntil: 'load' });
        await page.evaluate(() => window.witchroom.ready);
        pages.push(page);
      }
      // The second tab opened first: it has read the save before the first one's step. (A tab
      // behind another sleeps, and its return brings an ad over the room: taps go to the tab
      // in front.)
      const [b, a] = pages;
      await steps(a, bucket);
      await b.bringToFront();
      // The second tab read the save before the bucket: its step is not written over it.
      assert.equal(await run(b, 'store item_flask01 1'), 'ok');
      await waitShown(b, 'elsewhere');
      assert.deepEqual(await probe(b, 'stored', 'guard'), { item_backet01: 1 });
      assert.equal((await logOf(b)).filter((l) => l.includes('witchroom.save.guard was changed by another tab')).length, 1);
      // Taken over, it plays on from the stored value, and its steps go on top of it.
      await b.tap('#here');
      await waitShown(b, 'elsewhere', false);
      await waitFor(async () => (await run(b, 'expect sprite "ButtonItem (0)" item_backet01')) === 'ok',
        'the bucket in the second tab\'s bar');
      assert.equal(await run(b, 'store item_flask01 1'), 'ok');
      assert.deepEqual(await probe(b, 'stored', 'guard'), { item_backet01: 1, item_flask01: 1 });
      await a.bringToFront();
      assert.equal(await run(a, 'store item_apple01 1'), 'ok');
      await waitShown(a, 'elsewhere');
      assert.deepEqual(await probe(a, 'stored', 'guard'), { item_backet01: 1, item_flask01: 1 });
      await context.close();
    });

    test('a save written before the revision plays on and is written with one', async () => {
      const context = await suite.browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(suite.server.address + 'icon.svg');
      await page.evaluate(() => localStorage.setItem('witchroom.save.older', '{"format":1,"values":{"item_backet01":1}}'));
      await page.setViewport(phone);
      await page.goto(suite.server.address + '?save=older&scene=GameScene', { waitUntil: 'load' });
      await page.evaluate(() => window.witchroom.ready);
      assert.equal(await run(page, 'expect sprite "ButtonItem (0)" item_backet01'), 'ok');
      assert.equal(await run(page, 'store item_flask01 1'), 'ok');
      assert.equal(await page.evaluate(() => localStorage.getItem('witchroom.save.older')),
        '{"format":2,"revision":1,"values":{"item_backet01":1,"item_flask01":1}}');
      await context.close();
    });
  });

  test('a storage that fills up is said on screen, tried at every step and on the return, and caught up on', async () => {
    const context = await suite.browser.createBrowserContext();
    const page = await open(context, suite.server.address, '?save=full&scene=GameScene');
    await steps(page, bucket);
    const asked = (lines) => lines.filter((l) => l.startsWith('storage: persistent storage'));
    await waitFor(async () => asked(await logOf(page)).length === 1, 'the answer to the request for persistent storage');

    // Every byte of the origin's localStorage taken.
    await page.evaluate(() => {
      for (let size = 1 << 20, i = 0; size >= 1;) {
        try {
          localStorage.setItem('junk.' + i, 'x'.repeat(size));
          i++;
        } catch (e) {
          size = Math.floor(size / 2);
        }
      }
    });
    assert.equal(await run(page, 'store item_flask01 1'), 'ok');
    await waitShown(page, 'note');
    assert.match(await probe(page, 'text', 'note'), /保存できません/);
    assert.equal(await run(page, 'store item_apple01 1'), 'ok');
    assert.deepEqual(await probe(page, 'stored', 'full'), { item_backet01: 1 });
    const refused = (await logOf(page)).filter((l) => l.startsWith('progress store: cannot save to witchroom.save.full (QuotaExceededError)'));
    assert.equal(refused.length, 1, 'said once for a run of refused steps');
    assert.match(await probe(page, 'text', 'note'), /保存できません/, 'still said after the next step');

    // Space again; the player comes back to the tab: everything held is written.
    await page.evaluate(() => {
      for (const key of Object.keys(localStorage)) if (key.startsWith('junk.')) localStorage.removeItem(key);
    });
    await visibility(page, true);
    await visibility(page, false);
    const all = { item_apple01: 1, item_backet01: 1, item_flask01: 1 };
    assert.deepEqual(await probe(page, 'stored', 'full'), all);
    assert.equal(await probe(page, 'text', 'note'), '進行状況を保存しました。');
    assert.equal(asked(await logOf(page)).length, 1, 'asked once a visit');
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    assert.deepEqual((await dump(page)).store, all);
    await context.close();
  });

  test('a new version: offered on the title, taken by a start while no tab plays, never under a game, and the save plays on', async () => {
    const sites = siteVersions();
    const first = sites.make('v1');
    sites.switchTo('v1');
    const copy = await sites.serve();
    const context = await suite.browser.createBrowserContext();
    try {
      const title = await open(context, copy.address, '?save=update-title');
      await title.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000, polling: 100 });
      const game = await open(context, copy.address, '?save=update&scene=GameScene');
      await steps(game, bucket);
      await game.evaluate(() => { window.neverReloaded = true; });

      const second = sites.make('v2', nextBuild());
      sites.switchTo('v2');
      await title.bringToFront();
      await title.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await waitShown(title, 'update');
      assert.equal(await probe(title, 'text', 'update'), '新しいバージョンがあります更新');
      assert.equal(await probe(game, 'shown', 'update'), false, 'never offered over a game');

      // A start while a game is under way in another tab stays on the version it plays.
      const third = await open(context, copy.address, '?save=update-third');
      assert.deepEqual(await probe(third, 'version'), { version: first, next: false });
      await waitShown(third, 'update');
      await third.close();

      // The game back on the title: a start (here a reload) takes the new version. The game
      // tab lets go of its share of the game lock as the page hears of the title, a moment
      // after the scene changed.
      assert.equal(await run(game, 'load TitleScene'), 'ok');
      await title.waitForFunction(async () => !(await navigator.locks.query()).held.some((l) => l.name === 'witchroom.playing'),
        { timeout: 30000, polling: 100 });
      await title.bringToFront();
      await title.reload({ waitUntil: 'load' });
      await title.waitForFunction(probes.started, { timeout: 60000, polling: 100 });
      assert.deepEqual(await probe(title, 'version'), { version: second, next: true });
      // The other tab was not reloaded under the player, and offers the new version.
      assert.equal(await game.evaluate(() => window.neverReloaded), true);
      assert.deepEqual(await probe(game, 'version'), { version: first, next: false });
      await game.bringToFront();
      await waitShown(game, 'update');
      await Promise.all([game.waitForNavigation({ waitUntil: 'load' }), game.tap('#reload')]);
      await game.waitForFunction(probes.started, { timeout: 60000, polling: 100 });
      assert.deepEqual(await probe(game, 'version'), { version: second, next: true });
      await game.close();

      // The old version's save in the new one.
      const later = await openStarting(context, copy.address + '?save=update&scene=GameScene');
      assert.deepEqual(await probe(later, 'version'), { version: second, next: true });
      assert.equal(await run(later, 'expect sprite "ButtonItem (0)" item_backet01'), 'ok');
    } finally {
      await context.close();
      copy.close();
      sites.remove();
    }
  });

  // The offline copy takes the files the page downloaded: the worker asks the page for them
  // as it installs, so a phone downloads the game once.
  test('a first visit downloads the game once: the service worker keeps the page\'s files', async () => {
    const context = await suite.browser.createBrowserContext();
    try {
      const page = await open(context, suite.server.address, '?save=once');
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000, polling: 100 });
      const target = await context.waitForTarget((t) => t.type() === 'service_worker' && t.url().startsWith(suite.server.address));
      const worker = await target.worker();
      const fetched = await worker.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname));
      assert.ok(fetched.includes('/index.html'), `the worker's own downloads are seen: ${fetched}`);
      const game = ['/witchroom.js', '/witchroom.wasm', '/witchroom.data', '/witchroom-game.data'];
      assert.deepEqual(fetched.filter((name) => game.includes(name)), [], 'none of the game\'s files twice');
      const kept = await page.evaluate(async () => {
        const cache = await caches.open('witchroom-' + window.witchroom.version);
        return (await cache.keys()).map((r) => new URL(r.url).pathname).sort();
      });
      assert.deepEqual(game.filter((name) => !kept.includes(name)), [], 'every game file kept for offline starts');
    } finally {
      await context.close();
    }
  });

  describe('a first visit during a deploy starts one version whole', () => {
    const cases = [
      { name: 'the site moves on between the page and its data: the new version starts', mixed: false },
      { name: 'data of no version the site serves: a failed download, and the retry starts the game', mixed: true },
    ];
    for (const { name, mixed } of cases) {
      test(name, async () => {
        const sites = siteVersions();
        const first = sites.make('v1');
        const second = sites.make('v2', nextBuild({ data: true }));
        sites.switchTo('v1');
        const copy = await sites.serve();
        const context = await suite.browser.createBrowserContext();
        try {
          const page = await context.newPage();
          await page.setViewport(phone);
          await page.setRequestInterception(true);
          const wrongData = readFileSync(path.join(sites.folder('v2'), 'witchroom.data'));
          let intercept = true;
          page.on('request', (request) => {
            if (!intercept || !request.url().endsWith('/witchroom.data')) return request.continue();
            if (!mixed) {
              intercept = false;
              sites.switchTo('v2');  // the deploy, after the page and before its data
              return request.continue();
            }
            return request.respond({ status: 200, contentType: 'application/octet-stream', body: wrongData });
          });
          await page.goto(copy.address + '?save=deploy', { waitUntil: 'load' });
          if (!mixed) {
            await page.waitForFunction(probes.started, { timeout: 60000, polling: 100 });
            assert.deepEqual(await probe(page, 'version'), { version: second, next: true });
            assert.equal(await run(page, 'expect scene TitleScene'), 'ok');
            return;
          }
          await waitShown(page, 'retry');
          assert.match(await probe(page, 'text', 'status'), /読み込みに失敗しました/);
          assert.equal(await probe(page, 'started'), false, 'nothing of the mixed files ran');
          assert.ok((await logOf(page)).includes(`page: witchroom.data is not of version ${first}; fetching it again`));
          intercept = false;
          await page.tap('#retry');
          await page.evaluate(() => window.witchroom.ready);
          assert.deepEqual(await probe(page, 'version'), { version: first, next: false });
        } finally {
          await context.close();
          copy.close();
          sites.remove();
        }
      });
    }
  });

  test('the back button steps back in the game as a phone\'s does, and leaves only from the title', async () => {
    const context = await suite.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await page.goto(suite.server.address + 'icon.svg');
    await page.goto(suite.server.address + '?save=back', { waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    const until = (line, what) => waitFor(async () => (await run(page, line)) === 'ok', what);
    const back = () => page.evaluate(() => history.back());
    await touch(page, 'btnStart');
    await until('expect scene GameScene', 'in the game');
    await until('expect shown objBtnUP_baket', 'on the first wall');
    await touch(page, 'objBtnUP_baket');
    await until('expect shown objUp0_1', 'in the close-up');
    const address = page.url();

    const sequence = [
      ['expect hidden objUp0_1', 'out of the close-up'],
      ['expect shown objPanelMenu', 'the menu open at the walls'],
      ['expect hidden objPanelMenu', 'the menu closed'],
    ];
    for (const [line, what] of sequence) {
      await back();
      await until(line, what);
      assert.equal(page.url(), address);
      assert.equal(await run(page, 'expect scene GameScene'), 'ok');
    }
    // The menu's own button leaves the game; on the title back leaves the page.
    await touch(page, 'btnMenu');
    await until('expect shown btnMenuHome', 'the menu open');
    await touch(page, 'btnMenuHome');
    await until('expect scene TitleScene', 'on the title');
    await page.waitForFunction(() => !(history.state && history.state.witchroom), { timeout: 10000, polling: 100 });
    await Promise.all([page.waitForNavigation(), back()]);
    assert.ok(page.url().endsWith('/icon.svg'), page.url());
    await context.close();
  });

  test('a hidden tab is silent, and its sound comes back with it', async () => {
    const context = await suite.browser.createBrowserContext();
    const page = await open(context, suite.server.address, '?save=sound');
    const sound = () => page.evaluate(() => window.Module.SDL2.audioContext.state);
    await waitFor(async () => (await sound()) === 'running', 'sound running');
    await visibility(page, true);
    await waitFor(async () => (await sound()) === 'suspended', 'sound asleep while hidden');
    await visibility(page, false);
    await waitFor(async () => (await sound()) === 'running', 'sound back when shown');
    await context.close();
  });

  describe('a bad setting in the address is said in Japanese, with a start without it', () => {
    const cases = [
      { query: '?scene=Nope&save=bad', bad: 'scene', reason: 'アドレスの「scene=Nope」という場面はありません。', scene: 'TitleScene' },
      { query: '?ads=fill=abc&save=bad&scene=GameScene', bad: 'ads', reason: 'アドレスの「ads=fill=abc」は広告の設定として読めません。',
        scene: 'GameScene' },
    ];
    for (const { query, bad, reason, scene } of cases) {
      test(query, async () => {
        const context = await suite.browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport(phone);
        await page.goto(suite.server.address + query, { waitUntil: 'load' });
        await waitShown(page, 'without');
        assert.equal(await probe(page, 'text', 'status'), 'ゲームを始められませんでした。\n' + reason);
        assert.equal(await probe(page, 'text', 'without'), '設定なしで始める');
        await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.tap('#without')]);
        await page.evaluate(() => window.witchroom.ready);
        const left = new URL(page.url()).searchParams;
        assert.equal(left.has(bad), false);
        assert.equal(left.get('save'), 'bad', 'the other settings stay');
        assert.equal(await run(page, `expect scene ${scene}`), 'ok');
        await context.close();
      });
    }

    test('?save= with no name plays the default save and says so in the log', async () => {
      const context = await suite.browser.createBrowserContext();
      const page = await open(context, suite.server.address, '?save=&scene=GameScene');
      assert.ok((await logOf(page)).includes('page: ?save= names no save; playing the default save'));
      await steps(page, bucket);
      assert.deepEqual(await probe(page, 'stored', 'default'), { item_backet01: 1 });
      await context.close();
    });
  });
});

// The same promises in WebKit, where a page's windows share one profile: each test has a
// server of its own, on a port of its own, so an origin of its own (storage, worker).
describe('trust in WebKit', { timeout: 900000, skip: webkitMissing() || false }, () => {
  let webkit;
  let sites;

  before(async () => {
    sites = siteVersions();
    sites.make('v1');
    sites.switchTo('v1');
    webkit = await startWebKit();
  });

  after(async () => {
    await webkit?.close();
    sites?.remove();
  });

  const runAll = (lines) => webkit.evaluate(async (all) => {
    const out = [];
    for (const line of all) out.push(await window.witchroom.run(line));
    return out;
  }, lines);
  async function wkSteps(lines) {
    assert.deepEqual(await runAll(lines), lines.map(() => 'ok'), lines.join('; '));
  }
  const wkProbe = (name, arg) => webkit.evaluate(probes[name], arg);
  // A start that does not come says what the page shows and its last log lines.
  const started = () => webkit.waitFor(probes.started, 'started').catch(async (e) => {
    const seen = await webkit.evaluate(() => ({ status: document.getElementById('status').textContent,
      elsewhere: getComputedStyle(document.getElementById('elsewhere')).display, url: location.href,
      log: window.witchroom ? window.witchroom.log.slice(-5) : [] })).catch((why) => why.message);
    throw new Error(e.message + ': ' + JSON.stringify(seen));
  });

  // The first visit, a step, and a second visit; OFFLINE: then a third with the server gone.
  const visits = async (offline) => {
    const copy = await sites.serve();
    try {
      await webkit.goto(copy.address + '?save=wk&scene=GameScene');
      await started();
      await wkSteps(bucket);
      assert.deepEqual(await wkProbe('stored', 'wk'), { item_backet01: 1 });
      await webkit.reload();
      await started();
      await wkSteps(['expect store item_backet01 1', 'expect sprite "ButtonItem (0)" item_backet01']);
      await webkit.waitFor(() => navigator.serviceWorker.controller !== null, 'served by the service worker');
    } finally {
      copy.close();
    }
    if (!offline) return;
    await webkit.reload();
    await started();
    await wkSteps(['expect scene GameScene', 'expect sprite "ButtonItem (0)" item_backet01']);
  };

  test('a step and a reload', () => visits(false));

  // The first visit is left at once, before its worker may have its files: WebKit's session
  // here keeps nothing on disk, as a private window, and so drops what a page alone had open.
  test('a start with the server gone', () => visits(true));

  test('two tabs of one save: the second says so and takes over, the first writes nothing more', async () => {
    const copy = await sites.serve();
    const query = '?save=tabs&scene=GameScene';
    const first = await webkit.window();
    try {
      await webkit.goto(copy.address + query);
      await started();
      await wkSteps(bucket);
      const second = await webkit.newWindow();
      await webkit.switchTo(second);
      await webkit.goto(copy.address + query);
      await webkit.waitFor(probes.shown, 'told of the other tab', 30, 'elsewhere');
      assert.equal(await wkProbe('text', 'elsewhere-text'), 'このゲームは別のタブで開いています');
      await webkit.click('#here');
      await started();
      await wkSteps(['expect store item_backet01 1', ...flask]);
      const both = { item_backet01: 1, item_flask01: 1 };
      assert.deepEqual(await wkProbe('stored', 'tabs'), both);
      await webkit.switchTo(first);
      await webkit.waitFor(probes.shown, 'told of the other tab', 30, 'elsewhere');
      await wkSteps(['store item_apple01 1']);
      assert.deepEqual(await wkProbe('stored', 'tabs'), both);
      await webkit.switchTo(second);
      await webkit.closeWindow();
    } finally {
      await webkit.switchTo(first);
      copy.close();
    }
  });

  test('a new version is offered on the title and 更新 starts it; the save plays on', async () => {
    const copy = await sites.serve();
    try {
      const first = (await (async () => {
        await webkit.goto(copy.address + '?save=update&scene=GameScene');
        await started();
        return wkProbe('version');
      })()).version;
      await wkSteps(bucket);
      await webkit.waitFor(() => navigator.serviceWorker.controller !== null, 'served by the service worker');
      const second = sites.make('v2', nextBuild());
      sites.switchTo('v2');
      await webkit.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      // Not over the game: on the title.
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(await wkProbe('shown', 'update'), false);
      await wkSteps(['load TitleScene']);
      await webkit.waitFor(probes.shown, 'offered the new version', 60, 'update');
      assert.deepEqual(await wkProbe('version'), { version: first, next: false });
      await webkit.click('#reload');
      await webkit.waitFor(() => window.WR_NEXT_BUILD === true && !!(window.witchroom && window.witchroom.readyAt),
        'the new version started').catch(async (e) => {
        const seen = await webkit.evaluate(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          return { log: window.witchroom.log.filter((l) => l.startsWith('page:')), waiting: !!(r && r.waiting),
            active: r && r.active && r.active.state, next: window.WR_NEXT_BUILD === true, started: !!window.witchroom.readyAt };
        }).catch((why) => why.message);
        throw new Error(e.message + ': ' + JSON.stringify(seen));
      });
      assert.deepEqual(await wkProbe('version'), { version: second, next: true });
      await wkSteps(['expect scene GameScene', 'expect sprite "ButtonItem (0)" item_backet01']);
    } finally {
      sites.switchTo('v1');
      copy.close();
    }
  });
});
