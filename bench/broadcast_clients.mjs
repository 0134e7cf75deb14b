// The audience of bench/broadcast.sh: COUNT plain EventSource clients (a minimal text/event-stream
// reader over node:http, as a browser's EventSource reads it) and PAGES headless Chromium pages
// following the talk, until SECONDS pass or the talk ends. Prints one JSON line: for each client
// the moments (ms since the epoch) each key's message came, the characters it received; for each
// page the moments its speed gauge was painted after the header's first drawing, and the
// characters its EventSource received.
//   node broadcast_clients.mjs FOLLOW_URL PAGE_URL COUNT PAGES SECONDS
import http from 'node:http';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');
const { chromiumArgs, findChromium } = await import('../tests/web/static_server.mjs');

const [followUrl, pageUrl, count, pageCount, seconds] = process.argv.slice(2);
const now = () => performance.timeOrigin + performance.now();
const clients = [];

function follow() {
  const client = { keys: {}, received: 0, ended: false };
  clients.push(client);
  const request = http.get(followUrl, { headers: { Accept: 'text/event-stream' }, agent: false },
                           response => {
    let rest = '';
    response.setEncoding('utf8');
    response.on('data', chunk => {
      client.received += chunk.length;
      rest += chunk;
      let end;
      while ((end = rest.indexOf('\n\n')) >= 0) {
        const event = rest.slice(0, end);
        rest = rest.slice(end + 2);
        const data = event.split('\n').filter(l => l.startsWith('data: ')).map(l => l.slice(6)).join('\n');
        if (!data) continue;
        const news = JSON.parse(data);
        const at = now();
        (news.keys || []).forEach((_, i) => { client.keys[news.k + i] ??= at; });
        if (news.end) client.ended = true;
      }
    });
  });
  request.on('error', () => {});
}

for (let i = 0; i < Number(count); ++i) follow();

// A browser each: a tab that is not in front paints nothing.
const browsers = [];
const pages = [];
for (let i = 0; i < Number(pageCount); ++i) {
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: 'new', args: chromiumArgs(),
  });
  browsers.push(browser);
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport({ width: 800, height: 700 });
  await page.goto(pageUrl);
  // The gauge: the header's right end, rows 1 and 2.
  await page.evaluate(() => {
    window.gaugePaints = [];
    const paint = Page.paint.bind(Page);
    Page.paint = (pixels, x, y, width, height) => {
      if (y < 32 && x + width > 496) window.gaugePaints.push(performance.timeOrigin + performance.now());
      paint(pixels, x, y, width, height);
    };
  });
  pages.push(page);
}

const limit = now() + Number(seconds) * 1000;
while (now() < limit && !clients.every(c => c.ended)) await new Promise(r => setTimeout(r, 200));
await new Promise(r => setTimeout(r, 1500));  // the pages trail the newest message a little
const pageResults = [];
for (const page of pages) {
  pageResults.push(await page.evaluate(() => ({ paints: window.gaugePaints, received: Page.live.received })));
}
for (const browser of browsers) await browser.close();
console.log(JSON.stringify({ clients: clients.map(c => ({ keys: c.keys, received: c.received })), pages: pageResults }));
process.exit(0);
