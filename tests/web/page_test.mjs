// The page in the system's headless Chromium (through the DevTools protocol) or Firefox ESR
// (through WebDriver BiDi), the same steps in both: the first visit's hint, the first picture, the
// whole scale, the gauge, the clicks, the canvas at the first prompt against the headless
// presenter's picture, only changed cells painted while typing, no work at the prompt, the live
// region, axe, the end by ESC and the start again by ENTER, help, a text picked in the bar and one
// named in the address, a text held once and one too large, the share link's round trip and its
// faults, a missing text, a phone with touch, reduced motion, one download on a first visit, a
// new build taken, and the offline reload.
//   node page_test.mjs SITE_DIR PICTURE_TOOL OUTPUT_DIR [chromium|firefox]
// The browser is SUNVAROLMI_CHROMIUM or chromium on the PATH, or SUNVAROLMI_FIREFOX or firefox-esr
// on the PATH. SUNVAROLMI_PAGE_SCREENSHOT names a PNG file for the page as it stands at the first
// prompt (the README's picture). Where the browser loses its tab while nothing has failed (a
// browser process gone on a loaded machine), those steps run once more in a fresh profile and the
// log says why; a fault of the page still fails.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer, { ConnectionClosedError, TargetCloseError } from 'puppeteer-core';
import { launchBrowser, serve, serveAs } from './static_server.mjs';

const [siteDir, pictureTool, outputDir, engine = 'chromium'] = process.argv.slice(2);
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

// axe-core's serious and critical findings on the page as it stands, and a missing first heading.
async function axeViolations(page) {
  await page.addScriptTag({ path: path.join(here, 'node_modules/axe-core/axe.min.js') });
  const found = await page.evaluate(async () => (await axe.run(document)).violations
      .filter(v => v.impact === 'serious' || v.impact === 'critical' || v.id === 'page-has-heading-one')
      .map(v => v.id + ': ' + v.nodes.map(n => n.target.join(' ')).join(', ')));
  return found;
}

const noticeShown = page => page.evaluate(() =>
    document.getElementById('notice').classList.contains('shown') &&
    document.getElementById('notice-text').textContent);

async function pressKeys(page, key, count) {
  for (let i = 0; i < count; ++i) {
    await page.keyboard.press(key);
    await pause(keyGapMs);
  }
}

// Whether an error (or one it was caused by) says the browser lost the tab or the connection to
// it, as when a browser process ends on a loaded machine, rather than that the page went wrong.
const lostTabSays = new RegExp([
  'Browsing context already closed', 'Attempted to use disposed', 'Browser already closed',
  'detached frame', 'frame (got )?detached'].join('|'), 'i');
// The error or cause that says so, or null.
function tabLost(error) {
  for (let cause = error; cause; cause = cause.cause) {
    if (cause instanceof TargetCloseError || cause instanceof ConnectionClosedError ||
        lostTabSays.test(cause.message || '')) return cause;
  }
  return null;
}

async function closeBrowser(browser) {
  let timer;
  const gaveUp = await Promise.race([
    browser.close().then(() => false, () => false),
    new Promise(resolve => { timer = setTimeout(() => resolve(true), 15000); })]);
  clearTimeout(timer);
  if (gaveUp) browser.process()?.kill('SIGKILL');
}

