// The page's memory over many installs, in headless Chromium on 127.0.0.1: a
// copy of the site whose first pack is 10 MB, installed 20 times from the
// catalogue to the export screen's open button, each handed over as a
// download. Afterwards the page's file system holds no more file bytes than
// its folders list (a file a write replaced is gone, not kept by name), the
// browser lets go of the downloads' bytes within seconds, and the renderers'
// resident memory is back within a few MB of where it was after the first
// install (which leaves the pack stored and every screen of the way drawn
// once). The driver's watch on the network is off: it keeps a copy of every
// response in the renderer, which a visitor's browser has not.
//
//   node web/test_memory.mjs --site build/web/site
import {cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {randomBytes} from 'node:crypto';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  backToCatalogue, check, installAndDownload, launchBrowser, memoryDump, phonePage, rendererMb, runChecks, siteDir,
  stopServer, waitForState,
} from './page_helpers.mjs';
import {serve} from './serve.mjs';

const pack = '1_Realistic_Torch.mcaddon';
const packBytes = 10 * 1048576;
const installs = 20;
// Growth allowed over the 19 installs after the first.
const slackMb = 20;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/* global FS -- the program's file system, in the page */

// The file bytes the page's file system keeps: those its folders list, and
// those it can still reach through its table of names.
const heldFiles = (page) => page.evaluate(() => {
  let listed = 0;
  const walk = (dir) => {
    for (const name of FS.readdir(dir)) {
      const full = (dir === '/' ? '' : dir) + '/' + name;
      if (name === '.' || name === '..' || full === '/dev' || full === '/proc') continue;
      const node = FS.lookupPath(full).node;
      if (FS.isDir(node.mode)) walk(full);
      else if (node.contents) listed += node.contents.length || 0;
    }
  };
  walk('/');
  let named = 0;
  for (let node of FS.nameTable) {
    for (; node; node = node.name_next)
      if (node.contents && !FS.isDir(node.mode)) named += node.contents.length || 0;
  }
  return {listed, named};
});

// The bytes of blobs the browser keeps, once it holds less than one pack's
// worth or 30 s have passed; the dump collects the page's garbage too.
async function settled(browser) {
  const blobBytes = (dump) =>
    dump.reduce((sum, p) => sum + (p.sizes['site_storage/blob_storage'] || 0), 0);
  let held = blobBytes(await memoryDump(browser));
  for (const until = Date.now() + 30000; held >= packBytes && Date.now() < until;) {
    await sleep(2000);
    held = blobBytes(await memoryDump(browser));
  }
  await sleep(1000);
  return held;
}

async function main() {
  const work = mkdtempSync(path.join(tmpdir(), 'addon-web-memory-'));
  const site = path.join(work, 'site');
  const downloads = path.join(work, 'downloads');
  cpSync(siteDir, site, {recursive: true});
  mkdirSync(downloads, {recursive: true});
  writeFileSync(path.join(site, 'assets', pack), randomBytes(packBytes));
  const server = await serve(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchBrowser(path.join(work, 'profile'), [], {network: false});
  const root = browser.process().pid;
  try {
    const page = await phonePage(browser, {downloads});
    await page.goto(`${origin}?scene=2&ads=instant&dt=0.05`, {waitUntil: 'load'});
    const started = await waitForState(page, (s) => s.scene === 2 && s.shown.includes('main/s2'), 30);
    check('the catalogue shows', started.ok);
    await sleep(2000);
    let before = 0;
    const missed = [];
    for (let round = 1; round <= installs; round += 1) {
      if (!(await installAndDownload(page, downloads, pack, packBytes))) missed.push(round);
      await backToCatalogue(page);
      if (round === 1) {
        await settled(browser);
        before = rendererMb(root);
      }
    }
    check(`each of ${installs} installs is handed over whole`, missed.length === 0, `none for ${missed.join(', ')}`);
    const files = await heldFiles(page);
    check('the page keeps no file bytes that no folder lists', files.named <= files.listed,
      `${(files.named / 1048576).toFixed(1)} MB by name, ${(files.listed / 1048576).toFixed(1)} MB listed`);
    const blobs = await settled(browser);
    check('the browser lets go of the downloads\' bytes', blobs < packBytes,
      `${(blobs / 1048576).toFixed(1)} MB of blobs still held 30 s after the last download`);
    const grown = rendererMb(root) - before;
    check(`the renderers are back within ${slackMb} MB of where they were after the first install`, grown < slackMb,
      `+${grown.toFixed(0)} MB after ${installs} installs`);
  } finally {
    await browser.close();
    await stopServer(server);
    rmSync(work, {recursive: true, force: true});
  }
}

await runChecks(main);
