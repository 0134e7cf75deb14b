// Pages that follow a broadcast talk, in the system's headless Chromium, for the broadcast's
// end-to-end test and bench/broadcast.sh. Reads commands on its standard input, one a line, and
// answers each with one line:
//   open             a new page at PAGE_URL (index.html#live=...): "opened N"
//   match RGBA MS    waits up to MS for every page's canvas to show the picture in RGBA (640x480,
//                    four bytes a pixel): "match ok MS_TAKEN..." or "match differs PIXELS...",
//                    a differing page's canvas then beside RGBA as RGBA.page-N.rgba
//   ended MS         waits for every page to say the talk has ended: "ended ok" or "ended no"
//   tap              a key pressed in every page (the browser's leave to sound): "tapped"
//   sound            "sound PEAK..." the loudest sample each page has played, 0 to 1
//   stats            "stats RECEIVED_CHARACTERS MESSAGES KNOWN HANDED UNTIL STATE" of each page
//   quit
//   node live_follower.mjs PAGE_URL
import fs from 'node:fs';
import readline from 'node:readline';
import puppeteer from 'puppeteer-core';
import { chromiumArgs, findChromium } from './static_server.mjs';

const [pageUrl] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: findChromium(), headless: 'new',
  // Every page follows at full pace, also those whose tab is not in front.
  args: [...chromiumArgs(), '--disable-background-timer-throttling',
         '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'],
});
const pages = [];

async function canvasPixels(page) {
  const encoded = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    if (canvas.style.display === 'none') return '';
    const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(encoded, 'base64');
}

function differing(a, b) {
  if (a.length !== b.length) return a.length === 0 ? 640 * 480 : -1;
  let count = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  return count;
}

async function waitFor(limitMs, look) {
  const start = Date.now();
  for (;;) {
    const result = await look();
    if (result.done || Date.now() - start > limitMs) return { ...result, ms: Date.now() - start };
    await new Promise(resolve => setTimeout(resolve, 50));
  }
}

const commands = readline.createInterface({ input: process.stdin });
for await (const line of commands) {
  const [command, ...words] = line.trim().split(/\s+/);
  if (command === 'open') {
    const page = await browser.newPage();
    page.on('pageerror', error => console.error(`page ${pages.length}: ${error.message}`));
    await page.setViewport({ width: 800, height: 700 });
    await page.goto(pageUrl);
    pages.push(page);
    console.log(`opened ${pages.length}`);
  } else if (command === 'match') {
    const expected = fs.readFileSync(words[0]);
    const answers = [];
    for (const page of pages) {
      // A tab in the background paints nothing (no animation frames): each is looked at in
      // front, as its viewer sees it.
      await page.bringToFront();
      const result = await waitFor(Number(words[1]), async () => {
        const count = differing(await canvasPixels(page), expected);
        return { done: count === 0, count };
      });
      if (!result.done) fs.writeFileSync(`${words[0]}.page-${answers.length + 1}.rgba`, await canvasPixels(page));
      answers.push(result.done ? `ok ${result.ms}` : `differs ${result.count}`);
    }
    console.log(`match ${answers.every(a => a.startsWith('ok')) ? 'ok' : 'differs'} ${answers.join(' ')}`);
  } else if (command === 'ended') {
    let all = true;
    for (const page of pages) {
      const result = await waitFor(Number(words[0]), async () => ({
        done: await page.evaluate(() =>
          document.getElementById('message').textContent === 'The talk has ended.'),
      }));
      all = all && result.done;
    }
    console.log(`ended ${all ? 'ok' : 'no'}`);
  } else if (command === 'tap') {
    for (const page of pages) {
      await page.bringToFront();
      await page.keyboard.press('Shift');
    }
    console.log('tapped');
  } else if (command === 'sound') {
    const peaks = [];
    for (const page of pages) peaks.push(await page.evaluate(() => Page.live.soundPeak));
    console.log(`sound ${peaks.join(' ')}`);
  } else if (command === 'stats') {
    const stats = [];
    for (const page of pages)
      stats.push(await page.evaluate(() => `${Page.live.received} ${Page.live.messages} ${Page.live.known} ${Page.live.handed} ${Page.live.untilNs} ${Page.live.source && Page.live.source.readyState}`));
    console.log(`stats ${stats.join(' ')}`);
  } else if (command === 'quit') {
    break;
  }
}
await browser.close();
