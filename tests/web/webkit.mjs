// WebKit, the engine of every browser on an iPhone, for the browser tests: Debian's WebKitGTK
// MiniBrowser on an X display of its own (Xvfb), driven through WebKitWebDriver's W3C
// WebDriver protocol by a small client over fetch. One session holds one browser profile,
// so its windows share storage and service workers, as a phone's tabs do. The profile keeps
// nothing on disk, as a private window: the Cache API holds a cache's entries only while a
// page or a service worker has that cache open (web/sw.js says what follows from it).
import { spawn, execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import net from 'node:net';

const miniBrowser = process.env.WR_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

function onPath(name) {
  try {
    return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

// Why WebKit cannot run here, or '' when it can.
export function webkitMissing() {
  if (!onPath('WebKitWebDriver')) return 'no WebKitWebDriver (Debian\'s webkit2gtk-driver; scripts/install-deps web)';
  if (!existsSync(miniBrowser)) return `no MiniBrowser at ${miniBrowser} (set WR_MINIBROWSER)`;
  if (!onPath('Xvfb')) return 'no Xvfb for WebKit\'s window';
  return '';
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const until = (ms) => new Promise((r) => setTimeout(r, ms));

// One WebDriver session. Its calls throw with WebDriver's own message on an error.
class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  async call(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    return answer.value;
  }

  // The game in Japanese, as the tests play it: MiniBrowser takes its languages from the C
  // library's locale, which on a machine without Japanese ones reads en-US.
  goto(url) {
    const address = new URL(url);
    if (!address.searchParams.has('lang')) address.searchParams.set('lang', 'ja');
    return this.call('POST', '/url', { url: address.href });
  }

  url() {
    return this.call('GET', '/url');
  }

  reload() {
    return this.call('POST', '/refresh', {});
  }

  // FN run in the page with ARGS (JSON), awaited there; its value, or its error thrown here.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn})(...Array.from(arguments).slice(0, -1)))
        .then((value) => done({ value: value === undefined ? null : value }), (e) => done({ error: String(e && e.message || e) }));`;
    const answer = await this.call('POST', '/execute/async', { script, args });
    if (answer && answer.error !== undefined) throw new Error(answer.error);
    return answer ? answer.value : undefined;
  }

  // Until FN (run in the page) is true, every 100 ms for SECONDS at most; a page that is
  // loading anew is waited for too.
  async waitFor(fn, what, seconds = 60, ...args) {
    const end = Date.now() + seconds * 1000;
    let last = '';
    for (;;) {
      try {
        if (await this.evaluate(fn, ...args)) return;
      } catch (e) {
        last = ` (${e.message})`;
      }
      if (Date.now() > end) throw new Error(`WebKit: still not ${what} after ${seconds} s${last}`);
      await until(100);
    }
  }

  // A click of the element that SELECTOR finds, as the user's pointer.
  async click(selector) {
    const element = await this.call('POST', '/element', { using: 'css selector', value: selector });
    await this.call('POST', `/element/${Object.values(element)[0]}/click`, {});
  }

  // A window, not a tab: a tab behind another is a hidden page, which draws no frame.
  async newWindow() {
    const { handle } = await this.call('POST', '/window/new', { type: 'window' });
    return handle;
  }

  window() {
    return this.call('GET', '/window');
  }

  switchTo(handle) {
    return this.call('POST', '/window', { handle });
  }

  closeWindow() {
    return this.call('DELETE', '/window');
  }
}

// Xvfb, WebKitWebDriver and a session on MiniBrowser; close() ends all three.
export async function startWebKit() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    xvfb.stdio[3].on('data', (d) => resolve(':' + String(d).trim()));
  });
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', 'ignore', 'inherit'] });
  const close = () => {
    driver.kill();
    xvfb.kill();
  };
  const base = `http://127.0.0.1:${port}`;
  try {
    let answer;
    for (let i = 0; ; i++) {
      try {
        const response = await fetch(`${base}/session`, {
          method: 'POST', headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ capabilities: { alwaysMatch: { browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } }),
        });
        answer = await response.json();
        break;
      } catch (e) {
        if (i >= 300) throw new Error(`WebKitWebDriver does not answer on ${base}: ${e.message}`);
        await until(100);
      }
    }
    if (!answer.value || !answer.value.sessionId) throw new Error(`WebKit: no session: ${JSON.stringify(answer)}`);
    const session = new Session(base, answer.value.sessionId);
    await session.call('POST', '/timeouts', { script: 120000, pageLoad: 120000 });
    // A phone's window: 412 x 915 CSS pixels.
    await session.call('POST', '/window/rect', { width: 412, height: 915 }).catch(() => {});
    session.close = async () => {
      await fetch(`${base}/session/${session.id}`, { method: 'DELETE' }).catch(() => {});
      close();
    };
    return session;
  } catch (e) {
    close();
    throw e;
  }
}
