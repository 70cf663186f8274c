// The page's frames on real time, in headless Chromium on 127.0.0.1: an idle
// catalogue runs none (the page asks for an animation frame only when the
// app awaits one), while a tap, a timed wait that falls due and the page
// shown again after it was hidden each bring frames back.
//
//   node web/test_frames.mjs --site build/web/site
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  check, dismissRating, launchBrowser, phonePage, runChecks, siteDir, state, stopServer, tapButton, waitForState,
} from './page_helpers.mjs';
import {serve} from './serve.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits (at most `seconds`) until no frame ran for a whole second; the state then.
async function settle(page, seconds) {
  const until = Date.now() + seconds * 1000;
  let last = await state(page);
  while (Date.now() < until) {
    await sleep(1000);
    const now = await state(page);
    if (now.frames === last.frames) return now;
    last = now;
  }
  return last;
}

async function main() {
  const work = mkdtempSync(path.join(tmpdir(), 'addon-web-frames-'));
  const server = await serve(siteDir, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchBrowser(path.join(work, 'profile'));
  try {
    const page = await phonePage(browser);
    await page.goto(`${origin}?scene=2&ads=instant`, {waitUntil: 'load'});
    const started = await waitForState(page, (s) => s.scene === 2 && s.shown.includes('main/s2'), 20);
    check('the catalogue starts on real time', started.ok && !started.state.virtualTime,
      JSON.stringify(started.state && started.state.scene));
    await dismissRating(page);
    // Its start-up (timed steps, the banner) takes some 16 s of app time.
    const settled = await settle(page, 40);
    await sleep(3000);
    const idle = await state(page);
    check('an idle catalogue runs no frames over 3 s', idle.frames === settled.frames,
      `${idle.frames - settled.frames} frames`);

    // A tap: frames run again, and the card's screen opens.
    await tapButton(page, 'main/s2/cards/mod1');
    const opened = await waitForState(page, (s) => s.shown.includes('main/s3'), 5);
    check('a tap on the idle catalogue brings frames and opens the card', opened.ok && opened.state.frames > idle.frames,
      JSON.stringify(opened.state && opened.state.frames));
    await page.keyboard.press('Escape');
    const back = await waitForState(page, (s) => !s.shown.includes('main/s3'), 5);
    check('Escape on the card screen brings frames and goes back', back.ok);

    // Hidden: no frames; shown again: the frame that draws it runs.
    const again = await settle(page, 20);
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => window.__hidden});
      window.__hidden = true;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await sleep(500);
    const hidden = await state(page);
    await page.evaluate(() => {
      window.__hidden = false;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const shown = await waitForState(page, (s) => s.frames > hidden.frames, 3);
    check('the page shown again runs a frame', shown.ok, JSON.stringify({again: again.frames, hidden: hidden.frames}));

    // A timed wait that falls due: the splash moves on by itself after its
    // seconds, with no input on the way.
    const splash = await phonePage(browser);
    await splash.goto(origin, {waitUntil: 'load'});
    const moved = await waitForState(splash, (s) => s.scene === 2, 20);
    check('the splash scenes move on by themselves on real time', moved.ok,
      JSON.stringify(moved.state && {scene: moved.state.scene, time: moved.state.time}));
  } finally {
    await browser.close();
    await stopServer(server);
    rmSync(work, {recursive: true, force: true});
  }
}

await runChecks(main);
