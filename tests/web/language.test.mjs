// The game in the player's language in the browser: the phone's own languages decide at
// the first visit, ?lang= overrides them for one visit, and the menu's choice is kept in
// the page's storage across reloads; the page's own texts follow the same choice.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openGame, phone, run, serve } from './support.mjs';

let server;
let english;

before(async () => {
  server = await serve();
  english = await launch({ language: 'en-US' });
});

after(async () => {
  await english?.close();
  server?.close();
});

describe('the game in the player\'s language', () => {
  test('a phone set to English gets the game in English, ?lang=ja in Japanese', async () => {
    const context = await english.createBrowserContext();
    const page = await openGame(context, server.address);
    assert.equal(await run(page, 'expect text btnStart "Start"'), 'ok');
    await page.goto(server.address + '?lang=ja', { waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    assert.equal(await run(page, 'expect text btnStart "はじめる"'), 'ok');
    await context.close();
  });

  test('the menu\'s choice is kept across a reload, apart from the progress', async () => {
    const context = await english.createBrowserContext();
    const page = await openGame(context, server.address);
    for (const line of ['load GameScene', 'wait 1', 'store item_backet01 1', 'tap btnMenu', 'tap btnMenuJapanese',
      'frames 2']) {
      assert.equal(await run(page, line), 'ok', line);
    }
    assert.equal(await run(page, 'expect text txtMenuTitle "メニュー"'), 'ok');
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    assert.equal(await run(page, 'expect text btnStart "はじめる"'), 'ok', 'the choice outlives the device\'s language');
    assert.equal(await run(page, 'expect store item_backet01 1'), 'ok');
    await context.close();
  });

  test('the texts the code writes come from the same catalogue', async () => {
    const context = await english.createBrowserContext();
    const page = await openGame(context, server.address);
    for (const line of ['load GameScene', 'wait 1', 'tap BtnHintOpen']) assert.equal(await run(page, line), 'ok', line);
    assert.equal(await run(page, 'expect text objTextMesse "Watch a short video\\nto see a hint?"'), 'ok');
    await context.close();
  });

  test('the page around the game speaks the player\'s language too', async () => {
    const context = await english.createBrowserContext();
    const page = await openGame(context, server.address);
    const texts = () => page.evaluate(() => ({
      lang: document.documentElement.lang,
      title: document.title,
      update: document.querySelector('#update').textContent,
      elsewhere: document.querySelector('#elsewhere').innerText.replace(/\s+/g, ' ').trim(),
      turn: document.querySelector('#turn p').textContent,
      retry: document.querySelector('#retry').textContent,
    }));
    assert.deepEqual(await texts(), {
      lang: 'en', title: 'Witch Room', update: 'A new version is ready' + 'Update',
      elsewhere: 'This game is open in another tab Play here', turn: 'Please turn your phone upright',
      retry: 'Try again',
    });
    // The menu's choice of Japanese holds for the page too, at the next start.
    for (const line of ['load GameScene', 'wait 1', 'tap btnMenu', 'tap btnMenuJapanese', 'frames 2']) {
      assert.equal(await run(page, line), 'ok', line);
    }
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.witchroom.ready);
    assert.equal((await texts()).update, '新しいバージョンがあります更新');
    await context.close();
  });

  test('a bad address is said in English, with a start without it', async () => {
    const context = await english.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await page.goto(server.address + '?scene=Nope&save=bad', { waitUntil: 'load' });
    await page.waitForFunction(() => getComputedStyle(document.querySelector('#without')).display !== 'none',
      { timeout: 60000, polling: 100 });
    assert.equal(await page.evaluate(() => document.querySelector('#status').textContent),
      'The game could not start.\nThe address\'s "scene=Nope" names no scene of the game.');
    assert.equal(await page.evaluate(() => document.querySelector('#without').textContent), 'Start without it');
    await context.close();
  });
});
