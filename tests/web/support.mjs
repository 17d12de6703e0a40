// What every browser test shares: the web build served on a free loopback port, and
// Debian's chromium, headless, as a phone (viewport, pixel ratio, touch).
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, renameSync, rmSync, symlinkSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');
export const siteDir = process.env.WR_WEB_SITE || path.join(sourceDir, 'build/web/site');

// A phone: 390 x 844 CSS pixels at 3 device pixels each, with a touch screen.
export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export function chromiumPath() {
  if (process.env.WR_CHROMIUM) return process.env.WR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set WR_CHROMIUM to its path)');
}

// The static server of ./play --web, on a port the system picks.
export async function serve(root = siteDir, options = []) {
  if (!existsSync(path.join(root, 'index.html'))) throw new Error(`no web build in ${root}`);
  const child = spawn('/usr/bin/python3', [path.join(sourceDir, 'scripts/web-serve'), '--root', root, '--port', '0', ...options],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = text.match(/(http:\/\/[^\s]+)/);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`web-serve exited with ${code}`)));
  });
  return { address, close: () => child.kill() };
}

// AUTOPLAY false: sound waits for a gesture on the page, as in a phone's browser. LANGUAGE
// is the browser's own (navigator.languages): the tests play in Japanese unless they ask.
export async function launch({ autoplay = true, language = 'ja-JP' } = {}) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--lang=${language}`,
    `--accept-lang=${language}`];
  if (autoplay) args.push('--autoplay-policy=no-user-gesture-required');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, defaultViewport: phone,
    protocolTimeout: 120000 });
}

// For a file of tests: the site served and chromium launched before its first test, both
// closed after its last; the returned object's server and browser are there from then on.
export function siteAndBrowser() {
  const suite = {};
  before(async () => {
    suite.server = await serve();
    suite.browser = await launch();
  });
  after(async () => {
    await suite.browser?.close();
    suite.server?.close();
  });
  return suite;
}

// A page of the game at SUITE's address + QUERY in a fresh context (storage of its own), at
// VIEWPORT, with its first frame on the canvas; BEFORELOAD runs in it before its scripts.
// CLOSE closes the context.
export async function freshPage(suite, query, viewport, beforeLoad = null) {
  const context = await suite.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => console.error('page error:', e.message));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(suite.server.address + query, { waitUntil: 'load' });
  await page.evaluate(() => window.witchroom.ready);
  return { page, close: () => context.close() };
}

// A page of the game at ADDRESS + QUERY, with the title on the canvas.
export async function openGame(browser, address, query = '', viewport = phone) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(address + query, { waitUntil: 'load' });
  await page.evaluate(() => window.witchroom.ready);
  return page;
}

export async function run(page, line) {
  return page.evaluate((l) => window.witchroom.run(l), line);
}

export async function dump(page) {
  return JSON.parse(await run(page, 'dump -'));
}

// The one shown object named NAME in the dump STATE.
export function objectNamed(state, name) {
  const found = state.objects.filter((o) => o.name === name && o.shown);
  assert.equal(found.length, 1, `one shown object named ${name}`);
  return found[0];
}

// A finger on the middle of NAME as it is drawn: the dump's pixels, in CSS pixels.
export async function touch(page, name) {
  const [x, y, w, h] = objectNamed(await dump(page), name).screenRect;
  const scale = page.viewport().deviceScaleFactor;
  await page.touchscreen.tap((x + w / 2) / scale, (y + h / 2) / scale);
}

// The names of the pictures the page keeps in IndexedDB, once it has none left to draw
// ahead or to write and every one it has written is there (thirty seconds at the most).
export async function keptPictures(page) {
  let kept = [];
  for (let i = 0; i < 300; i++) {
    kept = await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('witchroom-pictures');
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const db = request.result;
        const keys = db.transaction('pictures').objectStore('pictures').getAllKeys();
        keys.onsuccess = () => { db.close(); resolve(keys.result); };
      };
    }));
    if (kept.length > 0 && kept.length >= await page.evaluate(() => window.witchroom.pictures.writes) &&
        !await page.evaluate(() => window.witchroom.picturesWaiting())) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  return kept;
}

// Until PREDICATE (async) holds, polled every 100 ms for SECONDS at most; WHAT names it.
export async function waitFor(predicate, what, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    if (await predicate()) return;
    if (Date.now() > end) assert.fail(`still not ${what} after ${seconds} s`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Versions of the site side by side in a scratch folder, served from the one that the link
// `current` points at: switchTo(NAME) repoints it at once, as a deploy switches a server.
export function siteVersions() {
  const scratch = mkdtempSync(path.join(os.tmpdir(), 'witchroom-sites-'));
  const current = path.join(scratch, 'current');
  return {
    // A copy of the built site named NAME, CHANGE(pageDir, siteDir) done to its page's sources
    // and its files before it is stamped; its version.
    make(name, change = () => {}) {
      const site = path.join(scratch, name);
      const page = path.join(scratch, name + '-page');
      cpSync(siteDir, site, { recursive: true });
      cpSync(path.join(sourceDir, 'web'), page, { recursive: true });
      change(page, site);
      execFileSync('/usr/bin/python3', [path.join(sourceDir, 'scripts/web-page'), '--page', page, '--site', site]);
      return readFileSync(path.join(site, 'index.html'), 'utf8').match(/"version": "([0-9a-f]+)"/)[1];
    },
    switchTo(name) {
      const next = current + '.next';
      rmSync(next, { force: true });
      symlinkSync(name, next);
      renameSync(next, current);
    },
    serve: () => serve(current),
    folder: (name) => path.join(scratch, name),
    remove: () => rmSync(scratch, { recursive: true, force: true }),
  };
}

// Waits (in real frames of the page) until the script line LINE holds.
export async function until(page, line, seconds = 10) {
  const end = Date.now() + seconds * 1000;
  let answer;
  while (Date.now() < end) {
    answer = await run(page, line);
    if (answer === 'ok') return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`${line}: still ${answer} after ${seconds} s`);
}
