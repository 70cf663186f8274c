// The site as a real web server sends it (web/nginx/addon-app.conf on
// Debian's nginx, 127.0.0.1 only), and as web/serve.mjs does for
// development: each text and program file in the encoding the request
// takes (brotli, gzip or none) and the same bytes once decoded, its type by
// its name whatever the encoding, Vary on what was negotiated, every file
// asked again on use (no-cache), and a 304 while unchanged.
//
//   node web/test_nginx.mjs --site build/web/site
import {readFileSync, rmSync} from 'node:fs';
import http from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {brotliDecompressSync, gunzipSync} from 'node:zlib';
import {startNginx} from './nginx_server.mjs';
import {option, stopServer} from './page_helpers.mjs';
import {serve} from './serve.mjs';

const site = path.resolve(option('site', 'build/web/site'));

let failed = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${!ok && detail ? '\n  ' + detail : ''}`);
  if (!ok) failed += 1;
  return ok;
}

// The raw answer: status, headers and the bytes as sent (not decoded).
function get(port, urlPath, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get({host: '127.0.0.1', port, path: urlPath, headers}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks)}));
    });
    request.on('error', reject);
    request.setTimeout(10000, () => request.destroy(new Error(`no answer for ${urlPath} in 10 s`)));
  });
}

const decoders = {br: brotliDecompressSync, gzip: gunzipSync, none: (bytes) => bytes};

// [Accept-Encoding sent, encoding expected for a text or program file]
const negotiations = [
  ['br, gzip, deflate', 'br'],
  ['gzip, deflate, br;q=0', 'gzip'],
  ['gzip', 'gzip'],
  ['', 'none'],
  ['identity', 'none'],
  ['br;q=0, gzip;q=0', 'none'],
];

// [path asked, file sent, its type, whether it is compressed]
const files = [
  ['/', 'index.html', 'text/html; charset=utf-8', true],
  ['/index.html', 'index.html', 'text/html; charset=utf-8', true],
  ['/addon-app.js', 'addon-app.js', 'text/javascript; charset=utf-8', true],
  ['/addon-app.wasm', 'addon-app.wasm', 'application/wasm', true],
  ['/sw.js', 'sw.js', 'text/javascript; charset=utf-8', true],
  ['/site-files.json', 'site-files.json', 'application/json; charset=utf-8', true],
  ['/scenes/main.json', 'scenes/main.json', 'application/json; charset=utf-8', true],
  ['/manifest.webmanifest', 'manifest.webmanifest', 'application/manifest+json; charset=utf-8', true],
  ['/fonts/DejaVuSans.woff2', 'fonts/DejaVuSans.woff2', 'font/woff2', false],
  ['/icons/app-192.png', 'icons/app-192.png', 'image/png', false],
  ['/assets/3_Vildia.mcpack', 'assets/3_Vildia.mcpack', 'application/zip', false],
];

async function checkServer(name, port) {
  for (const [asked, file, type, compressed] of files) {
    const original = readFileSync(path.join(site, file));
    for (const [accept, expected] of negotiations) {
      const want = compressed ? expected : 'none';
      const answer = await get(port, asked, accept ? {'Accept-Encoding': accept} : {});
      const what = `${name}: ${asked} for "${accept}"`;
      if (!check(`${what} answers 200`, answer.status === 200, `status ${answer.status}`)) continue;
      const sent = answer.headers['content-encoding'] || 'none';
      check(`${what} is sent as ${want}`, sent === want, `Content-Encoding ${sent}`);
      check(`${what} has the type ${type}`, answer.headers['content-type'] === type,
        `Content-Type ${answer.headers['content-type']}`);
      let decoded = null;
      try {
        decoded = (decoders[sent] || decoders.none)(answer.body);
      } catch (error) {
        decoded = String(error);
      }
      check(`${what} decodes to the file's bytes`, Buffer.isBuffer(decoded) && decoded.equals(original),
        `${answer.body.length} bytes sent, ${original.length} in the file`);
      if (sent !== 'none')
        check(`${what} varies by Accept-Encoding`, /accept-encoding/i.test(answer.headers.vary || ''),
          `Vary ${answer.headers.vary}`);
      check(`${what} is asked again on use (no-cache)`, /(^|,)\s*no-cache\s*(,|$)/.test(answer.headers['cache-control'] || ''),
        `Cache-Control ${answer.headers['cache-control']}`);
    }
  }
  for (const missing of ['/nothing-here.js', '/../etc/passwd', '/scenes/nothing.json'])
    {
    const status = (await get(port, missing, {'Accept-Encoding': 'br'})).status;
    check(`${name}: ${missing} is not sent`, status === 404 || status === 400, `status ${status}`);
  }
}

const work = path.join(tmpdir(), `addon-nginx-${process.pid}`);
const nginx = await startNginx(site, work);
const node = await serve(site, 0);
try {
  await checkServer('nginx', nginx.address().port);
  await checkServer('serve.mjs', node.address().port);
  // Unchanged since the last answer: nothing to send again.
  for (const [name, server] of [['nginx', nginx], ['serve.mjs', node]]) {
    for (const [asked, accept] of [['/addon-app.wasm', 'br'], ['/addon-app.wasm', 'gzip'], ['/icons/app-192.png', '']]) {
      const first = await get(server.address().port, asked, {'Accept-Encoding': accept});
      const again = await get(server.address().port, asked, {'Accept-Encoding': accept, 'If-None-Match': first.headers.etag || '-'});
      check(`${name}: ${asked} for "${accept}" asked again while unchanged is a 304`, again.status === 304 && again.body.length === 0,
        `status ${again.status}, ETag ${first.headers.etag}`);
    }
  }
} finally {
  await stopServer(node);
  await stopServer(nginx);
  rmSync(work, {recursive: true, force: true});
}
process.exit(failed ? 1 : 0);
