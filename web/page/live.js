// Following a broadcast talk: index.html#live=SUBSCRIBER-URL subscribes to the talk's messages
// through the browser's own EventSource (nchan's eventsource subscriber) and hands them to the
// follower's presenter (web/web_live.cpp), which types the talk on its live clock. The messages
// may come twice or out of order (an engine that lost its buffer gets the whole talk again, a
// connection that drops resumes): each names the place of its keys, and the page keeps them by
// place, handing over only keys known without a gap from the first. The viewer's own keys steer
// nothing; a tap or a key starts the page's sound (as browsers require), which then plays the
// talk's clicks. The page says when the talk has ended.
'use strict';

Page.live = (() => {
  const reconnectMs = 500;
  const liveSoundRate = 48000;     // the rate the follower's clock renders the clicks at
  const soundLeadSeconds = 0.05;   // how far ahead a stretch after a gap is placed
  const prefix = '#live=';
  if (!location.hash.startsWith(prefix)) return null;
  let address = null;
  try {
    address = new URL(decodeURIComponent(location.hash.slice(prefix.length)), location.href);
  } catch {}
  const live = {
    address,
    options: null,      // the talk's options (speed, clicks, title, ...), from its first message
    bytes: null,        // the talk's text
    keys: [],           // the key lines by their place in the talk
    known: 0,           // keys known without a gap from the first
    handed: 0,          // keys handed to the presenter
    untilNs: 0,         // every key up to this moment of the talk is known
    over: false,        // the talk's end is known
    pending: [],        // messages whose keys are not all known yet
    running: false,     // the presenter follows
    received: 0,        // characters of messages received, for the measurements
    messages: 0,
    talkResolve: null,
    source: null,

    say(text) {
      message.textContent = text;
      message.style.display = 'block';
    },

    start() {
      if (!this.address || !['http:', 'https:'].includes(this.address.protocol)) {
        this.say('This link names no talk to follow: #live= wants an http or https address.');
        return;
      }
      this.say('Waiting for the talk to start...');
      this.subscribe();
    },

    // A connection that fails is opened afresh, from the oldest message the engine holds: one
    // that lost its buffer while the connection was down has been given the whole talk again,
    // under new message ids, and the keys already here are simply found again.
    subscribe() {
      this.source = new EventSource(this.address.href);
      this.source.onmessage = event => this.take(event.data);
      this.source.onerror = () => {
        this.source.close();
        setTimeout(() => { if (this.source) this.subscribe(); }, reconnectMs);
      };
    },

    // One message of the talk.
    take(data) {
      this.received += data.length;
      ++this.messages;
      let news;
      try {
        news = JSON.parse(data);
      } catch {
        return;
      }
      if (news.talk && !this.options) {
        this.options = news.talk;
        this.bytes = Uint8Array.from(atob(news.talk.text || ''), c => c.charCodeAt(0));
        if (this.talkResolve) this.talkResolve();
      }
      const first = Number(news.k) || 0;
      (Array.isArray(news.keys) ? news.keys : []).forEach((line, i) => {
        if (this.keys[first + i] === undefined) this.keys[first + i] = String(line);
      });
      this.pending.push(news);
      while (this.keys[this.known] !== undefined) ++this.known;
      this.pending = this.pending.filter(waiting => {
        const last = (Number(waiting.k) || 0) + (Array.isArray(waiting.keys) ? waiting.keys.length : 0);
        if (last > this.known) return true;
        this.untilNs = Math.max(this.untilNs, Number(waiting.until_ns) || 0);
        if (waiting.end) this.over = true;
        return false;
      });
      this.hand();
    },

    // Hands the presenter the keys known since the last time, and the moment known.
    hand() {
      if (!this.running || !Module._web_live_news) return;
      const lines = this.keys.slice(this.handed, this.known).map(line => line + '\n').join('');
      const text = Page.programString(lines);
      const taken = Module._web_live_news(text, this.untilNs, this.over ? 1 : 0);
      Module._free(text);
      if (taken === 1) this.handed = this.known;
      const resolve = Page.liveNewsWaiter;
      Page.liveNewsWaiter = null;
      if (resolve) resolve();
    },

    // Resolves with the talk once its first message has come.
    async talk() {
      if (!this.options) await new Promise(resolve => { this.talkResolve = resolve; });
      message.style.display = 'none';
      return { bytes: this.bytes };
    },

    // The clicks of a stretch of the talk, `count` samples at 48 kHz from `pointer`, played
    // right after the stretch before; after a gap, a moment from now.
    soundPeak: 0,
    soundAt: 0,
    play(pointer, count) {
      const sound = Page.sound;
      if (!sound || sound.state !== 'running' || count <= 0) return;
      const buffer = sound.createBuffer(1, count, liveSoundRate);
      const out = buffer.getChannelData(0);
      const samples = Module.HEAP16.subarray(pointer >> 1, (pointer >> 1) + count);
      for (let i = 0; i < count; ++i) {
        out[i] = samples[i] / 32768;
        this.soundPeak = Math.max(this.soundPeak, Math.abs(out[i]));
      }
      const node = sound.createBufferSource();
      node.buffer = buffer;
      node.connect(sound.destination);
      if (this.soundAt < sound.currentTime) this.soundAt = sound.currentTime + soundLeadSeconds;
      node.start(this.soundAt);
      this.soundAt += count / liveSoundRate;
    },

    started() {
      this.running = true;
      this.hand();
    },

    ended() {
      if (this.source) this.source.close();
      this.source = null;
      canvas.style.display = 'none';
      this.say('The talk has ended.');
      return new Promise(() => {});
    },
  };
  return live;
})();

if (Page.live) Page.live.start();
