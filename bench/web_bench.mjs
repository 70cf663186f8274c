// The browser build's figures, in headless Chromium at a phone's size on
// 127.0.0.1: the site's size without its assets (gzip), the first frame
// after a warm navigation, the page's work per frame on the main screen,
// the canvas draws of an idle main screen, and a 10 MB pack's export to the
// data folder and its hand-over as a download.
//
//   node bench/web_bench.mjs [--site build/web/site] [--pack-mb 10]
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
  const parts = ['index.html', 'addon-app.js', 'addon-app.wasm', 'fonts/DejaVuSans.ttf'];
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

await main();
