// The game in the player's language in the browser: the phone's own languages decide at
// the first visit, ?lang= overrides them for one visit, and the menu's choice is kept in
// the page's storage across reloads.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openGame, run, serve } from './support.mjs';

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
});
