// The page around the presenter: the canvas scaled to the screen, the keys, the sound, the choice
// of a text (dropped, picked, named in the address or carried by a share link), the live region
// that reads the typed text out, the first visit's hint and the word that a presentation has
// ended. The texts kept for offline use (kept_texts.js), the share links (share_link.js) and the
// touches and buttons (touch_and_buttons.js) add to `Page` in scripts of their own, loaded after
// this one. The program (compiled to
// sunvarolmi.js and sunvarolmi.wasm) calls into `Page`; the page calls the program's exports.
'use strict';

const pictureWidth = 640;
const pictureHeight = 480;
const headerHeight = 48;    // picture lines of the page header and its separator
const soundIdleMs = 1000;   // a sound silent this long is suspended, so an idle page costs nothing
const soundFrames = 1024;   // samples per audio callback
const modifierBits = { shift: 1, ctrl: 2, leftAlt: 4, rightAlt: 8, numLock: 16 };
// A chosen text is held once, as the bytes of its file, up to this size.
const chosenLimit = 256 * 1024 * 1024;
const hintSeenKey = 'sunvarolmi.hint-seen';

const canvas = document.getElementById('picture');
const context = canvas.getContext('2d');
const stage = document.getElementById('stage');
const message = document.getElementById('message');
const hint = document.getElementById('hint');
const hintBegin = document.getElementById('hint-begin');
const helpButton = document.getElementById('help');
const notice = document.getElementById('notice');
const noticeText = document.getElementById('notice-text');
const spoken = document.getElementById('spoken');
const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');

// The program's WebAssembly is being compiled since the page's first moment (`programCompiled`,
// index.html), not once sunvarolmi.js has run; that script's loader is handed the module.
var Module = {
  print: text => console.log(text),
  printErr: text => console.warn(text),
  instantiateWasm(imports, receive) {
    programCompiled.then(module => WebAssembly.instantiate(module, imports)
                                       .then(instance => receive(instance, module)))
      .catch(error => console.warn(`sunvarolmi.wasm cannot be started: ${error.message}`));
    return {};  // the exports come through `receive`
  },
};

// The punctuation and symbols the program shows by a plain spelling (as the decoder's list in
// text_source/decoder_characters.cpp has them), the wide spaces and the invisible characters:
// common in a Latin text, and none of them needs Unifont.
const spelledCharacters = new Set([
  0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2018, 0x2019, 0x201A, 0x201B, 0x201C,
  0x201D, 0x201E, 0x201F, 0x2022, 0x2026, 0x2032, 0x2033, 0x2039, 0x203A, 0x2044, 0x20AC,
  0x2122, 0x2192, 0x2194, 0x2212, 0x25B2, 0x25BC, 0x25CB, 0xFEFF,
]);

// Whether a text may hold a character that only Unifont draws: a UTF-8 or UTF-16 text with one
// beyond Latin, Greek and Cyrillic (some of those too: the IPA and the combining marks).
function mayNeedUnifont(bytes) {
  const encoding = bytes[0] === 0xFF && bytes[1] === 0xFE ? 'utf-16le'
                   : bytes[0] === 0xFE && bytes[1] === 0xFF ? 'utf-16be' : 'utf-8';
  const text = new TextDecoder(encoding).decode(bytes);
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code === 0xFFFD || (code >= 0x1E00 && code <= 0x1EFF) || spelledCharacters.has(code) ||
        (code >= 0x2000 && code <= 0x200F)) {
      continue;
    }
    if ((code >= 0x0250 && code <= 0x036F) || code >= 0x0500) return true;
  }
  return false;
}

function mebibytes(bytes) {
  return (bytes / (1024 * 1024)).toFixed(1) + ' MiB';
}

