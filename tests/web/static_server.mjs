// A plain static web server for the page's test and benchmark: files from the given folders, the
// first that holds the name winning, with no special headers, on a free port of 127.0.0.1.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.txt': 'text/plain', '.png': 'image/png',
                '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };

// Resolves with the running server; its address is `http://127.0.0.1:${server.address().port}`.
export function serve(...folders) {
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
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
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
                '--disable-dev-shm-usage'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}
