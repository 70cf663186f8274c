// The page as people who do not see the screen or do not touch it use it:
// Chromium's accessibility tree names every button of the main screen in
// each display language and no two alike unless they do the same thing;
// the keyboard alone (Tab, Enter, Space, Escape; no pointer event at all)
// goes from the first screen to an installed add-on's download and to a
// saved skin's download, byte for byte; two fingers zoom the page.
//
//   node web/test_access.mjs --site build/web/site
import {mkdirSync, existsSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {check, launchBrowser, phonePage, runChecks, siteDir, state, stopServer, waitForState} from './page_helpers.mjs';
import {serve} from './serve.mjs';

// The buttons in the accessibility tree, with their names.
async function axButtons(page) {
  const tree = await page.accessibility.snapshot({interestingOnly: true});
  const out = [];
  const walk = (node) => {
    if (!node) return;
    if (node.role === 'button') out.push(node.name || '');
    (node.children || []).forEach(walk);
  };
  walk(tree);
  return out;
}

// The path of the mirror element that has the focus, or ''.
const focusedPath = (page) => page.evaluate(() => (document.activeElement && document.activeElement.dataset &&
  document.activeElement.dataset.path) || '');

// Tab until the button for `buttonPath` has the focus (at most 80 presses),
// then `key` on it. Whether it was reached.
async function pressOn(page, buttonPath, key = 'Enter', seconds = 10) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const mirrored = await page.evaluate((p) => !!document.querySelector(`#mirror [data-path="${p}"]`), buttonPath);
    if (mirrored) {
      for (let i = 0; i < 80; ++i) {
        if ((await focusedPath(page)) === buttonPath) {
          await page.keyboard.press(key);
          return true;
        }
        await page.keyboard.press('Tab');
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

// The rating prompt, when it comes, closed by keyboard.
async function closeRating(page) {
  const {state: s} = await waitForState(page, (x) => x.buttons['main/rate/panel/x'], 3);
  if (s && s.buttons['main/rate/panel/x']) {
    await pressOn(page, 'main/rate/panel/x');
    await waitForState(page, (x) => !x.buttons['main/rate/panel/x'], 5);
  }
}

async function main() {
  const server = await serve(siteDir, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const profile = path.join(tmpdir(), `addon-web-access-${process.pid}-${Date.now()}`);
  const browser = await launchBrowser(profile, ['--disable-quic', '--disable-sync']);
  const downloads = path.join(tmpdir(), `addon-web-access-downloads-${process.pid}`);
  mkdirSync(downloads, {recursive: true});
  const sameAsShipped = async (name) => {
    const file = path.join(downloads, name);
    const until = Date.now() + 8000;
    while (!existsSync(file) && Date.now() < until) await new Promise((resolve) => setTimeout(resolve, 100));
    return existsSync(file) && readFileSync(file).equals(readFileSync(path.join(siteDir, 'assets', name)));
  };
  try {
    // --- names in the accessibility tree, in the five display languages
    for (const language of ['en', 'ru', 'pt', 'es', 'ar']) {
      const page = await phonePage(browser);
      await page.goto(`${origin}?scene=2&ads=instant&dt=0.05&language=${language}`, {waitUntil: 'load'});
      await waitForState(page, (x) => x.buttons['main/s2/skins'], 15);
      await closeRating(page);
      await new Promise((resolve) => setTimeout(resolve, 300));
      const names = await axButtons(page);
      const s = await state(page);
      const shownButtons = Object.keys(s.buttons).length;
      check(`the main screen's buttons are in the accessibility tree in ${language}`,
        names.length > 0 && names.length >= shownButtons - 1, `${names.length} of ${shownButtons}`);
      check(`every one has a name in ${language}`, names.every((n) => n.trim() !== ''), JSON.stringify(names));
      const twice = names.filter((n, i) => names.indexOf(n) !== i);
      check(`no two of them share a name in ${language}`, twice.length === 0, JSON.stringify(twice));
      const lang = await page.evaluate(() => document.getElementById('mirror') && document.getElementById('mirror').lang);
      check(`the mirror speaks ${language}`, lang === language, String(lang));
      await page.close();
    }

    // --- the keyboard alone, to an installed add-on's download
    const page = await phonePage(browser, {downloads});
    await page.goto(`${origin}?ads=instant&dt=0.05`, {waitUntil: 'load'});
    await waitForState(page, (x) => x.buttons['splash/continue'], 15);
    check('Enter on CONTINUE leaves the first screen', await pressOn(page, 'splash/continue') &&
      (await waitForState(page, (x) => x.scene === 1, 5)).ok);
    await waitForState(page, (x) => x.buttons['main/s2/cards/mod1'], 30);
    await closeRating(page);
    check('Enter on the first card opens it', await pressOn(page, 'main/s2/cards/mod1') &&
      (await waitForState(page, (x) => x.shown.includes('main/s3'), 5)).ok);
    // The page remakes its elements just after the frame that changed the screen.
    const heading = await page.waitForFunction(() => document.activeElement && document.activeElement.tagName === 'H1',
      {timeout: 3000}).then(() => 'H1', () => page.evaluate(() => document.activeElement.tagName));
    check("the new screen's title has the focus", heading === 'H1', String(heading));
    await page.keyboard.press('Escape');
    check('Escape is the back key', (await waitForState(page, (x) => !x.shown.includes('main/s3'), 5)).ok);
    await pressOn(page, 'main/s2/cards/mod1', 'Space');
    check('Space taps as Enter does', (await waitForState(page, (x) => x.buttons['main/s3/install'], 5)).ok);
    await pressOn(page, 'main/s3/install');
    await waitForState(page, (x) => x.buttons['main/s10/watch'], 5);
    await pressOn(page, 'main/s10/watch');
    const dialog = await waitForState(page, (x) => x.ad === 'rewarded', 5);
    const modal = await page.waitForFunction(() => {
      const d = document.querySelector('#mirror [role=dialog]');
      return !!d && d.getAttribute('aria-modal') === 'true' && d.contains(document.activeElement);
    }, {timeout: 3000}).then(() => true, () => false);
    check('the rewarded video is a modal dialog with the focus', dialog.ok && modal);
    await waitForState(page, (x) => x.shown.includes('main/s7'), 60);
    const progress = await state(page);
    await waitForState(page, (x) => x.time >= progress.time + 5.5, 15);
    await pressOn(page, 'main/s7/button');
    await waitForState(page, (x) => x.buttons['main/s8/open'], 10);
    await pressOn(page, 'main/s8/open');
    check("the add-on's download, by keyboard alone, byte for byte", await sameAsShipped('1_Realistic_Torch.mcaddon'));
    await page.close();

    // --- the keyboard alone, to a saved skin's download
    const skins = await phonePage(browser, {downloads});
    await skins.goto(`${origin}?scene=2&ads=instant&dt=0.05`, {waitUntil: 'load'});
    await waitForState(skins, (x) => x.buttons['main/s2/skins'], 15);
    await closeRating(skins);
    await pressOn(skins, 'main/s2/skins');
    await waitForState(skins, (x) => x.buttons['main/s4/tiles/skin3'], 20);
    await pressOn(skins, 'main/s4/tiles/skin3', 'Enter', 20);
    await waitForState(skins, (x) => x.buttons['main/s6/one2/save'], 5);
    await pressOn(skins, 'main/s6/one2/save');
    check("a skin's download, by keyboard alone, byte for byte", await sameAsShipped('ddd (3).png'));
    await skins.close();

    // --- two fingers zoom the page
    const zoom = await phonePage(browser);
    await zoom.goto(`${origin}?scene=2&ads=instant&dt=0.05`, {waitUntil: 'load'});
    await waitForState(zoom, (x) => x.buttons['main/s2/skins'], 15);
    const cdp = await zoom.target().createCDPSession();
    const touch = (type, spread) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{x: 206 - spread, y: 450, id: 1}, {x: 206 + spread, y: 450, id: 2}],
    });
    await touch('touchStart', 20);
    for (let i = 1; i <= 10; ++i) await touch('touchMove', 20 + i * 12);
    await touch('touchEnd', 0);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const scale = await zoom.evaluate(() => window.visualViewport.scale);
    check('a two-finger pinch zooms the page', scale > 1.05, String(scale));
    await zoom.close();
  } finally {
    await browser.close();
    await stopServer(server);
    rmSync(downloads, {recursive: true, force: true});
    rmSync(profile, {recursive: true, force: true});
  }
}

runChecks(main);
