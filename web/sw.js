// Keeps the whole site (site-files.json lists it) so that the app starts
// without a network after its first visit: every request of the site is
// answered from the cache first, the network only for what is not in it
// (and what the network gives is kept on the way through).
// The cache is named after the site's contents; a new site is a new cache.
// The first copy is made from what the page already fetched (the browser's
// own cache), so a first visit costs its bytes once. A new version is
// fetched anew and waits, while the pages of the old one run on, until a
// page takes it (the person chose to reload) or no old page is left; only
// then is the old cache deleted.
const cacheName = 'addon-app-@CACHE_VERSION@';

// As encodeURIComponent, segment by segment, as the program and page.js
// name the same files.
const sitePath = (path) => path.split('/').map(encodeURIComponent).join('/');

const isOurCache = (name) => name.startsWith('addon-app-');

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const listed = await fetch('site-files.json', {cache: 'no-store'});
    if (!listed.ok) throw new Error('site-files.json: HTTP status ' + listed.status);
    // The page is kept once, as "./" (how it is visited) and as index.html.
    const files = ['./', ...(await listed.json()).map(sitePath).filter((file) => file !== 'index.html')];
    const update = (await caches.keys()).some((name) => isOurCache(name) && name !== cacheName);
    const cache = await caches.open(cacheName);
    // One file at a time: the copy yields to whatever the page fetches.
    for (const file of files) {
      if (await cache.match(file)) continue;
      // A first copy: what the page fetched a moment ago, from the browser's
      // cache; an update: every file asked of the server again.
      const answer = await fetch(new Request(file, {cache: update ? 'no-cache' : 'force-cache'}));
      if (!answer.ok) throw new Error(file + ': HTTP status ' + answer.status);
      await cache.put(file, answer);
    }
    await cache.put('index.html', await cache.match('./'));
    // Nothing older to break: the copy is taken at once.
    if (!update) await self.skipWaiting();
  })());
});

// A page of the old version took the new one (the person chose to reload).
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (isOurCache(name) && name !== cacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // The page with any settings in its address is the one page.
    const navigation = request.mode === 'navigate';
    const kept = await cache.match(navigation ? './' : request, {ignoreSearch: navigation});
    if (kept) return kept;
    const answer = await fetch(request);
    // A file of the site that was not kept yet: kept as it passes.
    if (!navigation && !url.search && answer.ok && answer.type === 'basic')
      event.waitUntil(cache.put(request, answer.clone()).catch(() => undefined));
    return answer;
  })());
});
