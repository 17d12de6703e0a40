// The service worker: keeps one whole version of the game for offline starts.
// Its install gathers every file of its own version (taking what an open page of that
// version already downloaded, fetching the rest, checking each against its hash) or fails
// whole, so the version before stays in use. Installed, it waits until a page asks it to
// take over (a start with no game under way in any tab, or the player's 更新 on the title),
// or until every tab of the old version is closed; then it serves only its own files, to
// every open tab too, and drops every older version's cache.
//
// Only the worker writes its cache. WebKit, in a session that keeps nothing on disk (a
// private window, an automated one), holds a cache's entries only while a page or a worker
// has the cache open; once it has dropped them, a later put at an address the cache had
// held comes to nothing. A first visit's page that put the files there itself and was left
// before the worker opened the cache had left it unable to keep them.
'use strict';

const BUILD = @BUILD@;
const CACHE = 'witchroom-' + BUILD.version;
const FILES = Object.keys(BUILD.files);

async function hex(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

const typeOf = (name) => (name.endsWith('.wasm') ? 'application/wasm' : name.endsWith('.js') ? 'text/javascript'
  : 'application/octet-stream');

// The files an open page of this version has downloaded, asked of every tab of the site:
// the first that has them hands them over. A tab that does not answer (one frozen behind
// others) is waited for a few seconds at most; what no tab gives is fetched.
async function fromPages() {
  const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  if (pages.length === 0) return {};
  return new Promise((resolve) => {
    let left = pages.length;
    const timer = setTimeout(() => resolve({}), 5000);
    const answered = (files) => {
      if (!files && --left > 0) return;
      clearTimeout(timer);
      resolve(files || {});
    };
    for (const page of pages) {
      const channel = new MessageChannel();
      channel.port1.onmessage = (event) => {
        const answer = event.data || {};
        answered(answer.version === BUILD.version && answer.files && typeof answer.files === 'object' ? answer.files : null);
      };
      page.postMessage({ type: 'files', version: BUILD.version }, [channel.port2]);
    }
  });
}

async function gather() {
  const offered = await fromPages();
  const cache = await caches.open(CACHE);
  for (const name of FILES) {
    const kept = await cache.match(name);
    if (kept && (await hex(await kept.clone().arrayBuffer())) === BUILD.files[name].sha256) continue;
    const given = offered[name];
    if (given instanceof Uint8Array && (await hex(given)) === BUILD.files[name].sha256) {
      await cache.put(name, new Response(given, { headers: { 'Content-Type': typeOf(name) } }));
      continue;
    }
    const response = await fetch(name, { cache: 'reload' });
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    const body = await response.clone().arrayBuffer();
    if ((await hex(body)) !== BUILD.files[name].sha256) throw new Error(name + ': another version on the server');
    await cache.put(name, response);
  }
  // The page holds the hashes, so it cannot hold its own: it must name this version.
  const page = await fetch('index.html', { cache: 'reload' });
  if (!page.ok) throw new Error('index.html: HTTP ' + page.status);
  if (!(await page.clone().text()).includes('"version": "' + BUILD.version + '"'))
    throw new Error('index.html: another version on the server');
  await cache.put('index.html', page);
  // A put can come to nothing (above): installed means every file can be served.
  for (const name of [...FILES, 'index.html'])
    if (!(await cache.match(name))) throw new Error(name + ': not kept by the cache');
}

self.addEventListener('install', (event) => {
  event.waitUntil(gather().catch(async (e) => {
    await caches.delete(CACHE);  // nothing half-kept
    throw e;
  }));
});

// Never of itself: a tab in the middle of a game keeps the version it plays.
self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'activate') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('witchroom-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (name === '') name = 'index.html';
  if (name === null || !(BUILD.files[name] || name === 'index.html')) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(name);
    return kept || fetch(event.request);
  })());
});
