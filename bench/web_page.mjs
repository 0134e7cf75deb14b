// The page's costs in the system's headless Chromium: the size of its files (raw and gzip -9,
// target at most 400 KB compressed), the time from the start of the load to the first picture
// (target under 300 ms; within twice a minimal canvas page's, measured beside it: a script that
// puts one picture into a 640x480 canvas at its first animation frame), the same on a repeat
// visit through the service worker (no slower than the first), and the work the page does while a prompt waits (Chromium's own task
// and script time over a few seconds; target: next to nothing), and the same while a page is typed
// at the highest speed, 2560 (when the page drew the whole picture every frame: 8-9.5 % tasks, 3.3-3.9 % scripts here;
// with only the changed cells: about 3 % tasks, 0.3 % scripts).
//   node bench/web_page.mjs [SITE_DIR [LOADS [IDLE_SECONDS]]]   (defaults: build-web/site, 10, 5)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const top = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(top, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const { chromiumArgs, findChromium, serve } = await import('../tests/web/static_server.mjs');

const siteDir = process.argv[2] || path.join(top, 'build-web/site');
const loads = Number(process.argv[3] || 10);
const idleSeconds = Number(process.argv[4] || 5);

let raw = 0;
let compressed = 0;
for (const name of fs.readdirSync(siteDir)) {
  if (!fs.statSync(path.join(siteDir, name)).isFile()) continue;  // the icons
  const bytes = fs.readFileSync(path.join(siteDir, name));
  const packed = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  compressed += packed;
  console.log(`${name.padEnd(18)} ${String(bytes.length).padStart(8)} B, ${String(packed).padStart(7)} B gzip`);
}
console.log(`page files         ${String(raw).padStart(8)} B, ${String(compressed).padStart(7)} B gzip`);

// An empty text: the end-of-text prompt comes right after the start-up pause.
const texts = fs.mkdtempSync(path.join(os.tmpdir(), 'sunvarolmi-bench-'));
fs.writeFileSync(path.join(texts, 'empty.txt'), '');
// The least a page can do to show a picture: served from the same server, timed the same way.
fs.writeFileSync(path.join(texts, 'minimal.html'), `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>minimal</title></head><body>
<canvas id="picture" width="640" height="480"></canvas>
<script src="minimal.js"></script></body></html>`);
fs.writeFileSync(path.join(texts, 'minimal.js'), `'use strict';
var Page = { firstPictureAt: null };
requestAnimationFrame(() => {
  const context = document.getElementById('picture').getContext('2d');
  const picture = context.createImageData(640, 480);
  for (let i = 3; i < picture.data.length; i += 4) picture.data[i] = 255;
  context.putImageData(picture, 0, 0);
  Page.firstPictureAt = performance.now();
});`);
// A long text of long lines, so the typist is busy for the whole measurement.
fs.writeFileSync(path.join(texts, 'long.txt'),
                 Array(400).fill('The quick brown fox jumps over the lazy dog, again and again, ' +
                                 'line after line.').join('\n'));
const server = await serve(siteDir, texts);
const origin = `http://127.0.0.1:${server.address().port}`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sunvarolmi-chromium-'));
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true,
                                         userDataDir: profile, args: chromiumArgs() });
try {
  // The page and the minimal one in turn, each load in a fresh context without a cache or a
  // service worker; then repeat visits in one context, through the service worker the first
  // visit installed.
  const firstPicture = async (context, address, cache) => {
    const page = await context.newPage();
    await page.setCacheEnabled(cache);
    await page.evaluateOnNewDocument(() => localStorage.setItem('sunvarolmi.hint-seen', '1'));
    await page.goto(origin + address);
    await page.waitForFunction(() => Page.firstPictureAt !== null);
    const at = await page.evaluate(() => Page.firstPictureAt);
    await page.close();
    return at;
  };
  const times = [], minimal = [], repeats = [];
  for (let i = 0; i < loads; ++i) {
    for (const [address, into] of [['/index.html', times], ['/minimal.html', minimal]]) {
      const context = await browser.createBrowserContext();
      into.push(await firstPicture(context, address, false));
      await context.close();
    }
  }
  const visits = await browser.createBrowserContext();
  const visit = await visits.newPage();
  await visit.goto(origin + '/index.html');
  await visit.evaluate(() => navigator.serviceWorker.ready);
  await visit.close();
  for (let i = 0; i < loads; ++i) repeats.push(await firstPicture(visits, '/index.html', true));
  await visits.close();
  const median = list => [...list].sort((a, b) => a - b)[list.length >> 1];
  const slowest = list => Math.max(...list);
  console.log(`first picture      median ${median(times).toFixed(0)} ms, ` +
              `slowest ${slowest(times).toFixed(0)} ms of ${loads} loads`);
  console.log(`minimal page       median ${median(minimal).toFixed(0)} ms: the page takes ` +
              `${(median(times) / median(minimal)).toFixed(2)} times as long (goal at most 2)`);
  console.log(`repeat visit       median ${median(repeats).toFixed(0)} ms through the service ` +
              `worker, ${(median(repeats) / median(times)).toFixed(2)} of the first visit's`);

  const page = await browser.newPage();
  await page.goto(origin + '/index.html?text=empty.txt');
  await page.waitForFunction(() => Page.firstPictureAt !== null);
  await page.keyboard.press('Enter');  // ends the start-up pause
  await page.waitForFunction(() => Page.keyWaiter !== null, { polling: 50 });
  await new Promise(resolve => setTimeout(resolve, 1500));  // the sound suspends itself
  const before = await page.metrics();
  await new Promise(resolve => setTimeout(resolve, idleSeconds * 1000));
  const after = await page.metrics();
  const share = key => (100 * (after[key] - before[key]) / idleSeconds).toFixed(3);
  console.log(`idle prompt        tasks ${share('TaskDuration')} %, scripts ` +
              `${share('ScriptDuration')} % of one core over ${idleSeconds} s`);

  // Typing at 2560: the start-up pause ended, 23 steps up from 300, then watched.
  const typing = await browser.newPage();
  await typing.goto(origin + '/index.html?text=long.txt');
  await typing.waitForFunction(() => Page.firstPictureAt !== null);
  await typing.keyboard.press('Enter');
  for (let i = 0; i < 23; ++i) {
    await typing.keyboard.press('ArrowRight');
    await new Promise(resolve => setTimeout(resolve, 20));
  }
  await new Promise(resolve => setTimeout(resolve, 500));
  const typingBefore = await typing.metrics();
  await new Promise(resolve => setTimeout(resolve, idleSeconds * 1000));
  const typingAfter = await typing.metrics();
  const typingShare = key =>
      (100 * (typingAfter[key] - typingBefore[key]) / idleSeconds).toFixed(2);
  console.log(`typing at 2560     tasks ${typingShare('TaskDuration')} %, scripts ` +
              `${typingShare('ScriptDuration')} % of one core over ${idleSeconds} s`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  fs.rmSync(texts, { recursive: true, force: true });
}
