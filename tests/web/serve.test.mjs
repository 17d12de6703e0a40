// scripts/web-serve, as ./play --web serves the game: each file in the encoding the
// browser takes, decoded back to its own bytes, a cheap check of an unchanged file, and
// nothing outside the site.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { serve } from './support.mjs';

const webServe = new URL('../../scripts/web-serve', import.meta.url).pathname;

let scratch;
let server;

function get(name, headers = {}) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(server.address);
    // The path as written, not tidied by URL: '/../secret' must reach the server as it is.
    http.get({ hostname, port, path: '/' + name, headers }, (response) => {
      const parts = [];
      response.on('data', (chunk) => parts.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

function decoded(answer) {
  const encoding = answer.headers['content-encoding'];
  return encoding === 'br' ? brotliDecompressSync(answer.body) : encoding === 'gzip' ? gunzipSync(answer.body) : answer.body;
}

before(async () => {
  scratch = mkdtempSync(path.join(os.tmpdir(), 'witchroom-serve-'));
  const site = path.join(scratch, 'site');
  writeFileSync(path.join(scratch, 'secret'), 'not for the site');
  mkdirSync(site);
  writeFileSync(path.join(site, 'index.html'), '<!doctype html>' + 'ゲーム '.repeat(400));
  writeFileSync(path.join(site, 'witchroom.wasm'), Buffer.from(Array.from({ length: 50000 }, (_, i) => (i * 7) % 13)));
  writeFileSync(path.join(site, 'award.jpg'), Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3]));
  // Served through a link, as a deploy switches a server from one build to the next.
  symlinkSync(site, path.join(scratch, 'current'));
  server = await serve(path.join(scratch, 'current'), ['--cache', path.join(scratch, 'cache')]);
});

after(() => {
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

describe('the static server', () => {
  test('each file in the best encoding the browser takes, decoding to the file, with its type and Vary', async () => {
    const wasm = readFileSync(path.join(scratch, 'site/witchroom.wasm'));
    for (const [accept, encoding] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip', 'gzip'], ['', undefined]]) {
      const answer = await get('witchroom.wasm', { 'Accept-Encoding': accept });
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['content-encoding'], encoding, accept);
      assert.equal(answer.headers['content-type'], 'application/wasm');
      assert.equal(answer.headers.vary, 'Accept-Encoding');
      assert.equal(Number(answer.headers['content-length']), answer.body.length);
      assert.deepEqual(decoded(answer), wasm, accept);
      if (encoding) assert.ok(answer.body.length < wasm.length / 4, `${encoding} compresses`);
    }
    const page = await get('', { 'Accept-Encoding': 'gzip' });
    assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(page.headers['cache-control'], 'no-cache', 'the page is checked on every visit');
    assert.equal(decoded(page).toString(), readFileSync(path.join(scratch, 'site/index.html'), 'utf8'));
    const picture = await get('award.jpg', { 'Accept-Encoding': 'br, gzip' });
    assert.equal(picture.headers['content-encoding'], undefined, 'a JPEG is sent as it is');
  });

  test('an unchanged file is answered 304 by its tag in each encoding; a changed one is sent again', async () => {
    const first = await get('index.html', { 'Accept-Encoding': 'br' });
    const again = await get('index.html', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const other = await get('index.html', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
    assert.equal(other.status, 200, 'the brotli form\'s tag does not stand for the gzip form');
    writeFileSync(path.join(scratch, 'site/index.html'), '<!doctype html><p>a new build</p>');
    const changed = await get('index.html', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
    assert.equal(changed.status, 200);
    assert.equal(decoded(changed).toString(), '<!doctype html><p>a new build</p>');
  });

  test('a deploy that repoints the link is served from its next request on', async () => {
    const next = path.join(scratch, 'next');
    mkdirSync(next);
    writeFileSync(path.join(next, 'index.html'), '<!doctype html><p>the next build</p>');
    symlinkSync(next, path.join(scratch, 'current.new'));
    renameSync(path.join(scratch, 'current.new'), path.join(scratch, 'current'));
    const page = await get('index.html', { 'Accept-Encoding': 'gzip' });
    assert.equal(decoded(page).toString(), '<!doctype html><p>the next build</p>');
    assert.equal((await get('award.jpg')).status, 404, 'nothing of the build before');
    renameSync(path.join(scratch, 'current'), path.join(scratch, 'current.next'));
    symlinkSync(path.join(scratch, 'site'), path.join(scratch, 'current'));
  });

  test('nothing outside the site, and a missing file is 404', async () => {
    for (const name of ['nothing.js', '../secret', 'x/../../secret', '/secret']) {
      const answer = await get(name);
      assert.equal(answer.status, 404, name);
    }
  });

  test('the build keeps the forms it uses and drops those no build has used for a month', () => {
    const cache = path.join(scratch, 'prune-cache');
    mkdirSync(cache);
    const month = 31 * 86400;
    const now = Date.now() / 1000;
    const old = path.join(cache, 'a'.repeat(64) + '.br');
    const recent = path.join(cache, 'b'.repeat(64) + '.gz');
    const foreign = path.join(cache, 'notes.txt');
    for (const file of [old, recent, foreign]) writeFileSync(file, 'x');
    utimesSync(old, now - month, now - month);
    utimesSync(foreign, now - month, now - month);
    execFileSync(webServe, ['--root', path.join(scratch, 'site'), '--cache', cache, '--precompress']);
    assert.ok(!existsSync(old), 'a form unused for a month is removed');
    assert.ok(existsSync(recent), 'a form used lately stays, though this build has no file of it');
    assert.ok(existsSync(foreign), 'what the server did not write stays');
    const forms = readdirSync(cache).filter((name) => /^[0-9a-f]{64}\.(br|gz)$/.test(name));
    assert.ok(forms.length >= 3, `this build's forms are made: ${forms}`);
    // A second build a month on: what the first made is stale by its own time but is
    // used again, so it stays.
    for (const name of forms) utimesSync(path.join(cache, name), now - month, now - month);
    execFileSync(webServe, ['--root', path.join(scratch, 'site'), '--cache', cache, '--precompress']);
    for (const name of forms.filter((n) => n !== path.basename(recent))) assert.ok(existsSync(path.join(cache, name)), `${name} used again stays`);
  });
});
