// The workers that draw the game's SVG pictures beside its frames (witchroom-draw.wasm), in
// Debian's chromium as a phone: what they draw is what the page draws itself, byte for
// byte, and a page that cannot start them plays on drawing every picture itself.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dump, freshPage, siteAndBrowser, touch, waitFor } from './support.mjs';

const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const suite = siteAndBrowser();

// A fresh page (storage of its own) at QUERY; BEFORELOAD runs in it before its scripts.
const open = (query, beforeLoad = null) => freshPage(suite, query, phone, beforeLoad);

// The canvas as the player sees it: the wall at the start, then the one beside it, each
// once every picture has been drawn ahead.
async function walls(page) {
  // Nothing left to draw, and a frame or two more: one that showed a picture a pixel off for
  // its own is painted again with it.
  const settled = async () => {
    await waitFor(async () => !await page.evaluate(() => window.witchroom.picturesWaiting()), 'done drawing ahead');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  };
  await settled();
  const first = await page.screenshot();
  const slide = (state) => state.components.find((c) => c.type === 'ChangeAction').fields;
  await touch(page, 'objBtnR');
  await waitFor(async () => { const s = slide(await dump(page)); return s.pageNo !== 0 && s.timeCounter === 0; },
    'on the wall beside');
  await settled();
  return [first, await page.screenshot()];
}

describe('the drawing helpers in chromium', { timeout: 300000 }, () => {
  // No banners: they come when the simulated network says, not at the same moment in both.
  test('the walls the helpers draw are the ones the page draws itself, byte for byte', async () => {
    const own = await open('?scene=GameScene&save=own&helpers=off&ads=fail=all');
    const byPage = await walls(own.page);
    assert.equal(await own.page.evaluate(() => window.witchroom.helperPictures), 0);
    await own.close();
    const helped = await open('?scene=GameScene&save=helped&ads=fail=all');
    const byHelpers = await walls(helped.page);
    assert.ok(await helped.page.evaluate(() => window.witchroom.helperPictures) > 10, 'the helpers drew the pictures');
    await helped.close();
    assert.ok(byHelpers[0].equals(byPage[0]), 'the first wall, drawn in its first frame');
    assert.ok(byHelpers[1].equals(byPage[1]), 'the wall beside, drawn ahead');
  });

  test('a browser whose workers cannot start plays on, every picture drawn by the page', async () => {
    const { page, close } = await open('?scene=GameScene&save=noworkers', () => { window.Worker = undefined; });
    const shots = await walls(page);
    assert.equal(shots.length, 2);
    assert.equal(await page.evaluate(() => window.witchroom.helperPictures), 0);
    await close();
  });
});
