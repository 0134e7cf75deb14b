// The page's share links: the text presented, its speed and its click state carried in the
// part of the address after '#' (the text as UTF-8, raw deflate, base64url), made by Copy link and
// opened when the page loads on one or the address changes to one. Adds to `Page` (page.js).
'use strict';

// A share link: the part after '#' at most this long, its text at most linkTextLimit bytes.
const linkLimit = 65536;
const linkTextLimit = 1024 * 1024;

function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('not base64url');
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function deflateRaw(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The inflated bytes, refused once they pass `limit`.
async function inflateRaw(bytes, limit) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'))
      .getReader();
  const parts = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.length;
    if (total > limit) {
      reader.cancel().catch(() => {});
      throw new Error(`its text is longer than ${mebibytes(limit)}`);
    }
    parts.push(value);
  }
  const whole = new Uint8Array(total);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

// A text file's bytes as UTF-8: UTF-8 or UTF-16 by their marks or by being valid UTF-8,
// otherwise taken as Latin-1.
function textAsUtf8(bytes) {
  if (bytes[0] === 0xff && bytes[1] === 0xfe)
    return new TextEncoder().encode(new TextDecoder('utf-16le').decode(bytes.subarray(2)));
  if (bytes[0] === 0xfe && bytes[1] === 0xff)
    return new TextEncoder().encode(new TextDecoder('utf-16be').decode(bytes.subarray(2)));
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return bytes;
  } catch {
    return new TextEncoder().encode(new TextDecoder('iso-8859-1').decode(bytes));
  }
}

Object.assign(Page, {
  lastLink: null,        // the share link last made
  linkTitle: null,       // the header's title and author a share link gave (&title=, &author=)
  linkAuthor: null,
  linkLanguage: null,    // the language a share link asks for (&lang=); null: the browser's

  // The languages the header and the prompts speak, best first, as gettext lists them
  // ("fi_FI:en"): the link's, else the browser's.
  languages() {
    const asked = this.linkLanguage !== null ? [this.linkLanguage] : (navigator.languages || []);
    return asked.map(language => language.replace(/-/g, '_')).join(':');
  },

  // The text of a share link (the part after '#'), and its speed and click state; null after
  // the message, once dismissed, when the link is too long or does not decode.
  async linkText(fragment) {
    try {
      if (fragment.length > linkLimit)
        throw new Error(`it is ${fragment.length} characters long, more than the ${linkLimit} a link may have`);
      const fields = new URLSearchParams(fragment);
      const speed = fields.get('speed');
      if (speed !== null) {
        if (!/^\d+$/.test(speed) || Number(speed) < 50 || Number(speed) > 2560)
          throw new Error(`its speed "${speed}" is not a whole number from 50 to 2560`);
        this.startSpeed = Number(speed);
      }
      this.startClicks = fields.get('clicks') === '1';
      this.linkTitle = fields.get('title');
      this.linkAuthor = fields.get('author');
      const language = fields.get('lang');
      if (language !== null && !/^[A-Za-z0-9_.@-]{1,32}$/.test(language))
        throw new Error(`its language "${language}" is not a language's code such as fi or pt-BR`);
      this.linkLanguage = language;
      let bytes;
      try {
        bytes = await inflateRaw(fromBase64Url(fields.get('t') || ''), linkTextLimit);
      } catch (error) {
        if (error.message.startsWith('its text')) throw error;
        throw new Error('its text does not decode (it may have been cut short)');
      }
      try {
        new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      } catch {
        throw new Error('its text is not UTF-8');
      }
      return bytes;
    } catch (error) {
      this.startSpeed = 0;
      this.startClicks = false;
      await this.notify('This share link cannot be presented: ' + error.message + '.');
      return null;
    }
  },

  async openLink() {
    const bytes = await this.linkText(location.hash.slice(1));
    if (bytes) {
      const speed = this.startSpeed;
      const clicks = this.startClicks;
      const [title, author] = [this.linkTitle, this.linkAuthor];
      this.choose(bytes);
      this.startSpeed = speed;
      this.startClicks = clicks;
      [this.linkTitle, this.linkAuthor] = [title, author];
    }
  },

  // The share link of the text presented, at the speed and click state of now.
  async makeLink() {
    let bytes = this.currentText;
    if (!bytes) {
      const at = Module._web_sample_bytes();
      bytes = Module.HEAPU8.slice(at, at + Module._web_sample_length());
    }
    const utf8 = textAsUtf8(bytes);
    if (utf8.length > linkTextLimit)
      throw new Error(`the text is ${mebibytes(utf8.length)}; a link holds at most ${mebibytes(linkTextLimit)}`);
    let fragment = 't=' + toBase64Url(await deflateRaw(utf8));
    const speed = Module._web_current_speed ? Module._web_current_speed() : 0;
    if (speed > 0) fragment += '&speed=' + speed;
    if (Module._web_clicks_on && Module._web_clicks_on()) fragment += '&clicks=1';
    for (const [name, value] of [['title', this.linkTitle], ['author', this.linkAuthor],
                                 ['lang', this.linkLanguage]]) {
      if (value !== null) fragment += '&' + name + '=' + encodeURIComponent(value);
    }
    if (fragment.length > linkLimit)
      throw new Error(`its link would be ${fragment.length} characters; at most ${linkLimit} work`);
    return location.origin + location.pathname + '#' + fragment;
  },

  async copyLink() {
    try {
      this.lastLink = await this.makeLink();
    } catch (error) {
      this.notify('No link for this text: ' + error.message + '.');
      return;
    }
    try {
      await navigator.clipboard.writeText(this.lastLink);
      this.flash('The link is copied.');
    } catch {
      this.notify('Copy this link: ' + this.lastLink);
    }
  },

  flash(text) {
    const button = document.getElementById('copy-link');
    button.textContent = text;
    setTimeout(() => { button.textContent = 'Copy link'; }, 2000);
  },
});

addEventListener('hashchange', () => {
  if (location.hash.startsWith('#t=')) Page.openLink();
});
document.getElementById('copy-link').addEventListener('click', () => Page.copyLink());
