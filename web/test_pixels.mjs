// What the browser build puts on the canvas, read back pixel by pixel in
// headless Chromium at a phone's size: the bars beside the app take the
// screen's background, the banner strip comes with the main screen's
// start-up and not before it, Arabic is drawn joined as the
// browser itself shapes it (not as isolated letters or boxes), a browser
// without WebAssembly gets a plain page that says what it needs, and over
// plain http from another device the page says what it goes without.
//
//   node web/test_pixels.mjs --site build/web/site
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  check, launchBrowser, phonePage, runChecks, siteDir, state, stopServer as stop, waitForState as waitFor,
  watchRewardedVideo,
} from './page_helpers.mjs';
import {serve} from './serve.mjs';

// Every 50 ms: the banner's moment is judged within a few frames.
const waitForState = (page, ready, seconds) => waitFor(page, ready, seconds, 50);

// The ad overlay's banner colour and strip height, in the app's 1080 x 1920 canvas units.
const bannerColour = [0xff, 0xd5, 0x4a];
const bannerHeight = (1080 * 50) / 320;

async function openPage(browser, url, {beforeScripts} = {}) {
  const page = await phonePage(browser, {before: beforeScripts});
  await page.goto(url, {waitUntil: 'load'});
  return page;
}

// From the main screen to the rewarded video's end, where the skin it
// rewards is saved to the gallery and the saved notice shows: whether it did.
async function untilSavedNotice(page) {
  await waitForState(page, (x) => x.shown.includes('main/s2/cards/mod1'), 20);
  return watchRewardedVideo(page);
}

// The share of the top band's pixels in the banner colour. The band is read
// in the canvas's own (device) pixels: the app's strip scaled to the canvas.
function bannerShare(page) {
  return page.$eval('#app', (canvas, colour, stripHeight) => {
    const scale = canvas.width / 1080;
    // The middle of the strip, clear of its badge and text rows' edges.
    const top = Math.round(stripHeight * 0.1 * scale);
    const rows = Math.max(1, Math.round(stripHeight * 0.15 * scale));
    const data = canvas.getContext('2d').getImageData(0, top, canvas.width, rows).data;
    let hits = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.abs(data[i] - colour[0]) + Math.abs(data[i + 1] - colour[1]) + Math.abs(data[i + 2] - colour[2]) < 24)
        hits += 1;
    }
    return hits / (data.length / 4);
  }, bannerColour, bannerHeight);
}

// Before the page's scripts: every text the page draws is noted with how it
// was drawn, so that the test can draw the same string the browser's way.
function recordTexts() {
  window.__texts = [];
  const fill = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (text, x, y) {
    if (this.canvas && this.canvas.id === 'app')
      window.__texts.push({text: String(text), x, y, font: this.font, direction: this.direction,
                           fill: this.fillStyle, width: this.measureText(text).width});
    return fill.apply(this, arguments);
  };
}

