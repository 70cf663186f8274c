// The browser build's figures, in headless Chromium at a phone's size on
// 127.0.0.1: the site's size without its assets (gzip), the first frame
// after a warm navigation, the page's work per frame on the main screen,
// the canvas draws of an idle main screen, and a 10 MB pack's export to the
// data folder and its hand-over as a download. Then first visits on
// throttled links (firstVisits): each in a new profile, with Chrome's own
// network and CPU emulation, median of --runs.
//
//   node bench/web_bench.mjs [--site build/web/site] [--pack-mb 10] [--runs 5] [--only first-visits]
import {cpSync, existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {randomBytes} from 'node:crypto';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {gzipSync} from 'node:zlib';
import {
  dismissRating, launchBrowser, option, phonePage, siteDir, state, stopServer, tapButton, toExportScreen,
  waitForState as waitUntil,
} from '../web/page_helpers.mjs';
import {serve} from '../web/serve.mjs';

const pack = '1_Realistic_Torch.mcaddon';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function report(what, figure, target) {
  console.log(`${what}: ${figure}${target ? ` (target ${target})` : ''}`);
}


async function waitForState(page, ready, seconds) {
  const waited = await waitUntil(page, ready, seconds, 20);
  if (!waited.ok) throw new Error(`waited ${seconds} s in vain; last state ${JSON.stringify(waited.state)}`);
  return waited.state;
}


// When the first frame was drawn, in ms since the navigation started: looked
// for on every animation frame, before the page's own scripts run.
function watchFirstFrame() {
  const look = () => {
    if (window.addonApp && window.addonApp.state().drawn > 0) {
      window.__firstFrame = performance.now();
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// When the page handed a download to the browser (its link clicked), in the page's clock.
function watchDownloads() {
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.hasAttribute('download')) window.__handedOver = performance.now();
    return click.apply(this, arguments);
  };
}

async function main() {
  // --- size: what a first visit fetches besides the assets and scenes.
  const font = ['fonts/DejaVuSans.woff2', 'fonts/DejaVuSans.ttf'].find((name) => existsSync(path.join(siteDir, name)));
  const parts = ['index.html', 'addon-app.js', 'addon-app.wasm', font];
  let raw = 0, packed = 0;
  for (const part of parts) {
    const bytes = readFileSync(path.join(siteDir, part));
    raw += bytes.length;
    packed += gzipSync(bytes, {level: 9}).length;
  }
  report('site without assets (wasm + js + html + font)', `${(packed / 1024).toFixed(0)} KB gzip, ` +
    `${(raw / 1024).toFixed(0)} KB raw`);

  // A copy of the site whose first pack is 10 MB.
  const work = path.join(tmpdir(), `addon-web-bench-${process.pid}`);
  const site = path.join(work, 'site');
  const downloads = path.join(work, 'downloads');
  cpSync(siteDir, site, {recursive: true});
  mkdirSync(downloads, {recursive: true});
  // Zero keeps the shipped pack: what the app's own steps take apart from the copying.
  const packMb = Number(option('pack-mb', '10'));
  if (packMb > 0) writeFileSync(path.join(site, 'assets', pack), randomBytes(packMb * 1024 * 1024));
  const packSize = statSync(path.join(site, 'assets', pack)).size;

  const server = await serve(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchBrowser(path.join(work, 'profile'));
  try {
    // --- the first frame, warm: the site visited once already.
    const page = await phonePage(browser, {downloads, before: watchFirstFrame});
    await page.evaluateOnNewDocument(watchDownloads);
    await page.goto(origin, {waitUntil: 'load'});
    await page.waitForFunction(() => window.__firstFrame !== undefined, {timeout: 30000});
    const firsts = [];
    for (let round = 0; round < 5; round += 1) {
      await page.goto(origin, {waitUntil: 'load'});
      await page.waitForFunction(() => window.__firstFrame !== undefined, {timeout: 30000});
      firsts.push(await page.evaluate(() => window.__firstFrame));
    }
    firsts.sort((a, b) => a - b);
    report('first frame after navigation, warm (median of 5)', `${firsts[2].toFixed(0)} ms`, 'under 1000 ms');

    // --- the main screen, on real time once its start-up is over.
    await page.goto(`${origin}?scene=2&ads=instant`, {waitUntil: 'load'});
    // Its start-up is over after some 15 s of app time; app time moves only
    // with frames, which an idle page no longer runs.
    await waitForState(page, (s) => s.scene === 2 && s.shown.includes('main/s2'), 30);
    await sleep(16000);
    await dismissRating(page);
    await sleep(1000);
    const before = await state(page);
    await sleep(5000);
    const after = await state(page);
    const frames = after.frames - before.frames;
    report('page work per frame on the main screen (logic + layout + canvas calls)',
      `${((after.frameMsTotal - before.frameMsTotal) / Math.max(1, frames)).toFixed(3)} ms mean over ${frames} frames`,
      'under 2 ms');
    report('canvas draws in 5 s of an idle main screen', `${after.drawn - before.drawn}`, '0');
    // The page's main thread over 10 s of the idle catalogue: its frames and
    // its busy time (Chromium's TaskDuration metric) as a share of a core.
    const metrics = await page.createCDPSession();
    await metrics.send('Performance.enable');
    const busy = async () => (await metrics.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
    const idleFrom = await state(page);
    const busyFrom = await busy();
    await sleep(10000);
    const busyShare = ((await busy()) - busyFrom) / 10;
    report('frames in 10 s of an idle main screen', `${(await state(page)).frames - idleFrom.frames}`, '0');
    report('main thread busy in 10 s of an idle main screen', `${(busyShare * 100).toFixed(2)} % of a core`,
      'under 0.5 %');

    // --- the 10 MB pack: from the export screen's open button to the whole download.
    await toExportScreen(page);
    await waitForState(page, (x) => x.buttons['main/s8/open'], 1);
    const file = path.join(downloads, pack);
    const tapped = await page.evaluate(() => {
      window.__handedOver = undefined;
      return performance.now();
    });
    const started = Date.now();
    await tapButton(page, 'main/s8/open');
    while (!(existsSync(file) && statSync(file).size === packSize)) {
      if (Date.now() - started > 20000) throw new Error('the pack was not handed over in 20 s');
      await sleep(5);
    }
    const landed = Date.now() - started;
    const handedOver = await page.evaluate(() => window.__handedOver);
    report(`${(packSize / 1048576).toFixed(1)} MB pack exported to the data folder and handed over as a download`,
      `${(handedOver - tapped).toFixed(0)} ms tap to hand-over in the page`, 'under 500 ms');
    report('  ... and until the whole file is in the downloads folder', `${landed} ms`);
  } finally {
    await browser.close();
    await stopServer(server);
    rmSync(work, {recursive: true, force: true});
  }
}

// The links of a first visit: Chrome's emulation of a slow phone network
// (throughput in bytes per second, latency in ms) with the CPU 4 times slower.
const links = [
  {name: 'unthrottled, CPU x1', cpu: 1},
  {name: 'slow 4G (1.6 Mbit/s, 150 ms), CPU x4', cpu: 4, latency: 150, down: 1.6e6 / 8, up: 750e3 / 8},
  {name: '3G (400 kbit/s, 400 ms), CPU x4', cpu: 4, latency: 400, down: 400e3 / 8, up: 400e3 / 8},
];

// First paint, first paint with content and first app frame of one visit
// in a new profile, and the bytes it cost: those the page fetched itself
// (its own responses, not the worker's) and all that the server sent, the
// worker's filling of its cache included, until the server had been quiet
// for 2 s once the app drew.
async function firstVisit(origin, link, sent, work) {
  const profile = path.join(work, `visit-${Date.now()}-${Math.random().toString(16).slice(2)}`);
  const browser = await launchBrowser(profile);
  try {
    const page = await phonePage(browser, {before: watchFirstFrame});
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    if (link.latency)
      await session.send('Network.emulateNetworkConditions', {
        offline: false, latency: link.latency, downloadThroughput: link.down, uploadThroughput: link.up,
      });
    await session.send('Emulation.setCPUThrottlingRate', {rate: link.cpu});
    let pageBytes = 0;
    const fromWorker = new Set();
    session.on('Network.responseReceived', (event) => {
      if (event.response.fromServiceWorker) fromWorker.add(event.requestId);
    });
    session.on('Network.loadingFinished', (event) => {
      if (!fromWorker.has(event.requestId)) pageBytes += event.encodedDataLength;
    });
    const before = sent();
    await page.goto(origin, {waitUntil: 'domcontentloaded', timeout: 120000});
    await page.waitForFunction(() => window.__firstFrame !== undefined, {timeout: 120000, polling: 50});
    let last = sent();
    let quietSince = Date.now();
    for (const until = Date.now() + 60000; Date.now() < until && Date.now() - quietSince < 2000;) {
      await sleep(100);
      if (sent() !== last) {
        last = sent();
        quietSince = Date.now();
      }
    }
    const times = await page.evaluate(() => {
      const paint = (name) => (performance.getEntriesByName(name)[0] || {}).startTime;
      return {paint: paint('first-paint'), content: paint('first-contentful-paint'), frame: window.__firstFrame};
    });
    return {...times, pageBytes, allBytes: last - before};
  } finally {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }
}

async function firstVisits() {
  const runs = Number(option('runs', '5'));
  const work = path.join(tmpdir(), `addon-web-visits-${process.pid}`);
  mkdirSync(work, {recursive: true});
  const server = await serve(siteDir, 0);
  // Every byte the server wrote, headers included, on every connection.
  let closed = 0;
  const open = new Set();
  server.on('connection', (socket) => {
    open.add(socket);
    socket.on('close', () => {
      closed += socket.bytesWritten;
      open.delete(socket);
    });
  });
  const sent = () => closed + [...open].reduce((sum, socket) => sum + socket.bytesWritten, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const ms = (value) => (value === undefined ? 'none' : `${value.toFixed(0)} ms`);
  try {
    for (const link of links) {
      const visits = [];
      for (let run = 0; run < runs; run += 1) visits.push(await firstVisit(origin, link, sent, work));
      const pick = (key) => median(visits.map((visit) => (visit[key] === undefined ? Infinity : visit[key])));
      report(`first visit, ${link.name}, median of ${runs}`,
        `first paint ${ms(pick('paint'))}, first content ${ms(pick('content'))}, first app frame ${ms(pick('frame'))}, ` +
        `${(pick('pageBytes') / 1e6).toFixed(2)} MB by the page, ${(pick('allBytes') / 1e6).toFixed(2)} MB sent in all`);
    }
  } finally {
    await stopServer(server);
    rmSync(work, {recursive: true, force: true});
  }
}

if (option('only', '') !== 'first-visits') await main();
await firstVisits();
