// The offline copy and updates, in headless Chromium on 127.0.0.1, on a copy
// of the built site: a first visit fetches each file of the site once (the
// service worker keeps what the page fetched instead of fetching it again);
// a changed site is found on the next visit while the old version keeps its
// cache, the page offers to reload, and the reload runs the new version
// with the old cache gone. The loading screen shows the app's name in the
// display language from the first paint, and a program that cannot be
// fetched is said.
//
//   node web/test_offline.mjs --site build/web/site
import {cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {brotliCompressSync, gzipSync} from 'node:zlib';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {check, launchBrowser, phonePage, runChecks, siteDir, stopServer, waitForState} from './page_helpers.mjs';
import {serve} from './serve.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every request that reaches the server (the page's and its service
// worker's alike), by path, with how many times.
function countRequests(server) {
  const counts = new Map();
  server.on('request', (request) => {
    const name = new URL(request.url, 'http://x').pathname;
    counts.set(name, (counts.get(name) || 0) + 1);
  });
  return counts;
}

// The caches the origin keeps, by name.
const cacheNames = (page) => page.evaluate(() => caches.keys());

// How long until `ready()` holds, polled; whether it did within `ms`.
async function until(ready, ms) {
  const end = Date.now() + ms;
  for (;;) {
    if (await ready()) return true;
    if (Date.now() > end) return false;
    await sleep(100);
  }
}

async function main() {
  const work = mkdtempSync(path.join(tmpdir(), 'addon-web-offline-'));
  const site = path.join(work, 'site');
  cpSync(siteDir, site, {recursive: true});
  // Each part on a server of its own: an origin of its own, with no worker of another part.
  const first = await serve(site, 0);
  let server = null;
  const browser = await launchBrowser(path.join(work, 'profile'));
  try {
    // --- the loading screen: the app's name in the display language, before the program runs.
    const early = await phonePage(browser, {
      before: () => {
        Object.defineProperty(navigator, 'language', {get: () => 'ru-RU'});
      },
    });
    await early.setRequestInterception(true);
    // The program is held back: what shows is the page's own HTML and CSS.
    early.on('request', (request) => {
      if (request.url().endsWith('.wasm')) return; // never answered
      request.continue();
    });
    await early.goto(`http://127.0.0.1:${first.address().port}/`, {waitUntil: 'domcontentloaded'});
    await sleep(500);
    const loading = await early.evaluate(() => {
      const box = document.getElementById('loading');
      const name = document.getElementById('loading-name');
      const progress = document.getElementById('loading-text');
      return {shown: !!box && !box.hidden && box.getBoundingClientRect().height > 0, name: name && name.textContent,
        lang: document.documentElement.lang, progress: progress && progress.textContent};
    });
    check('the loading screen shows the app\'s name in the browser\'s language before the program runs',
      loading.shown && loading.name === 'Каталог дополнений' && loading.lang === 'ru', JSON.stringify(loading));
    // The page's script has come (the program has not): its bytes are counted, in the same language.
    check('... with the bytes received so far', /^\d+\.\d МБ получено$/.test(loading.progress || ''),
      JSON.stringify(loading.progress));
    await early.close();
    await stopServer(first);

    // --- a program that cannot be fetched: said, at a phone's width, in the language the address asks.
    const missing = await serve(site, 0, {hidden: ['addon-app.wasm']});
    const broken = await phonePage(browser);
    await broken.setViewport({width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    await broken.goto(`http://127.0.0.1:${missing.address().port}/?language=es`, {waitUntil: 'load'});
    const said = await until(() => broken.evaluate(() => !document.getElementById('failure').hidden), 10000);
    const failure = await broken.evaluate(() => {
      const box = document.getElementById('failure');
      return {text: box.textContent, width: box.getBoundingClientRect().width,
        loading: !!document.getElementById('loading') && !document.getElementById('loading').hidden};
    });
    check('a program that cannot be fetched is said, in the asked language, within a 360 px screen',
      said && /addon-app\.wasm/.test(failure.text) && /No se pudo cargar/.test(failure.text) &&
        failure.width <= 360 && !failure.loading, JSON.stringify(failure));
    await broken.close();
    await stopServer(missing);

    // --- the first visit: each file fetched once, the page's and the worker's together.
    server = await serve(site, 0);
    const origin = `http://127.0.0.1:${server.address().port}/`;
    const page = await phonePage(browser);
    const counts = countRequests(server);
    await page.goto(origin, {waitUntil: 'load'});
    let s = await waitForState(page, (x) => x.drawn > 0, 20);
    check('the first visit draws the app', s.ok);
    const kept = await until(async () => {
      const names = await cacheNames(page);
      if (names.length !== 1) return false;
      return page.evaluate(async (name) => {
        const list = await (await fetch('site-files.json', {cache: 'no-store'})).json();
        const cache = await caches.open(name);
        return (await cache.keys()).length >= list.length + 1;
      }, names[0]);
    }, 20000);
    check('the service worker keeps the whole site', kept);
    await sleep(500);
    // The test's own looks at the file list aside, and the tab's icon, which
    // the browser fetches for itself beside the page's cache.
    const twice = [...counts].filter(([name, n]) => n > 1 && name !== '/site-files.json' && !name.startsWith('/icons/'));
    check('a first visit fetches each file of the site once', twice.length === 0 && counts.has('/addon-app.wasm'),
      JSON.stringify([...counts]));
    const firstCaches = await cacheNames(page);

    // --- a new version of the site: a changed scene, a new cache name.
    const worker = readFileSync(path.join(site, 'sw.js'), 'utf8');
    const newName = 'addon-app-0000feedfacecafe';
    // As a new build would: each changed file with its compressed copies anew.
    const rewrite = (name, text) => {
      const file = path.join(site, name);
      writeFileSync(file, text);
      if (existsSync(file + '.br')) writeFileSync(file + '.br', brotliCompressSync(text));
      if (existsSync(file + '.gz')) writeFileSync(file + '.gz', gzipSync(text));
    };
    rewrite('sw.js', worker.replace(/addon-app-[0-9a-f]+/, newName));
    rewrite('index.html', readFileSync(path.join(site, 'index.html'), 'utf8').replace('<title>', '<title>New '));
    await page.reload({waitUntil: 'load'});
    s = await waitForState(page, (x) => x.drawn > 0, 20);
    const offered = await until(() => page.evaluate(() => {
      const update = document.getElementById('update');
      return !!update && !update.hidden;
    }), 20000);
    const during = {title: await page.title(), caches: await cacheNames(page)};
    check('the next visit finds the new version and offers to reload', offered, JSON.stringify(during));
    check('... while the old page runs on its own cache, still kept',
      s.ok && !during.title.startsWith('New ') && during.caches.includes(firstCaches[0]), JSON.stringify(during));
    if (offered)
      await Promise.all([page.waitForNavigation({waitUntil: 'load', timeout: 20000}), page.click('#update-button')]);
    else await page.reload({waitUntil: 'load'});
    s = await waitForState(page, (x) => x.drawn > 0, 20);
    const after = {title: await page.title(), caches: await cacheNames(page)};
    check('the reload runs the new version, with the old cache gone',
      s.ok && after.title.startsWith('New ') && JSON.stringify(after.caches) === JSON.stringify([newName]),
      JSON.stringify(after));

    // --- and it starts without the server, from the new copy.
    await stopServer(server);
    server = null;
    await page.reload({waitUntil: 'load'});
    s = await waitForState(page, (x) => x.drawn > 0, 20);
    check('the new version starts offline', s.ok && (await page.title()).startsWith('New '));
  } finally {
    await browser.close();
    if (server) await stopServer(server);
    rmSync(work, {recursive: true, force: true});
  }
}

await runChecks(main);