// The Arabic text drawn last on a flat background (only `wanted`, when
// given: the app's own texts are Arabic too): its ink on the app's
// canvas and the browser's own rendering of it, both as ink boxes and as
// ink columns, and the width of the same letters forced apart (isolated).
function arabicInk(page, wanted) {
  return page.evaluate((wanted) => {
    const canvas = document.getElementById('app');
    const app = canvas.getContext('2d');
    const arabic = /[\u0600-\u06FF]/;
    const inkOf = (data, w, h, background) => {
      let left = w, right = -1, top = h, bottom = -1;
      const columns = new Array(w).fill(0);
      for (let y = 0; y < h; y += 1)
        for (let x = 0; x < w; x += 1) {
          const i = (y * w + x) * 4;
          const d = Math.abs(data[i] - background[0]) + Math.abs(data[i + 1] - background[1]) +
            Math.abs(data[i + 2] - background[2]);
          if (d > 96) {
            columns[x] += 1;
            left = Math.min(left, x);
            right = Math.max(right, x);
            top = Math.min(top, y);
            bottom = Math.max(bottom, y);
          }
        }
      return {width: right - left + 1, height: bottom - top + 1, left, top, columns: columns.slice(left, right + 1)};
    };
    const candidates = window.__texts
      .filter((t) => arabic.test(t.text) && t.text.trim().includes(' ') && (!wanted || t.text === wanted))
      .reverse();
    for (const t of candidates) {
      const size = parseFloat(t.font);
      const x0 = Math.floor(t.x - size * 0.5), y0 = Math.floor(t.y - size * 1.3);
      const w = Math.ceil(t.width + size), h = Math.ceil(size * 1.8);
      if (x0 < 0 || y0 < 0 || x0 + w > canvas.width || y0 + h > canvas.height) continue;
      const data = app.getImageData(x0, y0, w, h).data;
      // A flat background: the box's edge is one colour.
      const corner = [data[0], data[1], data[2]];
      let flat = true;
      for (let x = 0; x < w && flat; x += 1)
        for (const y of [0, h - 1]) {
          const i = (y * w + x) * 4;
          if (Math.abs(data[i] - corner[0]) + Math.abs(data[i + 1] - corner[1]) + Math.abs(data[i + 2] - corner[2]) > 12)
            flat = false;
        }
      if (!flat) continue;
      const drawn = inkOf(data, w, h, corner);
      const reference = (text) => {
        const own = document.createElement('canvas');
        own.width = w;
        own.height = h;
        const c = own.getContext('2d');
        c.fillStyle = 'rgb(' + corner.join(',') + ')';
        c.fillRect(0, 0, w, h);
        c.font = t.font;
        c.direction = t.direction;
        c.textAlign = 'left';
        c.textBaseline = 'alphabetic';
        c.fillStyle = t.fill;
        c.fillText(text, t.x - x0, t.y - y0);
        return inkOf(c.getImageData(0, 0, w, h).data, w, h, corner);
      };
      const browser = reference(t.text);
      // A zero-width non-joiner between letters keeps every letter in its isolated form.
      const isolated = reference(Array.from(t.text).join('\u200c'));
      return {text: t.text, direction: t.direction, drawn, browser, isolated};
    }
    return {candidates: candidates.map((t) => t.text)};
  }, wanted);
}

