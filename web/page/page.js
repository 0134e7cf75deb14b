// The page around the presenter: the canvas at the largest whole scale that fits, the keys, the
// sound, the choice of a text and the word that a presentation has ended. The program (compiled
// to sunvarolmi.js and sunvarolmi.wasm) calls into `Page`; the page calls the program's exports.
'use strict';

const pictureWidth = 640;
const pictureHeight = 480;
const barShownMs = 2000;
const soundIdleMs = 1000;   // a sound silent this long is suspended, so an idle page costs nothing
const soundFrames = 1024;   // samples per audio callback
const modifierBits = { shift: 1, ctrl: 2, leftAlt: 4, rightAlt: 8, numLock: 16 };

const canvas = document.getElementById('picture');
const context = canvas.getContext('2d');
const message = document.getElementById('message');
const bar = document.getElementById('bar');
const statusLine = document.getElementById('status');

var Module = { print: text => console.log(text), printErr: text => console.warn(text) };

const Page = {
  keyWaiter: null,       // resolves the program's wait for a key
  frameRequested: false,
  frames: 0,             // animation frames drawn so far
  firstPictureAt: null,  // ms since the page's navigation began
  soundPeak: 0,          // the loudest sample played so far, 0 to 1
  sound: null,
  soundIdleSince: null,
  rightAltHeld: false,
  addressTextTaken: false,
  currentText: null,     // the bytes of the text presented, or null for the bundled sample
  pendingText: null,     // a text chosen while a presentation runs
  chosenBytes: null,
  ended: false,
  endedResolve: null,

  showPicture() {
    message.style.display = 'none';
    canvas.style.display = 'block';
    this.fitPicture();
  },

  // The largest whole scale of device pixels that fits, at least 1, centred.
  fitPicture() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / pictureWidth,
                                                  window.innerHeight * ratio / pictureHeight)));
    const width = pictureWidth * scale / ratio;
    const height = pictureHeight * scale / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = Math.round((window.innerWidth - width) / 2) + 'px';
    canvas.style.top = Math.round((window.innerHeight - height) / 2) + 'px';
  },

  requestFrame() {
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => {
      this.frameRequested = false;
      Module._web_draw_frame();
    });
  },

  paint(pixels, width, height) {
    const data = new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, width * height * 4);
    context.putImageData(new ImageData(data, width, height), 0, 0);
    ++this.frames;
    if (this.firstPictureAt === null) this.firstPictureAt = performance.now();
  },

  beep() {},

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
    if (!this.addressTextTaken) {
      this.addressTextTaken = true;
      const name = new URLSearchParams(location.search).get('text');
      if (name) this.currentText = await this.fetchText(name);
    }
    if (this.pendingText) {
      this.currentText = this.pendingText;
      this.pendingText = null;
    }
    if (!this.currentText) return -1;
    this.chosenBytes = this.currentText;
    return this.currentText.length;
  },

  // A text named in the address, from this page's own server only.
  async fetchText(name) {
    const address = new URL(name, location.href);
    try {
      if (address.origin !== location.origin) throw new Error('not on this server');
      const response = await fetch(address);
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      this.say(name + ': ' + error.message + '; showing the sample text');
      return null;
    }
  },

  chooseFile(file) {
    if (!file) return;
    file.arrayBuffer().then(bytes => {
      this.pendingText = new Uint8Array(bytes);
      statusLine.textContent = '';
      if (this.ended) {
        this.endPause();
      } else if (Module._web_request_restart) {
        Module._web_request_restart();
      }
    }, error => this.say(file.name + ': ' + error.message));
  },

  presentationEnded() {
    this.ended = true;
    canvas.style.display = 'none';
    message.textContent = 'The presentation has ended. Press ENTER to start again.';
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

  say(text) {
    statusLine.textContent = text;
    this.showBar();
  },

  showBar() {
    bar.classList.add('shown');
    document.body.classList.remove('fullscreen-idle');
    clearTimeout(this.barTimer);
    this.barTimer = setTimeout(() => {
      bar.classList.remove('shown');
      if (document.fullscreenElement) document.body.classList.add('fullscreen-idle');
    }, barShownMs);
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

  keyDown(event) {
    if (event.code === 'AltRight') this.rightAltHeld = true;
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      this.toggleFullScreen();
      return;
    }
    if (event.code === 'F11') return;  // the browser's own full screen
    if (this.sound === null) this.startSound();
    if (this.ended) {
      if (event.key === 'Enter') this.endPause();
      event.preventDefault();
      return;
    }
    if (!Module._web_key_down) return;
    const rightAlt = this.rightAltHeld || event.getModifierState('AltGraph');
    const modifiers = (event.shiftKey ? modifierBits.shift : 0) |
                      (event.ctrlKey ? modifierBits.ctrl : 0) |
                      (event.altKey && !rightAlt ? modifierBits.leftAlt : 0) |
                      (rightAlt ? modifierBits.rightAlt : 0) |
                      (event.getModifierState('NumLock') ? modifierBits.numLock : 0);
    const code = this.programString(event.code);
    const key = this.programString(event.key);
    const taken = Module._web_key_down(code, key, modifiers);
    Module._free(code);
    Module._free(key);
    // The browser keeps its own shortcuts (Ctrl+R, Ctrl+W) unless the program took the key.
    if (taken || !(event.ctrlKey || event.metaKey)) event.preventDefault();
  },
};

addEventListener('keydown', event => Page.keyDown(event));
addEventListener('keyup', event => {
  if (event.code === 'AltRight') Page.rightAltHeld = false;
});
addEventListener('resize', () => Page.fitPicture());
addEventListener('mousemove', () => Page.showBar());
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
  event.target.blur();
});
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement) document.body.classList.remove('fullscreen-idle');
});
