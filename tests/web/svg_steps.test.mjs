// The browser's pictures drawn a few rows a frame are the pictures SDL_image draws whole:
// every SVG of the game, through the web build's own code, in node (svg_steps/svg_steps_check.cpp).
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { siteDir, sourceDir } from './support.mjs';

const check = path.join(siteDir, '../checks/svg-steps-check.js');

test('every SVG drawn in steps, ahead over many frames, finished in view and in bands of rows, is SDL_image\'s picture to the byte', async () => {
  assert.ok(existsSync(check), `no ${check}: build the web preset`);
  const { stdout } = await promisify(execFile)(process.execPath, [check, path.join(sourceDir, 'assets')],
    { maxBuffer: 1 << 24 }).catch((e) => { assert.fail(`${e.message}\n${e.stdout}`); });
  assert.match(stdout, /^checked [1-9][0-9]* pictures$/m, stdout);
  assert.doesNotMatch(stdout, /fault/, stdout);
});
