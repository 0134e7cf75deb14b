// The page's service worker: it keeps the page's own files, so that once loaded the page loads
// and presents with the network off. Each request goes to the network first, past the browser's
// HTTP cache, so a new build is taken as soon as it is served even where the host gives its
// files a long life; its answer replaces the kept copy, and without a network the kept copy
// answers. The texts the page presents are kept by the page itself (kept_texts.js), found here too.
'use strict';

const store = 'sunvarolmi-page';
const pageFiles = ['index.html', 'page.js', 'kept_texts.js', 'share_link.js',
                   'touch_and_buttons.js', 'sunvarolmi.js', 'sunvarolmi.wasm', 'manifest.webmanifest',
                   'icons/192x192/apps/sunvarolmi.png', 'icons/512x512/apps/sunvarolmi.png'];
// Not fetched at install: the browser fetches the tab's small icon on a path of its own, often
// after the worker has started, so a copy then would be a second download. It is kept as it
// passes instead, and until then an offline tab gets a plain "not found" for it, not a failed
// load.
const tabIcon = 'icons/32x32/apps/sunvarolmi.png';
const scope = self.registration.scope;
const pageAddresses = new Set(pageFiles.concat(tabIcon).map(name => new URL(name, scope).href));
const tabIconAddress = new URL(tabIcon, scope).href;

// The page registers this worker once it has loaded and started, so on a first visit its files
// are the ones the browser has just fetched: taken from its HTTP cache, however stale the host
// says they are, they are not downloaded a second time. A new worker of a later build fetches
// them afresh.
self.addEventListener('install', event => {
  const first = !self.registration.active;
  event.waitUntil((async () => {
    const cache = await caches.open(store);
    await Promise.all(pageFiles.map(async name => {
      const response = first ? await firstCopy(name) : await fetch(name, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      await cache.put(name, response);
    }));
    await self.skipWaiting();
  })());
});

// The browser's copy of a file; the page itself is in it under the address it was opened at (the
// folder's, or one with ?text=).
async function firstCopy(name) {
  if (name === 'index.html') {
    for (const client of await self.clients.matchAll({ type: 'window', includeUncontrolled: true })) {
      if (pageFileOf(client) !== new URL(name, scope).href) continue;
      const copy = await fetch(client.url, { cache: 'only-if-cached', mode: 'same-origin' })
          .catch(() => null);
      if (copy && copy.ok) return copy;
    }
  }
  return fetch(name, { cache: 'force-cache' });
}

self.addEventListener('activate', event => event.waitUntil(self.clients.claim()));

// The page's own file that a request (or a client) asks for, by its address without the query
// (the page's address may carry ?text=; the folder's address is index.html), or null.
function pageFileOf(request) {
  const address = new URL(request.url);
  address.search = '';
  address.hash = '';
  if (address.href === scope) address.href = new URL('index.html', scope).href;
  return pageAddresses.has(address.href) ? address.href : null;
}

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  const pageFile = pageFileOf(request);
  event.respondWith((async () => {
    try {
      const response = await fetch(request, { cache: 'no-cache' });
      // Kept while the page already reads the answer, so the program streams in as it arrives.
      if (response.ok && pageFile) {
        const copy = response.clone();
        event.waitUntil(caches.open(store).then(cache => cache.put(pageFile, copy)));
      }
      return response;
    } catch (error) {
      const kept = await caches.match(pageFile || request);
      if (kept) return kept;
      if (pageFile === tabIconAddress) return new Response(null, { status: 404 });
      throw error;
    }
  })());
});
