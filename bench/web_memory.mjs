// The page's memory over many installs, in headless Chromium at a phone's
// size on 127.0.0.1: a copy of the site whose first pack is --pack-mb MB,
// installed --installs times from the catalogue to the export screen's open
// button, each handed over as a download. The renderer processes' resident
// memory (VmRSS in /proc, summed over Chromium's renderers) is printed at the
// start, after the first install, after the installs, and again after
// --settle seconds; then the bytes of blobs the browser process still keeps
// (the downloads'), from Chromium's memory dump. --gc 1: and once more after
// a full collection of the page's JavaScript; --dump 1: the page's files
// (size and capacity), open streams and fetches held, and the size of the
// program's memory, after the installs. --watch-network 1: with the driver's
// watch on the page's network, as the browser tests have it elsewhere; it
// keeps a copy of each response body in the renderer (base64, up to about
// 200 MB: the renderer's partition_alloc/partitions/buffer in the memory
// dump), which a visitor's browser has not.
//
//   node bench/web_memory.mjs [--site build/web/site] [--pack-mb 10] [--installs 20] [--settle 10] [--gc 1] [--dump 1]
//                             [--watch-network 1]
import {cpSync, mkdirSync, rmSync, writeFileSync} from 'node:fs';
import {randomBytes} from 'node:crypto';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  backToCatalogue, installAndDownload, launchBrowser, memoryDump, option, phonePage, rendererMb, siteDir, stopServer,
  waitForState,
} from '../web/page_helpers.mjs';
import {serve} from '../web/serve.mjs';

const pack = '1_Realistic_Torch.mcaddon';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const packMb = Number(option('pack-mb', '10'));
  const installs = Number(option('installs', '20'));
  const settle = Number(option('settle', '10'));
  const work = path.join(tmpdir(), `addon-web-memory-${process.pid}`);
  const site = path.join(work, 'site');
  const downloads = path.join(work, 'downloads');
  cpSync(siteDir, site, {recursive: true});
  mkdirSync(downloads, {recursive: true});
  writeFileSync(path.join(site, 'assets', pack), randomBytes(packMb * 1024 * 1024));
  const server = await serve(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  // --expose-gc: window.gc, for --gc.
  const browser = await launchBrowser(path.join(work, 'profile'), ['--js-flags=--expose-gc'],
    {network: option('watch-network', '') === '1'});
  const root = browser.process().pid;
  try {
    const page = await phonePage(browser, {downloads});
    await page.goto(`${origin}?scene=2&ads=instant&dt=0.05`, {waitUntil: 'load'});
    await waitForState(page, (s) => s.scene === 2 && s.shown.includes('main/s2'), 30);
    await sleep(2000);
    const start = rendererMb(root);
    console.log(`renderers at the start: ${start.toFixed(0)} MB`);
    let handed = 0;
    let first = 0;
    for (let round = 1; round <= installs; round += 1) {
      const got = await installAndDownload(page, downloads, pack, packMb * 1048576);
      if (got) handed += 1;
      if (round === 1) first = rendererMb(root);
      console.log(`install ${round}: ${got ? 'downloaded' : 'NO DOWNLOAD'}, renderers ${rendererMb(root).toFixed(0)} MB`);
      await backToCatalogue(page);
    }
    if (option('dump', '')) {
      console.log(await page.evaluate(() => {
        const out = [];
        const walk = (dir) => {
          for (const name of FS.readdir(dir)) {
            if (name === '.' || name === '..') continue;
            const full = dir + '/' + name;
            const node = FS.lookupPath(full).node;
            if (FS.isDir(node.mode)) walk(full);
            else out.push(full + ' ' + (node.usedBytes || 0) + ' cap ' + (node.contents ? node.contents.length : 0));
          }
        };
        walk('/data');
        walk('/tmp');
        out.push('open: ' + JSON.stringify(FS.streams.filter(Boolean).map((s) => s.path + ' ' + ((s.node && s.node.usedBytes) || 0))));
        out.push('xhrs: ' + Object.keys(Fetch.xhrs).length);
        // Every node the file system can still reach by name, files no
        // directory lists any more among them.
        let held = 0;
        let bytes = 0;
        for (let node of FS.nameTable) {
          for (; node; node = node.name_next) {
            if (!node.contents || FS.isDir(node.mode)) continue;
            held += 1;
            bytes += node.contents.length || 0;
          }
        }
        out.push(`file nodes by name: ${held}, ${(bytes / 1048576).toFixed(1)} MB`);
        return out.join('\n') + '\nheap ' + HEAPU8.length;
      }));
    }
    const end = rendererMb(root);
    await sleep(settle * 1000);
    const settled = rendererMb(root);
    if (option('gc', '')) {
      await page.evaluate(() => window.gc && window.gc());
      await sleep(1000);
      console.log(`after a full collection: +${(rendererMb(root) - start).toFixed(0)} MB`);
    }
    const blobs = (await memoryDump(browser)).reduce((sum, p) => sum + (p.sizes['site_storage/blob_storage'] || 0), 0);
    console.log(`${handed} of ${installs} installs downloaded`);
    console.log(`renderers after the first install: +${(first - start).toFixed(0)} MB; ` +
      `from there to ${settle} s after the last: ${settled >= first ? '+' : ''}${(settled - first).toFixed(0)} MB`);
    console.log(`blobs the browser keeps ${settle} s after the last download: ${(blobs / 1048576).toFixed(0)} MB`);
    console.log(`renderers after ${installs} installs of a ${packMb} MB pack: +${(end - start).toFixed(0)} MB, ` +
      `${settle} s later +${(settled - start).toFixed(0)} MB (target under +20 MB)`);
  } finally {
    await browser.close();
    await stopServer(server);
    rmSync(work, {recursive: true, force: true});
  }
}

await main();