async function main() {
  const server = await serve(siteDir, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  // A name that is not the loopback's, for the page as another device sees it over plain http.
  const browser = await launchBrowser(path.join(tmpdir(), `addon-web-pixels-${process.pid}-${Date.now()}`),
    ['--host-resolver-rules=MAP plain-http.test 127.0.0.1']);
  try {
    // --- the banner: app time at 0.05 s a frame, read on both sides of 15 s.
    const page = await openPage(browser, `${origin}?scene=2&ads=instant&dt=0.05`);
    let waited = await waitForState(page, (s) => s.scene === 2 && s.drawn > 0 && s.time > 1, 20);
    check('the main scene is drawn', waited.ok, JSON.stringify(waited.state && waited.state.scene));
    // The phone is taller than the app: the bands above and below it are
    // the main screen's own background, not black.
    const bars = await page.evaluate(() => {
      const canvas = document.getElementById('app').getBoundingClientRect();
      return {top: canvas.top, colour: getComputedStyle(document.body).backgroundColor};
    });
    check("the bars beside the app take the screen's background", bars.top > 0 && bars.colour === 'rgb(14, 19, 32)',
      JSON.stringify(bars));
    let earliest = 1;
    for (;;) {
      const s = await state(page);
      if (s.time >= 14) break;
      earliest = Math.min(earliest, await bannerShare(page));
      if (s.time > 13) break;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    check('no banner strip at the top before 14 s of app time', earliest < 0.05, `share ${earliest.toFixed(3)}`);
    waited = await waitForState(page, (s) => s.time >= 16.5, 30);
    const later = await bannerShare(page);
    check('the banner strip is drawn at the top after 16 s of app time', waited.ok && later > 0.5,
      `share ${later.toFixed(3)} at ${waited.state && waited.state.time.toFixed(1)} s`);
    await page.close();

    // --- Arabic, joined as the browser shapes it.
    const arabicPage = await openPage(browser, `${origin}?scene=2&ads=instant&dt=0.05&language=ar`,
      {beforeScripts: recordTexts});
    check('the saved notice shows after the rewarded video', await untilSavedNotice(arabicPage));
    const ink = await arabicInk(arabicPage, 'تم الحفظ في المعرض');
    if (check('an Arabic text is drawn on a flat background', !!ink.drawn, JSON.stringify(ink.candidates))) {
      const {drawn, browser: own, isolated} = ink;
      check('Arabic is drawn right to left', ink.direction === 'rtl', ink.direction);
      check("its ink is as wide and tall as the browser's own rendering",
        Math.abs(drawn.width - own.width) <= 2 && Math.abs(drawn.height - own.height) <= 2,
        `${drawn.width} x ${drawn.height} against ${own.width} x ${own.height} for "${ink.text}"`);
      check('the Arabic text is the saved notice', ink.text === 'تم الحفظ في المعرض', ink.text);
      // Column by column: how many columns' ink differs by more than a pixel's antialiasing.
      const differingColumns = (a, b) => {
        const columns = Math.max(a.columns.length, b.columns.length);
        let differing = 0;
        for (let x = 0; x < columns; x += 1)
          if (Math.abs((a.columns[x] || 0) - (b.columns[x] || 0)) > 2) differing += 1;
        return {differing, columns};
      };
      const againstOwn = differingColumns(drawn, own);
      check("its ink column by column matches the browser's", againstOwn.differing <= againstOwn.columns * 0.05,
        `${againstOwn.differing} of ${againstOwn.columns} columns differ`);
      // In this font the joined forms are only a few per cent narrower, so
      // the shapes decide as well: isolated letters differ in most columns.
      const againstIsolated = differingColumns(drawn, isolated);
      check('its letters are joined, not isolated forms',
        drawn.width < isolated.width * 0.97 && againstIsolated.differing > againstIsolated.columns * 0.3,
        `${drawn.width} against ${isolated.width} px isolated; ${againstIsolated.differing} of ` +
          `${againstIsolated.columns} columns differ from them`);
    }
    await arabicPage.close();

    // --- no WebAssembly: the page says what it needs, and the program is not loaded.
    const plain = await openPage(browser, origin, {beforeScripts: () => { delete window.WebAssembly; }});
    const shown = await plain.evaluate(() => ({
      text: document.body.innerText,
      canvasHidden: document.getElementById('app').hidden,
      program: !!document.querySelector('script[src="addon-app.js"]'),
    }));
    check('without WebAssembly the page says so in plain text', /needs a browser that runs WebAssembly/.test(shown.text),
      shown.text);
    check('without WebAssembly the canvas is hidden and the program not loaded', shown.canvasHidden && !shown.program);
    await plain.close();

    // --- over the loopback the page is a secure context: no notice about plain http.
    const secure = await openPage(browser, origin);
    check('on 127.0.0.1 the plain-http line is not shown',
      await secure.$eval('#insecure', (line) => line.hidden && window.isSecureContext));
    await secure.close();
    const insecure = await openPage(browser, `http://plain-http.test:${server.address().port}/?scene=2`);
    const started = await waitForState(insecure, (s) => s.drawn > 0, 20);
    const line = await insecure.$eval('#insecure', (shown) => ({
      hidden: shown.hidden, text: shown.textContent, secure: window.isSecureContext}));
    check('over plain http from elsewhere the page says what is off, and the app still starts',
      !line.secure && !line.hidden && /plain http/.test(line.text) && started.ok, JSON.stringify(line));
    await insecure.close();
  } finally {
    await browser.close();
    await stop(server);
  }
}

await runChecks(main);
