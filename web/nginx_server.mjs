// Debian's nginx serving a built site on 127.0.0.1 with the site's own
// configuration (web/nginx/addon-app.conf), for the browser tests: the
// server block as shipped, with only its port and root put in, inside a
// main configuration of its own in a work folder (pid, logs, temporary
// files), as the user who runs the test.
//
//   const server = await startNginx(siteDir, workDir);  server.address().port; await stopServer(server)
import {spawnSync} from 'node:child_process';
import {existsSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const shippedConfig = path.join(here, 'nginx', 'addon-app.conf');

// A port nobody listened on a moment ago.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The shipped server block, listening on 127.0.0.1:port only, rooted at the site.
export function serverBlock(siteDir, port) {
  let text = readFileSync(shippedConfig, 'utf8');
  const swaps = [
    [/^\s*listen 80;\n/m, `    listen 127.0.0.1:${port};\n`],
    [/^\s*listen \[::\]:80;\n/m, ''],
    [/^\s*root \/var\/www\/addon-app;\n/m, `    root ${path.resolve(siteDir)};\n`],
  ];
  for (const [pattern, replacement] of swaps) {
    if (!pattern.test(text)) throw new Error(`${shippedConfig} has no line ${pattern}: the test cannot place it`);
    text = text.replace(pattern, replacement);
  }
  return text;
}

function mainConfig(work) {
  const user = os.userInfo();
  // Only a master running as root switches its workers' user; then they run as this user too.
  const group = spawnSync('id', ['-gn'], {encoding: 'utf8'}).stdout.trim() || String(user.gid);
  return `daemon on;
pid ${work}/nginx.pid;
error_log ${work}/error.log warn;
worker_processes 1;
${user.uid === 0 ? `user ${user.username} ${group};` : ''}
events { worker_connections 64; }
http {
    # As Debian's nginx.conf has it around the sites.
${existsSync('/etc/nginx/mime.types') ? '    include /etc/nginx/mime.types;\n' : ''}    default_type application/octet-stream;
    access_log ${work}/access.log;
    client_body_temp_path ${work}/body;
    proxy_temp_path ${work}/proxy;
    fastcgi_temp_path ${work}/fastcgi;
    uwsgi_temp_path ${work}/uwsgi;
    scgi_temp_path ${work}/scgi;
    sendfile on;
    include ${work}/addon-app.conf;
}
`;
}

function nginxBinary() {
  for (const candidate of [process.env.ADDON_NGINX, '/usr/sbin/nginx'])
    if (candidate && existsSync(candidate)) return candidate;
  throw new Error('no nginx at /usr/sbin/nginx (Debian: apt-get install nginx)');
}

async function waitForPort(port, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.destroy();
        resolve(true);
      });
      socket.once('error', () => resolve(false));
    });
    if (open) return;
    if (Date.now() > until) throw new Error(`nginx did not listen on 127.0.0.1:${port} in ${seconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// nginx on a free port of 127.0.0.1 serving siteDir; an object that
// page_helpers' stopServer stops as it stops node's server.
export async function startNginx(siteDir, work) {
  const nginx = nginxBinary();
  // nginx takes NGINX in its environment for sockets handed over by an old master.
  const env = {...process.env};
  delete env.NGINX;
  const run = (args) => spawnSync(nginx, args, {encoding: 'utf8', env});
  mkdirSync(work, {recursive: true});
  // A port taken between the probe and nginx's bind: another one, a few times.
  for (let attempt = 0; ; attempt += 1) {
    const port = await freePort();
    writeFileSync(path.join(work, 'addon-app.conf'), serverBlock(siteDir, port));
    writeFileSync(path.join(work, 'nginx.conf'), mainConfig(work));
    const config = ['-p', work, '-e', path.join(work, 'error.log'), '-c', path.join(work, 'nginx.conf')];
    const tested = run([...config, '-t']);
    if (tested.status !== 0) throw new Error(`nginx refuses the configuration:\n${tested.stderr}`);
    const started = run(config);
    if (started.status === 0) {
      await waitForPort(port, 10);
      // Written by the master before it listens.
      const pid = Number(readFileSync(path.join(work, 'nginx.pid'), 'utf8'));
      return {
        address: () => ({address: '127.0.0.1', port}),
        // Stopped, and gone: the master exits after its workers.
        close(done) {
          run([...config, '-s', 'stop']);
          const until = Date.now() + 10000;
          const poll = () => {
            let alive = true;
            try {
              process.kill(pid, 0);
            } catch {
              alive = false;
            }
            if (alive && Date.now() < until) setTimeout(poll, 20);
            else if (done) done();
          };
          poll();
        },
        closeAllConnections() {},
        accessLog: path.join(work, 'access.log'),
      };
    }
    if (attempt >= 3 || !/Address already in use/.test(started.stderr))
      throw new Error(`nginx did not start:\n${started.stderr}`);
  }
}
