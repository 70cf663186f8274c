// The JavaScript's lint (scripts/lint.sh runs it from the project's root):
// eslint's recommended checks over the page's script, the service worker and
// the browser test's modules, each with the globals of where it runs.
import js from '@eslint/js';

const browser = {
  window: 'readonly', document: 'readonly', navigator: 'readonly', location: 'readonly',
  history: 'readonly', console: 'readonly', fetch: 'readonly', Image: 'readonly',
  URL: 'readonly', URLSearchParams: 'readonly', IDBDatabase: 'readonly',
  setTimeout: 'readonly', clearTimeout: 'readonly', TextEncoder: 'readonly', TextDecoder: 'readonly',
  IDBObjectStore: 'readonly', indexedDB: 'readonly', DOMException: 'readonly',
  CanvasRenderingContext2D: 'readonly', getComputedStyle: 'readonly', requestAnimationFrame: 'readonly',
  Event: 'readonly', caches: 'readonly',
};
const node = {
  process: 'readonly', console: 'readonly', Buffer: 'readonly', URL: 'readonly',
  setTimeout: 'readonly', clearTimeout: 'readonly', setInterval: 'readonly', clearInterval: 'readonly',
  TextEncoder: 'readonly', TextDecoder: 'readonly', AbortController: 'readonly', fetch: 'readonly',
};
const serviceWorker = {
  self: 'readonly', caches: 'readonly', fetch: 'readonly', Request: 'readonly', Response: 'readonly',
  URL: 'readonly', console: 'readonly',
};

export default [
  js.configs.recommended,
  {
    files: ['src/page/page.js'],
    languageOptions: {ecmaVersion: 2022, sourceType: 'script', globals: browser},
  },
  {
    files: ['web/sw.js'],
    languageOptions: {ecmaVersion: 2022, sourceType: 'script', globals: serviceWorker},
  },
  {
    // The tests hand functions to the page (page.evaluate): those run there.
    files: ['web/*.mjs'],
    languageOptions: {ecmaVersion: 2022, sourceType: 'module', globals: {...node, ...browser}},
  },
];