// Runs `steps(browser)` in a browser of its own in a fresh profile. Where the browser loses the
// tab (`tabLost`) while no check has failed and the page has reported no error, the steps run
// once more in a fresh browser and the log says why; a fault of the page still fails.
async function inFreshBrowser(what, options, steps) {
  for (let attempt = 1; ; ++attempt) {
    const failuresBefore = failures;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), `sunvarolmi-${engine}-`));
    const browser = await launchBrowser(puppeteer, engine, profile, options);
    // The browser's last lines, for the reason it lost a tab.
    const said = [];
    const browserProcess = browser.process();
    for (const stream of [browserProcess?.stdout, browserProcess?.stderr]) {
      if (!stream) continue;
      readline.createInterface(stream).on('line', line => {
        said.push(line);
        if (said.length > 6) said.shift();
      });
    }
    try {
      await steps(browser);
      return;
    } catch (error) {
      const lost = tabLost(error);
      if (attempt > 1 || failures !== failuresBefore || !lost) throw error;
      const ended = browserProcess && (browserProcess.exitCode ?? browserProcess.signalCode);
      const endedSays = ended === null || ended === undefined ? '' : `, the browser ended (${ended})`;
      console.log(`       the browser lost its tab in ${what} (${lost.message}${endedSays}); ` +
                  'those steps once more, in a fresh browser. Its last lines:\n' +
                  said.map(line => '         ' + line).join('\n'));
    } finally {
      await closeBrowser(browser);
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
}

