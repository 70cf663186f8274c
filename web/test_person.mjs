// What a person meets on the page, with a finger's taps in headless
// Chromium at a phone's size: "Link copied" only once the clipboard took
// the link; the store link shared and opened as a web address; the
// browser's back leaving the app where the app's back key does nothing; a
// bad address value ignored with one line; the failure pages readable at
// 360 px; the app's time standing while its tab is in the background and
// while the phone is held sideways, when the page asks to turn it.
//
//   node web/test_person.mjs --site build/web/site
import {mkdtempSync, rmSync} from 'node:fs';
import http from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  check, dismissRating, launchBrowser, phone, phonePage, runChecks, siteDir, state, stopServer, tapButton,
  waitForState,
} from './page_helpers.mjs';
import {serve} from './serve.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const storePage = 'https://store.tarnowick.example/app/org.tarnowick.addoncatalogue';
const copiedNotice = 'Link copied to the clipboard';

async function until(ready, ms) {
  const end = Date.now() + ms;
  while (!(await ready()) && Date.now() < end) await sleep(100);
  return ready();
}

// A phone-sized page whose console lines go to `lines` and uncaught errors
// to `problems`; `before` runs ahead of the page's own scripts.
async function openPage(browser, url, {lines = [], problems = [], before, viewport} = {}) {
  const page = await phonePage(browser, {before});
  if (viewport) await page.setViewport(viewport);
  page.on('pageerror', (error) => problems.push('page error: ' + (error.stack || error.message)));
  page.on('console', (message) => lines.push(message.text()));
  await page.goto(url, {waitUntil: 'load'});
  return page;
}

// No share sheet, and a clipboard whose every write waits for the test to
// settle it (window.settleCopy(true or false)); the texts asked for are kept.
function heldClipboard() {
  window.copies = [];
  Object.defineProperty(navigator, 'share', {configurable: true, value: undefined});
  const clipboard = navigator.clipboard || {};
  Object.defineProperty(clipboard, 'writeText', {
    configurable: true,
    value: (text) => new Promise((resolve, reject) => window.copies.push({text, resolve, reject})),
  });
  if (!navigator.clipboard) Object.defineProperty(navigator, 'clipboard', {configurable: true, value: clipboard});
  window.settleCopy = (ok) => {
    const copy = window.copies[window.copies.length - 1];
    if (ok) copy.resolve();
    else copy.reject(new DOMException('Copying is not allowed here', 'NotAllowedError'));
  };
}

// A share sheet that takes every text, and new tabs that are only noted.
function notedOutside() {
  window.shared = [];
  window.opened = [];
  Object.defineProperty(navigator, 'share', {
    configurable: true,
    value: (data) => {
      window.shared.push(data.text);
      return Promise.resolve();
    },
  });
  window.open = (url) => {
    window.opened.push(url);
    return null;
  };
}

// The catalogue shown, its rating prompt closed.
async function toCatalogue(page) {
  await waitForState(page, (x) => x.buttons['main/s2/share'], 20);
  await dismissRating(page);
}

// Where the failure text stands on the page, and how the canvas is laid out.
const failureLayout = (page) => page.evaluate(() => {
  const failure = document.getElementById('failure');
  const r = failure.getBoundingClientRect();
  return {
    shown: !failure.hidden, text: failure.textContent, left: r.left, right: r.right, top: r.top,
    bottom: r.bottom, font: parseFloat(getComputedStyle(failure).fontSize),
    canvas: getComputedStyle(document.getElementById('app')).display, width: window.innerWidth,
    height: window.innerHeight,
  };
});

