// The texts the page keeps for offline use: one named in the address, and one dropped or opened,
// for a reload of its tab; and the service worker's registration, which keeps the page's own
// files (service_worker.js). Adds to `Page` (page.js).
'use strict';

// The page keeps the texts it presents in this store, for offline use; of the dropped or opened
// ones only the newest few.
const textStore = 'sunvarolmi-texts';
const keptChosenPrefix = 'kept-text/';
const keptChosenCount = 3;

Object.assign(Page, {
  // The server's answer, or without a network the copy kept when it last answered: the page
  // keeps the text itself, as the host's caching rules (no-cache, no-store) would not, and on a
  // first visit it is fetched before the service worker sees the page's requests.
  async fetchOrKept(address) {
    try {
      return await fetch(address);
    } catch (error) {
      const kept = await this.keptResponse(address.href);
      if (kept) return kept;
      throw error;
    }
  },

  // Keeps a copy of the bytes now (the program takes the array itself later); where the browser
  // keeps nothing (a page served over plain HTTP from another machine) the text is not kept.
  keepText(address, bytes) {
    if (!self.caches) return Promise.resolve();
    const copy = new Response(bytes);
    return caches.open(textStore).then(cache => cache.put(address, copy)).catch(() => {});
  },

  // A dropped or opened text is kept for a reload of its tab, online or not: the history entry
  // names its copy, and the address no longer names another text (a ?text= or a share link), so
  // a new address presents its own text. Older copies go.
  keepChosen(bytes) {
    const address = new URL(keptChosenPrefix + Date.now(), location.href).href;
    this.keepText(address, bytes).then(async () => {
      const shown = new URL(location.href);
      shown.searchParams.delete('text');
      if (shown.hash.startsWith('#t=')) shown.hash = '';
      history.replaceState({ ...history.state, keptText: address }, '', shown.href);
      const cache = await caches.open(textStore);
      const copies = (await cache.keys()).filter(request => request.url.includes(keptChosenPrefix))
          .sort((a, b) => a.url.localeCompare(b.url, 'en', { numeric: true }));
      for (const old of copies.slice(0, -keptChosenCount))
        if (old.url !== address) await cache.delete(old);
    }).catch(() => {});
  },

  // The text this tab had dropped or opened before it was reloaded, or null.
  async keptChosen() {
    const address = history.state && history.state.keptText;
    const kept = address && await this.keptResponse(address);
    return kept ? new Uint8Array(await kept.arrayBuffer()) : null;
  },

  async keptResponse(address) {
    if (!self.caches) return null;
    try {
      return (await (await caches.open(textStore)).match(address)) || null;
    } catch {
      return null;
    }
  },

  // Registered once the program runs: the worker's first copies of the page's files are then the
  // ones the browser has just fetched (service_worker.js).
  registerWorker() {
    if ('serviceWorker' in navigator && location.protocol !== 'file:')
      navigator.serviceWorker.register('service_worker.js').catch(() => {});
  },
});