const Page = {
  keyWaiter: null,       // resolves the program's wait for a key
  frameRequested: false,
  frames: 0,             // animation frames drawn so far
  paintedPixels: 0,      // pixels put into the canvas so far
  firstPictureAt: null,  // ms since the page's navigation began
  soundPeak: 0,          // the loudest sample played so far, 0 to 1
  sound: null,
  soundIdleSince: null,
  rightAltHeld: false,
  addressTextTaken: false,
  currentText: null,     // the bytes of the text presented, or null for the bundled sample
  pendingText: null,     // a text chosen while a presentation runs
  chosenBytes: null,
  startSpeed: 0,         // from a share link; 0: the usual start
  startClicks: false,
  ended: false,
  endedResolve: null,
  hintResolve: null,     // while the first visit's hint holds the start
  hintOver: false,       // the hint is shown over the presentation, which goes on
  noticeResolve: null,

  showPicture() {
    message.style.display = 'none';
    canvas.style.display = 'block';
    // &mirror=1 in the address or a share link: flipped left to right, for teleprompter glass.
    const mirror = [location.search, location.hash].some(
      part => new URLSearchParams(part.slice(1)).get('mirror') === '1');
    canvas.style.transform = mirror ? 'scaleX(-1)' : '';
    this.fitPicture();
  },

  // Whole device-pixel factors where one fills most of the room (at least 90 % of the largest
  // fit), or where the factor is 3 or more; otherwise the largest fractional fit, so a phone's
  // picture fills its width (upright) or its height (on its side). Centred.
  fitPicture() {
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = stage.clientWidth;
    const roomHeight = stage.clientHeight;
    const fit = Math.min(roomWidth * ratio / pictureWidth, roomHeight * ratio / pictureHeight);
    const whole = Math.floor(fit);
    const portrait = window.innerHeight > window.innerWidth;
    const scale = whole >= 1 && (whole / fit >= 0.9 || whole >= 3) ? whole : fit;
    const width = pictureWidth * scale / ratio;
    const height = pictureHeight * scale / ratio;
    const left = Math.round((roomWidth - width) / 2);
    const top = portrait ? 0 : Math.round((roomHeight - height) / 2);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    // The hint sits below where the header is drawn, inside the room.
    const hintTop = top + Math.ceil(height * headerHeight / pictureHeight) + 4;
    hint.style.top = hintTop + 'px';
    hint.style.maxHeight = Math.max(0, roomHeight - hintTop - 4) + 'px';
  },

  requestFrame() {
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => {
      this.frameRequested = false;
      Module._web_draw_frame();
    });
  },

  // The part x, y, width, height of the picture whose pixels start at `pixels`.
  paint(pixels, x, y, width, height) {
    const data = new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, pictureWidth * pictureHeight * 4);
    context.putImageData(new ImageData(data, pictureWidth, pictureHeight), 0, 0, x, y, width, height);
    this.paintedPixels += width * height;
    ++this.frames;
    if (this.firstPictureAt === null) this.firstPictureAt = performance.now();
  },

  beep() {},

  // The live region: a line the presenter has finished with, and the start of a new page.
  textLine(text) {
    const line = document.createElement('p');
    line.textContent = text;
    spoken.appendChild(line);
  },

  textPage() {
    spoken.replaceChildren();
  },

  // The sound runs only while there is something to play; the program asks for it when a click
  // waits, and a key press (the browser's permission to play) starts it too.
  startSound() {
    if (!this.sound) {
      try {
        this.sound = new AudioContext({ latencyHint: 'interactive' });
      } catch (error) {
        return;
      }
      const node = this.sound.createScriptProcessor(soundFrames, 1, 1);
      node.onaudioprocess = event => this.fillSound(event.outputBuffer.getChannelData(0));
      node.connect(this.sound.destination);
      this.sound.onstatechange = () => {
        if (Module._web_sound_state) Module._web_sound_state(this.soundRate());
      };
    }
    this.soundIdleSince = null;
    if (this.sound.state !== 'running') this.sound.resume().catch(() => {});
  },

  // The reader's setting; the program asks at each start and hears of each change.
  reducedMotion() {
    return reducedMotion.matches;
  },

  soundRate() {
    return this.sound && this.sound.state === 'running' ? this.sound.sampleRate : 0;
  },

  fillSound(out) {
    const pointer = Module._web_render_sound ? Module._web_render_sound(out.length) : 0;
    if (!pointer) {
      out.fill(0);
    } else {
      const samples = Module.HEAP16.subarray(pointer >> 1, (pointer >> 1) + out.length);
      for (let i = 0; i < out.length; ++i) {
        out[i] = samples[i] / 32768;
        this.soundPeak = Math.max(this.soundPeak, Math.abs(out[i]));
      }
    }
    if (pointer && !Module._web_sound_idle()) {
      this.soundIdleSince = null;
    } else if (this.soundIdleSince === null) {
      this.soundIdleSince = performance.now();
    } else if (performance.now() - this.soundIdleSince > soundIdleMs) {
      this.soundIdleSince = null;
      this.sound.suspend();
    }
  },

  // The next text's byte count (its bytes in chosenBytes), or -1 for the bundled sample.
  async nextText() {
    let arrived = false;  // by a link or an address naming a text
    if (!this.addressTextTaken) {
      this.addressTextTaken = true;
      this.registerWorker();
      const name = new URLSearchParams(location.search).get('text');
      const kept = await this.keptChosen();
      if (location.hash.startsWith('#t=')) {
        this.currentText = await this.linkText(location.hash.slice(1));
        arrived = true;
      } else if (name) {
        this.currentText = await this.fetchText(name);
        arrived = true;
        // The address may name the header's title and author and the language too.
        const query = new URLSearchParams(location.search);
        [this.linkTitle, this.linkAuthor] = [query.get('title'), query.get('author')];
        this.linkLanguage = query.get('lang');
      } else if (kept) {
        this.currentText = kept;
      } else {
        await this.firstVisitHint(true);
      }
    }
    if (this.pendingText) {
      this.currentText = this.pendingText;
      this.pendingText = null;
    }
    this.hideHint();
    if (arrived) this.firstVisitHint(false);
    // The sample and its program's lines are Finnish; a chosen text is in the language its link
    // or address asks for (&lang=), or one not known.
    spoken.lang = !this.currentText ? 'fi' : (this.linkLanguage || '').replace(/_/g, '-');
    if (!this.currentText) return -1;
    this.chosenBytes = this.currentText;
    await this.fetchGlyphsFor(this.currentText);
    return this.currentText.length;
  },

  // GNU Unifont's glyphs (unifont.deflate, beside the page) are fetched, once, only for a text
  // that may need them: one with a character beyond the alphabets the program's own glyphs draw.
  // Without them (no network), those characters show `?`.
  async fetchGlyphsFor(bytes) {
    if (this.unifontBytes || !mayNeedUnifont(bytes)) return;
    try {
      const response = await fetch('unifont.deflate');
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      // Kept with the page's files (service_worker.js), so that the text presents offline too,
      // even when no service worker had this page yet to keep it.
      if (window.caches) {
        const kept = response.clone();
        caches.open('sunvarolmi-page').then(cache => cache.put('unifont.deflate', kept))
          .catch(() => {});
      }
      const inflated = response.body.pipeThrough(new DecompressionStream('deflate'));
      this.unifontBytes = new Uint8Array(await new Response(inflated).arrayBuffer());
    } catch (error) {
      console.warn(`The glyphs beyond the console fonts cannot be had: ${error.message}`);
    }
  },

  // The hint, once to each browser: on a first visit (`hold`) it holds the start until a key, a
  // tap or a chosen text; to one who came by a link it is shown while the presentation starts.
  firstVisitHint(hold) {
    let seen = true;
    try {
      seen = localStorage.getItem(hintSeenKey) !== null;
      localStorage.setItem(hintSeenKey, '1');
    } catch {}
    if (seen) return Promise.resolve();
    this.showHint(hold);
    return hold ? new Promise(resolve => { this.hintResolve = resolve; }) : Promise.resolve();
  },

  // The hint as help (the Help button, F1 or ?): over the presentation, which goes on; the next
  // key or tap is the presenter's and takes it away.
  showHint(hold) {
    this.fitPicture();
    hintBegin.hidden = !hold;
    this.hintOver = !hold;
    hint.style.display = 'block';
    helpButton.setAttribute('aria-expanded', 'true');
  },

  toggleHelp() {
    if (hint.style.display === 'block') {
      this.hideHint();
    } else {
      this.showHint(false);
    }
  },

  hideHint() {
    hint.style.display = 'none';
    this.hintOver = false;
    helpButton.setAttribute('aria-expanded', 'false');
    const resolve = this.hintResolve;
    this.hintResolve = null;
    if (resolve) resolve();
  },

  // A text named in the address, from this page's own server only; null after the message,
  // once dismissed.
  async fetchText(name) {
    const address = new URL(name, location.href);
    try {
      if (address.origin !== location.origin) throw new Error('not on this server');
      const response = await this.fetchOrKept(address);
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      const size = Number(response.headers.get('Content-Length'));
      if (size > chosenLimit) throw new Error(this.tooLarge(size));
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (bytes.length > chosenLimit) throw new Error(this.tooLarge(bytes.length));
      this.keepText(address.href, bytes);
      return bytes;
    } catch (error) {
      await this.notify(`The text "${name}" cannot be presented: ${error.message}.`);
      return null;
    }
  },

  tooLarge(size) {
    return `it is ${mebibytes(size)}, more than the ${mebibytes(chosenLimit)} the page presents`;
  },

  // A message that stays until dismissed; resolves then.
  notify(text) {
    noticeText.textContent = text;
    notice.classList.add('shown');
    this.fitPicture();
    document.getElementById('notice-dismiss').focus();
    return new Promise(resolve => {
      const previous = this.noticeResolve;
      this.noticeResolve = () => {
        if (previous) previous();
        resolve();
      };
    });
  },

  dismissNotice() {
    notice.classList.remove('shown');
    this.fitPicture();
    const resolve = this.noticeResolve;
    this.noticeResolve = null;
    if (resolve) resolve();
  },

  chooseFile(file) {
    if (!file) return;
    if (file.size > chosenLimit) {
      this.notify(`The file "${file.name}" cannot be presented: ${this.tooLarge(file.size)}.`);
      return;
    }
    file.arrayBuffer().then(buffer => {
      const bytes = new Uint8Array(buffer);
      this.keepChosen(bytes);
      this.choose(bytes);
    },
                            error => this.notify(`The file "${file.name}" cannot be read: ${error.message}.`));
  },

  // A new text while a presentation runs, or while the page waits: it starts on it.
  choose(bytes) {
    this.pendingText = bytes;
    this.startSpeed = 0;
    this.startClicks = false;
    this.linkTitle = null;  // a title belongs to the link that gave it
    this.linkAuthor = null;
    if (this.hintResolve) {
      this.hideHint();
    } else if (this.ended) {
      this.endPause();
    } else if (Module._web_request_restart) {
      Module._web_request_restart();
    }
  },

  presentationEnded() {
    this.ended = true;
    canvas.style.display = 'none';
    message.textContent = 'The presentation has ended. Press ENTER or tap to start again.';
    message.style.display = 'block';
    return new Promise(resolve => { this.endedResolve = resolve; });
  },

  endPause() {
    const resolve = this.endedResolve;
    this.ended = false;
    this.endedResolve = null;
    message.style.display = 'none';
    if (resolve) resolve();
  },

  toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  },

  // A string for the program, in its own memory; the caller frees it.
  programString(text) {
    const bytes = new TextEncoder().encode(text);
    const pointer = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, pointer);
    Module.HEAPU8[pointer + bytes.length] = 0;
    return pointer;
  },

  // What every key does first: it starts the sound, a hint holding the start takes it (help
  // over the presentation goes, the key passing on), and after the end the page takes it (ENTER
  // starts again). True when the page took it.
  pageTakes(enter) {
    if (this.sound === null) this.startSound();
    if (this.hintResolve) {
      this.hideHint();
      return true;
    }
    if (this.hintOver) this.hideHint();
    if (this.ended) {
      if (enter) this.endPause();
      return true;
    }
    return false;
  },

  // A key for the presenter (DOM code and key, modifier bits); true when it took it.
  press(code, key, modifiers) {
    if (this.pageTakes(key === 'Enter')) return true;
    if (!Module._web_key_down) return false;
    const codeText = this.programString(code);
    const keyText = this.programString(key);
    const taken = Module._web_key_down(codeText, keyText, modifiers);
    Module._free(codeText);
    Module._free(keyText);
    return taken !== 0;
  },

  // One of the presenter's named keys (Left, Right, space, Return, Escape: the names of a key
  // script), as the buttons, a tap and a swipe press them.
  pressNamed(name) {
    if (this.pageTakes(name === 'Return') || !Module._web_press_named) return;
    const nameText = this.programString(name);
    Module._web_press_named(nameText);
    Module._free(nameText);
  },

  keyDown(event) {
    if (event.code === 'AltRight') this.rightAltHeld = true;
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      this.toggleFullScreen();
      return;
    }
    if (event.code === 'F11') return;  // the browser's own full screen
    if (event.code === 'F1' || event.key === '?') {
      event.preventDefault();
      this.toggleHelp();
      return;
    }
    // Tab, ENTER and space on the page's own buttons are theirs; every other key is the
    // presenter's wherever the focus is.
    if (event.target instanceof HTMLElement && event.target.closest('#notice, #controls') &&
        ['Tab', 'Enter', ' '].includes(event.key)) return;
    const rightAlt = this.rightAltHeld || event.getModifierState('AltGraph');
    const modifiers = (event.shiftKey ? modifierBits.shift : 0) |
                      (event.ctrlKey ? modifierBits.ctrl : 0) |
                      (event.altKey && !rightAlt ? modifierBits.leftAlt : 0) |
                      (rightAlt ? modifierBits.rightAlt : 0) |
                      (event.getModifierState('NumLock') ? modifierBits.numLock : 0);
    const taken = this.press(event.code, event.key, modifiers);
    // The browser keeps its own shortcuts (Ctrl+R, Ctrl+W) unless the program took the key.
    if (taken || !(event.ctrlKey || event.metaKey)) event.preventDefault();
  },
};

addEventListener('keydown', event => Page.keyDown(event));
addEventListener('keyup', event => {
  if (event.code === 'AltRight') Page.rightAltHeld = false;
});
addEventListener('resize', () => Page.fitPicture());
reducedMotion.addEventListener('change', () => {
  if (Module._web_reduced_motion) Module._web_reduced_motion(reducedMotion.matches ? 1 : 0);
});
addEventListener('dragover', event => event.preventDefault());
addEventListener('drop', event => {
  event.preventDefault();
  Page.chooseFile(event.dataTransfer.files[0]);
});
document.getElementById('picker').addEventListener('change', event => {
  Page.chooseFile(event.target.files[0]);
  event.target.value = '';
  event.target.blur();
});
document.getElementById('fullscreen').addEventListener('click', event => {
  Page.toggleFullScreen();
  if (event.detail > 0) event.target.blur();
});
document.getElementById('notice-dismiss').addEventListener('click', () => Page.dismissNotice());
Page.fitPicture();
