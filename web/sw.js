// Keeps the whole site (site-files.json lists it) so that the app starts
// without a network after its first visit: every request of the site is
// answered from the cache first, the network only for what is not in it.
// The cache is named after the site's contents; a new site replaces it.
const cacheName = 'addon-app-@CACHE_VERSION@';

// As encodeURIComponent, segment by segment, as the program and page.js
// name the same files.
const sitePath = (path) => path.split('/').map(encodeURIComponent).join('/');

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const listed = await fetch('site-files.json', {cache: 'no-store'});
    if (!listed.ok) throw new Error('site-files.json: HTTP status ' + listed.status);
    const files = (await listed.json()).map(sitePath);
    const cache = await caches.open(cacheName);
    await cache.addAll(['./', ...files].map((file) => new Request(file, {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('addon-app-') && name !== cacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // The page with any settings in its address is the one page.
    const navigation = request.mode === 'navigate';
    const kept = await cache.match(navigation ? './' : request, {ignoreSearch: navigation});
    return kept || fetch(request);
  })());
});
