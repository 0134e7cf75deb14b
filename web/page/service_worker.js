// The page's service worker: it keeps the page's own files, so that once loaded the page loads
// and presents with the network off. Each request goes to the network first, so a new build is
// taken as soon as it is served, and its answer replaces the kept copy; without a network the
// kept copy answers.
'use strict';

const store = 'sunvarolmi-page';
const pageFiles = ['./', 'index.html', 'page.js', 'share_link.js', 'touch_and_buttons.js',
                   'sunvarolmi.js', 'sunvarolmi.wasm', 'manifest.webmanifest',
                   'icons/32x32/apps/sunvarolmi.png',
                   'icons/192x192/apps/sunvarolmi.png', 'icons/512x512/apps/sunvarolmi.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(store).then(cache => cache.addAll(pageFiles))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(store);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (error) {
      // The page's address may carry ?text=; the page itself is the same file.
      const kept = await cache.match(request) ||
                   (request.mode === 'navigate' && await cache.match(request, { ignoreSearch: true }));
      if (kept) return kept;
      throw error;
    }
  })());
});
