// The page around the game: downloads it with a progress bar, starts it on the canvas,
// hands the browser's events to it (visibility, the notch's insets, the first tap for
// sound), serves its links, share and log, and offers window.witchroom for tests:
//   witchroom.ready      a promise: the title's first frame is on the canvas
//   witchroom.run(line)  a promise of the answer `--script -` gives to LINE
//   witchroom.log        the developer log's lines so far
(function () {
  'use strict';

  const build = window.WR_BUILD;  // {version, files: {name: {size, sha256}}}, stamped at build time
  const params = new URLSearchParams(location.search);
  const loading = document.getElementById('loading');
  const barFill = document.querySelector('#bar div');
  const statusLine = document.getElementById('status');
  const retry = document.getElementById('retry');
  const note = document.getElementById('note');
  const canvas = document.getElementById('canvas');

  let resolveReady, rejectReady;
  const ready = new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; });
  ready.catch(() => {});  // a failed start is shown on the page; tests see the rejection
  const api = {
    ready,
    log: [],
    version: build.version,
    // The longest frame of the game's own work since the last call, in ms (for ./bench).
    longestFrame: () => (window.Module && Module._wr_longest_frame_ms ? Module._wr_longest_frame_ms() : 0),
    // The WebAssembly memory in bytes.
    wasmBytes: () => (window.Module && Module.HEAP8 ? Module.HEAP8.length : 0),
    run(line) {
      return ready.then(() => Module.ccall('wr_run', 'string', ['string'], [String(line)]));
    },
  };
  window.witchroom = api;

  let noteTimer = 0;
  function showNote(text, seconds) {
    note.textContent = text;
    note.style.display = 'block';
    clearTimeout(noteTimer);
    if (seconds) noteTimer = setTimeout(() => { note.style.display = 'none'; }, seconds * 1000);
  }

  function fail(text, canRetry) {
    loading.style.display = 'flex';
    statusLine.textContent = text;
    retry.style.display = canRetry ? 'inline-block' : 'none';
    barFill.parentElement.style.display = canRetry ? 'block' : 'none';
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('このブラウザは WebAssembly に対応していないため、ゲームを遊べません。\n新しいブラウザでお試しください。', false);
    rejectReady(new Error('no WebAssembly'));
    return;
  }

  // Storage refused (private mode): the game plays from memory, and the player is told once.
  try {
    localStorage.setItem('witchroom.probe', '1');
    localStorage.removeItem('witchroom.probe');
  } catch (e) {
    showNote('この画面では進行状況を保存できません（プライベートモードなど）。閉じると最初からになります。', 8);
  }

  // --- download, with the share done on the bar ------------------------------------
  const gameFiles = ['witchroom.js', 'witchroom.wasm', 'witchroom.data'];
  const total = gameFiles.reduce((sum, name) => sum + build.files[name].size, 0);
  const received = {};
  let attempt = 0;  // a failed attempt's downloads still running say nothing more
  function progress() {
    const done = Object.values(received).reduce((a, b) => a + b, 0);
    const share = Math.min(1, done / total);
    barFill.style.width = (share * 100).toFixed(1) + '%';
    statusLine.textContent = '読み込み中… ' + Math.floor(share * 100) + '%';
  }

  let compiled = null;  // the game's WebAssembly, compiled while it downloads

  // The sound's AudioContext takes a good share of a start to make (the audio device),
  // and nothing else waits for the network: it is made while the game downloads and
  // handed to SDL, which would make it later. It starts suspended; the first tap wakes it.
  let earlyAudio = null;
  let picturesOpened = null;  // the raster cache's entries, read once while the first attempt downloads
  function wakeSound() {
    if (earlyAudio) return;
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (Context) earlyAudio = new Context();
    } catch (e) { earlyAudio = null; }
  }

  // --- pictures drawn once, kept in IndexedDB ----------------------------------------
  // The game's raster cache reads its entries as it draws, and IndexedDB answers only
  // later: every entry (a few MiB of compressed pictures) is read into memory before the
  // game starts, while it downloads. Each write, removal and use goes to IndexedDB at
  // once, a picture and its time of use in one transaction, so that a closed tab keeps
  // whole entries or none. Without IndexedDB the game keeps no pictures and says why.
  const pictureBase = 'witchroom-pictures';
  // What a storage error says in one word (its DOMException's name), else OTHERWISE.
  const reason = (error, otherwise) => String((error && error.name) || otherwise);
  function openPictures() {
    const pictures = {
      entries: new Map(),
      db: null,
      broken: '',
      reads: 0,
      writes: 0,
      write(name, bytes) {
        if (!this.db) return this.broken || 'no IndexedDB';
        if (this.broken) return this.broken;
        const used = Date.now();
        this.entries.set(name, { bytes, used });
        this.writes++;
        this.change((tx) => { tx.objectStore('pictures').put(bytes, name); tx.objectStore('used').put(used, name); });
        return '';
      },
      remove(name) {
        this.entries.delete(name);
        this.change((tx) => { tx.objectStore('pictures').delete(name); tx.objectStore('used').delete(name); });
      },
      touch(name) {
        const entry = this.entries.get(name);
        if (!entry) return;
        entry.used = Date.now();
        this.change((tx) => tx.objectStore('used').put(entry.used, name));
      },
      change(what) {
        if (!this.db || this.broken) return;
        try {
          const tx = this.db.transaction(['pictures', 'used'], 'readwrite');
          what(tx);
          // A full storage refuses later writes too: the game hears it at its next one.
          tx.onabort = () => { this.broken = this.broken || reason(tx.error, 'aborted'); };
        } catch (e) {
          this.broken = reason(e, e);
        }
      },
    };
    if (params.get('raster') === 'off') return Promise.resolve(pictures);
    return new Promise((resolve) => {
      let settled = false;
      const done = (why) => {
        if (settled) return;
        settled = true;
        if (why) pictures.broken = why;
        resolve(pictures);
      };
      // A storage that never answers does not hold the game up.
      setTimeout(() => done('IndexedDB did not answer'), 3000);
      try {
        const request = indexedDB.open(pictureBase, 1);
        request.onupgradeneeded = () => {
          request.result.createObjectStore('pictures');
          request.result.createObjectStore('used');
        };
        request.onerror = () => done(reason(request.error, 'refused'));
        request.onsuccess = () => {
          const db = request.result;
          if (settled) { db.close(); return; }
          try {
            const tx = db.transaction(['pictures', 'used'], 'readonly');
            const ask = (store, what) => tx.objectStore(store)[what]();
            const names = ask('pictures', 'getAllKeys'), bytes = ask('pictures', 'getAll');
            const usedNames = ask('used', 'getAllKeys'), used = ask('used', 'getAll');
            tx.oncomplete = () => {
              const usedBy = new Map(usedNames.result.map((name, i) => [name, used.result[i]]));
              names.result.forEach((name, i) => {
                if (typeof name === 'string' && bytes.result[i] instanceof Uint8Array)
                  pictures.entries.set(name, { bytes: bytes.result[i], used: Number(usedBy.get(name)) || 0 });
              });
              pictures.db = db;
              done('');
            };
            tx.onabort = () => done(reason(tx.error, 'cannot be read'));
          } catch (e) {
            done(reason(e, e));
          }
        };
      } catch (e) {
        done(reason(e, e));
      }
    });
  }

  async function download(name) {
    const mine = attempt;
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    if (name.endsWith('.wasm') && WebAssembly.compileStreaming)
      compiled = WebAssembly.compileStreaming(response.clone()).catch(() => null);
    const parts = [];
    let length = 0;
    if (response.body && response.body.getReader) {
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        length += value.length;
        if (mine !== attempt) throw new Error('an earlier attempt');
        received[name] = length;
        progress();
      }
    } else {
      const whole = new Uint8Array(await response.arrayBuffer());
      parts.push(whole);
      length = whole.length;
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const part of parts) { bytes.set(part, at); at += part.length; }
    if (mine !== attempt) throw new Error('an earlier attempt');
    received[name] = length;
    progress();
    return bytes;
  }

  async function hex(bytes) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // What this visit downloaded goes into the service worker's cache of this version,
  // so that installing it downloads nothing twice; only files of this very build go in.
  async function keepForOffline(files) {
    if (!('caches' in window) || !crypto.subtle) return;
    try {
      const cache = await caches.open('witchroom-' + build.version);
      for (const [name, bytes] of Object.entries(files)) {
        if ((await hex(bytes)) !== build.files[name].sha256) return;  // a newer build mid-download
        const type = name.endsWith('.wasm') ? 'application/wasm' : name.endsWith('.js') ? 'text/javascript'
          : 'application/octet-stream';
        await cache.put(name, new Response(bytes, { headers: { 'Content-Type': type } }));
      }
    } catch (e) {
      console.warn('offline copy:', e);
    }
  }

  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker:', e));
  }

  // --- the game's calls out to the page -------------------------------------------
  function openLink(address) {
    // A new tab: the game stays where it is.
    const tab = window.open(address, '_blank', 'noopener');
    if (!tab) showNote('リンクを開けませんでした: ' + address, 5);
  }

  async function share(text, picture, type) {
    try {
      let files = [];
      if (picture) {
        try {
          const bytes = Module.FS.readFile(picture);
          // The browser checks a shared file's type against its name: the type the
          // picture really has, whatever the share action was told.
          const real = { jpg: 'image/jpeg', jpeg: 'image/jpeg', png: 'image/png' }[picture.split('.').pop().toLowerCase()];
          files = [new File([bytes], picture.split('/').pop(), { type: real || type })];
        } catch (e) { files = []; }
      }
      if (navigator.share) {
        const data = files.length && navigator.canShare && navigator.canShare({ files }) ? { text, files } : { text };
        await navigator.share(data);
        showNote('共有しました', 3);
        return;
      }
      await navigator.clipboard.writeText(text);
      showNote('共有の文面をクリップボードにコピーしました', 4);
    } catch (e) {
      if (e && e.name === 'AbortError') return;  // the player closed the share sheet
      showNote('共有できませんでした', 4);
    }
  }

  function safeInsets() {
    const style = getComputedStyle(document.getElementById('safe'));
    const px = (v) => parseFloat(v) || 0;
    Module._wr_set_safe_insets(px(style.paddingLeft), px(style.paddingTop), px(style.paddingRight), px(style.paddingBottom));
  }

  function unlockSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === 'suspended') context.resume();
  }

  async function start() {
    for (const name of Object.keys(received)) delete received[name];
    loading.style.display = 'flex';
    retry.style.display = 'none';
    barFill.parentElement.style.display = 'block';
    progress();
    let files;
    try {
      const downloads = Promise.all(gameFiles.map(download));
      if (!picturesOpened) picturesOpened = openPictures();
      wakeSound();
      const [js, wasm, data] = await downloads;
      files = { 'witchroom.js': js, 'witchroom.wasm': wasm, 'witchroom.data': data };
    } catch (e) {
      console.error('download:', e);
      attempt++;
      fail('ゲームの読み込みに失敗しました。\n通信環境を確かめて、もう一度お試しください。', true);
      return;
    }
    statusLine.textContent = '準備中…';
    api.downloadedAt = performance.now();
    const pictures = await picturesOpened;
    api.pictures = pictures;
    const args = [];
    if (params.get('save')) args.push('--save', params.get('save'));
    if (params.get('ads')) args.push('--ads', params.get('ads'));
    if (params.get('scene')) args.push('--scene', params.get('scene'));
    if (params.get('raster') === 'off') args.push('--no-raster-cache');
    if (params.get('lang')) args.push('--lang', params.get('lang'));
    window.Module = {
      canvas,
      SDL2: earlyAudio ? { audioContext: earlyAudio } : {},
      wrPictures: pictures,
      arguments: args,
      wasmBinary: files['witchroom.wasm'].buffer,
      // The module compiled during the download, else compiled now from the bytes.
      instantiateWasm(imports, done) {
        Promise.resolve(compiled)
          .then((module) => module || WebAssembly.compile(files['witchroom.wasm']))
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
          .catch((e) => Module.onAbort(e));
        return {};
      },
      getPreloadedPackage: () => files['witchroom.data'].buffer,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      wrLog(isError, line) {
        api.log.push(line);
        (isError ? console.error : console.log)(line);
      },
      wrOpen: openLink,
      wrShare: share,
      wrReady() {
        api.readyAt = performance.now();  // from the navigation's start, for ./bench
        loading.style.display = 'none';
        resolveReady();
      },
      wrFailed(text) {
        fail('ゲームを始められませんでした。', false);
        console.error(text);
        rejectReady(new Error(text));
      },
      onAbort(what) {
        fail('ゲームが止まりました。\nページを読み込み直してください。', false);
        rejectReady(new Error(String(what)));
      },
      preRun: [() => { api.startedAt = performance.now(); }],
      postRun: [() => {
        api.mainDoneAt = performance.now();
        if (!Module._wr_set_safe_insets) return;
        safeInsets();
        window.addEventListener('resize', safeInsets);
        window.addEventListener('orientationchange', () => setTimeout(safeInsets, 100));
        // A tab behind another is the app in the background; coming back is its return.
        document.addEventListener('visibilitychange', () => Module._wr_set_background(document.hidden ? 1 : 0));
        if (document.hidden) Module._wr_set_background(1);
      }],
    };
    // Browsers start sound only after a gesture: the first tap wakes it.
    for (const type of ['touchstart', 'touchend', 'mousedown', 'keydown'])
      window.addEventListener(type, unlockSound, { capture: true, passive: true });
    // Nothing under a finger scrolls, zooms or selects.
    document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });
    document.addEventListener('gesturestart', (e) => e.preventDefault());
    document.addEventListener('dblclick', (e) => e.preventDefault());

    const script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([files['witchroom.js']], { type: 'text/javascript' }));
    script.onerror = () => fail('ゲームの読み込みに失敗しました。もう一度お試しください。', true);
    document.body.appendChild(script);
    ready.then(() => { keepForOffline(files).then(registerWorker); }, () => {});
  }

  retry.addEventListener('click', start);
  start();
})();
