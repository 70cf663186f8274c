// The page's side of the app, loaded before the program: before main runs it
// mounts the private data folder (IndexedDB), fetches the scene files into
// the program's file system and waits for the font; afterwards it keeps the
// canvas the size of the screen, draws what the program hands it, and passes
// pointer, key, back and visibility changes on. The build's JavaScript
// optimiser refuses destructuring, so none is used here.
/* global Module, FS, IDBFS, runtimeInitialized, addRunDependency, removeRunDependency, UTF8ToString, stringToUTF8, lengthBytesUTF8 */
// pageCodes: the numbers both sides pass each other (src/host/services/web/page_codes.json).
/* global pageCodes */

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  addRunDependency('addon-app-setup');
  Module.addonPage.setUp().then(
    () => removeRunDependency('addon-app-setup'),
    (error) => {
      // The program still starts and says what is missing (a scene it cannot load).
      console.error('addon-app: setting up the page failed: ' + error);
      removeRunDependency('addon-app-setup');
    });
});

Module.addonPage = (function () {
  const page = {};
  const fontFamily = '"DejaVu Sans"';
  const canvasAspect = 1080 / 1920;
  let canvas = null;
  let ctx = null;
  // Set when a picture came in since the last drawing: the frame is drawn again.
  let picturesChanged = false;
  const pictures = new Map();
  const tinted = new Map();
  let ascentRatio = 0.928;
  let lineSkipRatio = 1.164;

  // The program runs a frame only when it awaits one; what it cannot see
  // coming (a picture loaded, a new canvas size, a script played out) wakes
  // it. Before main there is nothing to wake.
  function wake() {
    if (typeof Module._addon_wake === 'function' && runtimeInitialized) Module._addon_wake();
  }

  // As encodeURIComponent, segment by segment: the program and the service
  // worker name the files of the site the same way.
  page.sitePath = function (path) {
    return path.split('/').map(encodeURIComponent).join('/');
  };

  // This emscripten's IDBFS loses a write that IndexedDB refuses: its error
  // handlers pass an undefined error on, and it has no abort handler, so a
  // sync that a full or refusing store aborts never calls back (and every
  // later save would wait behind it), while a sync whose request failed
  // without an abort calls back as if it had succeeded. The page hears the
  // transaction's own error and abort events and calls back once with them.
  function mendDataStore() {
    const reconcile = IDBFS.reconcile;
    IDBFS.reconcile = function (src, dst, callback) {
      let answered = false;
      let failure = null;
      const answer = (error) => {
        if (answered) return;
        answered = true;
        callback(error || failure);
      };
      const db = src.type === 'remote' ? src.db : dst.db;
      db.transaction = function () {
        const transaction = IDBDatabase.prototype.transaction.apply(this, arguments);
        transaction.addEventListener('error', (event) => {
          failure = failure || (event.target && event.target.error) || new Error('the store refused a write');
        });
        transaction.addEventListener('abort', () => {
          answer(transaction.error || failure || new Error('the store refused the write'));
        });
        return transaction;
      };
      try {
        return reconcile.call(this, src, dst, answer);
      } finally {
        delete db.transaction;
      }
    };
  }

  function syncDataFolder(populate) {
    return new Promise((resolve, reject) => FS.syncfs(populate, (error) => (error ? reject(error) : resolve())));
  }

  // One write to IndexedDB at a time; a write asked for meanwhile runs after it.
  let syncing = false;
  let syncAgain = false;
  page.saveDataFolder = function () {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    syncDataFolder(false)
      .catch((error) => console.error('addon-app: the data folder could not be saved: ' + error))
      .finally(() => {
        syncing = false;
        if (syncAgain) {
          syncAgain = false;
          page.saveDataFolder();
        }
      });
  };

  async function fetchScenes() {
    FS.mkdir('/scenes');
    const list = await fetch('scenes/scenes.json');
    if (!list.ok) throw new Error('scenes/scenes.json: HTTP status ' + list.status);
    const text = await list.text();
    FS.writeFile('/scenes/scenes.json', text);
    // The app's own texts, in every display language, come with the scenes.
    const files = Object.values(JSON.parse(text).scenes || {}).concat(['texts.json']);
    // A listed file that is missing stays missing: the program logs it when
    // that scene is asked for, as it would on the desktop.
    await Promise.all(files.map(async (name) => {
      if (typeof name !== 'string' || name.includes('/') || name.startsWith('.')) return;
      const answer = await fetch('scenes/' + page.sitePath(name));
      if (answer.ok) FS.writeFile('/scenes/' + name, new Uint8Array(await answer.arrayBuffer()));
    }));
  }

  async function mountDataFolder() {
    mendDataStore();
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    try {
      await syncDataFolder(true);
    } catch (error) {
      // Private browsing may refuse IndexedDB: the app runs on, its files kept for this visit only.
      console.error('addon-app: the data folder cannot be read back: ' + error);
    }
  }

  async function loadFont() {
    if (!document.fonts || !document.fonts.load) return;
    await document.fonts.load('48px ' + fontFamily);
    const probe = document.createElement('canvas').getContext('2d');
    probe.font = '100px ' + fontFamily;
    const m = probe.measureText('Hg');
    if (m.fontBoundingBoxAscent && m.fontBoundingBoxDescent) {
      ascentRatio = m.fontBoundingBoxAscent / 100;
      lineSkipRatio = (m.fontBoundingBoxAscent + m.fontBoundingBoxDescent) / 100;
    }
  }

  page.setUp = async function () {
    canvas = document.getElementById('app');
    ctx = canvas.getContext('2d', {alpha: false});
    fitCanvas();
    window.addEventListener('resize', fitCanvas);
    await Promise.all([mountDataFolder(), fetchScenes(), loadFont()]);
  };

  // --- the canvas: as large as the screen allows at the app's aspect ratio,
  // in device pixels.
  function fitCanvas() {
    const room = document.documentElement;
    const width = room.clientWidth || window.innerWidth;
    const height = room.clientHeight || window.innerHeight;
    const cssWidth = Math.min(width, height * canvasAspect);
    const cssHeight = cssWidth / canvasAspect;
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    canvas.width = Math.max(1, Math.round(cssWidth * ratio));
    canvas.height = Math.max(1, Math.round(cssHeight * ratio));
    picturesChanged = true;
    if (typeof placeMirrorBox === 'function') placeMirrorBox();
    wake();
  }

  page.width = () => canvas.width;
  page.height = () => canvas.height;
  page.takePicturesChanged = function () {
    const changed = picturesChanged;
    picturesChanged = false;
    return changed;
  };

  // --- drawing

  function colour(r, g, b, a) {
    return 'rgba(' + r + ',' + g + ',' + b + ',' + a / 255 + ')';
  }

  // The bars beside the canvas, where the screen is of another shape than
  // the app, are the page's own background: the last opaque box over the
  // whole target in a frame gives their colour.
  let barColour = '';
  let frameBars = null;

  page.beginFrame = function () {
    frameBars = null;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
  };

  // Items of the canvas area are cut at its edges; others reach the whole target.
  let clipped = false;
  page.setClip = function (on, x, y, w, h) {
    if (clipped) ctx.restore();
    clipped = false;
    if (!on) return;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    clipped = true;
  };
  // The first frame on the canvas: the loading screen goes, and the page
  // may keep its offline copy now.
  let firstFrameShown = false;
  function showFirstFrame() {
    if (firstFrameShown) return;
    firstFrameShown = true;
    if (window.addonLoading) window.addonLoading.done();
    window.dispatchEvent(new Event('addon-app-first-frame'));
  }

  page.endFrame = function () {
    showFirstFrame();
    page.setClip(false);
    if (frameBars && frameBars !== barColour) {
      barColour = frameBars;
      document.body.style.backgroundColor = barColour;
    }
  };

  page.box = function (x, y, w, h, r, g, b, a) {
    ctx.fillStyle = colour(r, g, b, a);
    ctx.fillRect(x, y, w, h);
  };

  page.wholeBox = function (r, g, b, a) {
    page.box(0, 0, canvas.width, canvas.height, r, g, b, a);
    if (a === 255) frameBars = colour(r, g, b, a);
  };

  function picture(name) {
    let entry = pictures.get(name);
    if (entry) return entry;
    entry = {image: new Image(), state: 'loading'};
    entry.image.decoding = 'async';
    entry.image.onload = () => {
      entry.state = 'ready';
      picturesChanged = true;
      wake();
    };
    entry.image.onerror = () => {
      entry.state = 'failed';
      picturesChanged = true;
      wake();
    };
    entry.image.src = 'assets/' + page.sitePath(name);
    pictures.set(name, entry);
    return entry;
  }

  // The picture with its colours multiplied by the tint, its own alpha kept.
  function tintedPicture(name, image, r, g, b) {
    if (r === 255 && g === 255 && b === 255) return image;
    const key = r + ',' + g + ',' + b + '|' + name;
    let made = tinted.get(key);
    if (made) return made;
    made = document.createElement('canvas');
    made.width = image.naturalWidth;
    made.height = image.naturalHeight;
    const c = made.getContext('2d');
    c.drawImage(image, 0, 0);
    c.globalCompositeOperation = 'multiply';
    c.fillStyle = colour(r, g, b, 255);
    c.fillRect(0, 0, made.width, made.height);
    c.globalCompositeOperation = 'destination-in';
    c.drawImage(image, 0, 0);
    tinted.set(key, made);
    return made;
  }

  // The picture `name` in the box x, y, w, h, tinted r, g, b with alpha a;
  // fill (pageCodes.fill) is the way a part of it is shown, amount that share.
  page.picture = function (call) {
    const name = call.name, x = call.x, y = call.y, w = call.w, h = call.h;
    const r = call.r, g = call.g, b = call.b, a = call.a, fill = call.fill, amount = call.amount;
    const entry = picture(name);
    let dx = x, dy = y, dw = w, dh = h;
    if (fill === pageCodes.fill.from_left) dw = w * amount;
    if (fill === pageCodes.fill.from_bottom) {
      dh = h * amount;
      dy = y + h - dh;
    }
    if (entry.state === 'loading') return;
    if (entry.state === 'failed' || !entry.image.naturalWidth) {
      page.box(dx, dy, dw, dh, r, g, b, a);
      return;
    }
    const source = tintedPicture(name, entry.image, r, g, b);
    const sw = entry.image.naturalWidth, sh = entry.image.naturalHeight;
    let sx = 0, sy = 0, cw = sw, ch = sh;
    if (fill === pageCodes.fill.from_left) cw = sw * amount;
    if (fill === pageCodes.fill.from_bottom) {
      ch = sh * amount;
      sy = sh - ch;
    }
    if (cw <= 0 || ch <= 0 || dw <= 0 || dh <= 0) return;
    ctx.globalAlpha = a / 255;
    ctx.drawImage(source, sx, sy, cw, ch, dx, dy, dw, dh);
    ctx.globalAlpha = 1;
  };

  // Lines as the text wraps at `wrap` pixels: at blanks, explicit line
  // breaks kept; a word wider than the line stays whole on a line of its own.
  function wrapLines(text, wrap) {
    const lines = [];
    for (const paragraph of text.split('\n')) {
      if (wrap <= 0) {
        lines.push(paragraph);
        continue;
      }
      let line = '';
      for (const word of paragraph.split(' ')) {
        const tried = line === '' ? word : line + ' ' + word;
        if (line !== '' && ctx.measureText(tried).width > wrap) {
          lines.push(line);
          line = word;
        } else {
          line = tried;
        }
      }
      lines.push(line);
    }
    return lines;
  }

  // The text in the box x, y, w, h at `pixels` high, wrapped at `wrap`
  // pixels, coloured r, g, b, a; align is a pageCodes.align, rtl: laid out
  // right to left.
  page.text = function (call) {
    const text = call.text, x = call.x, y = call.y, w = call.w, h = call.h, pixels = call.pixels, wrap = call.wrap;
    const r = call.r, g = call.g, b = call.b, a = call.a, align = call.align, rtl = call.rtl;
    ctx.font = pixels + 'px ' + fontFamily;
    ctx.direction = rtl ? 'rtl' : 'ltr';
    ctx.textAlign = 'left';
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = colour(r, g, b, a);
    const lines = wrapLines(text, wrap);
    const skip = Math.round(pixels * lineSkipRatio);
    const blockHeight = skip * lines.length;
    const top = blockHeight <= h ? y + (h - blockHeight) / 2 : y;
    lines.forEach((line, i) => {
      const width = ctx.measureText(line).width;
      let left = x;
      if (align === pageCodes.align.centre) left = x + (w - width) / 2;
      else if (align === pageCodes.align.right) left = x + w - width;
      ctx.fillText(line, Math.round(left), Math.round(top + i * skip + pixels * ascentRatio));
    });
    ctx.direction = 'ltr';
  };

  // --- what the person does, passed to the program

  function canvasPoint(event) {
    const box = canvas.getBoundingClientRect();
    return {
      x: ((event.clientX - box.left) * canvas.width) / box.width,
      y: ((event.clientY - box.top) * canvas.height) / box.height,
    };
  }

  page.listen = function () {
    let held = null;
    canvas.addEventListener('pointerdown', (event) => {
      if (!event.isPrimary || (event.pointerType === 'mouse' && event.button !== 0)) return;
      held = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
      const point = canvasPoint(event);
      Module._addon_pointer(pageCodes.pointer.down, point.x, point.y);
      event.preventDefault();
    });
    canvas.addEventListener('pointermove', (event) => {
      if (event.pointerId !== held) return;
      const point = canvasPoint(event);
      Module._addon_pointer(pageCodes.pointer.move, point.x, point.y);
    });
    canvas.addEventListener('pointerup', (event) => {
      if (event.pointerId !== held) return;
      held = null;
      const point = canvasPoint(event);
      Module._addon_pointer(pageCodes.pointer.up, point.x, point.y);
    });
    const cancel = (event) => {
      if (event.pointerId !== held) return;
      held = null;
      Module._addon_pointer(pageCodes.pointer.cancel, 0, 0);
    };
    canvas.addEventListener('pointercancel', cancel);
    canvas.addEventListener('lostpointercapture', cancel);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());

    window.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && !event.repeat) {
        Module._addon_back();
        event.preventDefault();
      }
    });
    // The back gesture: the page keeps one history entry of its own, and
    // taking it back is the back key where the screen shown takes that key;
    // the entry is put back for the next one. Where nothing takes it, the
    // back goes on to the page before the app; when there is none, the
    // entry comes back with the next touch.
    let guarded = false;
    const guard = () => {
      if (guarded) return;
      history.pushState({addonApp: true}, '');
      guarded = true;
    };
    guard();
    window.addEventListener('popstate', (event) => {
      if (event.state && event.state.addonApp) {
        // Forward again onto the page's own entry.
        guarded = true;
        return;
      }
      guarded = false;
      if (Module._addon_back_taken()) {
        Module._addon_back();
        guard();
      } else {
        history.back();
      }
    });
    canvas.addEventListener('pointerdown', guard);
    // The app's time stands while nobody sees it: the page hidden, or the
    // phone held sideways, when index.html covers the app with its hint.
    const sideways = window.matchMedia('(orientation: landscape) and (max-height: 540px)');
    const seen = () => Module._addon_visible(document.hidden || sideways.matches ? 0 : 1);
    document.addEventListener('visibilitychange', seen);
    sideways.addEventListener('change', seen);
    seen();
    // What the page's tests read: the scene, the shown nodes, frames drawn.
    window.addonApp = Object.freeze({
      state: () => JSON.parse(UTF8ToString(Module._addon_state())),
      play: page.play,
    });
  };

  // --- the accessible mirror: what the canvas shows as real elements over
  // it, for screen readers and the keyboard. The program says when its
  // mirror changed; the elements are made again then only. They let every
  // pointer through to the canvas; activating one (Enter, Space, a screen
  // reader's click) is a tap at the middle of what it names.
  let mirrorBox = null;
  let mirrorStatus = null;
  let mirrorShown = null;
  let mirrorPending = false;
  let mirrorLastNotice = '';
  let mirrorLastFront = '';
  let mirrorHadClose = false;

  function placeMirrorBox() {
    if (!mirrorBox || !canvas) return;
    const box = canvas.getBoundingClientRect();
    mirrorBox.style.left = box.left + window.scrollX + 'px';
    mirrorBox.style.top = box.top + window.scrollY + 'px';
    mirrorBox.style.width = box.width + 'px';
    mirrorBox.style.height = box.height + 'px';
  }

  function makeMirrorBox() {
    mirrorBox = document.createElement('div');
    mirrorBox.id = 'mirror';
    mirrorStatus = document.createElement('div');
    mirrorStatus.id = 'mirror-status';
    mirrorStatus.setAttribute('role', 'status');
    mirrorStatus.setAttribute('aria-live', 'polite');
    document.body.appendChild(mirrorBox);
    document.body.appendChild(mirrorStatus);
    placeMirrorBox();
  }

  function announce(text) {
    if (!text) return;
    mirrorStatus.textContent = '';
    // A new text node each time, so that the same words said again are heard again.
    setTimeout(() => {
      mirrorStatus.textContent = text;
    }, 50);
  }

  function mirrorElement(item, index, mirror) {
    const role = item.role;
    const el = document.createElement(role === 'button' ? 'button' : role === 'title' ? 'h1' : 'div');
    el.textContent = item.name;
    el.className = 'mirror-item';
    el.dataset.index = String(index);
    if (item.path) el.dataset.path = item.path;
    const cssPerPixel = canvas.getBoundingClientRect().width / canvas.width;
    const v = mirror.viewport;
    const r = item.rect;
    el.style.left = (v[1] + r[0] * v[0]) * cssPerPixel + 'px';
    el.style.top = (v[2] + r[1] * v[0]) * cssPerPixel + 'px';
    el.style.width = r[2] * v[0] * cssPerPixel + 'px';
    el.style.height = r[3] * v[0] * cssPerPixel + 'px';
    if (role === 'title') el.tabIndex = -1;
    if (role === 'button') {
      el.type = 'button';
      el.addEventListener('click', () => Module._addon_tap_mirror(index));
      el.addEventListener('focus', () => Module._addon_focus_mirror(index));
      el.addEventListener('blur', () => Module._addon_focus_mirror(-1));
    }
    return el;
  }

  function buildMirror() {
    mirrorPending = false;
    if (!mirrorBox) makeMirrorBox();
    const mirror = JSON.parse(UTF8ToString(Module._addon_mirror()));
    if (!mirror.items) return;
    const focusedPath = document.activeElement && document.activeElement.closest &&
      document.activeElement.closest('#mirror') ? document.activeElement.dataset.path || null : null;
    const hadFocus = focusedPath !== null || (document.activeElement && document.activeElement.tagName === 'H1');
    const titleBefore = mirrorShown ? mirrorShown.title : null;
    placeMirrorBox();
    mirrorBox.lang = mirror.lang || document.documentElement.lang;
    mirrorBox.dir = mirror.rtl ? 'rtl' : 'ltr';
    mirrorBox.textContent = '';
    const front = mirror.inFront;
    let dialog = null;
    if (front) {
      dialog = document.createElement('div');
      dialog.setAttribute('role', 'dialog');
      dialog.setAttribute('aria-modal', 'true');
      dialog.className = 'mirror-dialog';
      dialog.tabIndex = -1;
    }
    // In the dialog: the prompt's own items, or the front's own for an ad.
    const inDialog = (item) => dialog && (front === 'prompt' ? item.path.startsWith(mirror.promptPath + '/') ||
      item.path === mirror.promptPath : item.path === '');
    const title = mirror.items.findIndex((item) => item.role === 'title');
    const add = (index) => {
      const item = mirror.items[index];
      // The notice is the live region's, said once.
      if (item.path === '' && item.name === mirror.notice && item.role !== 'button') return;
      const el = mirrorElement(item, index, mirror);
      (inDialog(item) ? dialog : mirrorBox).appendChild(el);
    };
    if (title >= 0) add(title);
    mirror.items.forEach((item, index) => {
      if (item.role === 'text') add(index);
    });
    mirror.order.forEach(add);
    if (dialog) {
      mirrorBox.appendChild(dialog);
      const heading = dialog.querySelector('h1, .mirror-item');
      if (heading) dialog.setAttribute('aria-label', heading.textContent);
    }
    const titleText = title >= 0 ? mirror.items[title].name : null;
    // Focus: the dialog takes it and gives it back; a new screen gives it to its title.
    if (dialog && !mirrorLastFront) {
      dialog.focus();
    } else if (!dialog && mirrorLastFront) {
      const back = mirrorBox.querySelector('h1');
      if (back) back.focus();
    } else if (focusedPath) {
      const again = Array.from(mirrorBox.querySelectorAll('[data-path]')).find((el) => el.dataset.path === focusedPath);
      if (again) again.focus();
      else if (mirrorBox.querySelector('h1')) mirrorBox.querySelector('h1').focus();
    } else if (titleText !== titleBefore && titleBefore !== null) {
      const heading = mirrorBox.querySelector('h1');
      if (heading && (hadFocus || document.activeElement === document.body)) heading.focus();
    }
    // The notice once; the rewarded video when it starts and when it can be closed.
    if (mirror.notice && mirror.notice !== mirrorLastNotice) announce(mirror.notice);
    mirrorLastNotice = mirror.notice;
    const hasClose = dialog ? !!dialog.querySelector('button') : false;
    if (front === 'rewarded' && mirrorLastFront !== 'rewarded') {
      const said = Array.from(dialog.querySelectorAll('.mirror-item')).map((el) => el.textContent).join('. ');
      announce(said);
    } else if (front === 'rewarded' && hasClose && !mirrorHadClose) {
      announce(dialog.querySelector('button').textContent);
    }
    mirrorHadClose = hasClose;
    mirrorLastFront = front;
    mirrorShown = {title: titleText};
  }

  page.mirrorChanged = function () {
    if (mirrorPending) return;
    mirrorPending = true;
    // After the frame that changed it, outside the program's own call.
    setTimeout(buildMirror, 0);
  };

  // --- scripts on virtual time, for the page's tests: one run at a time,
  // each resumed after the browser had a turn while a fetch is under way.
  let playing = Promise.resolve();
  async function playNow(text) {
    const size = lengthBytesUTF8(text) + 1;
    const ptr = Module._malloc(size);
    stringToUTF8(text, ptr, size);
    let going;
    try {
      going = Module._addon_play_begin(ptr);
    } finally {
      Module._free(ptr);
    }
    while (going && Module._addon_play_step()) {
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    return JSON.parse(UTF8ToString(Module._addon_play_result()));
  }
  page.play = function (text) {
    const run = playing.then(() => playNow(String(text)));
    playing = run.catch(() => undefined);
    // The page's own app was held while the script played.
    playing.then(wake);
    return run;
  };

  // --- what the program asks of the page

  page.settingsText = function () {
    const lines = [];
    new URLSearchParams(location.search).forEach((value, key) => {
      if (!/[\t\n]/.test(key + value)) lines.push(key + '\t' + value);
    });
    return lines.join('\n');
  };

  // The share sheet where the browser has one, else the clipboard. The app
  // says "Link copied" only once the clipboard's promise resolved (the
  // program's addon_link_copied); a refusal is one line and no notice, and
  // with neither there (not a secure context) nothing claims a copy.
  page.share = function (text) {
    // One line for a refusal, however many ways were tried.
    const toClipboard = (refused) => {
      const prefix = refused ? 'sharing was refused (' + refused + ') ' : '';
      if (!navigator.clipboard || !navigator.clipboard.writeText) {
        if (refused) console.error('addon-app: ' + prefix + 'and there is no clipboard');
        return;
      }
      navigator.clipboard.writeText(text).then(
        () => {
          if (refused) console.error('addon-app: ' + prefix + 'and the link was copied instead');
          Module._addon_link_copied();
        },
        (error) => console.error('addon-app: ' + prefix + (refused ? 'and copying failed: ' : 'copying failed: ') + error));
    };
    if (navigator.share) {
      navigator.share({text: text}).catch((error) => {
        // Dismissed by the person: nothing more to do.
        if (!error || error.name !== 'AbortError') toClipboard(String(error));
      });
      return;
    }
    toClipboard(null);
  };

  // "The app could not start: WHY", its first words in the display language;
  // `again` (non-zero) after the app quit and was started anew.
  page.failToStart = function (again, why) {
    const texts = window.addonLoading && window.addonLoading.text;
    const english = again ? 'The app could not start again: ' : 'The app could not start: ';
    page.fail((texts ? (again ? texts.startedAgain : texts.started) : english) + why);
  };

  page.fail = function (text) {
    const notice = document.getElementById('failure');
    if (notice) {
      notice.textContent = text;
      notice.hidden = false;
    }
    if (canvas) canvas.hidden = true;
    document.body.classList.add('failed');
    if (window.addonLoading) window.addonLoading.done();
    // The failure's light text on the page's own dark background, whatever
    // colour the app's bars last had.
    document.body.style.backgroundColor = '';
    barColour = '';
  };

  return page;
})();
