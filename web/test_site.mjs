// The browser build in a real browser: the site served on 127.0.0.1 (any
// free port) and opened in headless Chromium at a phone's size, with touch.
// It checks that the canvas is drawn, that taps reach the app's buttons and
// the splash scenes move on to the main scene, that the address's settings
// are taken (and those it may not set are not), that Escape and the
// browser's back gesture are the back key, that an installation hands the
// pack over as a download and keeps it in IndexedDB, that a skin saved to the
// gallery arrives as a download of the picture, that every second screen
// change waits for its interstitial, that quitting starts the app again, and
// that the site starts again with the server gone, from the service worker's
// copy. Screenshots go to /tmp (or --shots DIR).
//
//   node web/test_site.mjs --site build/web/site [--shots DIR] [--server node|nginx]
import {mkdirSync, existsSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  check, dismissRating, launchBrowser, option, phone, phonePage, runChecks, siteDir, state, stopServer as stop,
  tapButton, toExportScreen, waitForState,
} from './page_helpers.mjs';
import {startNginx} from './nginx_server.mjs';
import {serve} from './serve.mjs';

const shotsDir = path.resolve(option('shots', tmpdir()));

// How much of the canvas is drawn: the share of pixels that are not black,
// and how many different colours a coarse sample holds.
function canvasContent(page) {
  return page.$eval('#app', (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4 * 37) {
      if (data[i] + data[i + 1] + data[i + 2] > 30) lit += 1;
      colours.add((data[i] >> 4) + ',' + (data[i + 1] >> 4) + ',' + (data[i + 2] >> 4));
    }
    return {litShare: lit / (data.length / (4 * 37)), colours: colours.size, width: canvas.width, height: canvas.height};
  });
}

// The first add-on installed from the main screen, to the export screen's
// open button, tapped. `onNotice` runs while the reward's saved notice
// shows; whether it showed.
async function install(page, onNotice) {
  const notice = await toExportScreen(page, onNotice);
  await tapButton(page, 'main/s8/open');
  return notice;
}

// A phone-sized page at the address; its downloads go to `downloads` when given.
async function openPage(browser, url, problems, downloads) {
  const page = await phonePage(browser, {downloads});
  page.on('pageerror', (error) => problems.push('page error: ' + (error.stack || error.message)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console: ' + message.text());
  });
  await page.goto(url, {waitUntil: 'load'});
  return page;
}

