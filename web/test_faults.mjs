// The browser build when things go wrong, in headless Chromium at a phone's
// size: a corrupt scene file on the site gives the desktop's own line and
// the app goes on; a data store that refuses a write, and a share sheet that
// refuses a link, each give one line in the console, and the app goes on; a
// fetch released while the browser still fetches it is never answered; an
// answer that is no whole 200 is the fetch's HTTP error.
//
//   node web/test_faults.mjs --site build/web/site [--app build/default/addon-app]
//
// With --app (the desktop program), the corrupt scene's line is compared
// with the one the desktop prints for the same file.
import {spawnSync} from 'node:child_process';
import {cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import http from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {
  check, dismissRating, launchBrowser, option, phonePage, runChecks, siteDir, state, stopServer, tapButton,
  toExportScreen, waitForState,
} from './page_helpers.mjs';
import {serve} from './serve.mjs';

const app = option('app', '');
// The main scene cut off in the middle of its first list.
const corruptScene = '{"root": {"name": "main", "children": [';
// Where the loader's line about that file starts, after its folder.
const sceneLineMark = 'main.json: ';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the desktop says of the corrupt main scene, from the file's name on:
// "main.json: syntax error at line 1, column 40: ...". Null without the
// desktop program.
function desktopLine(work) {
  if (!app || !existsSync(app)) return null;
  const scenes = path.join(work, 'scenes');
  cpSync(path.join(siteDir, 'scenes'), scenes, {recursive: true});
  writeFileSync(path.join(scenes, 'main.json'), corruptScene);
  const script = path.join(work, 'to_main.play');
  writeFileSync(script, 'frames 1000\n');
  const run = spawnSync(app, ['play', script, '--scenes', scenes, '--assets', path.join(siteDir, 'assets')],
    {encoding: 'utf8'});
  const line = run.stdout.split('\n').find((l) => l.includes(sceneLineMark));
  return line ? line.slice(line.indexOf(sceneLineMark)) : null;
}

// A phone-sized page whose console lines are kept in `lines`, and whose page
// errors (an exception nobody caught) in `problems`.
async function openPage(browser, url, {lines, problems, downloads, before}) {
  const page = await phonePage(browser, {downloads, before});
  page.on('pageerror', (error) => problems.push('page error: ' + (error.stack || error.message)));
  page.on('console', (message) => lines.push(message.text()));
  await page.goto(url, {waitUntil: 'load'});
  return page;
}

// Every write of a file to IndexedDB is refused: its transaction is aborted
// as a full store aborts it. The store is still read at start.
function refuseDataWrites() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    const request = put.call(this, value, key);
    if (typeof key === 'string' && key.startsWith('/data/files/')) this.transaction.abort();
    return request;
  };
}

// The share sheet refuses, as a browser does without the person's gesture
// or leave, and so does the clipboard.
function refuseSharing() {
  Object.defineProperty(navigator, 'share', {
    configurable: true,
    value: () => Promise.reject(new DOMException('Sharing is not allowed here', 'NotAllowedError')),
  });
  if (navigator.clipboard) {
    Object.defineProperty(navigator.clipboard, 'writeText', {
      configurable: true,
      value: () => Promise.reject(new DOMException('Copying is not allowed here', 'NotAllowedError')),
    });
  }
}

async function until(ready, ms) {
  const end = Date.now() + ms;
  while (!ready() && Date.now() < end) await sleep(100);
  return ready();
}

