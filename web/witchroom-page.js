// The page around the game: downloads it with a progress bar, starts it on the canvas,
// hands the browser's events to it (visibility, the notch's insets, the first tap for
// sound, the back button), lets one tab at a time write a save, brings a new version in
// at a safe moment and never starts files of two versions, serves the game's links,
// share and log, and offers window.witchroom for tests:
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
  const without = document.getElementById('without');
  const elsewhere = document.getElementById('elsewhere');
  const here = document.getElementById('here');
  const update = document.getElementById('update');

  // --- the player's language --------------------------------------------------------
  // As the game chooses it: ?lang=, else the choice made in the game's menu (kept beside
  // the saves), else the phone's first language. The page's own texts are written in
  // Japanese, the game's own language; in English each is looked up here.
  const language = (() => {
    const asked = params.get('lang');
    if (asked === 'ja' || asked === 'en') return asked;
    let chosen = null;
    try { chosen = localStorage.getItem('witchroom.language'); } catch (e) { /* storage refused */ }
    if (chosen === 'ja' || chosen === 'en') return chosen;
    const first = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    return first === '' || /^ja(-|_|$)/i.test(first) ? 'ja' : 'en';
  })();
  const english = {
    'このブラウザは WebAssembly に対応していないため、ゲームを遊べません。\n新しいブラウザでお試しください。': 'This browser cannot run WebAssembly, so the game cannot be played.\nPlease try a newer browser.',
    'この画面では進行状況を保存できません（プライベートモードなど）。閉じると最初からになります。': 'Progress cannot be saved here (private browsing?). Closing the page starts the game over.',
    '保存する場所がいっぱいのため、進行状況を保存できません。空きができしだい保存します。': 'Storage is full, so progress cannot be saved. It will be saved as soon as there is room.',
    '進行状況を保存しました。': 'Progress saved.',
    'リンクを開けませんでした: ': 'Could not open the link: ',
    '共有しました': 'Shared',
    '共有の文面をクリップボードにコピーしました': 'Copied the share text to the clipboard',
    '共有できませんでした': 'Could not share',
    'ゲームの読み込みに失敗しました。\n通信環境を確かめて、もう一度お試しください。': 'The game could not be loaded.\nCheck your connection and try again.',
    '準備中…': 'Getting ready…',
    'ゲームを始められませんでした。': 'The game could not start.',
    'ゲームが止まりました。\nページを読み込み直してください。': 'The game has stopped.\nPlease reload the page.',
    'ゲームの読み込みに失敗しました。もう一度お試しください。': 'The game could not be loaded. Please try again.',
    '読み込み中… ': 'Loading… ',
    '魔女の部屋からの脱出': 'Witch Room',
    '脱出ゲーム': 'Escape',
    '魔女の部屋': 'Witch Room',
    'からの脱出': 'Can you get out?',
    '読み込み中…': 'Loading…',
    'もう一度読み込む': 'Try again',
    '設定なしで始める': 'Start without it',
    'このゲームは別のタブで開いています': 'This game is open in another tab',
    'ここで続ける': 'Play here',
    '新しいバージョンがあります': 'A new version is ready',
    '更新': 'Update',
    'スマートフォンを縦向きにしてください': 'Please turn your phone upright'
  };
  function say(japanese) { return language === 'en' && english[japanese] || japanese; }
  if (language === 'en') {
    document.documentElement.lang = 'en';
    document.title = say(document.title);
    for (const node of document.querySelectorAll('#loading .sub, #loading h1, #loading .tail, #status, button, ' +
      '#elsewhere-text, #update span, #turn p')) {
      for (const child of node.childNodes)
        if (child.nodeType === Node.TEXT_NODE && child.textContent.trim()) child.textContent = say(child.textContent);
    }
  }

  let resolveReady, rejectReady;
  const ready = new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; });
  ready.catch(() => {});  // a failed start is shown on the page; tests see the rejection
  const api = {
    ready,
    log: [],
    version: build.version,
    // The longest frame of the game's own work since the last call, in ms (for ./bench).
    longestFrame: () => (window.Module && Module._wr_longest_frame_ms ? Module._wr_longest_frame_ms() : 0),
    // The longest a frame waited for the drawing helpers since the last call, in ms (for ./bench).
    longestHold: () => (window.Module && Module._wr_longest_hold_ms ? Module._wr_longest_hold_ms() : 0),
    // Whether the game has pictures left to draw ahead or to keep in IndexedDB (for the tests).
    picturesWaiting: () => !!(window.Module && Module._wr_pictures_waiting && Module._wr_pictures_waiting()),
    // How many pictures the drawing helpers have drawn (for the tests).
    helperPictures: 0,
    // The WebAssembly memory in bytes.
    wasmBytes: () => (window.Module && Module.HEAP8 ? Module.HEAP8.length : 0),
    // A script may tap はじめる and play on in frames of its own, where no download can
    // land: its lines wait for the game pack.
    run(line) {
      return ready.then(() => gamePackWritten).then(() => Module.ccall('wr_run', 'string', ['string'], [String(line)]));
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
    without.style.display = 'none';
    barFill.parentElement.style.display = canRetry ? 'block' : 'none';
  }

  // A developer line of the page itself, beside the game's.
  function pageLog(line) {
    api.log.push(line);
    console.log(line);
  }

  let scene = '';           // the scene on screen, as the game last said
  let gameStarted = false;  // the game's main has run: its wr_* calls can be made
  let standing = false;     // the page covers the game: another tab holds its save

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail(say('このブラウザは WebAssembly に対応していないため、ゲームを遊べません。\n新しいブラウザでお試しください。'), false);
    rejectReady(new Error('no WebAssembly'));
    return;
  }

  // Storage refused (private mode): the game plays from memory, and the player is told once.
  try {
    localStorage.setItem('witchroom.probe', '1');
    localStorage.removeItem('witchroom.probe');
  } catch (e) {
    showNote(say('この画面では進行状況を保存できません（プライベートモードなど）。閉じると最初からになります。'), 8);
  }

  // --- download, with the share done on the bar ------------------------------------
  // What the title needs comes first; the game pack (the rest of the assets) streams in
  // behind the title and is written into the game's files when it arrives.
  const titleFiles = ['witchroom.js', 'witchroom.wasm', 'witchroom.data'];
  const gamePackName = 'witchroom-game.data';
  const received = {};
  let shown = [];  // the files whose share the bar shows now
  let attempt = 0;  // a failed attempt's downloads still running say nothing more
  let barFrame = 0;
  let barHeld = false;  // a failure's words are on the bar's line
  function progress() {
    const total = shown.reduce((sum, name) => sum + build.files[name].size, 0);
    const done = shown.reduce((sum, name) => sum + (received[name] || 0), 0);
    const share = total ? Math.min(1, done / total) : 1;
    barFill.style.width = (share * 100).toFixed(1) + '%';
    statusLine.textContent = say('読み込み中… ') + Math.floor(share * 100) + '%';
  }
  // The bar follows the bytes at most once a frame, however many chunks come in it.
  function progressSoon() {
    if (!barFrame && !barHeld) barFrame = requestAnimationFrame(() => { barFrame = 0; progress(); });
  }
  // Before a failure is said: what is still downloading no longer moves the bar.
  function holdBar(held = true) {
    barHeld = held;
    cancelAnimationFrame(barFrame);
    barFrame = 0;
  }

  let compiled = null;  // the game's WebAssembly, compiled while it downloads
  let moduleFrom = null;  // the compile the game's module was taken from, once taken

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
      read: new Set(),  // the names read, for the tests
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

  // --- one tab writes a save ---------------------------------------------------------
  // Two tabs of one save would each write their steps over the other's. One tab holds the
  // save, through a Web Lock named after it that the browser lets go of when the tab
  // closes or dies; a second tab waits for it and says so, and its button takes the save
  // over: the first tab then writes nothing more and says the same. A tab that hears on
  // the channel that another took its save gives it up too, which is all a browser
  // without Web Locks has. Under this the store writes only over the value it last read
  // (src/hosts/web/web_store.h), and says so when another writer got in between.
  const saveName = params.get('save') || 'default';
  const tabId = Date.now().toString(36) + Math.random().toString(36).slice(2);
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel('witchroom') : null;
  // GRANT counts the grants; CURRENT is the one held now (0: none that counts).
  const hold = { grant: 0, current: 0, release: null, waiting: null };
  let saveClaimed = null;  // resolves once this tab holds its save

  // Resolves true once the save is held, false where OPTIONS.ifAvailable found it taken.
  function requestSave(options) {
    return new Promise((resolve) => {
      let mine = 0;
      navigator.locks.request('witchroom.save.' + saveName, options, (lock) => {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        mine = hold.current = ++hold.grant;
        resolve(true);
        return new Promise((release) => { hold.release = release; });
      }).catch(() => {
        // Stolen by another tab (a request given up in line has no grant).
        if (mine && mine === hold.current) loseSave();
        resolve(false);
      });
    });
  }

  function letSaveGo() {
    hold.current = 0;
    if (hold.release) hold.release();
    hold.release = null;
  }

  function announceSave() {
    if (channel) channel.postMessage({ type: 'taken', save: saveName, tab: tabId });
  }
  if (channel) {
    channel.onmessage = (event) => {
      const message = event.data || {};
      if (message.type === 'taken' && message.save === saveName && message.tab !== tabId && !standing) loseSave();
    };
  }

  function claimSave() {
    if (!navigator.locks) {
      announceSave();
      return Promise.resolve();
    }
    return requestSave({ ifAvailable: true }).then((held) => {
      if (held) {
        announceSave();
        return undefined;
      }
      // In line for the save; a reload meets its own page's lock for a moment, so the
      // page says so only when the wait is more than that.
      return new Promise((resolve) => {
        hold.waiting = new AbortController();
        hold.whenHeld = resolve;
        requestSave({ signal: hold.waiting.signal }).then((got) => {
          if (!got) return;
          announceSave();
          haveSave();
        });
        setTimeout(() => { if (hold.whenHeld) standBy(true); }, 400);
      });
    });
  }

  // The save is this tab's (again): the game goes on, from the stored value if it had been
  // playing while another tab wrote.
  function haveSave() {
    hold.waiting = null;
    standBy(false);
    const whenHeld = hold.whenHeld;
    hold.whenHeld = null;
    if (whenHeld) whenHeld();
    else if (gameStarted) Module._wr_set_writer(1);
  }

  function loseSave() {
    if (standing) return;
    if (gameStarted) Module._wr_set_writer(0);
    standBy(true);
  }

  async function takeSave() {
    here.disabled = true;
    if (hold.waiting) hold.waiting.abort();
    hold.waiting = null;
    hold.current = 0;  // a lock of this tab's own that the steal ends is no loss
    const held = navigator.locks ? await requestSave({ steal: true }) : true;
    here.disabled = false;
    if (!held) return;
    announceSave();
    haveSave();
  }
  here.addEventListener('click', takeSave);

  function standBy(on) {
    standing = on;
    elsewhere.style.display = on ? 'flex' : 'none';
    pageAway();
    playingNow();
    offerUpdate();
  }

  // What the save says: a full storage is said until the step is stored; another writer
  // puts the page aside as another tab's holding does.
  let unsavedSaid = false;
  function saveState(state) {
    if (state === 'conflict') {
      letSaveGo();
      loseSave();
    } else if (state === 'unsaved') {
      unsavedSaid = true;
      showNote(say('保存する場所がいっぱいのため、進行状況を保存できません。空きができしだい保存します。'), 0);
    } else if (state === 'stored') {
      keepStorage();
      if (unsavedSaid) showNote(say('進行状況を保存しました。'), 4);
      unsavedSaid = false;
    }
  }

  // The first stored step asks the browser to keep the site's storage under pressure.
  let keepAsked = false;
  function keepStorage() {
    if (keepAsked) return;
    keepAsked = true;
    if (!navigator.storage || !navigator.storage.persist) {
      pageLog('storage: this browser cannot be asked to keep the save');
      return;
    }
    navigator.storage.persist().then(
      (kept) => pageLog(kept ? 'storage: persistent storage granted'
        : 'storage: persistent storage not granted; the browser may clear the save when space runs short'),
      (e) => pageLog('storage: persistent storage could not be asked for (' + reason(e, e) + ')'));
  }

  // --- one version at a time ----------------------------------------------------------
  // A new version's service worker gathers all its files and then waits. A start takes it
  // when no tab is in the middle of a game (those hold a shared lock); a page of the old
  // version offers it on the title. Neither ever reloads a game scene.
  let registration = null;
  let newer = false;  // a newer version waits, or already serves the site
  let playing = null;  // lets go of this tab's share of the game lock
  const workerHere = 'serviceWorker' in navigator && window.isSecureContext;

  function playingNow() {
    if (!navigator.locks) return;
    const inGame = scene === 'GameScene' && !standing;
    if (inGame && !playing) {
      let release;
      const held = new Promise((r) => { release = r; });
      playing = release;
      navigator.locks.request('witchroom.playing', { mode: 'shared' }, () => held).catch(() => {});
    } else if (!inGame && playing) {
      playing();
      playing = null;
    }
  }

  function someonePlays() {
    if (!navigator.locks || !navigator.locks.query) return Promise.resolve(true);
    return navigator.locks.query().then((locks) => locks.held.some((l) => l.name === 'witchroom.playing'));
  }

  // Hands the site to the waiting version and reloads into it; false if it did not take over.
  function switchVersion(waiting) {
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve(false), 10000);
      navigator.serviceWorker.addEventListener('controllerchange', () => {
        clearTimeout(timer);
        location.reload();
      }, { once: true });
      waiting.postMessage({ type: 'activate' });
    });
  }

  const versionChecked = (async () => {
    if (!workerHere) return;
    try {
      const found = await navigator.serviceWorker.getRegistration();
      if (!found || !found.waiting || (await someonePlays())) return;
      pageLog('page: a new version waits and no game is under way; starting it');
      await switchVersion(found.waiting);
    } catch (e) {
      console.warn('service worker:', e);
    }
  })();

  function offerUpdate() {
    update.style.display = newer && scene === 'TitleScene' && !standing ? 'flex' : 'none';
  }
  document.getElementById('reload').addEventListener('click', async () => {
    const waiting = registration && registration.waiting;
    if (!waiting || !(await switchVersion(waiting))) location.reload();
  });

  function watchVersions(found) {
    registration = found;
    let controlled = !!navigator.serviceWorker.controller;
    const check = () => {
      if (found.waiting) newer = true;
      offerUpdate();
    };
    found.addEventListener('updatefound', () => {
      if (found.installing) found.installing.addEventListener('statechange', check);
    });
    // Another tab took the new version: this page is of the one before.
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (controlled) newer = true;
      controlled = true;
      offerUpdate();
    });
    check();
  }

  // --- every file of one version --------------------------------------------------------
  // A visit during a deploy may get this page of one version and a file of the next: every
  // file is checked against the page's hashes (its size alone where the page is not secure
  // and has no hashing). One that does not match is fetched once more past the browser's
  // cache; still another version's, and the site serves a page of another version, the page
  // reloads into that version, whole (once: a site that stays mixed is a failed download).
  async function matches(name, bytes) {
    const want = build.files[name];
    if (bytes.length !== want.size) return false;
    if (!(window.crypto && crypto.subtle)) return true;
    return (await hex(bytes)) === want.sha256;
  }

  async function servedVersion() {
    try {
      const response = await fetch('index.html', { cache: 'no-store' });
      const found = (await response.text()).match(/"version": "([0-9a-f]+)"/);
      return found ? found[1] : '';
    } catch (e) {
      return '';
    }
  }

  function reloadOnceFor(version) {
    try {
      if (sessionStorage.getItem('witchroom.reloadedFor') === version) return false;
      sessionStorage.setItem('witchroom.reloadedFor', version);
      return true;
    } catch (e) {
      return false;
    }
  }

  async function oneVersion(files) {
    const names = Object.keys(files);
    const good = await Promise.all(names.map((name) => matches(name, files[name])));
    for (const [i, name] of names.entries()) {
      if (good[i]) continue;
      pageLog('page: ' + name + ' is not of version ' + build.version + '; fetching it again');
      files[name] = await download(name, { cache: 'reload' });
      if (await matches(name, files[name])) continue;
      const served = await servedVersion();
      if (served && served !== build.version && reloadOnceFor(served)) {
        pageLog('page: the site serves version ' + served + ' now; loading it whole');
        location.reload();
        await new Promise(() => {});  // the page goes
      }
      throw new Error(name + ': not of version ' + build.version);
    }
    return files;
  }

  // --- the browser's back button -----------------------------------------------------
  // The back button (Android's back gesture) steps back in the page's history. In a game it
  // must do what a phone's back button does (close what is open, open the menu at the
  // walls), so while a game is on screen the page keeps an entry of its own on top of its
  // history, and a step down from it is the game's back, after which the entry goes on
  // again. On the title the entry goes, and back leaves the page.
  let ownEntry = false;
  let dropping = false;  // the page's own step down from its entry, on reaching the title
  // An entry of a page before a reload belongs to a document that is gone: stepping down to
  // it would load the page anew, so this page starts its own.
  if (history.state && history.state.witchroom) history.replaceState(null, '');

  function keepBack() {
    const inGame = scene !== '' && scene !== 'TitleScene';
    if (inGame && !ownEntry) {
      history.pushState({ witchroom: true }, '');
      ownEntry = true;
    } else if (scene === 'TitleScene' && ownEntry) {
      ownEntry = false;
      dropping = true;
      history.back();
    }
  }
  window.addEventListener('popstate', () => {
    if (dropping) {
      dropping = false;
      return;
    }
    ownEntry = !!(history.state && history.state.witchroom);
    if (!gameStarted || scene === '' || scene === 'TitleScene') return;
    if (!standing) Module._wr_back();
    keepBack();
  });

  // --- a hidden or covered page ------------------------------------------------------
  // Away is the app in the background: no frames, and no sound (the AudioContext sleeps,
  // and wakes on the return if it had been playing). Coming back tries a step that a full
  // storage refused once more, and looks for a new version.
  let soundSlept = false;
  // A touch screen held sideways: the page asks for the phone upright and the game sleeps.
  const sideways = matchMedia('(orientation: landscape) and (pointer: coarse)');

  function pageAway() {
    const away = document.hidden || standing || sideways.matches;
    if (gameStarted) Module._wr_set_background(away ? 1 : 0);
    const context = (window.Module && Module.SDL2 && Module.SDL2.audioContext) || earlyAudio;
    if (!context) return;
    if (away && context.state === 'running') {
      soundSlept = true;
      context.suspend().catch(() => {});
    } else if (!away && soundSlept) {
      soundSlept = false;
      context.resume().catch(() => {});
    }
  }

  function shownOrHidden() {
    pageAway();
    if (document.hidden) return;
    if (gameStarted && !standing) Module._wr_save_now();
    if (registration) registration.update().catch(() => {});
  }

  window.addEventListener('pagehide', () => {
    letSaveGo();
    if (playing) playing();
    playing = null;
  });
  // Back from the browser's page cache, with the save let go on leaving: held again, or
  // another tab has it.
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted || !gameStarted || !navigator.locks) return;
    requestSave({ ifAvailable: true }).then((held) => {
      if (!held) {
        loseSave();
      } else {
        playingNow();
        shownOrHidden();
      }
    });
  });

  // --- a setting in the address the game cannot take -----------------------------------
  // Said in the player's language, with a button that starts the game without it.
  const badSettings = language === 'en' ? {
    ads: (value) => `The address's "ads=${value}" is no ad setting the game can read.`,
    scene: (value) => `The address's "scene=${value}" names no scene of the game.`,
    lang: (value) => `The address's "lang=${value}" names no language of the game (ja or en).`,
  } : {
    ads: (value) => `アドレスの「ads=${value}」は広告の設定として読めません。`,
    scene: (value) => `アドレスの「scene=${value}」という場面はありません。`,
    lang: (value) => `アドレスの「lang=${value}」という言語はありません（ja か en）。`,
  };
  function badSetting(text) {
    if (params.get('ads') && text.includes('--ads')) return 'ads';
    if (params.get('lang') && text.includes('--lang')) return 'lang';
    // The first scene is the address's only before the game has shown one.
    if (params.get('scene') && !scene) return 'scene';
    return '';
  }

  // The address's settings as the game's options; an empty one is no setting.
  function gameArguments() {
    const args = [];
    for (const [name, option] of [['save', '--save'], ['ads', '--ads'], ['scene', '--scene'], ['lang', '--lang']]) {
      if (!params.has(name)) continue;
      if (params.get(name)) args.push(option, params.get(name));
      else if (name === 'save') pageLog('page: ?save= names no save; playing the default save');
      else pageLog('page: ?' + name + '= is empty; left out');
    }
    if (params.get('raster') === 'off') args.push('--no-raster-cache');
    return args;
  }

  // NAME's bytes, read straight into one buffer of the size the build stamped, fetched
  // with INIT. A WebAssembly file is compiled as it streams in, and COMPILED says so.
  // STALE says when a retry has taken over.
  async function download(name, init, stale = () => false) {
    const response = await fetch(name, init);
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    if (name === 'witchroom.wasm' && WebAssembly.compileStreaming) {
      compiled = WebAssembly.compileStreaming(response.clone()).catch(() => null);
      // Instantiated the moment it has compiled, not once every download is read.
      compiled.then((module) => {
        api.compiledAt = performance.now();
        if (module && moduleFrom === null) { moduleFrom = compiled; resolveModule(module); }
      });
    }
    if (!response.body || !response.body.getReader) return new Uint8Array(await response.arrayBuffer());
    let bytes = new Uint8Array(build.files[name].size);
    let length = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (stale()) throw new Error('an earlier attempt');
      if (length + value.length > bytes.length) {  // not this build's file after all: the hash says so later
        const larger = new Uint8Array(Math.max(bytes.length * 2, length + value.length));
        larger.set(bytes.subarray(0, length));
        bytes = larger;
      }
      bytes.set(value, length);
      length += value.length;
      received[name] = length;
      progressSoon();
    }
    if (stale()) throw new Error('an earlier attempt');
    return length === bytes.length ? bytes : bytes.slice(0, length);
  }

  // --- helpers that draw pictures ----------------------------------------------------
  // Workers with nanosvg of their own (witchroom-draw.wasm, checked as every game file is)
  // draw the game's SVG pictures ahead of need, beside its frames: the walls beside the one
  // in view and the close-ups a tap opens (web_svg_helpers.cpp is the game's side). A
  // picture the game needs at once it still draws itself. ?helpers=off, or a browser that
  // cannot start them, leaves the game drawing every picture in its own spare time.
  const helperName = 'witchroom-draw.wasm';
  const helpers = {
    state: 'starting',  // 'running' once the first is up; 'none' when none can be
    free: [],           // the workers waiting for a picture
    // the pieces waiting for a worker: any before the workers are up, then those no frame
    // waits for (those go to a worker at once)
    queue: [],
    // worker -> the sizes (in pixels) of the pieces posted to it and not back yet, in the
    // order it draws them
    posted: new Map(),
    // job -> { workers: those drawing its pieces, bands: how many, parts: those back,
    //          drawn: { w, h, parts } once whole (failed when it cannot be), now: a frame waits }
    jobs: new Map(),
    alive: new Set(),   // the workers started and not gone
    planned: 0,  // how many there are to be
  };
  // A picture a frame waits for at least this tall is shared out, a band of rows to each.
  const bandsFrom = 512;
  // The worker's own script, made from this function's text: it compiles nothing itself
  // (the page hands it the module) and gives the module what little it imports.
  function helperWorker() {
    let module = null;
    let slower = 1;
    const early = [];  // pictures asked for before the module came
    // The buffer of a picture the page has taken, given back to be drawn into again: a
    // new buffer for every picture made the page's garbage collector run (several
    // milliseconds, in a frame at worst) for every few that came back. One is kept, the
    // largest, and let go once the worker has had nothing to draw for a few seconds.
    let spare = null;
    let idle = 0;
    self.onmessage = (event) => {
      const asked = event.data;
      if (asked.spare) {
        if (!spare || asked.spare.byteLength > spare.byteLength) spare = asked.spare;
        clearTimeout(idle);
        idle = setTimeout(() => { spare = null; }, 5000);
        return;
      }
      if (!asked.module && !module) {
        early.push(event);
        return;
      }
      if (asked.module) {
        slower = asked.slower;
        const imports = {};
        for (const wanted of WebAssembly.Module.imports(asked.module)) {
          if (wanted.kind !== 'function') continue;
          const stub = wanted.name === 'proc_exit' ? () => { throw new Error('the drawing helper stopped'); } : () => 0;
          (imports[wanted.module] = imports[wanted.module] || {})[wanted.name] = stub;
        }
        WebAssembly.instantiate(asked.module, imports).then((instance) => {
          module = instance.exports;
          if (module._initialize) module._initialize();
          self.postMessage({ up: true, at: performance.timeOrigin + performance.now() });
          if (early.length === 0) warmUp();
          for (const waiting of early.splice(0)) self.onmessage(waiting);
        }, (e) => self.postMessage({ failed: String(e) }));
        return;
      }
      const answer = { job: asked.job, ...draw(asked.text, asked.w, asked.h, asked.band || 0, asked.bands || 1) };
      self.postMessage(answer, answer.pixels ? [answer.pixels.buffer] : []);
    };
    // A worker's first picture took it half as long again as the next: the rasteriser's
    // code is compiled when first called and made faster once it has run a while. With
    // nothing asked yet (the game is still downloading), a small picture of the kinds of
    // shapes and paints the game's have is drawn, whole and as a band, to get that done.
    function warmUp() {
      const picture = new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">' +
        '<defs><linearGradient id="a" x2="0" y2="1"><stop offset="0" stop-color="#345"/>' +
        '<stop offset="1" stop-color="#cba"/></linearGradient><radialGradient id="b">' +
        '<stop offset="0" stop-color="#fff" stop-opacity=".8"/><stop offset="1" stop-color="#fff" stop-opacity="0"/>' +
        '</radialGradient></defs><rect width="64" height="64" rx="4" fill="url(#a)"/>' +
        '<circle cx="32" cy="24" r="16" fill="url(#b)"/><path d="M8 56C16 40 48 40 56 56Q32 64 8 56z" ' +
        'fill="#642" stroke="#210" stroke-width="2" opacity=".9"/><g transform="rotate(15 32 32)">' +
        '<ellipse cx="40" cy="40" rx="8" ry="4" fill="#ea5"/><polygon points="4,4 12,4 8,12" fill="#0a0"/></g></svg>');
      for (const bands of [1, 2]) draw(picture.slice(), 256, 256, 0, bands);
    }
    // TEXT (an SVG's bytes) drawn for W x H, band BAND of BANDS: { w, h, y0, y1, pixels }
    // (the whole picture's size, the band's rows), 0 x 0 when it cannot be.
    function draw(bytes, width, height, band, bands) {
      const began = performance.now();
      try {
        return drawNow(bytes, width, height, band, bands);
      } finally {
        // ?slowhelpers=N: as a phone's cores N times slower would (for the benchmarks,
        // whose throttling of the CPU reaches the page but not its workers).
        const until = performance.now() + (performance.now() - began) * (slower - 1);
        while (performance.now() < until) { /* a slower core */ }
      }
    }
    function drawNow(bytes, width, height, band, bands) {
      const text = module.malloc(bytes.length + 1);
      if (!text) return { w: 0, h: 0, pixels: null };
      new Uint8Array(module.memory.buffer).set(bytes, text);
      new Uint8Array(module.memory.buffer)[text + bytes.length] = 0;
      const drawn = module.wr_draw_svg(text, width, height, band, bands);
      module.free(text);
      if (!drawn) return { w: 0, h: 0, pixels: null };
      const [w, h, at, y0, y1] = new Int32Array(module.memory.buffer, drawn, 5);
      const length = w * (y1 - y0) * 4;
      const fits = spare && spare.byteLength >= length;
      const pixels = new Uint8Array(fits ? spare : new ArrayBuffer(length), 0, length);
      if (fits) spare = null;
      pixels.set(new Uint8Array(module.memory.buffer, at, length));
      module.wr_draw_svg_free(drawn);
      return { w, h, y0, y1, pixels };
    }
  }

  const failed = { w: 0, h: 0, pixels: null };

  // A piece of HELD back: once every band is, the picture is drawn (its pieces are put
  // together where the game takes it).
  function pieceBack(held, answer) {
    if (held.drawn) return;
    if (!answer.pixels || (held.parts.length > 0 && (answer.w !== held.parts[0].w || answer.h !== held.parts[0].h))) {
      held.drawn = failed;
      return;
    }
    held.parts.push(answer);
    if (held.parts.length === held.bands) held.drawn = { w: answer.w, h: answer.h, parts: held.parts };
  }

  // A frame waits for pictures: once the last of them is back, it is painted at once, not
  // at the next animation frame.
  function maybeFrameNow() {
    for (const held of helpers.jobs.values()) if (held.now && !held.drawn) return;
    if (gameStarted && Module._wr_pictures_back) Module._wr_pictures_back();
  }

  // PIECE to WORKER, which draws what it is given in turn.
  function post(worker, piece) {
    helpers.free = helpers.free.filter((w) => w !== worker);
    helpers.jobs.get(piece.job).workers.add(worker);
    helpers.posted.get(worker).push(piece.w * Math.ceil(piece.h / piece.bands));
    worker.postMessage(piece, [piece.text.buffer]);
  }
  // The worker with the fewest pixels still to draw.
  function leastBusy() {
    let best = null, least = Infinity;
    for (const worker of helpers.alive) {
      const load = helpers.posted.get(worker).reduce((sum, pixels) => sum + pixels, 0);
      if (load < least) { best = worker; least = load; }
    }
    return best;
  }
  // A piece a frame waits for goes at once to the worker with the least to draw, busy or
  // not: handed out only as workers came back, the title's pieces each waited for this
  // page's thread, which was making WebGL's context meanwhile (45 ms of a first visit).
  function giveNow(piece) {
    post(leastBusy(), piece);
  }
  // The next piece waiting, if any, to WORKER, which has nothing left to draw; else it
  // waits for one.
  function giveWork(worker) {
    const next = helpers.queue.shift();
    if (!next) { helpers.free.push(worker); return; }
    post(worker, next);
  }
  // The pieces waiting: those a frame waits for to the workers at once, the others to the
  // workers waiting for one.
  function giveWaitingWork() {
    if (helpers.alive.size === 0) return;
    for (const piece of helpers.queue.filter((waiting) => waiting.now)) giveNow(piece);
    helpers.queue = helpers.queue.filter((waiting) => !waiting.now);
    while (helpers.free.length > 0 && helpers.queue.length > 0) giveWork(helpers.free[helpers.free.length - 1]);
  }
  // How many more pieces the workers would take now: each free one, and each busy one with
  // nothing waiting for it yet (it goes on without waiting for the game's next frame).
  const room = () => helpers.free.length + Math.max(0, helpers.alive.size - helpers.queue.length);

  function helperGone(worker) {
    if (!helpers.alive.delete(worker)) return;
    helpers.free = helpers.free.filter((w) => w !== worker);
    helpers.posted.delete(worker);
    for (const [job, held] of helpers.jobs)
      if (held.workers.has(worker) && !held.drawn) held.drawn = failed;
    if (helpers.alive.size === 0) {
      helpers.state = 'none';
      for (const waiting of helpers.queue) helpers.jobs.get(waiting.job).drawn = failed;
      helpers.queue = [];
    }
    worker.terminate();
  }

  // BYTES: a promise of the helpers' module, checked.
  function startHelpers(bytes) {
    const wanted = Math.max(1, Math.min(3, (navigator.hardwareConcurrency || 2) - 1));
    if (params.get('helpers') === 'off' || typeof Worker === 'undefined' || !window.WebAssembly) {
      helpers.state = 'none';
      return;
    }
    // The workers start once the module has compiled (started with the page, they kept
    // WebKit's service worker from installing). Each is free from the start: what it is
    // asked before it is up, it keeps.
    const started = [];
    helpers.planned = wanted;
    bytes.then((b) => WebAssembly.compile(b)).then((module) => {
      const script = URL.createObjectURL(new Blob(['(' + helperWorker.toString() + ')()'], { type: 'text/javascript' }));
      for (let i = 0; i < wanted; i++) {
        let worker;
        try {
          worker = new Worker(script);
        } catch (e) {
          break;
        }
        started.push(worker);
        helpers.alive.add(worker);
        helpers.posted.set(worker, []);
        helpers.free.push(worker);
        helpers.state = 'running';
        worker.onmessage = (event) => {
          const answer = event.data;
          if (answer.up) {
            // For ./bench: when the first was up (its own clock, which began with it).
            if (!api.helpersUpAt) api.helpersUpAt = answer.at - performance.timeOrigin;
          } else if (answer.failed) {
            pageLog('page: a drawing helper could not start (' + answer.failed + ')');
            helperGone(worker);
          } else {
            const held = helpers.jobs.get(answer.job);
            if (answer.pixels) api.helperPictures++;
            const posted = helpers.posted.get(worker);
            posted.shift();
            if (posted.length === 0) giveWork(worker);
            if (held) {
              answer.from = worker;
              pieceBack(held, answer);
              if (held.now && held.drawn) maybeFrameNow();
            }
          }
        };
        worker.onerror = (event) => {
          event.preventDefault();
          pageLog('page: a drawing helper stopped (' + (event.message || 'an error') + ')');
          helperGone(worker);
        };
      }
      if (helpers.alive.size === 0) helpers.state = 'none';
      const slower = Math.max(1, Number(params.get('slowhelpers')) || 1);
      for (const worker of started) worker.postMessage({ module, slower });
      // What the game asked for meanwhile.
      giveWaitingWork();
    }).catch((e) => {
      pageLog('page: the drawing helpers could not start (' + e + ')');
      for (const worker of started) helperGone(worker);
    });
  }

  // Where a picture a frame waits for goes in the queue: after the others a frame waits for,
  // in the order asked, before the rest.
  function firstNotNow() {
    const at = helpers.queue.findIndex((waiting) => !waiting.now);
    return at < 0 ? helpers.queue.length : at;
  }

  // The game's side of them: room, ask, finished, take, drop, hurry (web_svg_helpers.cpp).
  const helpersForGame = {
    room: () => (helpers.state === 'none' ? -1 : room()),
    // NOW: a frame waits for it; it goes to a worker at once, however many wait, and a
    // tall one is shared out among the workers, a band of rows each.
    ask(job, text, w, h, now) {
      if (helpers.state === 'none') return false;
      if (!now && room() <= 0) return false;
      const bands = now && h >= bandsFrom ? Math.max(1, helpers.planned) : 1;
      helpers.jobs.set(job, { workers: new Set(), bands, parts: [], drawn: null, now });
      const pieces = [];
      for (let band = 0; band < bands; band++)
        pieces.push({ job, text: band === bands - 1 ? text : text.slice(), w, h, now, band, bands });
      const at = now ? firstNotNow() : helpers.queue.length;
      helpers.queue.splice(at, 0, ...pieces);
      giveWaitingWork();
      return true;
    },
    hurry(job) {
      const at = helpers.queue.findIndex((waiting) => waiting.job === job);
      if (at < 0 || helpers.queue[at].now) return;
      const [asked] = helpers.queue.splice(at, 1);
      asked.now = true;
      helpers.jobs.get(job).now = true;
      helpers.queue.splice(firstNotNow(), 0, asked);
      giveWaitingWork();
    },
    finished: (job) => { const held = helpers.jobs.get(job); return held ? held.drawn : null; },
    // Its pieces through PUT(bytes, offset).
    take(job, put) {
      const held = helpers.jobs.get(job);
      helpers.jobs.delete(job);
      if (!held || !held.drawn || !held.drawn.parts) return;
      for (const part of held.drawn.parts) {
        put(part.pixels, part.y0 * part.w * 4);
        if (helpers.alive.has(part.from)) part.from.postMessage({ spare: part.pixels.buffer }, [part.pixels.buffer]);
      }
    },
    drop(job) {
      helpers.jobs.delete(job);
      helpers.queue = helpers.queue.filter((waiting) => waiting.job !== job);
    },
  };

  // --- the game pack, behind the title -----------------------------------------------
  // Until it is in, a mark beside the asset folder tells the title's start to wait (see
  // TitleAction), and the page shows its bar once the game looks at that mark.
  const arrivingMark = '/assets.arriving';
  const gamePack = {
    bytes: null,
    failed: false,
    waiting: false,  // the game has looked at the mark: the player waits
    arrived: null,   // a promise of the bytes, once fetched
    written: false,
  };
  let resolveWritten, resolveArrived;
  const gamePackWritten = new Promise((resolve) => { resolveWritten = resolve; });
  const gamePackArrived = new Promise((resolve) => { resolveArrived = resolve; });

  function fetchGamePack() {
    gamePack.failed = false;
    gamePack.arrived = download(gamePackName).then((bytes) => oneVersion({ [gamePackName]: bytes })).then((checked) => {
      const bytes = checked[gamePackName];
      gamePack.bytes = bytes;
      resolveArrived();
      if (window.Module && Module.calledRun) writeGamePack();
      return bytes;
    }, (e) => {
      console.error('download:', e);
      gamePack.failed = true;
      gamePack.arrived = null;
      if (gamePack.waiting) showGameWait();
      throw e;
    });
    gamePack.arrived.catch(() => {});
    return gamePack.arrived;
  }

  const has = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  // The folder at PATH, made where it is missing.
  function folderNode(path) {
    let node = Module.FS.root;
    let at = '';
    for (const part of path.split('/')) {
      if (!part) continue;
      at += '/' + part;
      node = has(node.contents, part) ? node.contents[part] : Module.FS.mkdir(at);
      if (node.mounted) node = node.mounted.root;
    }
    return node;
  }

  // A pack as scripts/web-packs makes it, into the game's files: "WRPK", the index's
  // length, the index, the bytes. Each file is made in its folder at once, as the
  // in-memory file system's own write makes one, and keeps its piece of the pack's buffer
  // instead of a copy: opening, writing and closing each of a few hundred files by path
  // took a good share of the start. The game pack's files are there already (empty).
  function writePack(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const indexLength = view.getUint32(4, true);
    const index = JSON.parse(new TextDecoder().decode(bytes.subarray(8, 8 + indexLength)));
    const now = Date.now();
    let at = 8 + indexLength;
    let folder = null, dir = null;
    for (const [file, size] of index) {
      const slash = file.lastIndexOf('/');
      const parent = file.slice(0, slash), name = file.slice(slash + 1);
      if (parent !== folder) dir = folderNode((folder = parent));
      const node = has(dir.contents, name) ? dir.contents[name] : dir.node_ops.mknod(dir, name, 0o100666, 0);
      node.contents = bytes.subarray(at, at + size);
      node.usedBytes = size;
      node.timestamp = now;
      at += size;
    }
  }

  function writeGamePack() {
    if (gamePack.written || !gamePack.bytes) return;
    writePack(gamePack.bytes);
    try { Module.FS.unlink(arrivingMark); } catch (e) { /* never made: the pack came first */ }
    gamePack.written = true;
    if (gamePack.waiting) loading.style.display = 'none';
    resolveWritten();
  }

  // The mark, made before the game starts; the first look the game takes at it shows the bar.
  function markArriving() {
    if (gamePack.written) return;
    Module.FS.writeFile(arrivingMark, '');
    const node = Module.FS.lookupPath(arrivingMark).node;
    const getattr = node.node_ops.getattr;
    node.node_ops = Object.assign({}, node.node_ops, {
      getattr(n) {
        if (!gamePack.waiting) { gamePack.waiting = true; showGameWait(); }
        return getattr.call(this, n);
      },
    });
  }

  function showGameWait() {
    if (gamePack.written) return;
    shown = [gamePackName];
    if (gamePack.failed) {
      holdBar();
      fail(say('ゲームの読み込みに失敗しました。\n通信環境を確かめて、もう一度お試しください。'), true);
      return;
    }
    holdBar(false);
    loading.style.display = 'flex';
    retry.style.display = 'none';
    barFill.parentElement.style.display = 'block';
    progress();
  }

  async function hex(bytes) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // What a first visit downloaded is handed to the service worker as it installs (it asks
  // every open tab), so that installing it downloads nothing twice; the worker checks
  // each file against its own version's hashes and writes its cache itself. The page
  // writes nothing there: see sw.js for what WebKit does with a page's entries.
  let offline = null;  // this visit's files, each of this version (oneVersion)
  if (workerHere) {
    navigator.serviceWorker.addEventListener('message', (event) => {
      const asked = event.data || {};
      if (asked.type !== 'files' || !event.ports[0]) return;
      event.ports[0].postMessage({ version: build.version, files: asked.version === build.version ? offline : null });
    });
    if (navigator.serviceWorker.startMessages) navigator.serviceWorker.startMessages();
  }
  function keepForOffline(files) {
    offline = files;
  }

  function registerWorker() {
    if (!workerHere) return;
    navigator.serviceWorker.register('sw.js').then(watchVersions, (e) => console.warn('service worker:', e));
  }

  // --- the game's calls out to the page -------------------------------------------
  function openLink(address) {
    // A new tab: the game stays where it is.
    const tab = window.open(address, '_blank', 'noopener');
    if (!tab) showNote(say('リンクを開けませんでした: ') + address, 5);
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
        showNote(say('共有しました'), 3);
        return;
      }
      await navigator.clipboard.writeText(text);
      showNote(say('共有の文面をクリップボードにコピーしました'), 4);
    } catch (e) {
      if (e && e.name === 'AbortError') return;  // the player closed the share sheet
      showNote(say('共有できませんでした'), 4);
    }
  }

  function safeInsets() {
    const style = getComputedStyle(document.getElementById('safe'));
    const px = (v) => parseFloat(v) || 0;
    Module._wr_set_safe_insets(px(style.paddingLeft), px(style.paddingTop), px(style.paddingRight), px(style.paddingBottom));
  }

  function unlockSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === 'suspended' && !document.hidden && !standing) context.resume();
  }

  // The game's first scene needs the game pack before it starts unless it is the title.
  const firstScene = params.get('scene');
  const titleFirst = !firstScene || firstScene === 'TitleScene';
  // The module and the title's pack, from whichever attempt brings them.
  let resolveModule, resolveTitlePack;
  const wasmModule = new Promise((resolve) => { resolveModule = resolve; });
  const titlePack = new Promise((resolve) => { resolveTitlePack = resolve; });
  let glueStarted = false;
  let helperBytes = null;  // a promise of the helpers' module, fetched once
  let resolveFiles;  // every title file's bytes, for the offline copy
  const titleBytes = new Promise((resolve) => { resolveFiles = resolve; });

  async function start() {
    const mine = ++attempt;
    for (const name of Object.keys(received)) delete received[name];
    shown = titleFirst ? titleFiles : [...titleFiles, gamePackName];
    holdBar(false);
    loading.style.display = 'flex';
    retry.style.display = 'none';
    barFill.parentElement.style.display = 'block';
    progress();
    if (!picturesOpened) picturesOpened = openPictures().then((pictures) => (api.pictures = pictures));
    // The save is claimed while the files come (once the version is known to stay): its
    // lock and the service worker's registration each wait on the browser, which took a
    // good share of the time between the last byte and the game's start.
    if (!saveClaimed) saveClaimed = versionChecked.then(claimSave);
    // The drawing helpers come up while the game downloads; their module is small.
    if (!helperBytes) {
      helperBytes = download(helperName).then((bytes) => oneVersion({ [helperName]: bytes })).then((f) => f[helperName]);
      helperBytes.catch((e) => console.warn('download:', e));
      startHelpers(helperBytes);
    }
    wakeSound();
    try {
      const [js, wasm, data] = titleFiles.map((name) => download(name, undefined, () => mine !== attempt));
      const pack = titleFirst ? null : gamePack.arrived || fetchGamePack();
      // The glue starts as soon as it is here, so that it is ready to instantiate the
      // module the moment the module has compiled; the game's main waits for the title's
      // pack, written into the files once every title file is known to be of this version.
      js.then(startGlue, () => {});
      const [jsBytes, wasmBytes, dataBytes] = await Promise.all([js, wasm, data, pack]);
      const files = await oneVersion({ 'witchroom.js': jsBytes, 'witchroom.wasm': wasmBytes, 'witchroom.data': dataBytes });
      if (files['witchroom.wasm'] !== wasmBytes && moduleFrom !== null) {
        // The module may already be instantiated from the other version's bytes: the page
        // starts again, whole (once).
        if (!reloadOnceFor(build.version + ':wasm')) throw new Error('witchroom.wasm: compiled of another version');
        pageLog('page: witchroom.wasm of another version was compiled; loading the page again');
        location.reload();
        return;
      }
      resolveModule(Promise.resolve(compiled).then((module) => module || WebAssembly.compile(files['witchroom.wasm'])));
      resolveFiles(files);
      statusLine.textContent = say('準備中…');
      api.downloadedAt = performance.now();
      await versionChecked;
      await saveClaimed;
      api.titlePackAt = performance.now();
      resolveTitlePack(files['witchroom.data']);
    } catch (e) {
      console.error('download:', e);
      if (mine !== attempt) return;
      attempt++;  // the downloads of this attempt still running say nothing more
      holdBar();
      fail(say('ゲームの読み込みに失敗しました。\n通信環境を確かめて、もう一度お試しください。'), true);
    }
  }

  function startGlue(jsBytes) {
    if (glueStarted) return;
    glueStarted = true;
    window.Module = {
      canvas,
      SDL2: earlyAudio ? { audioContext: earlyAudio } : {},
      arguments: gameArguments(),
      // The module compiled during the download; the raster cache's entries read meanwhile.
      instantiateWasm(imports, done) {
        Promise.all([wasmModule, picturesOpened])
          .then(([module, pictures]) => {
            Module.wrPictures = pictures;
            return WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
          })
          .catch((e) => Module.onAbort(e));
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      wrLog(isError, line) {
        api.log.push(line);
        (isError ? console.error : console.log)(line);
      },
      wrOpen: openLink,
      wrHelpers: helpersForGame,
      wrShare: share,
      wrReady() {
        api.readyAt = performance.now();  // from the navigation's start, for ./bench
        loading.style.display = 'none';
        resolveReady();
        // The title needs no line rules (its texts fit their boxes); they are opened once
        // the page is idle, before a text of the game needs them.
        const prepare = () => { if (Module._wr_prepare_line_rules) Module._wr_prepare_line_rules(); };
        if (window.requestIdleCallback) requestIdleCallback(prepare, { timeout: 2000 });
        else setTimeout(prepare, 500);
      },
      wrFailed(text) {
        holdBar();
        const bad = badSetting(text);
        fail(say('ゲームを始められませんでした。') + (bad ? '\n' + badSettings[bad](params.get(bad)) : ''), false);
        if (bad) {
          without.style.display = 'inline-block';
          without.onclick = () => {
            const next = new URL(location.href);
            next.searchParams.delete(bad);
            location.replace(next.href);
          };
        }
        console.error(text);
        rejectReady(new Error(text));
      },
      wrStore: saveState,
      wrScene(name) {
        scene = name;
        playingNow();
        offerUpdate();
        keepBack();
      },
      onAbort(what) {
        holdBar();
        fail(say('ゲームが止まりました。\nページを読み込み直してください。'), false);
        rejectReady(new Error(String(what)));
      },
      preRun: [() => {
        api.startedAt = performance.now();
        Module.addRunDependency('title pack');
        titlePack.then((bytes) => {
          writePack(bytes);
          Module.removeRunDependency('title pack');
        });
        // A first scene other than the title starts with every file in place.
        if (!titleFirst) {
          Module.addRunDependency('game pack');
          gamePackArrived.then(() => Module.removeRunDependency('game pack'));
        }
      }],
      // After the title's package is in the files and before the game's main.
      onRuntimeInitialized() {
        if (gamePack.bytes) writeGamePack();
        else markArriving();
      },
      postRun: [() => {
        api.mainDoneAt = performance.now();
        if (!Module._wr_set_safe_insets) return;
        safeInsets();
        window.addEventListener('resize', safeInsets);
        window.addEventListener('orientationchange', () => setTimeout(safeInsets, 100));
        gameStarted = true;
        if (standing) Module._wr_set_writer(0);  // the save was taken while the game started
        // A tab behind another is the app in the background; coming back is its return. So
        // is a phone held sideways, while the page asks to turn it upright (#turn).
        document.addEventListener('visibilitychange', shownOrHidden);
        sideways.addEventListener('change', pageAway);
        pageAway();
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
    script.src = URL.createObjectURL(new Blob([jsBytes], { type: 'text/javascript' }));
    script.onerror = () => fail(say('ゲームの読み込みに失敗しました。もう一度お試しください。'), true);
    document.body.appendChild(script);
    // Behind the title: the game pack, then everything of this visit kept for offline play.
    ready.then(() => keepAll(gamePack.bytes ? Promise.resolve(gamePack.bytes) : gamePack.arrived || fetchGamePack()),
      () => {});
  }

  function keepAll(pack) {
    const helper = helperBytes.then((bytes) => ({ [helperName]: bytes }), () => ({}));
    Promise.all([titleBytes, pack, helper])
      .then(([files, packBytes, helperFile]) => keepForOffline({ ...files, [gamePackName]: packBytes, ...helperFile }))
      .then(registerWorker, () => {});
  }

  // Before the title a retry loads the game again; behind it, the game pack.
  retry.addEventListener('click', () => {
    if (!glueStarted || !window.Module || !Module.calledRun) { start(); return; }
    keepAll(fetchGamePack());
    showGameWait();
  });
  start();
})();
