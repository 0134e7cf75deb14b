// A plain static web server for the page's test and benchmark: files from the given folders, the
// first that holds the name winning, on a free port of 127.0.0.1. By default with no special
// headers; `serveAs` takes the Cache-Control header each file name gets, as a host's caching rules
// set it. The server notes each answer in `server.answers` ({ name, bytes }), and answers a name
// in `server.replaced` (a Map of name to bytes) with those bytes, as a new build would.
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

// The system's Chromium: SUNVAROLMI_CHROMIUM, or chromium on the PATH.
export function findChromium() {
  if (process.env.SUNVAROLMI_CHROMIUM) return process.env.SUNVAROLMI_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no chromium on the PATH; set SUNVAROLMI_CHROMIUM');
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