async function main() {
  const work = mkdtempSync(path.join(tmpdir(), 'addon-web-faults-'));
  const downloads = path.join(work, 'downloads');
  mkdirSync(downloads);
  const browser = await launchBrowser(path.join(work, 'profile'));
  const servers = [];
  try {
    // --- a corrupt scene on the site: the splash scenes run, loading the
    // main scene logs the desktop's line, and the app stays where it was.
    const expected = desktopLine(work);
    const broken = await serve(siteDir, 0, {replaced: {'scenes/main.json': corruptScene}});
    servers.push(broken);
    let lines = [], problems = [];
    let page = await openPage(browser, `http://127.0.0.1:${broken.address().port}/?dt=0.05`, {lines, problems});
    const later = await waitForState(page, (x) => x.time > 12, 20);
    const said = lines.filter((l) => l.includes(sceneLineMark));
    check('a corrupt scene gives one line', said.length === 1, lines.join(' | '));
    if (expected) {
      check("... the desktop's own line", said.length === 1 && said[0].endsWith(expected),
        `${said[0]} against ${expected}`);
    }
    const s = later.state || {};
    const frames = s.frames;
    await sleep(500);
    const after = await state(page);
    check('... and the app goes on on the scene it had', s.scene === 1 && after && after.frames > frames,
      JSON.stringify({scene: s.scene, frames, later: after && after.frames}));
    check('... with nothing thrown on the page', problems.length === 0, problems.join('; '));
    await page.close();

    // --- a data store that refuses the export's write: one line, the copy
    // still handed over from the program's own files, the app goes on.
    const site = await serve(siteDir, 0);
    servers.push(site);
    const origin = `http://127.0.0.1:${site.address().port}/`;
    lines = [];
    problems = [];
    page = await openPage(browser, `${origin}?scene=2&ads=instant&dt=0.05`,
      {lines, problems, downloads, before: refuseDataWrites});
    await waitForState(page, (x) => x.shown.includes('main/s2'), 15);
    await toExportScreen(page);
    await tapButton(page, 'main/s8/open');
    const refusal = (l) => l.startsWith('addon-app: the data folder could not be saved');
    await until(() => lines.some(refusal), 5000);
    await sleep(500);
    check('a refused store write gives one line', lines.filter(refusal).length === 1,
      lines.filter((l) => l.startsWith('addon-app')).join(' | ') || 'no such line');
    const pack = path.join(downloads, '1_Realistic_Torch.mcaddon');
    await until(() => existsSync(pack), 5000);
    check('... the pack is still handed over whole',
      existsSync(pack) && readFileSync(pack).equals(readFileSync(path.join(siteDir, 'assets', '1_Realistic_Torch.mcaddon'))));
    await tapButton(page, 'main/s8/done');
    const back = await waitForState(page, (x) => x.buttons['main/s2/more'], 10);
    check('... and the app goes on', back.ok && problems.length === 0, problems.join('; '));
    await page.close();

    // --- a refused share: one line, and the app goes on.
    lines = [];
    problems = [];
    page = await openPage(browser, `${origin}?scene=2&ads=instant&dt=0.05`, {lines, problems, before: refuseSharing});
    await waitForState(page, (x) => x.buttons['main/s2/share'], 15);
    await dismissRating(page);
    await tapButton(page, 'main/s2/share');
    const sharing = (l) => l.startsWith('addon-app: ') && /shar|cop/i.test(l);
    await until(() => lines.some(sharing), 5000);
    await sleep(500);
    check('a refused share gives one line', lines.filter(sharing).length === 1,
      lines.filter((l) => l.startsWith('addon-app')).join(' | ') || 'no such line');
    await tapButton(page, 'main/s2/cards/mod1');
    const went = await waitForState(page, (x) => x.shown.includes('main/s3'), 5);
    check('... and the app goes on', went.ok && problems.length === 0, problems.join('; '));
    await page.close();

    // --- fetches released while the browser still fetches them: a script
    // run through the page's test entry taps the sample screen, whose
    // picture is missing on the site, and ends in the frame that asked for
    // it. Its host goes with the fetch in flight; the answer must reach
    // nothing, run after run, and the page goes on.
    lines = [];
    problems = [];
    page = await openPage(browser, origin, {lines, problems});
    await page.waitForFunction(() => window.addonApp && window.addonApp.play, {timeout: 30000});
    const released = `# args: --scene 30 --download-url ${origin}no-such-picture.gif\nframes 3\ntap\nframes 1\n`;
    const runs = [];
    for (let i = 0; i < 5; i += 1) runs.push(await page.evaluate((t) => window.addonApp.play(t), released));
    await sleep(1500);
    // A fetch that is waited for still arrives after them (saved under the sample's own name).
    const fetched = `# args: --scene 30 --download-url ${origin}icons/app-192.png\nframes 3\ntap\nframes 3\n` +
      'expect file data/frogGIF.gif\nexpect host open-content "/play/data/frogGIF.gif"\n';
    const last = await page.evaluate((t) => window.addonApp.play(t), fetched);
    const dropped = lines.filter((l) => l.includes('already released'));
    check('a fetch released in flight is never answered', problems.length === 0 && dropped.length === 0,
      [...problems, ...dropped].join('; '));
    check('... and the runs before and after it pass', runs.every((r) => r.status === 0) && last.status === 0,
      [...runs, last].map((r) => r.output).join(' | '));

    // --- answers that are no whole 200, from another site as the sample's
    // picture is: the browser calls a 204 or a 206 a success and hands an
    // unfollowable 302 over as it is; each is the desktop's one HTTP error
    // line of that fetch, and nothing is saved or opened.
    const answers = {
      '/no-content.gif': [204, {}, ''],
      '/partial.gif': [206, {'Content-Range': 'bytes 0-9/4096'}, 'GIF89a fra'],
      '/found-nowhere.gif': [302, {'Content-Type': 'text/html'}, '<html>nowhere to go</html>'],
    };
    const hostile = http.createServer((request, response) => {
      const [status, headers, body] = answers[request.url] || [404, {}, ''];
      response.writeHead(status, {'Access-Control-Allow-Origin': '*', ...headers});
      response.end(body);
    });
    await new Promise((resolve) => hostile.listen(0, '127.0.0.1', resolve));
    servers.push(hostile);
    for (const [name, [status]] of Object.entries(answers)) {
      const address = `http://127.0.0.1:${hostile.address().port}${name}`;
      const script = `# args: --scene 30 --download-url ${address}\nframes 3\ntap\nframes 3\n` +
        `expect log "Cannot fetch ${address}: HTTP status ${status}"\n`;
      const run = await page.evaluate((t) => window.addonApp.play(t), script);
      check(`a ${status} answer is that fetch's HTTP error`, run.status === 0 && !run.output.includes('open-content'),
        run.output);
    }
    await page.close();
  } finally {
    await browser.close();
    for (const server of servers) await stopServer(server);
    rmSync(work, {recursive: true, force: true});
  }
}

await runChecks(main);
