// The page in the system's headless Chromium, driven through the DevTools protocol: the first
// picture, the whole scale, the gauge, the clicks, the canvas at the first prompt against the
// headless presenter's picture, no work at the prompt, the end by ESC and the start again by
// ENTER, a text picked in the bar and one named in the address.
//   node page_test.mjs SITE_DIR PICTURE_TOOL OUTPUT_DIR
// The browser is SUNVAROLMI_CHROMIUM, or chromium on the PATH. SUNVAROLMI_PAGE_SCREENSHOT names a
// PNG file for the page as it stands at the first prompt (the README's picture).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { chromiumArgs, findChromium, serve } from './static_server.mjs';

const [siteDir, pictureTool, outputDir] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const sample = path.join(here, '../../examples/teksti.txt');
const chosenText = 'chosen_utf8.txt';
const width = 640;
const height = 480;
const keyGapMs = 40;        // between presses, so the typist takes each one
const settleMs = 300;       // for a key's effect to reach the canvas
const idleLookMs = 600;     // how long an idle prompt is watched for frames
const soundIdleMs = 1500;   // longer than the page's own idle limit for the sound
const waitLimitMs = 90000;  // for a whole page to be typed on a loaded machine

let failures = 0;
function check(condition, what) {
  console.log((condition ? 'ok     ' : 'FAILED ') + what);
  if (!condition) ++failures;
}

function expectedPicture(mode, text, keys) {
  const out = path.join(outputDir, `expected-${mode}-${keys.join('-') || 'none'}.rgba`);
  execFileSync(pictureTool, [mode, text, out, ...keys]);
  return fs.readFileSync(out);
}

async function canvasPixels(page) {
  const encoded = await page.evaluate(() => {
    const data = document.getElementById('picture').getContext('2d')
        .getImageData(0, 0, 640, 480).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(encoded, 'base64');
}

function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  return count;
}

// The rows where two pictures differ, [first, last], or null.
function differingRows(a, b) {
  let first = null;
  let last = null;
  for (let y = 0; y < height; ++y) {
    const row = y * width * 4;
    if (!a.subarray(row, row + width * 4).equals(b.subarray(row, row + width * 4))) {
      if (first === null) first = y;
      last = y;
    }
  }
  return first === null ? null : [first, last];
}

function rowsOf(pixels, [first, last]) {
  return pixels.subarray(first * width * 4, (last + 1) * width * 4);
}

async function comparePicture(page, expected, what) {
  const got = await canvasPixels(page);
  const differing = differingPixels(got, expected);
  if (differing !== 0) {
    const shot = path.join(outputDir, what.replace(/\W+/g, '_') + '.png');
    await page.screenshot({ path: shot });
    console.log(`       ${differing} pixels differ; the page is in ${shot}`);
  }
  check(differing === 0, what);
}

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));
const atPrompt = page => page.waitForFunction(() => Page.keyWaiter !== null,
                                              { timeout: waitLimitMs, polling: 50 });

async function pressKeys(page, key, count) {
  for (let i = 0; i < count; ++i) {
    await page.keyboard.press(key);
    await pause(keyGapMs);
  }
}

fs.mkdirSync(outputDir, { recursive: true });
const server = await serve(siteDir, here);
const origin = `http://127.0.0.1:${server.address().port}`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sunvarolmi-chromium-'));
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true,
                                         userDataDir: profile, args: chromiumArgs() });
try {
  const page = await browser.newPage();
  page.on('pageerror', error => { console.log('page error: ' + error.message); ++failures; });
  await page.setViewport({ width: 1400, height: 1000 });

  // The bundled sample, with a faster pace and the clicks on.
  await page.goto(origin + '/index.html');
  await page.waitForFunction(() => Page.firstPictureAt !== null, { timeout: waitLimitMs });
  console.log('       first picture ' +
              Math.round(await page.evaluate(() => Page.firstPictureAt)) + ' ms after the load began');
  const box = await page.evaluate(() => {
    const r = document.getElementById('picture').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  check(box.width === 1280 && box.height === 960 && box.left === 60 && box.top === 20,
        `the picture at scale 2, centred in 1400x1000 (${JSON.stringify(box)})`);

  // ENTER ends the start-up pause; the header shows once the page is drawn.
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => {
    const data = document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 48).data;
    return data.some((value, i) => i % 4 !== 3 && value !== 0);
  }, { timeout: waitLimitMs, polling: 50 });
  const gaugeRows = differingRows(expectedPicture('sample', sample, []),
                                  expectedPicture('sample', sample, ['right']));
  const beforeRight = await canvasPixels(page);
  await page.keyboard.press('ArrowRight');
  await pause(settleMs);
  const afterRight = await canvasPixels(page);
  check(gaugeRows !== null && !rowsOf(beforeRight, gaugeRows).equals(rowsOf(afterRight, gaugeRows)),
        'Right changes the gauge');

  await page.keyboard.press('Space');
  await page.waitForFunction(() => Page.soundPeak > 0.05, { timeout: 10000 }).catch(() => {});
  check(await page.evaluate(() => Page.soundPeak > 0.05), 'space and the typed line click audibly');

  await pressKeys(page, 'ArrowRight', 24);  // to the highest speed
  await atPrompt(page);
  await pause(settleMs);
  await comparePicture(page, expectedPicture('sample', sample, ['right', 'space',
                           ...Array(24).fill('right')]), 'the canvas at the first prompt');
  if (process.env.SUNVAROLMI_PAGE_SCREENSHOT)
    await page.screenshot({ path: process.env.SUNVAROLMI_PAGE_SCREENSHOT });

  const frames = await page.evaluate(() => Page.frames);
  await pause(idleLookMs);
  check(await page.evaluate(() => Page.frames) === frames, 'no frames drawn while the prompt waits');
  await pause(soundIdleMs);
  check(await page.evaluate(() => Page.sound.state) === 'suspended',
        'the sound is suspended while the prompt waits');

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => Page.ended, { timeout: 10000 }).catch(() => {});
  const said = await page.evaluate(() => document.getElementById('message').textContent);
  check(said.includes('ended'), `ESC ends the presentation and the page says so ("${said}")`);
  const framesBefore = await page.evaluate(() => Page.frames);
  await page.keyboard.press('Enter');
  await page.waitForFunction(n => Page.frames > n, { timeout: 10000 }, framesBefore).catch(() => {});
  check(await page.evaluate(() => !Page.ended && Page.frames > 0 &&
                                  document.getElementById('picture').style.display === 'block'),
        'ENTER starts it again');

  // A text picked in the bar while the sample is being typed: the presentation starts again on it.
  await page.goto(origin + '/index.html');
  await page.waitForFunction(() => Page.firstPictureAt !== null, { timeout: waitLimitMs });
  await page.keyboard.press('Enter');
  await pause(settleMs);
  const picker = await page.$('#picker');
  await picker.uploadFile(path.join(here, chosenText));
  await page.waitForFunction(() => Page.currentText !== null, { timeout: 10000 });
  await atPrompt(page);
  await pause(settleMs);
  await comparePicture(page, expectedPicture('chosen', path.join(here, chosenText), []),
                       'a text picked while another is typed, at its first prompt');

  // A text named in the address, decoded as a chosen text.
  await page.goto(`${origin}/index.html?text=${chosenText}`);
  await atPrompt(page);
  await pause(settleMs);
  await comparePicture(page, expectedPicture('chosen', path.join(here, chosenText), []),
                       'a text named in the address, at its first prompt');
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(failures === 0 ? 'page test: all passed' : `page test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
