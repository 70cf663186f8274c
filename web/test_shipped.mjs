// What the shipped program leaves out: the script player and its page entry
// are only in the tests' program (build/web/site-test), never in the site's.
// Told by texts that only they hold, looked for in both programs' bytes:
// each must be in the tests' program (so the look is a real one) and in
// neither of the site's files.
//
//   node web/test_shipped.mjs --site build/web/site --test-site build/web/site-test
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {option} from './page_helpers.mjs';

const site = path.resolve(option('site', 'build/web/site'));
const testSite = path.resolve(option('test-site', 'build/web/site-test'));

// [where the text is made, the text]
const playerOnly = [
  ['src/scripting/script.cpp', 'click needs a node path'],
  ['src/scripting/script.cpp', 'wait needs a number of seconds'],
  ['src/page/web_play.cpp', 'screenshots need the desktop front'],
  ['src/page/web_play.cpp', '/play/gallery'],
];

let failed = 0;
function check(what, ok) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failed += 1;
}

const read = (dir, name) => readFileSync(path.join(dir, name));
for (const [where, text] of playerOnly) {
  const needle = Buffer.from(text);
  check(`the tests' program holds "${text}" (${where})`, read(testSite, 'addon-app.wasm').includes(needle));
  check(`the site's program does not hold "${text}"`, !read(site, 'addon-app.wasm').includes(needle));
}
// The page entry's exports: named in the tests' program's glue, not in the site's.
for (const name of ['addon_play_begin', 'addon_play_step', 'addon_play_result']) {
  const wired = new RegExp(`Module\\["_${name}"\\]\\s*=`);
  check(`the tests' program exports ${name}`, wired.test(read(testSite, 'addon-app.js').toString()));
  check(`the site's program does not export ${name}`, !wired.test(read(site, 'addon-app.js').toString()));
}
process.exit(failed ? 1 : 0);
