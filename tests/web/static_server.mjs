// A plain static web server for the page's test and benchmark: files from the given folders, the
// first that holds the name winning, on a free port of 127.0.0.1. By default with no special
// headers; `serveAs` takes the Cache-Control header each file name gets, as a host's caching rules
// set it. The server notes each answer in `server.answers` ({ name, bytes }), and answers a name
// in `server.replaced` (a Map of name to bytes) with those bytes, as a new build would.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.txt': 'text/plain', '.png': 'image/png',
                '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };

// Resolves with the running server; its address is `http://127.0.0.1:${server.address().port}`.
export function serve(...folders) {
  return serveAs(() => null, ...folders);
}

// `cacheControl(name)`: the Cache-Control header of the file `name` (as in the address, without
// the leading '/'), or null for none.
export function serveAs(cacheControl, ...folders) {
  const answers = [];
  const replaced = new Map();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = folders.map(folder => path.join(folder, name || 'index.html'))
        .find(candidate => !name.includes('..') && fs.existsSync(candidate) &&
                           fs.statSync(candidate).isFile());
    if (!file) {
      response.writeHead(404);
      response.end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
    const caching = cacheControl(name);
    if (caching) headers['Cache-Control'] = caching;
    const bytes = replaced.get(name) || fs.readFileSync(file);
    answers.push({ name, bytes: bytes.length });
    response.writeHead(200, headers);
    response.end(bytes);
  });
  server.answers = answers;
  server.replaced = replaced;
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The first of `names` on the PATH that runs, or null.
function onPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

// The system's Chromium: SUNVAROLMI_CHROMIUM, or chromium on the PATH.
export function findChromium() {
  const found = process.env.SUNVAROLMI_CHROMIUM || onPath(['chromium', 'chromium-browser']);
  if (!found) throw new Error('no chromium on the PATH; set SUNVAROLMI_CHROMIUM');
  return found;
}

// The system's Firefox: SUNVAROLMI_FIREFOX, or firefox-esr (or firefox) on the PATH.
export function findFirefox() {
  const found = process.env.SUNVAROLMI_FIREFOX || onPath(['firefox-esr', 'firefox']);
  if (!found) throw new Error('no firefox-esr on the PATH; set SUNVAROLMI_FIREFOX');
  return found;
}

// A headless browser of the engine named ('chromium', or 'firefox' over WebDriver BiDi) in the
// fresh profile folder `profile`; `reducedMotion`: as for a reader who asks for it. Firefox plays
// its sound through a PulseAudio of its own with a null sink (in `profile`, ended with the
// browser), as a machine without a sound server has none; Chromium's headless sound needs none.
export async function launchBrowser(puppeteer, engine, profile, { reducedMotion = false } = {}) {
  if (engine === 'firefox') {
    const sound = await privateSoundServer(profile);
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: findFirefox(), headless: true,
      userDataDir: path.join(profile, 'firefox'),
      env: { ...process.env, PULSE_SERVER: sound.address },
      // Sound without a key first, and Finnish, as Chromium's switches ask for them.
      extraPrefsFirefox: { 'media.autoplay.default': 0, 'intl.accept_languages': 'fi-FI,fi',
                           ...(reducedMotion ? { 'ui.prefersReducedMotion': 1 } : {}) } });
    browser.on('disconnected', () => sound.server.kill());
    return browser;
  }
  const args = chromiumArgs();
  if (reducedMotion) args.push('--force-prefers-reduced-motion');
  return puppeteer.launch({ executablePath: findChromium(), headless: true, userDataDir: profile,
                            args });
}

// A PulseAudio with one null sink, its socket and home in `folder`: { server, address }.
async function privateSoundServer(folder) {
  const home = path.join(folder, 'pulse-home');
  fs.mkdirSync(home, { mode: 0o700 });
  const env = { ...process.env, HOME: home, XDG_RUNTIME_DIR: home };
  delete env.PULSE_SERVER;
  const server = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1',
                                      '--disable-shm=yes', '-L', 'module-native-protocol-unix',
                                      '-L', 'module-null-sink sink_name=sink'],
                       { env, stdio: 'ignore' });
  const socket = path.join(home, 'pulse', 'native');
  for (let tries = 0; tries < 400 && !fs.existsSync(socket); ++tries)
    await new Promise(resolve => setTimeout(resolve, 25));
  if (!fs.existsSync(socket)) {
    server.kill();
    throw new Error('the PulseAudio for Firefox did not start within 10 s');
  }
  return { server, address: 'unix:' + socket };
}

// Chromium's switches for a quiet headless run in a fresh profile; --no-sandbox only as root.
export function chromiumArgs() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--autoplay-policy=no-user-gesture-required',
                // Containers often give /dev/shm only a few megabytes.
                '--disable-dev-shm-usage',
                // The pictures compared are of the program's Finnish texts, and a chosen text's
                // header and prompts speak the browser's language: it speaks Finnish.
                '--lang=fi-FI', '--accept-lang=fi-FI,fi'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}