async function main() {
  mkdirSync(shotsDir, {recursive: true});

  // --server nginx: the site as a real web server sends it (web/nginx/addon-app.conf).
  const nginxWork = path.join(tmpdir(), `addon-web-nginx-${process.pid}`);
  let server = option('server', 'node') === 'nginx' ? await startNginx(siteDir, nginxWork) : await serve(siteDir, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const profile = path.join(tmpdir(), `addon-web-profile-${process.pid}-${Date.now()}`);
  const browser = await launchBrowser(profile, ['--disable-quic', '--disable-sync']);
  const downloads = path.join(tmpdir(), `addon-web-downloads-${process.pid}`);
  try {
    // --- the first visit: splash, a tap, the main scene
    const problems = [];
    const page = await openPage(browser, origin, problems);
    let waited = await waitForState(page, (s) => s.drawn > 0 && s.scene === 0, 20);
    check('the first frame is drawn on the splash scene', waited.ok, JSON.stringify(waited.state));
    const drawn = await canvasContent(page);
    check('the canvas fills a phone screen at its device pixels',
      drawn.width === Math.round(phone.width * phone.deviceScaleFactor) && drawn.height > drawn.width,
      `${drawn.width} x ${drawn.height}`);
    // The splash picture is loaded asynchronously; give it a moment to be drawn.
    await waitForState(page, (s) => s.drawn > 1, 5);
    const content = await canvasContent(page);
    check('the canvas shows a picture, not a blank', content.litShare > 0.2 && content.colours > 8,
      JSON.stringify(content));
    await page.screenshot({path: path.join(shotsDir, 'addon-web-splash.png')});

    // Before the splash's own 5 s are up, so that only the tap can have done it.
    await tapButton(page, 'splash/continue');
    waited = await waitForState(page, (s) => s.scene === 1, 3);
    check('a tap on CONTINUE loads the next splash scene', waited.ok && waited.state.time < 5,
      JSON.stringify(waited.state && {scene: waited.state.scene, time: waited.state.time}));
    waited = await waitForState(page, (s) => s.scene === 2, 10);
    check('the splash moves on to the main scene by itself', waited.ok, `scene ${waited.state && waited.state.scene}`);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await page.screenshot({path: path.join(shotsDir, 'addon-web-main.png')});
    check('no errors on the page', problems.length === 0, problems.join('; '));

    const keeper = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      return !!registration.active;
    });
    check('the service worker is active with the site kept', keeper);

    // --- settings from the address; back by Escape and by the back gesture.
    // Virtual time at three times the pace: the main screen's start-up takes
    // 15 s of app time.
    const settingsProblems = [];
    mkdirSync(downloads, {recursive: true});
    const arabic = await openPage(browser, `${origin}?scene=2&ads=instant&language=ar&dt=0.05&trace=/tmp/x.jsonl`,
      settingsProblems, downloads);
    waited = await waitForState(arabic, (s) => s.scene === 2 && s.shown.includes('main/s2'), 15);
    check('?scene=2 starts on the main scene', waited.ok, JSON.stringify(waited.state && waited.state.scene));
    const s = waited.state || {};
    check('?language=ar, ?ads=instant and ?dt are taken', s.language === 'ar' && s.ads === 'instant' && s.virtualTime,
      `${s.language} ${s.ads} ${s.virtualTime}`);
    check('?trace is not taken from the address', JSON.stringify(s.ignored) === '["trace"]',
      JSON.stringify(s.ignored));
    await dismissRating(arabic);
    await tapButton(arabic, 'main/s2/cards/mod1');
    waited = await waitForState(arabic, (x) => x.shown.includes('main/s3'), 5);
    check('a tap on the first card opens its screen', waited.ok);
    await arabic.keyboard.press('Escape');
    waited = await waitForState(arabic, (x) => x.shown.includes('main/s2') && !x.shown.includes('main/s3'), 5);
    check('Escape is the back key', waited.ok);
    await tapButton(arabic, 'main/s2/cards/mod1');
    await waitForState(arabic, (x) => x.shown.includes('main/s3'), 5);
    await arabic.goBack();
    waited = await waitForState(arabic, (x) => x.shown.includes('main/s2') && !x.shown.includes('main/s3'), 5);
    check("the browser's back is the back key, and the page stays", waited.ok && arabic.url().startsWith(origin),
      arabic.url());

    // An installation: its rewarded video, the progress, the export. The
    // pack is written to the data folder (kept in IndexedDB) and handed over
    // as a download under its catalogue name; the skin the reward also saves
    // arrives as a download of the picture.
    const toast = await install(arabic, async () => {
      await arabic.screenshot({path: path.join(shotsDir, 'addon-web-arabic.png')});
    });
    check('after the rewarded video the saved notice shows', toast);
    const sameAsShipped = async (name) => {
      const file = path.join(downloads, name);
      const until = Date.now() + 5000;
      while (!existsSync(file) && Date.now() < until) await new Promise((resolve) => setTimeout(resolve, 100));
      return existsSync(file) && readFileSync(file).equals(readFileSync(path.join(siteDir, 'assets', name)));
    };
    check('the pack is handed over as a download under its own name, byte for byte',
      await sameAsShipped('1_Realistic_Torch.mcaddon'));
    check('the gallery picture is downloaded under its own name, byte for byte', await sameAsShipped('ddd (2).png'));
    const kept = await arabic.evaluate(() => new Promise((resolve) => {
      const opened = indexedDB.open('/data');
      opened.onerror = () => resolve([]);
      opened.onsuccess = () => {
        const keys = opened.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
        keys.onsuccess = () => resolve(keys.result);
        keys.onerror = () => resolve([]);
      };
    }));
    check('the written pack is kept in IndexedDB', kept.includes('/data/files/1_Realistic_Torch.mcaddon'),
      JSON.stringify(kept));
    rmSync(downloads, {recursive: true, force: true});
    mkdirSync(downloads, {recursive: true});

    // Quitting: the page cannot close, so the app starts again at its first scene.
    await tapButton(arabic, 'main/s8/done');
    await waitForState(arabic, (x) => x.buttons['main/s2/more'], 10);
    await dismissRating(arabic);
    await tapButton(arabic, 'main/s2/more');
    await waitForState(arabic, (x) => x.shown.includes('main/s5'), 5);
    await tapButton(arabic, 'main/s5/quit');
    waited = await waitForState(arabic, (x) => x.runs === 2, 5);
    check('quitting starts the app again at its first scene', waited.ok && waited.state.scene === 2,
      JSON.stringify(waited.state && {runs: waited.state.runs, scene: waited.state.scene}));
    check('no errors on the page with settings', settingsProblems.length === 0, settingsProblems.join('; '));
    await arabic.close();

    // --- the page speaks the display language: `lang` and the app's own
    // texts follow ?language= and, without it, the browser's language.
    const languageCases = [
      {address: '?language=ru', browser: 'en-US', lang: 'ru', skins: 'СКИНЫ', more: 'Ещё'},
      {address: '', browser: 'pt-BR', lang: 'pt', skins: 'SKINS', more: 'Mais'},
      {address: '', browser: 'es-419', lang: 'es', skins: 'SKINS', more: 'Más'},
      {address: '', browser: 'de-DE', lang: 'en', skins: 'SKINS', more: 'More'},
      {address: '?language=ar', browser: 'pt-BR', lang: 'ar', skins: 'الأشكال', more: 'المزيد'},
    ];
    for (const c of languageCases) {
      const what = `${c.address || 'no ?language'} in a ${c.browser} browser`;
      const languageProblems = [];
      const tab = await phonePage(browser, {
        before: `Object.defineProperty(navigator, 'language', {get: () => ${JSON.stringify(c.browser)}});`,
      });
      tab.on('pageerror', (error) => languageProblems.push('page error: ' + error.message));
      const join = c.address ? '&' : '?';
      await tab.goto(`${origin}${c.address || ''}${join}scene=2&ads=instant&dt=0.05`, {waitUntil: 'load'});
      waited = await waitForState(tab, (x) => x.scene === 2 && x.shown.includes('main/s2'), 15);
      const lang = await tab.evaluate(() => document.documentElement.lang);
      check(`<html lang> is ${c.lang} for ${what}`, waited.ok && lang === c.lang, lang);
      const texts = (waited.state && waited.state.texts) || {};
      check(`SKINS reads ${c.skins} for ${what}`, texts['main/s2/skins/label'] === c.skins,
        texts['main/s2/skins/label']);
      await dismissRating(tab);
      await tapButton(tab, 'main/s2/more');
      const more = await waitForState(tab, (x) => x.shown.includes('main/s5'), 5);
      const header = ((more.state && more.state.texts) || {})['main/s5/header'];
      check(`a tap on MORE opens a screen titled ${c.more} for ${what}`, more.ok && header === c.more, header);
      check(`no errors on the page for ${what}`, languageProblems.length === 0, languageProblems.join('; '));
      await tab.close();
    }

    // --- a paid screen switch: every second change waits for its
    // interstitial; then a skin saved from the skins screen, after its
    // rewarded video, arrives as a download of that skin.
    mkdirSync(downloads, {recursive: true});
    const switchProblems = [];
    const switching = await openPage(browser, `${origin}?scene=2&ads=instant&dt=0.05`, switchProblems, downloads);
    await waitForState(switching, (x) => x.buttons['main/s2/skins'], 15);
    await dismissRating(switching);
    await tapButton(switching, 'main/s2/cards/mod1');
    waited = await waitForState(switching, (x) => x.shown.includes('main/s3'), 5);
    check('the first screen change is made at once', waited.ok && waited.state.ad === '');
    await tapButton(switching, 'main/s3/back');
    await waitForState(switching, (x) => x.buttons['main/s2/skins'], 5);
    await tapButton(switching, 'main/s2/skins');
    waited = await waitForState(switching, (x) => x.ad === 'interstitial', 5);
    check('the second shows an interstitial first, over the same screen',
      waited.ok && waited.state.shown.includes('main/s2') && !waited.state.shown.includes('main/s4'),
      JSON.stringify(waited.state && {ad: waited.state.ad, s4: waited.state.shown.includes('main/s4')}));
    await switching.screenshot({path: path.join(shotsDir, 'addon-web-interstitial.png')});
    // The ad owns the back key while it shows, as in the window.
    await switching.goBack();
    await new Promise((resolve) => setTimeout(resolve, 200));
    const underAd = await state(switching);
    check('the back gesture under the interstitial changes nothing',
      underAd.ad === 'interstitial' && underAd.shown.includes('main/s2') && switching.url().startsWith(origin),
      JSON.stringify({ad: underAd.ad, url: switching.url()}));
    waited = await waitForState(switching, (x) => x.ad === '' && x.shown.includes('main/s4'), 15);
    check('... and switches once it is over', waited.ok && !waited.state.shown.includes('main/s2'));
    await tapButton(switching, 'main/s4/tiles/skin3');
    await waitForState(switching, (x) => x.buttons['main/s6/one2/save'], 5);
    await tapButton(switching, 'main/s6/one2/save');
    waited = await waitForState(switching, (x) => x.ad === 'rewarded', 5);
    check("the skin's save plays the rewarded video", waited.ok);
    check('after it the skin is downloaded under its own name, byte for byte', await sameAsShipped('ddd (3).png'));
    check('no errors on the page through the switches', switchProblems.length === 0, switchProblems.join('; '));
    await switching.close();
    rmSync(downloads, {recursive: true, force: true});
    mkdirSync(downloads, {recursive: true});

    // --- a site with the pack missing (another origin, so no kept copy):
    // the export logs the desktop's own line and hands nothing over.
    const missing = 'assets/1_Realistic_Torch.mcaddon';
    const partial = await serve(siteDir, 0, {hidden: [missing]});
    try {
      const lines = [];
      const partialProblems = [];
      const broken = await openPage(browser, `http://127.0.0.1:${partial.address().port}/?scene=2&ads=instant&dt=0.05`,
        partialProblems, downloads);
      broken.on('console', (message) => lines.push(message.text()));
      await waitForState(broken, (x) => x.shown.includes('main/s2'), 15);
      await install(broken, async () => {});
      const line = `Cannot fetch ${missing}: No such file or directory`;
      const until = Date.now() + 5000;
      while (!lines.some((l) => l.endsWith(line)) && Date.now() < until)
        await new Promise((resolve) => setTimeout(resolve, 100));
      check('a missing asset logs the same line as on the desktop', lines.some((l) => l.endsWith(line)),
        lines.filter((l) => l.includes('Cannot')).join('; ') || 'no such line');
      check('nothing is handed over for it', !existsSync(path.join(downloads, path.basename(missing))));
      await broken.close();
    } finally {
      await stop(partial);
    }
    rmSync(downloads, {recursive: true, force: true});

    // --- offline: the server is gone, the site starts from the kept copy
    await stop(server);
    server = null;
    problems.length = 0;
    await page.reload({waitUntil: 'load'});
    waited = await waitForState(page, (x) => x.drawn > 0 && x.scene === 0, 20);
    check('with the server gone the site starts from the service worker', waited.ok, JSON.stringify(waited.state));
    check('no errors offline', problems.length === 0, problems.join('; '));
  } finally {
    await browser.close();
    if (server) await stop(server);
    rmSync(profile, {recursive: true, force: true});
    rmSync(downloads, {recursive: true, force: true});
    rmSync(nginxWork, {recursive: true, force: true});
  }
  console.log(`screenshots: ${shotsDir}/addon-web-{splash,main,arabic,interstitial}.png`);
}

await runChecks(main);
