// The command's end-to-end scripts (tests/e2e/*.play) played in the browser
// build through the page's test entry, window.addonApp.play, and compared
// with the same scripts played by the desktop program when there is one:
// the same outcome, and the same trace apart from what the two platforms
// fill differently (see comparableTrace). A script that takes screenshots
// counts as skipped: the page has no desktop front to draw them.
//
//   node web/test_scripts.mjs --site build/web/site [--scripts tests/e2e] [--app build/default/addon-app]
import {existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {spawnSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {launchBrowser, option, siteDir} from './page_helpers.mjs';
import {serve} from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.join(here, '..');
const scriptsDir = path.resolve(option('scripts', path.join(repo, 'tests', 'e2e')));
const nativeApp = option('app', '') && path.resolve(option('app', ''));
const skipText = 'screenshots need the desktop front';

// Where the page's runs keep their folders (src/page/web_play.cpp).
const pageData = '/play/data';
const pageGallery = '/play/gallery';

let failed = 0;
function check(what, ok, detail = '') {
  if (ok) console.log(`ok: ${what}`);
  else {
    failed += 1;
    console.log(`FAILED: ${what}${detail ? '\n' + detail : ''}`);
  }
  return ok;
}

function fill(text, data, gallery) {
  return text.split('@DATA@').join(data).split('@GALLERY@').join(gallery);
}

// The flags of the script's first-line "# args:" comment, as the desktop's
// script runner takes them.
function extraArgs(text) {
  const first = text.split('\n', 1)[0];
  const m = /^#[ \t]*args:(.*)$/.exec(first);
  return m ? m[1].trim().split(/\s+/).filter((w) => w) : [];
}

// The desktop program's run of one script, as tests/e2e/run_script.cmake makes it.
function playNatively(name, text) {
  const work = path.join(tmpdir(), `addon-web-scripts-${process.pid}`, name.replace(/\.play$/, ''));
  rmSync(work, {recursive: true, force: true});
  const data = path.join(work, 'data');
  const gallery = path.join(work, 'gallery');
  mkdirSync(data, {recursive: true});
  mkdirSync(gallery, {recursive: true});
  writeFileSync(path.join(work, name), fill(text, data, gallery));
  const trace = path.join(work, 'trace.jsonl');
  const run = spawnSync(nativeApp, [
    '--language', 'en', '--platform', 'android', '--assets', path.join(repo, 'assets'),
    '--scenes', path.join(repo, 'scenes'), '--data', data, '--gallery', gallery, '--trace', trace,
    ...extraArgs(text), 'play', path.join(work, name),
  ], {cwd: work, encoding: 'utf8', timeout: 120000, maxBuffer: 256 * 1024 * 1024});
  return {
    status: run.status,
    output: (run.stdout || '') + (run.stderr || '') + (run.error ? String(run.error) : ''),
    trace: existsSync(trace) ? readFileSync(trace, 'utf8') : '',
    data,
    gallery,
  };
}

// The trace's records with what each platform fills its own way made alike:
// the run's data and gallery folders (a work folder natively, the page's
// /play folders in the browser) become @DATA@ and @GALLERY@, and the asset
// and scene folders (absolute natively, the site's relative in the browser)
// @ASSETS@ and @SCENES@.
function comparableTrace(text, dirs) {
  const swaps = [
    [dirs.data, '@DATA@'], [dirs.gallery, '@GALLERY@'], [dirs.assets, '@ASSETS@'], [dirs.scenes, '@SCENES@'],
  ].sort((a, b) => b[0].length - a[0].length);
  return text.split('\n').filter((line) => line.trim()).map((line) => {
    let out = line;
    for (const [from, to] of swaps) out = out.split(from).join(to);
    return out;
  });
}

function firstDifference(a, b) {
  const n = Math.max(a.length, b.length);
  for (let i = 0; i < n; i += 1) {
    if (a[i] !== b[i]) return `record ${i + 1}:\n  desktop: ${a[i]}\n  browser: ${b[i]}`;
  }
  return '';
}

async function main() {
  const compareNative = nativeApp !== '' && existsSync(nativeApp);
  if (!compareNative) console.log(`note: no desktop program${nativeApp ? ' at ' + nativeApp : ''}: outcomes only`);

  const scripts = readdirSync(scriptsDir).filter((f) => f.endsWith('.play')).sort();
  const server = await serve(siteDir, 0);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const profile = path.join(tmpdir(), `addon-web-scripts-profile-${process.pid}`);
  const browser = await launchBrowser(profile);
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push('page error: ' + (error.stack || error.message)));
    await page.goto(origin, {waitUntil: 'load'});
    await page.waitForFunction(() => window.addonApp && window.addonApp.play, {timeout: 30000});

    for (const name of scripts) {
      const text = readFileSync(path.join(scriptsDir, name), 'utf8');
      const browserRun = await page.evaluate((t) => window.addonApp.play(t), fill(text, pageData, pageGallery));
      const skipped = browserRun.status === 2 && browserRun.output.includes(skipText);
      if (skipped) {
        console.log(`skip: ${name} (${skipText})`);
        continue;
      }
      if (!check(`${name} passes in the browser`, browserRun.status === 0, browserRun.output)) continue;
      if (!compareNative) continue;
      const native = playNatively(name, text);
      if (native.status !== 0 && native.output.includes(skipText)) {
        console.log(`skip: ${name} (the desktop program has no front)`);
        continue;
      }
      if (!check(`${name} passes on the desktop`, native.status === 0, native.output)) continue;
      const want = comparableTrace(native.trace, {
        data: native.data, gallery: native.gallery, assets: path.join(repo, 'assets'), scenes: path.join(repo, 'scenes'),
      });
      const got = comparableTrace(browserRun.trace, {
        data: pageData, gallery: pageGallery, assets: 'assets', scenes: '/scenes',
      });
      if (!check(`${name}: the browser wrote a trace`, got.length > 0)) continue;
      check(`${name}: the browser's trace is the desktop's`, firstDifference(want, got) === '',
        firstDifference(want, got));
    }
    check('no page errors', problems.length === 0, problems.join('\n'));
  } finally {
    await browser.close();
    server.close();
    server.closeAllConnections();
    rmSync(profile, {recursive: true, force: true});
    rmSync(path.join(tmpdir(), `addon-web-scripts-${process.pid}`), {recursive: true, force: true});
  }
  if (failed) {
    console.log(`${failed} check(s) failed`);
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
