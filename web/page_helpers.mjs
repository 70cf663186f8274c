// What the browser tests and the browser benchmark do alike: read their
// command line, start the browser at a phone's size, read the app's state,
// wait for it, tap a button where the app drew it, walk to the export
// screen, and stop the local server.
import {existsSync, readdirSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);

// A phone: 412 x 915 CSS pixels at 2.625 device pixels each, with touch.
export const phone = {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true};

// The word after --NAME on the command line, or the fallback.
export function option(name, fallback) {
  const at = process.argv.indexOf('--' + name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

// The built site (--site), by default the web preset's.
export const siteDir = path.resolve(option('site', path.join(here, '..', 'build', 'web', 'site')));

// Headless Chromium with a profile of its own in `profile`, once the site,
// the browser and the driver are all there; `extra`: more of its flags.
// `network: false` leaves out the driver's watch on each page's network: it
// keeps a copy of every response body in the page's renderer (base64, up to
// about 200 MB), which a visitor's browser never has, so a measure of the
// page's own memory goes without it (and without the driver's requests and
// responses).
export async function launchBrowser(profile, extra = [], {network = true} = {}) {
  if (!existsSync(path.join(siteDir, 'index.html')))
    throw new Error(`no site at ${siteDir}: build the web preset first (./scripts/setup.sh web)`);
  const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
  if (!existsSync(chromium)) throw new Error(`no browser at ${chromium} (Debian: apt-get install chromium)`);
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch {
    throw new Error(`puppeteer-core is not installed: run "npm ci" in ${here}`);
  }
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', `--user-data-dir=${profile}`, ...extra];
  // Chromium's sandbox cannot start for root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: chromium, headless: true, networkEnabled: network, args});
}

// A new tab at a phone's size and touch, before any address: its downloads
// go to `downloads` when given, and `before` runs in every document it
// opens, ahead of the page's own scripts.
export async function phonePage(browser, {downloads, before} = {}) {
  const page = await browser.newPage();
  if (downloads) {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  }
  const userAgent =
    'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36';
  await page.emulate({viewport: phone, userAgent});
  // The driver sets the user agent through its network watch: without it,
  // directly.
  if (!browser.isNetworkEnabled())
    await (await page.createCDPSession()).send('Emulation.setUserAgentOverride', {userAgent});
  if (before) await page.evaluateOnNewDocument(before);
  return page;
}

// The app's read-only state (scene, shown nodes, buttons), or null before it runs.
export const state = (page) => page.evaluate(() => (window.addonApp ? window.addonApp.state() : null));

// Polls the app's state every `stepMs` until `ready` holds; the last state either way.
export async function waitForState(page, ready, seconds, stepMs = 100) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  for (;;) {
    last = await state(page).catch(() => null);
    if (last && ready(last)) return {ok: true, state: last};
    if (Date.now() > until) return {ok: false, state: last};
    await new Promise((resolve) => setTimeout(resolve, stepMs));
  }
}

// A finger's tap on the centre of the button, from where the app says it is.
export async function tapButton(page, buttonPath) {
  const s = await state(page);
  const rect = s && s.buttons[buttonPath];
  if (!rect) throw new Error(`no shown button ${buttonPath} (scene ${s && s.scene})`);
  const box = await page.$eval('#app', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  await page.touchscreen.tap(box.left + ((rect[0] + rect[2] / 2) / 1080) * box.width,
    box.top + ((rect[1] + rect[3] / 2) / 1920) * box.height);
}

// Resident memory of this browser's renderer processes (those below `root`), in MB.
export function rendererMb(root) {
  const parent = new Map();
  const renderer = new Set();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) renderer.add(Number(pid));
    } catch {
      continue;
    }
  }
  let kb = 0;
  for (const pid of renderer) {
    let up = pid;
    while (up > 1 && up !== root) up = parent.get(up) || 0;
    if (up !== root) continue;
    try {
      const rss = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (rss) kb += Number(rss[1]);
    } catch {
      continue;
    }
  }
  return kb / 1024;
}

// What each of the browser's processes holds, by its own accounts
// (Chromium's memory dump): [{pid, name, sizes}], `sizes` in bytes by the
// allocator's path (partition_alloc/partitions/buffer,
// site_storage/blob_storage, v8, ...). The dump collects garbage first.
export async function memoryDump(browser) {
  const session = await browser.target().createCDPSession();
  const events = [];
  session.on('Tracing.dataCollected', (data) => events.push(...data.value));
  const complete = new Promise((resolve) => session.once('Tracing.tracingComplete', resolve));
  await session.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: {
      includedCategories: ['disabled-by-default-memory-infra'], excludedCategories: ['*'],
      memoryDumpConfig: {triggers: []},
    },
  });
  await session.send('Tracing.requestMemoryDump', {deterministic: true, levelOfDetail: 'detailed'});
  await session.send('Tracing.end');
  await complete;
  await session.detach();
  const names = new Map();
  for (const event of events)
    if (event.ph === 'M' && event.name === 'process_name') names.set(event.pid, event.args.name);
  const processes = [];
  for (const event of events) {
    if (event.ph !== 'v' || !event.args || !event.args.dumps) continue;
    const sizes = {};
    for (const [name, entry] of Object.entries(event.args.dumps.allocators || {}))
      if (entry.attrs && entry.attrs.size) sizes[name] = parseInt(entry.attrs.size.value, 16);
    processes.push({pid: event.pid, name: names.get(event.pid) || '', sizes});
  }
  return processes;
}