fs.mkdirSync(outputDir, { recursive: true });
const server = await serve(siteDir, here);
const origin = `http://127.0.0.1:${server.address().port}`;
await inFreshBrowser('the presentation\'s steps', {}, async browser => {
  const page = await browser.newPage();
  page.on('pageerror', error => { console.log('page error: ' + error.message); ++failures; });
  await page.setViewport({ width: 1400, height: 1060 });

  // The first visit: the hint, below where the header goes, holds the start until a key.
  await page.goto(origin + '/index.html');
  await page.waitForFunction(() => Page.hintResolve !== null, { timeout: waitLimitMs });
  const hintPlace = await page.evaluate(() => {
    const hint = document.getElementById('hint').getBoundingClientRect();
    const picture = document.getElementById('picture').style;
    const stage = document.getElementById('stage').getBoundingClientRect();
    return { hintTop: hint.top,
             headerBottom: stage.top + parseFloat(picture.top) + parseFloat(picture.height) * 48 / 480,
             text: document.getElementById('hint').innerText };
  });
  check(hintPlace.hintTop >= hintPlace.headerBottom && /drop/i.test(hintPlace.text) &&
        /link/i.test(hintPlace.text) && /ESC/.test(hintPlace.text) && /F1/.test(hintPlace.text),
        `the first visit's hint tells of texts and keys, below the header (${JSON.stringify(hintPlace)})`);
  const hintViolations = await axeViolations(page);
  check(hintViolations.length === 0,
        `axe finds no serious or critical fault with the hint shown (${hintViolations.join('; ')})`);
  await page.keyboard.press('Enter');
  // The bundled sample, with a faster pace and the clicks on.
  await page.waitForFunction(() => Page.firstPictureAt !== null, { timeout: waitLimitMs });
  check(await page.evaluate(() => getComputedStyle(document.getElementById('hint')).display === 'none'),
        'the first key takes the hint away and starts');
  console.log('       first picture ' +
              Math.round(await page.evaluate(() => Page.firstPictureAt)) + ' ms after the load began');
  const box = await page.evaluate(() => {
    const r = document.getElementById('picture').getBoundingClientRect();
    const controls = document.getElementById('controls').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, controlsTop: controls.top };
  });
  check(box.width === 1280 && box.height === 960 && box.left === 60 &&
        box.top + box.height <= box.controlsTop,
        `the picture at scale 2, centred in 1400x1060 above the buttons (${JSON.stringify(box)})`);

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

  await page.keyboard.press(' ');
  await page.waitForFunction(() => Page.soundPeak > 0.05, { timeout: 10000 }).catch(() => {});
  check(await page.evaluate(() => Page.soundPeak > 0.05), 'space and the typed line click audibly');

  const paintedBefore = await page.evaluate(() => [Page.paintedPixels, Page.frames]);
  await pause(settleMs);
  const paintedAfter = await page.evaluate(() => [Page.paintedPixels, Page.frames]);
  const perFrame = (paintedAfter[0] - paintedBefore[0]) / Math.max(1, paintedAfter[1] - paintedBefore[1]);
  check(paintedAfter[1] > paintedBefore[1] && perFrame < width * height / 20,
        `typing paints only the changed cells (${Math.round(perFrame)} pixels a frame)`);

  await pressKeys(page, 'ArrowRight', 24);  // to the highest speed
  await atPrompt(page);
  await pause(settleMs);
  await comparePicture(page, expectedPicture('sample', sample, ['right', 'space',
                           ...Array(24).fill('right')]), 'the canvas at the first prompt');
  if (process.env.SUNVAROLMI_PAGE_SCREENSHOT)
    await page.screenshot({ path: process.env.SUNVAROLMI_PAGE_SCREENSHOT });

  const spokenText = await page.evaluate(() => document.getElementById('spoken').innerText);
  const sampleLines = fs.readFileSync(sample, 'latin1').split(/\r?\n/);
  check(spokenText.includes('Sivu: 1') && spokenText.includes(sampleLines[0].trim()) &&
        spokenText.includes(sampleLines[2].split(' ').slice(0, 3).join(' ')) && spokenText.includes('Paina ENTER'),
        'the live region holds the page typed so far, line by line');
  check(await page.evaluate(() => Page.unifontBytes === undefined),
        'the sample, in the console fonts\' letters, fetches no more glyphs');
  check(await page.evaluate(() => document.getElementById('spoken').lang) === 'fi',
        'the live region of the Finnish sample says it is Finnish');
  const violations = await axeViolations(page);
  check(violations.length === 0, `axe finds no serious or critical fault (${violations.join('; ')})`);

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

  // Help over a presentation that goes on: the Help button, F1 or ?; the next key is the
  // presenter's and takes the help away.
  const helpState = () => page.evaluate(() => ({
    shown: getComputedStyle(document.getElementById('hint')).display !== 'none',
    expanded: document.getElementById('help').getAttribute('aria-expanded'),
    held: Page.hintResolve !== null, speed: Module._web_current_speed() }));
  await page.keyboard.press('Enter');  // ends the start-up pause
  await pause(settleMs);
  await page.click('#help');
  const helpOpened = await helpState();
  await page.keyboard.press('F1');
  const helpClosed = await helpState();
  await page.keyboard.press('?');
  const helpAgain = await helpState();
  await page.keyboard.press('ArrowLeft');
  await pause(settleMs);
  const helpAfterKey = await helpState();
  check(helpOpened.shown && helpOpened.expanded === 'true' && !helpOpened.held &&
        !helpClosed.shown && helpClosed.expanded === 'false' && helpAgain.shown &&
        !helpAfterKey.shown && helpAfterKey.speed === helpAgain.speed - 100,
        'Help, F1 and ? show the hint over the presentation; the next key is the presenter\'s ' +
        JSON.stringify([helpOpened, helpClosed, helpAgain, helpAfterKey]));

  // One who comes by a link, in a browser that has not seen the page: the hint shows once, and
  // the presentation starts without waiting for it.
  const freshContext = await browser.createBrowserContext();
  const arrival = await freshContext.newPage();
  await arrival.goto(`${origin}/index.html?text=${chosenText}`);
  await atPrompt(arrival);
  const arrivalHint = await arrival.evaluate(() =>
      getComputedStyle(document.getElementById('hint')).display !== 'none' &&
      getComputedStyle(document.getElementById('hint-begin')).display === 'none');
  await arrival.reload();
  await atPrompt(arrival);
  check(arrivalHint && await arrival.evaluate(() =>
                           getComputedStyle(document.getElementById('hint')).display === 'none'),
        'one who comes by a link sees the hint once, the start not held');
  await freshContext.close();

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
  const chosenLines = fs.readFileSync(path.join(here, chosenText), 'utf8').split('\n');
  const spokenChosen = await page.evaluate(() => document.getElementById('spoken').innerText);
  check(spokenChosen.includes(chosenLines[3]),
        `the live region reads Greek, Cyrillic and Latin letters as written (${chosenLines[3]})`);
  check(spokenChosen.includes(chosenLines[4]),
        `the live region reads every script as written, the emoji the picture lacks too (${chosenLines[4]})`);
  check(await page.evaluate(() => Page.unifontBytes !== undefined),
        'the glyphs beyond the console fonts were fetched for a text that needs them');
  check(await page.evaluate(() => document.getElementById('spoken').lang) === '',
        'the live region of a chosen text does not claim a language');

  // A text named in the address, decoded as a chosen text.
  await page.goto(`${origin}/index.html?text=${chosenText}`);
  await atPrompt(page);
  await pause(settleMs);
  await comparePicture(page, expectedPicture('chosen', path.join(here, chosenText), []),
                       'a text named in the address, at its first prompt');

  // A text is held once: a big one does not grow the program's memory by its size, and one past
  // the limit is refused with a message that stays.
  const big = path.join(outputDir, 'big.txt');
  fs.writeFileSync(big, Buffer.alloc(24 << 20, 'Iso teksti, rivi rivilta.\n'));
  await (await page.$('#picker')).uploadFile(big);
  await page.waitForFunction(() => Page.currentText && Page.currentText.length > 20e6,
                             { timeout: waitLimitMs });
  await page.waitForFunction(() => Page.frames > 0 && Page.keyWaiter === null, { timeout: waitLimitMs });
  await pause(settleMs);
  const heap = await page.evaluate(() => Module.HEAPU8.length);
  check(heap < 24e6, `a 24 MiB text is not copied into the program's memory (${heap} bytes)`);
  fs.rmSync(big);
  const huge = path.join(outputDir, 'huge.txt');
  fs.writeFileSync(huge, '');
  fs.truncateSync(huge, 300 << 20);
  await (await page.$('#picker')).uploadFile(huge);
  await page.waitForFunction(() => document.getElementById('notice').classList.contains('shown'),
                             { timeout: 10000 }).catch(() => {});
  const hugeSaid = await noticeShown(page);
  check(/MiB/.test(hugeSaid || '') && await page.evaluate(() => Page.currentText.length < 100e6),
        `a text past the limit is refused, the presentation kept ("${hugeSaid}")`);
  fs.rmSync(huge);

  // The share link: made at speed 500, it holds the text's UTF-8, raw-DEFLATEd, in base64url;
  // opened, it presents that text at that speed.
  await page.goto(`${origin}/index.html?text=${chosenText}`);
  await page.waitForFunction(() => Page.frames > 0, { timeout: waitLimitMs });
  await page.keyboard.press('Enter');  // ends the start-up pause
  await pause(settleMs);
  await pressKeys(page, 'ArrowRight', 2);
  await atPrompt(page);
  const link = await page.evaluate(() => Page.makeLink());
  const fields = new URLSearchParams(new URL(link).hash.slice(1));
  const carried = zlib.inflateRawSync(Buffer.from(fields.get('t'), 'base64'));
  check(/#t=[A-Za-z0-9_-]+&speed=500$/.test(link) &&
        carried.equals(fs.readFileSync(path.join(here, chosenText))),
        `the link holds the text and the speed (${link.slice(0, 60)}...)`);
  const linked = await browser.newPage();
  await linked.goto(link);
  await atPrompt(linked);
  await pause(settleMs);
  await comparePicture(linked, expectedPicture('chosen', path.join(here, chosenText), ['right', 'right']),
                       'the share link opened: its text at its speed, at the first prompt');
  // A link's own title, author and language: the header and the prompt speak them.
  await linked.goto(link + '&lang=en&title=' + encodeURIComponent('Доклад о погоде') +
                    '&author=' + encodeURIComponent('Åsa Öberg'));
  await atPrompt(linked);
  await pause(settleMs);
  await comparePicture(linked, expectedPicture('chosen', path.join(here, chosenText),
                                               ['right', 'right', 'lang=en', 'title=Доклад о погоде',
                                                'author=Åsa Öberg']),
                       'a link with its title, author and language (&title=, &author=, &lang=)');
  const titled = new URLSearchParams(new URL(await linked.evaluate(() => Page.makeLink())).hash.slice(1));
  check(titled.get('title') === 'Доклад о погоде' && titled.get('lang') === 'en',
        'the link made from it keeps its title and language');
  check(await linked.evaluate(() => document.getElementById('spoken').lang) === 'en',
        'the live region speaks the language the link asks for');
  await linked.goto(link + '&clicks=1');
  await atPrompt(linked);
  check(await linked.evaluate(() => Module._web_clicks_on() === 1 &&
                                    Module._web_current_speed() === 500),
        'a link with clicks=1 starts with the clicks on');
  // &mirror=1, for a teleprompter's glass: the viewer sees the same picture flipped left to right.
  const shots = [];
  for (const [suffix, name] of [['', 'unmirrored'], ['&mirror=1', 'mirrored']]) {
    const shown = await browser.newPage();
    await shown.setViewport({ width: 1400, height: 1060 });  // scale 2: pixels flip exactly
    await shown.goto(link + suffix);
    await atPrompt(shown);
    await pause(settleMs);
    shots.push(path.join(outputDir, `link-${name}.png`));
    await (await shown.$('#picture')).screenshot({ path: shots.at(-1) });
    await shown.close();
  }
  const flopped = path.join(outputDir, 'link-mirrored-flopped.png');
  execFileSync('convert', [shots[1], '-flop', flopped]);
  // ImageMagick's count of differing pixels, on its standard error.
  const differing = spawnSync('compare', ['-metric', 'AE', shots[0], flopped, 'null:'])
      .stderr.toString().trim();
  check(differing === '0',
        `with &mirror=1 the picture shows flipped left to right (${differing} pixels differ)`);
  // Another link opened in the same tab (only the part after '#' changes): its text is presented.
  await linked.evaluate(() => { location.hash = '#t=y0jNyclXKM8vyknhAgA'; });
  await linked.waitForFunction(() => Page.currentText &&
                                     new TextDecoder().decode(Page.currentText) === 'hello world\n',
                               { timeout: 10000 }).catch(() => {});
  await linked.waitForFunction(() => Page.keyWaiter !== null, { timeout: waitLimitMs }).catch(() => {});
  check(await linked.evaluate(() => new TextDecoder().decode(Page.currentText) === 'hello world\n' &&
                                    document.getElementById('spoken').innerText.includes('hello world')),
        'a link opened in the same tab presents its text');
  await linked.close();

  // What cannot be presented says so, and the message stays until dismissed.
  for (const [address, what] of [[`/index.html#t=${'A'.repeat(70000)}`, 'a link too long'],
                                 ['/index.html#t=bm90IGRlZmxhdGU', 'a link that does not decode'],
                                 ['/index.html#t=y0jNyclXKM8vyknhAgA&speed=9', 'a link of a bad speed'],
                                 ['/index.html?text=nosuch.txt', 'a missing text']]) {
    const faulty = await browser.newPage();
    await faulty.goto(origin + address);
    await faulty.waitForFunction(() => document.getElementById('notice').classList.contains('shown'),
                                 { timeout: waitLimitMs }).catch(() => {});
    await pause(2500);
    const said = await noticeShown(faulty);
    check(said && await faulty.evaluate(() => Page.firstPictureAt === null),
          `${what} gets a message that stays ("${said}")`);
    if (what === 'a missing text') {
      const noticeViolations = await axeViolations(faulty);
      check(noticeViolations.length === 0,
            `axe finds no serious or critical fault with a message shown (${noticeViolations.join('; ')})`);
    }
    await faulty.click('#notice-dismiss');
    await faulty.waitForFunction(() => Page.firstPictureAt !== null, { timeout: waitLimitMs }).catch(() => {});
    check(await faulty.evaluate(() => Page.firstPictureAt !== null &&
                                      !document.getElementById('notice').classList.contains('shown')),
          `${what}: once dismissed, the sample is presented`);
    await faulty.close();
  }

  // A phone, upright and on its side: the picture fills the width, nothing runs off the side; a
  // tap is ENTER, a swipe changes the speed, the buttons give the keys.
  const phone = await browser.newPage();
  for (const [w, h, ratio] of [[390, 844, 3], [844, 390, 3], [768, 1024, 2]]) {
    await phone.emulate({ viewport: { width: w, height: h, deviceScaleFactor: ratio, isMobile: true,
                                      hasTouch: true, isLandscape: w > h },
                          userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
    await phone.goto(`${origin}/index.html?text=${chosenText}`);
    await atPrompt(phone);
    const fit = await phone.evaluate(() => {
      const r = document.getElementById('picture').getBoundingClientRect();
      const buttons = [...document.querySelectorAll('#controls button, #controls label')]
          .map(b => b.getBoundingClientRect());
      return { width: r.width, height: r.height, top: r.top, bottom: r.bottom,
               documentWidth: document.documentElement.scrollWidth,
               buttonsInside: buttons.every(b => b.right <= innerWidth + 0.5 && b.bottom <= innerHeight + 0.5 &&
                                                 b.width > 0) };
    });
    const filled = w < h ? fit.width >= 0.9 * w : fit.height >= 0.9 * h;
    check(filled && fit.documentWidth <= w && fit.buttonsInside,
          `a ${w}x${h} screen: the picture fills it, nothing runs off the side (${JSON.stringify(fit)})`);
  }
  const tapFrames = await phone.evaluate(() => Page.frames);
  const picture = await phone.evaluate(() => {
    const r = document.getElementById('picture').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await phone.touchscreen.tap(picture.x, picture.y);  // ENTER at the end of the text: again
  await phone.waitForFunction(n => Page.frames > n, { timeout: 10000 }, tapFrames).catch(() => {});
  check(await phone.evaluate(n => Page.frames > n, tapFrames), 'a tap is ENTER');
  await atPrompt(phone);
  // The sample, long enough to be typing while it is swiped.
  await phone.goto(`${origin}/index.html`);
  await phone.waitForFunction(() => Page.firstPictureAt !== null, { timeout: waitLimitMs });
  await phone.tap('#controls button[data-key-name="Return"]');  // ends the start-up pause
  await pause(settleMs);
  await phone.touchscreen.touchStart(picture.x - 60, picture.y);
  await phone.touchscreen.touchMove(picture.x, picture.y);
  await phone.touchscreen.touchMove(picture.x + 60, picture.y);
  await phone.touchscreen.touchEnd();
  await phone.waitForFunction(() => Module._web_current_speed() === 400, { timeout: 5000 }).catch(() => {});
  check(await phone.evaluate(() => Module._web_current_speed()) === 400, 'a swipe right is faster');
  await phone.tap('#controls button[data-key-name="Left"]');
  await phone.tap('#controls button[data-key-name="Left"]');
  // Keys are taken one a character, so on a busy machine the second press may take longer than
  // a fixed pause: wait for its effect, as for the swipe.
  await phone.waitForFunction(() => Module._web_current_speed() === 200, { timeout: 5000 }).catch(() => {});
  check(await phone.evaluate(() => Module._web_current_speed()) === 200, 'the Slower button is slower');
  // Page Down finishes the page and turns it; a swipe down and the Back button go back a page.
  const onPage = async (n, what) => {
    await phone.waitForFunction(n => Module._web_current_page() === n, { timeout: 10000 }, n)
        .catch(() => {});
    check(await phone.evaluate(() => Module._web_current_page()) === n, what);
  };
  await phone.keyboard.press('PageDown');
  await atPrompt(phone);
  await phone.keyboard.press('PageDown');
  await onPage(2, 'Page Down finishes the page, and again turns it');
  await pause(settleMs);
  await phone.touchscreen.touchStart(picture.x, picture.y - 60);
  await phone.touchscreen.touchMove(picture.x, picture.y);
  await phone.touchscreen.touchMove(picture.x, picture.y + 60);
  await phone.touchscreen.touchEnd();
  await onPage(1, 'a swipe down is back a page');
  await phone.keyboard.press('PageDown');
  await onPage(2, 'Page Down at the prompt turns the page');
  await pause(settleMs);
  await phone.tap('#controls button[data-key-name="PageUp"]');
  await onPage(1, 'the Back button is back a page');
  await phone.tap('#controls button[data-key-name="Escape"]');
  await phone.waitForFunction(() => Page.ended, { timeout: 10000 }).catch(() => {});
  check(await phone.evaluate(() => Page.ended), 'the ESC button ends the presentation');
  await phone.close();

  // Reduced motion: each line comes whole, so no character about to be typed (yellow) is ever
  // drawn below the header; the first prompt's picture is the typed one.
  const stillProfile = fs.mkdtempSync(path.join(os.tmpdir(), `sunvarolmi-${engine}-`));
  const stillBrowser = await launchBrowser(puppeteer, engine, stillProfile, { reducedMotion: true });
  try {
    const still = await stillBrowser.newPage();
    await still.evaluateOnNewDocument(() => localStorage.setItem('sunvarolmi.hint-seen', '1'));
    await still.goto(origin + '/index.html');
    await still.waitForFunction(() => Page.firstPictureAt !== null, { timeout: waitLimitMs });
    await still.keyboard.press('Enter');  // ends the start-up pause
    const yellowSeen = await still.evaluate(async () => {
      const context = document.getElementById('picture').getContext('2d');
      let yellow = 0;
      for (let look = 0; look < 30; ++look) {
        const data = context.getImageData(0, 48, 640, 432).data;
        for (let i = 0; i < data.length; i += 4)
          if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 85) ++yellow;
        await new Promise(resolve => setTimeout(resolve, 50));
      }
      return yellow;
    });
    const redRows = await still.evaluate(() => {
      const data = document.getElementById('picture').getContext('2d')
          .getImageData(0, 48, 640, 432).data;
      return data.some((value, i) => i % 4 === 0 && value === 170 && data[i + 1] === 0);
    });
    await pressKeys(still, 'ArrowRight', 24);
    await atPrompt(still);
    await pause(settleMs);
    check(yellowSeen === 0 && redRows,
          `with reduced motion each line comes whole (${yellowSeen} yellow pixels)`);
    await comparePicture(still, expectedPicture('sample', sample, Array(24).fill('right')),
                         'with reduced motion, the canvas at the first prompt');
  } finally {
    await closeBrowser(stillBrowser);
    fs.rmSync(stillProfile, { recursive: true, force: true });
  }
});
server.close();

// Installed and offline, from a host whose caching rules keep nothing: the page's files come with
// Cache-Control: no-cache (page.js with a month's life, as a host gives files it thinks settled),
// the texts with no-cache, no-store. A first visit downloads each file once; a changed page.js is
// taken at the next load; once loaded, the page loads and presents with the server gone and the
// network off, the text named in the address as well as one opened since.
await inFreshBrowser('the offline steps', {}, async offlineBrowser => {
  const cacheControl = name => name.endsWith('.txt') ? 'no-cache, no-store'
                               : name === 'page.js' ? 'max-age=2592000' : 'no-cache';
  const offlineServer = await serveAs(cacheControl, siteDir, here);
  const offlineOrigin = `http://127.0.0.1:${offlineServer.address().port}`;
  try {
    const page = await offlineBrowser.newPage();
    page.on('pageerror', error => { console.log('page error: ' + error.message); ++failures; });
    await page.evaluateOnNewDocument(() => localStorage.setItem('sunvarolmi.hint-seen', '1'));
    await page.goto(`${offlineOrigin}/index.html?text=${chosenText}`);
    await page.waitForFunction(async () => (await navigator.serviceWorker.ready).active !== null &&
                                           navigator.serviceWorker.controller !== null &&
                                           Page.firstPictureAt !== null, { timeout: waitLimitMs });
    await pause(settleMs);
    const answered = new Map();
    for (const { name, bytes } of offlineServer.answers)
      answered.set(name, (answered.get(name) || []).concat(bytes));
    const twice = [...answered].filter(([, sizes]) => sizes.length > 1)
        .map(([name, sizes]) => `${name} ${sizes.length} times`);
    const bytes = offlineServer.answers.reduce((sum, answer) => sum + answer.bytes, 0);
    check(twice.length === 0 && answered.has('sunvarolmi.wasm') && answered.has('index.html'),
          `a first visit downloads each file once (${offlineServer.answers.length} requests, ` +
          `${bytes} bytes${twice.length ? '; ' + twice.join(', ') : ''})`);

    const manifest = await page.evaluate(async () =>
        (await fetch(document.querySelector('link[rel=manifest]').href)).json());
    const iconsThere = await page.evaluate(async icons => {
      for (const icon of icons) if (!(await fetch(icon.src)).ok) return false;
      return true;
    }, manifest.icons);
    check(manifest.id && manifest.name && manifest.start_url && manifest.display &&
          manifest.icons.length > 0 && iconsThere,
          'the web app manifest names the page, its id, start, display and icons');
    if (engine === 'chromium') {
      const session = await page.createCDPSession();
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      check(installabilityErrors.length === 0,
            `Chromium finds the page installable (${JSON.stringify(installabilityErrors)})`);
      await session.detach();
    }

    // A new build on the server, its page.js still fresh in the browser's cache for a month.
    offlineServer.replaced.set('page.js', Buffer.concat([fs.readFileSync(path.join(siteDir, 'page.js')),
                                                         Buffer.from('\nPage.build = "next";\n')]));
    await page.reload();
    await page.waitForFunction(() => Page.firstPictureAt !== null, { timeout: waitLimitMs });
    check(await page.evaluate(() => Page.build === 'next'),
          'a changed page.js is taken at the next load, however long the host lets it be kept');

    offlineServer.closeAllConnections();
    await new Promise(resolve => offlineServer.close(resolve));
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => Page.firstPictureAt !== null, { timeout: 20000 })
        .catch(() => {});
    await page.waitForFunction(() => Page.keyWaiter !== null, { timeout: 20000 }).catch(() => {});
    await pause(settleMs);
    await comparePicture(page, expectedPicture('chosen', path.join(here, chosenText), []),
                         'with the network off the page reloads and presents the text of its address');

    // A text opened with the network off is presented again when the tab is reloaded.
    const opened = path.join(outputDir, 'opened.txt');
    fs.writeFileSync(opened, 'Avattu teksti pysyy mukana.\nToinen rivi.\n');
    await (await page.$('#picker')).uploadFile(opened);
    await page.waitForFunction(() => document.getElementById('spoken').innerText.includes('Avattu'),
                               { timeout: waitLimitMs }).catch(() => {});
    await pause(settleMs);
    await page.reload();
    await page.waitForFunction(() => document.getElementById('spoken').innerText.includes('Avattu'),
                               { timeout: waitLimitMs }).catch(() => {});
    check(await page.evaluate(() => document.getElementById('spoken').innerText.includes('Avattu')),
          'with the network off, a reload presents the text opened before it');
  } finally {
    offlineServer.closeAllConnections();
    offlineServer.close();
  }
});
console.log(failures === 0 ? 'page test: all passed' : `page test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
