// Touch as a phone's player gives it, in Debian's chromium as a 412 x 915 phone at 2.625
// device pixels with a touch screen: real touch events (CDP Input.dispatchTouchEvent) that
// swipe, drag, pinch and tap with two fingers; the phone held sideways; and the phone's
// look of the title, the hint panel, the hint text and the page's storage note, each
// drawn into build/web/screenshots/ and checked where a rectangle or a pixel can tell.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { dump, freshPage, objectNamed, run, siteAndBrowser, sourceDir, until } from './support.mjs';

const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const shots = process.env.WR_SHOTS || path.join(sourceDir, 'build/web/screenshots');

const suite = siteAndBrowser();

before(() => mkdirSync(shots, { recursive: true }));

// A page of the game in a fresh context (storage of its own), at VIEWPORT.
const open = (query, viewport = phone, beforeLoad = null) => freshPage(suite, query, viewport, beforeLoad);

// Waits until the game has run N more frames of its own: what a touch caused has happened.
async function framesPass(page, n = 6) {
  const start = (await dump(page)).frame;
  for (let i = 0; i < 400; i++) {
    if ((await dump(page)).frame >= start + n) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  assert.fail(`the game did not run ${n} frames`);
}

// The middle of the shown object NAME in CSS pixels, and its rectangle.
async function where(page, name) {
  const [x, y, w, h] = objectNamed(await dump(page), name).screenRect.map((v) => v / phone.deviceScaleFactor);
  return { x: x + w / 2, y: y + h / 2, rect: { left: x, top: y, right: x + w, bottom: y + h } };
}

// Fingers on the touch screen: each call sends the fingers down now ([{x, y, id}]).
async function touchScreen(page) {
  const cdp = await page.createCDPSession();
  const send = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  return {
    down: (points) => send('touchStart', points),
    move: (points) => send('touchMove', points),
    up: () => send('touchEnd', []),
  };
}

function overlaps(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The game's own picture of the screen, for the pixels: the script's screenshot into the
// page's file system, kept in SHOTS/NAME too.
async function gamePicture(page, name) {
  assert.equal(await run(page, `screenshot /tmp/${name}`), 'ok');
  const bytes = await page.evaluate((file) => Array.from(window.Module.FS.readFile(file)), `/tmp/${name}`);
  writeFileSync(path.join(shots, name), Buffer.from(bytes));
}

// In the page: the rows of the game's picture NAME between TOP and BOTTOM (device pixels)
// where, between LEFT and RIGHT, at least SHARE of the pixels pass the test KIND.
async function inkRows(page, name, box, kind, share) {
  return page.evaluate(async (file, box, kind, share) => {
    const bitmap = await createImageBitmap(new Blob([window.Module.FS.readFile(file)], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const left = Math.round(box.left), width = Math.round(box.right) - left;
    const top = Math.round(box.top), height = Math.round(box.bottom) - top;
    const { data } = context.getImageData(left, top, width, height);
    const tests = {
      cream: (r, g, b) => r > 200 && g > 185 && b > 150,  // the texts' colour, #F6E7C8
      gold: (r, g, b) => r > 170 && g > 120 && g < 215 && b < 120,  // the plate's frames, #F2C14E
    };
    const pass = tests[kind];
    const rows = [];
    for (let y = 0; y < height; y++) {
      let n = 0;
      for (let x = 0; x < width; x++) {
        const i = (y * width + x) * 4;
        if (pass(data[i], data[i + 1], data[i + 2])) n++;
      }
      if (n > 0 && n >= share * width) rows.push(top + y);
    }
    return rows;
  }, `/tmp/${name}`, box, kind, share);
}

// Runs of consecutive rows: [[first, last], ...].
function runsOf(rows) {
  const runs = [];
  for (const row of rows) {
    if (runs.length && row === runs[runs.length - 1][1] + 1) runs[runs.length - 1][1] = row;
    else runs.push([row, row]);
  }
  return runs;
}

function deviceRect(object) {
  const [x, y, w, h] = object.screenRect;
  return { left: x, top: y, right: x + w, bottom: y + h };
}

describe('touch on a phone in chromium', { timeout: 600000 }, () => {
  test('a swipe that starts on the bucket turns the wall and opens nothing', async () => {
    const { page, close } = await open('?save=swipe&scene=GameScene');
    const fingers = await touchScreen(page);
    const bucket = await where(page, 'objBtnUP_baket');
    // To the left across 40 % of the view: the wall on the right comes, as a page would.
    await fingers.down([{ x: bucket.x, y: bucket.y, id: 1 }]);
    for (let i = 1; i <= 8; i++) await fingers.move([{ x: bucket.x - i * 0.05 * phone.width, y: bucket.y + i, id: 1 }]);
    await fingers.up();
    await until(page, 'expect field ChangeAction.pageNo 3');
    assert.equal(await run(page, 'expect hidden objBtnD'), 'ok', 'no close-up opened');
    // And back to the right: wall 0 again.
    const view = await where(page, 'WallView');
    await fingers.down([{ x: view.x - 100, y: view.y, id: 2 }]);
    for (let i = 1; i <= 8; i++) await fingers.move([{ x: view.x - 100 + i * 25, y: view.y, id: 2 }]);
    await fingers.up();
    await until(page, 'expect field ChangeAction.pageNo 0');
    await close();
  });

  test('a finger that slides off its spot and back taps nothing; a still one still taps', async () => {
    const { page, close } = await open('?save=drag&scene=GameScene');
    const fingers = await touchScreen(page);
    const bucket = await where(page, 'objBtnUP_baket');
    await fingers.down([{ x: bucket.x, y: bucket.y, id: 1 }]);
    await fingers.move([{ x: bucket.x, y: bucket.y + 30, id: 1 }]);
    await fingers.move([{ x: bucket.x, y: bucket.y, id: 1 }]);
    await fingers.up();
    await framesPass(page);
    assert.equal(await run(page, 'expect hidden objBtnD'), 'ok', 'a drag is no tap');
    assert.equal(await run(page, 'expect field ChangeAction.pageNo 0'), 'ok', 'nor a swipe');
    // A short slow drag sideways: no fling, not far enough.
    await fingers.down([{ x: bucket.x, y: bucket.y, id: 2 }]);
    for (let i = 1; i <= 4; i++) {
      await framesPass(page, 6);
      await fingers.move([{ x: bucket.x - i * 10, y: bucket.y, id: 2 }]);
    }
    await framesPass(page, 12);
    await fingers.up();
    await framesPass(page, 20);
    assert.equal(await run(page, 'expect field ChangeAction.pageNo 0'), 'ok', 'a slow short drag turns nothing');
    // The same finger held still over the bucket, lifted there: a tap, at the release.
    await fingers.down([{ x: bucket.x + 4, y: bucket.y + 3, id: 3 }]);
    await framesPass(page, 3);
    assert.equal(await run(page, 'expect hidden objBtnD'), 'ok', 'nothing yet while the finger is down');
    await fingers.up();
    await until(page, 'expect shown objBtnD');
    await close();
  });

  test('two fingers tap nothing: a pinch on the door, the two arrows at once', async () => {
    const { page, close } = await open('?save=pinch&scene=GameScene');
    const fingers = await touchScreen(page);
    const door = await where(page, 'objBtnUP_door01');
    await fingers.down([{ x: door.x - 10, y: door.y, id: 1 }]);
    await fingers.down([{ x: door.x - 10, y: door.y, id: 1 }, { x: door.x + 10, y: door.y, id: 2 }]);
    for (let i = 1; i <= 6; i++)
      await fingers.move([{ x: door.x - 10 - i * 8, y: door.y - i * 4, id: 1 }, { x: door.x + 10 + i * 8, y: door.y + i * 4, id: 2 }]);
    await fingers.up();
    await framesPass(page);
    assert.equal(await run(page, 'expect hidden objBtnD'), 'ok', 'the door lock did not open');
    assert.equal(await page.evaluate(() => window.visualViewport.scale), 1, 'the page did not zoom');

    const left = await where(page, 'objBtnL'), right = await where(page, 'objBtnR');
    await fingers.down([{ x: left.x, y: left.y, id: 3 }, { x: right.x, y: right.y, id: 4 }]);
    await fingers.up();
    await fingers.down([{ x: left.x, y: left.y, id: 5 }]);
    await fingers.down([{ x: left.x, y: left.y, id: 5 }, { x: right.x, y: right.y, id: 6 }]);
    await fingers.up();
    await framesPass(page, 20);
    assert.equal(await run(page, 'expect field ChangeAction.pageNo 0'), 'ok', 'no wall turned');
    // One finger on one arrow: the turn.
    await fingers.down([{ x: left.x, y: left.y, id: 7 }]);
    await fingers.up();
    await until(page, 'expect field ChangeAction.pageNo 1');
    await close();
  });

  test('a long press still rings the spots, and the mouse drags the walls round too', async () => {
    const { page, close } = await open('?save=press&scene=GameScene');
    const fingers = await touchScreen(page);
    // A bare piece of wall 0, top right: the finger stays until the rings are up.
    const view = await where(page, 'WallView');
    await fingers.down([{ x: view.rect.right - 30, y: view.rect.top + 40, id: 1 }]);
    const end = Date.now() + 10000;
    while ((await run(page, 'expect field SpotRings.ringed ""')) === 'ok' && Date.now() < end)
      await new Promise((r) => setTimeout(r, 50));
    await fingers.up();
    assert.notEqual(await run(page, 'expect field SpotRings.ringed ""'), 'ok', 'the rings are up');
    await framesPass(page);
    assert.equal(await run(page, 'expect hidden objBtnD'), 'ok');

    const bucket = await where(page, 'objBtnUP_baket');
    await page.mouse.move(bucket.x, bucket.y);
    await page.mouse.down();
    for (let i = 1; i <= 8; i++) await page.mouse.move(bucket.x - i * 20, bucket.y);
    await page.mouse.up();
    await until(page, 'expect field ChangeAction.pageNo 3');
    assert.equal(await run(page, 'expect hidden objBtnD'), 'ok');
    await close();
  });

  test('held sideways, a phone asks to be turned upright while the game sleeps; a mouse\'s window keeps the frame', async () => {
    const sideways = { ...phone, width: 915, height: 412 };
    const { page, close } = await open('?save=sideways&scene=GameScene&ads=fail=all', sideways);
    const notice = () => page.evaluate(() => {
      const turn = document.getElementById('turn');
      return { shown: getComputedStyle(turn).display !== 'none', text: turn.textContent.trim(),
        picture: turn.querySelector('svg').getBoundingClientRect().width };
    });
    const { shown, text, picture } = await notice();
    assert.ok(shown, 'the notice covers the frame');
    assert.equal(text, 'スマートフォンを縦向きにしてください');
    assert.ok(picture > 40, 'with its picture');
    await page.screenshot({ path: path.join(shots, 'phone-sideways.png') });
    const asleep = (await dump(page)).frame;
    await page.evaluate(() => new Promise((r) => { let n = 10; const tick = () => (--n ? requestAnimationFrame(tick) : r()); requestAnimationFrame(tick); }));
    assert.equal((await dump(page)).frame, asleep, 'the game sleeps');

    await page.setViewport(phone);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display === 'none', { timeout: 5000 });
    await framesPass(page);
    // Back from its sleep, the game looks for an interstitial behind its wait panel first.
    await until(page, 'expect hidden objPanelWait');
    const fingers = await touchScreen(page);
    const left = await where(page, 'objBtnL');
    await fingers.down([{ x: left.x, y: left.y, id: 1 }]);
    await fingers.up();
    await until(page, 'expect field ChangeAction.pageNo 1');
    await close();

    // A desktop browser's window as wide: the portrait frame, awake.
    const window = { width: 915, height: 412, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
    const desk = await open('?save=desk&scene=GameScene', window);
    assert.equal(await desk.page.evaluate(() => getComputedStyle(document.getElementById('turn')).display), 'none');
    await framesPass(desk.page);
    const [x, , w] = objectNamed(await dump(desk.page), 'Backdrop').screenRect;
    assert.ok(w < 915 && Math.abs(x + w / 2 - 915 / 2) < 2, `the frame in the middle: ${x}, ${w}`);
    await desk.close();
  });

  test('the phone\'s look: the title plate, the storage note, the hint panel and the hint text', async () => {
    // Storage refused, as in private mode: the note shows on the title for eight seconds.
    const refused = () => {
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError'); } });
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('denied', 'SecurityError'); } });
    };
    const title = await open('?save=look', phone, refused);
    const page = title.page;
    await page.screenshot({ path: path.join(shots, 'phone-title-note.png') });
    const note = await page.evaluate(() => {
      const element = document.getElementById('note');
      const box = element.getBoundingClientRect();
      // The characters of each line the note's text breaks into.
      const text = element.firstChild;
      const lines = [];
      let top = null;
      for (let i = 0; i < text.length; i++) {
        const range = document.createRange();
        range.setStart(text, i);
        range.setEnd(text, i + 1);
        const rect = range.getClientRects()[0];
        if (!rect) continue;
        if (top === null || rect.top > top + rect.height / 2) { lines.push(''); top = rect.top; }
        lines[lines.length - 1] += text.data[i];
      }
      return { shown: getComputedStyle(element).display !== 'none', lines,
        rect: { left: box.left, top: box.top, right: box.right, bottom: box.bottom } };
    });
    assert.ok(note.shown, 'the note is up');
    assert.ok(note.rect.right - note.rect.left > 0.75 * phone.width, `the note spans the screen: ${JSON.stringify(note.rect)}`);
    for (const line of note.lines) assert.ok([...line].length >= 4, `no line of a few characters: ${note.lines.join(' / ')}`);
    for (const word of ['プライベート', '閉じる'])
      assert.ok(note.lines.some((line) => line.includes(word)), `"${word}" whole on a line: ${note.lines.join(' / ')}`);
    for (const button of ['btnStart', 'btnPrivacy', 'btnMoreApps'])
      assert.ok(!overlaps(note.rect, (await where(page, button)).rect), `the note leaves ${button} free`);

    // The plate's lowest gold frame lies below the last line of the name, not across it.
    await gamePicture(page, 'phone-title.png');
    const state = await dump(page);
    const plate = deviceRect(objectNamed(state, 'imgTitlePlate'));
    const tail = deviceRect(objectNamed(state, 'txtTitleTail'));
    const middle = { left: plate.left + 0.25 * (plate.right - plate.left), right: plate.left + 0.75 * (plate.right - plate.left) };
    const cream = await inkRows(page, 'phone-title.png', { ...middle, top: tail.top, bottom: plate.bottom }, 'cream', 0);
    const gold = await inkRows(page, 'phone-title.png', { ...middle, top: tail.top, bottom: plate.bottom }, 'gold', 0.5);
    assert.ok(cream.length > 0 && gold.length > 0, 'the name\'s last line and the frame are drawn');
    assert.ok(Math.max(...cream) < Math.min(...gold) - 4,
      `"からの脱出" ends at row ${Math.max(...cream)}, the frame begins at ${Math.min(...gold)}`);
    await title.close();

    // The hint panel with buttons 3 and 4 shown: none of them over the title or the prompt.
    const hints = await open('?save=lookhints&scene=GameScene&ads=fail=all');
    const game = hints.page;
    assert.equal(await run(game, 'tap BtnHintOpen'), 'ok');
    for (let n = 2; n <= 32; n++) assert.equal(await run(game, `call UiActions.Show objBtnHint${String(n).padStart(2, '0')}`), 'ok');
    await framesPass(game);
    await game.screenshot({ path: path.join(shots, 'phone-hints.png') });
    const panel = await dump(game);
    const hintTitle = deviceRect(objectNamed(panel, 'HintTitle')), prompt = deviceRect(objectNamed(panel, 'objTextMesse'));
    const buttons = panel.objects.filter((o) => /^objBtnHint\d\d$/.test(o.name) && o.shownInScene);
    assert.equal(buttons.length, 32);
    for (const b of buttons) {
      assert.ok(!overlaps(deviceRect(b), hintTitle), `${b.name} leaves the title free`);
      assert.ok(!overlaps(deviceRect(b), prompt), `${b.name} leaves the prompt free`);
    }

    // A hint's text, three lines set apart as the other panels set theirs.
    assert.equal(await run(game, 'call HintAction.HintPlay 1'), 'ok');
    assert.equal(await run(game, 'call UiActions.Show objPanelHintStr'), 'ok');
    await framesPass(game);
    await gamePicture(game, 'phone-hint-text.png');
    const shown = await dump(game);
    const box = deviceRect(objectNamed(shown, 'objTextHint'));
    const size = (34 / 360) * (box.bottom - box.top);  // the text's size in device pixels
    // Above the close button, whose edge pokes into the text's box.
    const above = { ...box, bottom: Math.min(box.bottom, deviceRect(objectNamed(shown, 'HintStrClose')).top) };
    const lines = runsOf(await inkRows(game, 'phone-hint-text.png', above, 'cream', 0));
    assert.equal(lines.length, 3, `three lines of ink: ${JSON.stringify(lines)}`);
    for (let i = 1; i < lines.length; i++)
      assert.ok(lines[i][0] - lines[i - 1][1] > 0.35 * size, `lines ${i} and ${i + 1} apart: ${JSON.stringify(lines)}`);
    await hints.close();
  });
});
