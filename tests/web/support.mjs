// What every browser test shares: the web build served on a free loopback port, and
// Debian's chromium, headless, as a phone (viewport, pixel ratio, touch).
import { spawn, execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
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
export async function serve(root = siteDir) {
  if (!existsSync(path.join(root, 'index.html'))) throw new Error(`no web build in ${root}`);
  const child = spawn('/usr/bin/python3', [path.join(sourceDir, 'scripts/web-serve'), '--root', root, '--port', '0'],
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

// AUTOPLAY false: sound waits for a gesture on the page, as in a phone's browser.
export async function launch({ autoplay = true } = {}) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (autoplay) args.push('--autoplay-policy=no-user-gesture-required');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, defaultViewport: phone,
    protocolTimeout: 120000 });
}

// A page of the game at ADDRESS + QUERY, with the title on the canvas.
export async function openGame(browser, address, query = '') {
  const page = await browser.newPage();
  await page.setViewport(phone);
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
