// What the browser tests and the browser benchmark do to the page alike:
// read the app's state, wait for it, tap a button where the app drew it,
// and stop the local server.

// The app's read-only state (scene, shown nodes, buttons), or null before it runs.
export const state = (page) => page.evaluate(() => (window.addonApp ? window.addonApp.state() : null));

// Polls the app's state every `stepMs` until `ready` holds; the last state either way.
export async function waitForState(page, ready, seconds, stepMs = 100) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  for (;;) {
    last = await state(page).catch(() => null);
    if (last && ready(last)) return {ok: true, state: last};
    if (Date.now() > until) return {ok: false, state: last};
    await new Promise((resolve) => setTimeout(resolve, stepMs));
  }
}

// A finger's tap on the centre of the button, from where the app says it is.
export async function tapButton(page, buttonPath) {
  const s = await state(page);
  const rect = s && s.buttons[buttonPath];
  if (!rect) throw new Error(`no shown button ${buttonPath} (scene ${s && s.scene})`);
  const box = await page.$eval('#app', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  await page.touchscreen.tap(box.left + ((rect[0] + rect[2] / 2) / 1080) * box.width,
    box.top + ((rect[1] + rect[3] / 2) / 1920) * box.height);
}

// Stops the server and the connections the browser keeps open to it.
export function stopServer(server) {
  return new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
}