// Stops the server and the connections the browser keeps open to it.
export function stopServer(server) {
  return new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
}

// Closes the rating prompt when it comes: with the catalogue's first
// frames, a frame or two after the catalogue itself shows (its component
// runs first in a later frame), and it covers the screen below it. The app
// is given a few frames for it, so that a tap right after the catalogue
// showed is not taken by a prompt that comes under the finger.
export async function dismissRating(page) {
  const start = await state(page);
  const frames = start ? start.frames : 0;
  const {state: s} = await waitForState(page, (x) => x.buttons['main/rate/panel/x'] || x.frames >= frames + 4, 5);
  if (s && s.buttons['main/rate/panel/x']) {
    await tapButton(page, 'main/rate/panel/x');
    await waitForState(page, (x) => !x.buttons['main/rate/panel/x'], 5);
  }
}

// From the main screen, the first add-on's card through the gate to the end
// of the rewarded video, when the reward's saved notice shows: whether it did.
export async function watchRewardedVideo(page) {
  await dismissRating(page);
  await tapButton(page, 'main/s2/cards/mod1');
  await waitForState(page, (x) => x.buttons['main/s3/install'], 5);
  await tapButton(page, 'main/s3/install');
  await waitForState(page, (x) => x.buttons['main/s10/watch'], 5);
  await tapButton(page, 'main/s10/watch');
  return (await waitForState(page, (x) => x.shown.includes('main/toast'), 60)).ok;
}

// On from there through the progress to the export screen, whose open
// button is then shown. `onNotice` runs while the saved notice shows;
// whether it showed.
export async function toExportScreen(page, onNotice = async () => {}) {
  const notice = await watchRewardedVideo(page);
  if (notice) await onNotice();
  // The progress screen's button goes on once its bar is full, 5 s of app
  // time after the screen came (before that it leads back to the gate).
  const progress = await waitForState(page, (x) => x.shown.includes('main/s7'), 10);
  const full = (progress.state ? progress.state.time : 0) + 5.5;
  await waitForState(page, (x) => x.time >= full, 15);
  await tapButton(page, 'main/s7/button');
  await waitForState(page, (x) => x.buttons['main/s8/open'], 10);
  return notice;
}

// One install from the catalogue through to the export screen's open
// button, whose download is awaited in `downloads` (emptied first) for up
// to 10 s; whether `name` arrived there whole, `bytes` long.
export async function installAndDownload(page, downloads, name, bytes) {
  for (const old of readdirSync(downloads)) rmSync(path.join(downloads, old), {force: true});
  await toExportScreen(page);
  await tapButton(page, 'main/s8/open');
  const file = path.join(downloads, name);
  const whole = () => existsSync(file) && statSync(file).size === bytes;
  for (const until = Date.now() + 10000; !whole() && Date.now() < until;)
    await new Promise((resolve) => setTimeout(resolve, 50));
  return whole();
}

// Back from wherever an install left the app to the catalogue alone, with
// the back key, a few times at most.
export async function backToCatalogue(page) {
  for (let back = 0; back < 6; back += 1) {
    const s = await state(page);
    if (s.shown.includes('main/s2') && !s.shown.includes('main/s3') && !s.shown.includes('main/s8')) return;
    await page.keyboard.press('Escape');
    await new Promise((resolve) => setTimeout(resolve, 300));
  }
}

let passed = 0;
let failed = 0;
const started = Date.now();

// One line a check: "ok: WHAT [seconds since the start]" or "FAILED: WHAT
// (DETAIL)". Whether it held.
export function check(what, ok, detail = '') {
  if (ok) {
    passed += 1;
    console.log(`ok: ${what} [${((Date.now() - started) / 1000).toFixed(1)} s]`);
  } else {
    failed += 1;
    console.log(`FAILED: ${what}${detail ? ' (' + detail + ')' : ''}`);
  }
  return ok;
}

// Runs a test's checks; a throw counts as one failed check. Prints the tally
// and ends the process, with status 0 only when every check held.
export async function runChecks(main) {
  try {
    await main();
  } catch (error) {
    failed += 1;
    console.log(`FAILED: ${error.stack || error.message || error}`);
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
