// A small static server for the site, on 127.0.0.1 unless asked otherwise:
// the right MIME types (application/wasm above all, which the browser's
// streaming compile needs), the build's brotli or gzip copy of a file when
// the browser takes it, nothing outside the site folder, GET and HEAD only.
//
//   node web/serve.mjs [--all-interfaces] SITE_DIR [PORT]   (PORT 0: any free port)
//
// --all-interfaces (or ADDON_WEB_HOST=0.0.0.0) lets other devices of the
// network in, over plain http: the page is then not a secure context there.
import {createReadStream, promises as fs} from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.mcaddon': 'application/zip',
  '.mcpack': 'application/zip',
};

// The file under root that the request's path names, or null when it names
// none (outside the root, a malformed escape, not a file).
async function fileFor(root, requestPath) {
  let relative;
  try {
    relative = decodeURIComponent(requestPath.split('?')[0]);
  } catch {
    return null;
  }
  if (relative.includes('\0')) return null;
  let file = path.resolve(root, '.' + path.posix.normalize('/' + relative));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  try {
    let stat = await fs.stat(file);
    if (stat.isDirectory()) {
      file = path.join(file, 'index.html');
      stat = await fs.stat(file);
    }
    return stat.isFile() ? {file, size: stat.size, mtimeMs: stat.mtimeMs} : null;
  } catch {
    return null;
  }
}

// The encodings the request takes (Accept-Encoding), less those refused with q=0.
function acceptedEncodings(header) {
  const taken = new Set();
  for (const item of String(header || '').split(',')) {
    const [name, ...params] = item.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) taken.add(name);
  }
  return taken;
}

// The build's compressed copy beside the file that the request takes, if any:
// brotli first, then gzip.
async function compressedCopy(file, acceptEncoding) {
  const taken = acceptedEncodings(acceptEncoding);
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!taken.has(encoding)) continue;
    try {
      const stat = await fs.stat(file + suffix);
      if (stat.isFile()) return {encoding, file: file + suffix, size: stat.size, mtimeMs: stat.mtimeMs};
    } catch {
      // none of this kind
    }
  }
  return null;
}

// `hidden`: paths below the site (as in "assets/x.png") answered 404 as if
// they were not there, for tests of a site with a file missing.
// `replaced`: paths below the site answered with other contents, for tests
// of a site with a file broken.
// `host`: the address to listen on; the loopback unless a caller asks for more.
export function serve(siteDir, port = 0, {hidden = [], replaced = {}, host = '127.0.0.1'} = {}) {
  const root = path.resolve(siteDir);
  const hiddenFiles = new Set(hidden.map((name) => path.resolve(root, name)));
  const replacedFiles = new Map(
    Object.entries(replaced).map(([name, body]) => [path.resolve(root, name), Buffer.from(body)]));
  const server = http.createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {Allow: 'GET, HEAD'}).end();
      return;
    }
    const found = await fileFor(root, request.url || '/');
    if (!found || hiddenFiles.has(found.file)) {
      response.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'}).end('Not found\n');
      return;
    }
    const body = replacedFiles.get(found.file);
    // A replaced file is sent as it was replaced, never as the build's copy of the original.
    const packed = body ? null : await compressedCopy(found.file, request.headers['accept-encoding']);
    const sent = packed || found;
    const headers = {
      'Content-Type': types[path.extname(found.file).toLowerCase()] || 'application/octet-stream',
      'Content-Length': body ? body.length : sent.size,
      // Always asked again, so that a rebuilt site (and its service worker) is seen at once.
      'Cache-Control': 'no-cache',
    };
    if (packed) {
      headers['Content-Encoding'] = packed.encoding;
      headers['Vary'] = 'Accept-Encoding';
    }
    // no-cache asks again on every use: a file unchanged since is a 304,
    // not its bytes once more (the page's icon and the manifest's are one).
    if (!body) {
      const tag = `"${Math.floor(sent.mtimeMs).toString(16)}-${sent.size.toString(16)}"`;
      headers['ETag'] = tag;
      const asked = String(request.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
      if (asked.includes(tag)) {
        delete headers['Content-Length'];
        response.writeHead(304, headers).end();
        return;
      }
    }
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    if (body) response.end(body);
    else createReadStream(sent.file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const words = process.argv.slice(2);
  const everywhere = words.includes('--all-interfaces');
  const [siteDir, portText = '8080'] = words.filter((word) => word !== '--all-interfaces');
  const port = Number(portText);
  if (!siteDir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.mjs [--all-interfaces] SITE_DIR [PORT]');
    process.exit(2);
  }
  const host = everywhere ? '0.0.0.0' : process.env.ADDON_WEB_HOST || '127.0.0.1';
  try {
    await fs.access(path.join(siteDir, 'index.html'));
    const server = await serve(siteDir, port, {host});
    const shown = host === '0.0.0.0' ? 'every interface' : host;
    console.log(`Serving ${siteDir} on ${shown}: http://${host === '0.0.0.0' ? '127.0.0.1' : host}:` +
      `${server.address().port}/ (Ctrl-C stops)`);
    if (host !== '127.0.0.1' && host !== 'localhost' && host !== '::1')
      console.log('Other devices reach it over plain http: there the page is not a secure context ' +
        '(no offline copy, home-screen install, sharing or clipboard).');
  } catch (error) {
    console.error(`serve.mjs: ${error.message}`);
    process.exit(1);
  }
}
