// Line breaking in the browser against the desktop's: every text of the game laid out by
// the page's WebAssembly (its ICU and the line rules' data among the game's files) at
// widths of 1 to 40 characters gives exactly the lines the desktop build wrote for it
// (tests/web/lines, into build/debug/desktop-lines.json).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { openGame, siteAndBrowser, sourceDir } from './support.mjs';

const desktopLines = process.env.WR_DESKTOP_LINES || path.join(sourceDir, 'build/debug/desktop-lines.json');

const suite = siteAndBrowser();

test('every text of the game breaks into the desktop\'s lines', async () => {
  assert.ok(existsSync(desktopLines),
    `no ${desktopLines}: the desktop's debug build writes it (cmake --build --preset debug)`);
  const { measure, cases } = JSON.parse(readFileSync(desktopLines, 'utf8'));
  assert.equal(measure, 'characters');
  assert.ok(cases.length > 1000, `${cases.length} layouts`);
  assert.ok(cases.some((c) => c.language === 1), 'English among them');

  const page = await openGame(suite.browser, suite.server.address);
  const got = await page.evaluate((all) => all.map((c) =>
    Module.ccall('wr_wrap_text', 'string', ['string', 'number', 'number'], [c.text, c.width, c.language])
      .split('\n')), cases);
  await page.close();

  const differ = [];
  cases.forEach((c, i) => {
    if (JSON.stringify(got[i]) !== JSON.stringify(c.lines)) {
      differ.push(`${JSON.stringify(c.text)} at ${c.width}: desktop ${JSON.stringify(c.lines)}, ` +
        `browser ${JSON.stringify(got[i])}`);
    }
  });
  assert.deepEqual(differ.slice(0, 10), [], `${differ.length} of ${cases.length} layouts differ`);
});