async function main() {
  const work = mkdtempSync(path.join(tmpdir(), 'addon-web-person-'));
  const browser = await launchBrowser(path.join(work, 'profile'));
  const servers = [];
  try {
    const site = await serve(siteDir, 0);
    servers.push(site);
    const origin = `http://127.0.0.1:${site.address().port}/`;
    const catalogue = `${origin}?scene=2&ads=nofill&dt=0.05`;

    // --- the clipboard: no notice while the copy is under way nor after it
    // was refused (one line); the notice once it was taken.
    let lines = [], problems = [];
    let page = await openPage(browser, catalogue, {lines, problems, before: heldClipboard});
    await toCatalogue(page);
    await tapButton(page, 'main/s2/share');
    await until(() => page.evaluate(() => window.copies.length === 1), 5000);
    const copied = await page.evaluate(() => window.copies.map((c) => c.text));
    check('SHARE copies the store page as a web address', copied.length === 1 && copied[0] === storePage,
      JSON.stringify(copied));
    const frames = (await state(page)).frames;
    await waitForState(page, (x) => x.frames > frames + 10, 5);
    check('no notice while the clipboard has not answered', (await state(page)).notice === '',
      (await state(page)).notice);
    await page.evaluate(() => window.settleCopy(false));
    const refusal = (l) => l.startsWith('addon-app: ') && /cop/i.test(l);
    await until(() => lines.some(refusal), 5000);
    const after = (await state(page)).frames;
    const noticeSeen = await page.evaluate(async (from) => {
      let seen = '';
      for (let i = 0; i < 30 && !seen; i += 1) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        seen = window.addonApp.state().notice;
      }
      return seen + '|' + (window.addonApp.state().frames - from);
    }, after);
    check('a refused copy: no notice', noticeSeen.startsWith('|'), noticeSeen);
    check('... and one line', lines.filter(refusal).length === 1, lines.filter((l) => l.startsWith('addon-app')).join(' | '));
    await tapButton(page, 'main/s2/share');
    await until(() => page.evaluate(() => window.copies.length === 2), 5000);
    await page.evaluate(() => window.settleCopy(true));
    const shown = await waitForState(page, (x) => x.notice === copiedNotice, 5);
    check('a copy the clipboard took: "Link copied"', shown.ok, shown.state && shown.state.notice);
    check('... with no more lines and nothing thrown', lines.filter(refusal).length === 1 && problems.length === 0,
      [...lines.filter(refusal), ...problems].join(' | '));
    await page.close();

    // --- the store page: shared and opened as the web address, never as
    // the market:// form a browser cannot open.
    lines = [];
    problems = [];
    page = await openPage(browser, catalogue, {lines, problems, before: notedOutside});
    await toCatalogue(page);
    await tapButton(page, 'main/s2/share');
    await until(() => page.evaluate(() => window.shared.length === 1), 5000);
    const shared = await page.evaluate(() => window.shared);
    check('the share sheet gets the store page as a web address', shared.length === 1 && shared[0] === storePage,
      JSON.stringify(shared));
    await tapButton(page, 'main/s2/rate');
    await waitForState(page, (x) => x.buttons['main/s9/stars/star4'], 10);
    await tapButton(page, 'main/s9/stars/star4');
    await waitForState(page, (x) => x.buttons['main/s9/market'], 5);
    await tapButton(page, 'main/s9/market');
    await until(() => page.evaluate(() => window.opened.length === 1), 5000);
    const opened = await page.evaluate(() => window.opened);
    check('RATE IT opens the store page in a new tab', opened.length === 1 && opened[0] === storePage,
      JSON.stringify(opened));
    check('... without a refusal', !lines.some((l) => l.includes('not a web address')) && problems.length === 0,
      [...lines.filter((l) => l.includes('not opened')), ...problems].join(' | '));
    await page.close();

    // --- the browser's back: the app's where a screen takes the back key
    // (an add-on's page goes back to the catalogue), on to the page before
    // the app where none does (the catalogue).
    const before = http.createServer((request, response) => {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
      response.end('<!DOCTYPE html><title>before</title><p>the page before the app</p>');
    });
    await new Promise((resolve) => before.listen(0, '127.0.0.1', resolve));
    servers.push(before);
    const beforeUrl = `http://127.0.0.1:${before.address().port}/`;
    problems = [];
    page = await phonePage(browser);
    page.on('pageerror', (error) => problems.push('page error: ' + (error.stack || error.message)));
    await page.goto(beforeUrl, {waitUntil: 'load'});
    await page.goto(catalogue, {waitUntil: 'load'});
    await toCatalogue(page);
    await tapButton(page, 'main/s2/cards/mod1');
    const detail = await waitForState(page, (x) => x.shown.includes('main/s3'), 5);
    // As for the second back below: the page learns that the add-on's page
    // takes the key from the frame after the switch, and a person's back
    // comes frames after the page appears; a back in the very frame of the
    // switch would leave the app.
    if (detail.ok) await waitForState(page, (x) => x.frames >= detail.state.frames + 2, 5);
    await page.goBack({timeout: 5000}).catch(() => null);
    let waited = await waitForState(page, (x) => x.shown.includes('main/s2') && !x.shown.includes('main/s3'), 5);
    check("on an add-on's page the browser's back is the app's", waited.ok && page.url().startsWith(origin),
      page.url());
    // Whether the back is taken is learnt from the frame after the switch:
    // a person's second back comes frames later, so the test's waits for two.
    if (waited.ok) await waitForState(page, (x) => x.frames >= waited.state.frames + 2, 5);
    await page.goBack({timeout: 5000}).catch(() => null);
    const left = await until(() => page.url() === beforeUrl, 5000);
    check("on the catalogue the browser's back goes on to the page before", left, page.url());
    check('... with nothing thrown', problems.length === 0, problems.join('; '));
    await page.close();

    // --- a bad value in the address: the app starts without it, and says
    // so in one line, as for a key it does not know.
    const bad = [['dt', '-1'], ['scene', '999'], ['language', ''], ['ads', 'xyz'], ['max-download', '-5']];
    for (const [key, value] of bad) {
      lines = [];
      problems = [];
      page = await openPage(browser, `${origin}?${key}=${value}`, {lines, problems});
      const started = await waitForState(page, (x) => x.drawn > 0, 20);
      const failure = await failureLayout(page);
      const said = lines.filter((l) => l.includes(`the page address setting "${key}=${value}" is not taken`));
      check(`?${key}=${value} is ignored: the app starts`, started.ok && !failure.shown, failure.text);
      check(`... with one line`, said.length === 1, lines.filter((l) => l.includes('addon-app')).join(' | '));
      check('... and the key is among the ignored', started.ok && started.state.ignored.includes(key),
        JSON.stringify(started.state && started.state.ignored));
      await page.close();
    }

    // --- every failure page readable at 360 px: the could-not-start page
    // (a site without its scene list) and the page for a browser without
    // WebAssembly; the hidden canvas takes no room.
    const narrow = {...phone, width: 360, height: 740};
    const noList = await serve(siteDir, 0, {hidden: ['scenes/scenes.json']});
    servers.push(noList);
    const failures = [
      ['the could-not-start page', `http://127.0.0.1:${noList.address().port}/`, undefined],
      ['the page without WebAssembly', origin, () => delete window.WebAssembly],
    ];
    for (const [what, url, before] of failures) {
      page = await openPage(browser, url, {before, viewport: narrow});
      await until(() => failureLayout(page).then((f) => f.shown), 20000);
      const f = await failureLayout(page);
      check(`${what} shows at 360 px`, f.shown && f.width === 360 && f.text.length > 20, JSON.stringify(f));
      check('... its text within the screen\'s width, not a narrow column',
        f.left >= 0 && f.right <= f.width && f.right - f.left >= 300, JSON.stringify(f));
      check('... big enough to read, and the canvas takes no room', f.font >= 16 && f.canvas === 'none',
        JSON.stringify(f));
      await page.close();
    }

    // --- a tab in the background: the app's time stands (real time, as a
    // person has it), and a rewarded video goes on where it was on return.
    problems = [];
    page = await openPage(browser, `${origin}?scene=2&ads=instant,length=4`, {problems});
    await toCatalogue(page);
    await tapButton(page, 'main/s2/cards/mod1');
    await waitForState(page, (x) => x.buttons['main/s3/install'], 5);
    await tapButton(page, 'main/s3/install');
    await waitForState(page, (x) => x.buttons['main/s10/watch'], 5);
    await tapButton(page, 'main/s10/watch');
    waited = await waitForState(page, (x) => x.ad === 'rewarded', 10);
    check('the rewarded video plays', waited.ok);
    const other = await browser.newPage();
    await other.bringToFront();
    const hidden = await until(() => page.evaluate(() => document.hidden), 5000);
    const leftAt = (await state(page)).time;
    await sleep(6000);
    await page.bringToFront();
    await until(() => page.evaluate(() => !document.hidden), 5000);
    const back = await waitForState(page, (x) => x.time > leftAt, 5, 20);
    check('after 6 s in the background the app\'s time goes on from where it was',
      hidden && back.ok && back.state.time - leftAt < 1.5, `${leftAt} -> ${back.state && back.state.time}`);
    check('... and the 4 s video still plays', back.ok && back.state.ad === 'rewarded', back.state && back.state.ad);
    await other.close();
    await page.close();

    // --- held sideways: the page asks to turn the phone, and the app's
    // time stands until it is upright again.
    problems = [];
    page = await openPage(browser, catalogue, {problems});
    await toCatalogue(page);
    const sideways = {...phone, width: phone.height, height: phone.width, isLandscape: true};
    await page.setViewport(sideways);
    const hint = () => page.evaluate(() => {
      const turn = document.getElementById('turn');
      const r = turn.getBoundingClientRect();
      return {display: getComputedStyle(turn).display, text: turn.textContent, w: r.width, h: r.height,
        font: parseFloat(getComputedStyle(turn).fontSize), width: window.innerWidth, height: window.innerHeight};
    });
    await until(() => hint().then((h) => h.display !== 'none'), 3000);
    const turned = await hint();
    check('held sideways the page asks to turn the phone, over the whole screen',
      turned.display !== 'none' && /turn/i.test(turned.text) && turned.w === turned.width && turned.h === turned.height &&
      turned.font >= 16, JSON.stringify(turned));
    const standing = (await state(page)).time;
    await sleep(1500);
    check("... and the app's time stands meanwhile", (await state(page)).time === standing);
    await page.setViewport(phone);
    const upright = await waitForState(page, (x) => x.time > standing, 5);
    check('upright again: no hint, and the app goes on',
      upright.ok && (await hint()).display === 'none' && problems.length === 0, problems.join('; '));
    await page.close();

    // The hint speaks the display language, as the app does.
    page = await openPage(browser, catalogue + '&language=ru', {problems});
    await page.setViewport(sideways);
    await until(() => hint().then((h) => h.display !== 'none'), 3000);
    const russian = await hint();
    check('... in Russian on a Russian page', /Поверните телефон/.test(russian.text), russian.text);
    await page.close();
  } finally {
    await browser.close();
    for (const server of servers) await stopServer(server);
    rmSync(work, {recursive: true, force: true});
  }
}

await runChecks(main);
