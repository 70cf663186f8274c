#!/usr/bin/env bash
# Builds the app and starts it: the window when a display is there,
# otherwise the headless tour. Arguments go to addon-app.
# Only the program is built, not the tests; the build stays quiet unless it
# fails, and then its whole output is shown.
#
#   ./scripts/run-app.sh web [--all-interfaces] [PORT]
#                                     builds the browser site (build/web/site)
#                                     and serves it on http://127.0.0.1:PORT/
#                                     (8080); settings go in the address, as
#                                     in ?language=ar&ads=nofill. Only this
#                                     machine reaches it unless --all-interfaces
#                                     (or ADDON_WEB_HOST=0.0.0.0) is given.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = web ]; then
  log="$(mktemp "${TMPDIR:-/tmp}/addon-web-build.XXXXXX")"
  trap 'rm -f "$log"' EXIT
  echo "Building the site..." >&2
  if ! ./scripts/setup.sh web >"$log" 2>&1; then
    cat "$log" >&2
    echo "run-app.sh: the browser build failed (output above)" >&2
    exit 1
  fi
  rm -f "$log"
  trap - EXIT
  shift
  serve_args=()
  if [ "${1:-}" = --all-interfaces ]; then
    serve_args+=(--all-interfaces)
    shift
  fi
  exec node web/serve.mjs "${serve_args[@]}" build/web/site "${1:-8080}"
fi
log="$(mktemp "${TMPDIR:-/tmp}/addon-app-build.XXXXXX")"
trap 'rm -f "$log"' EXIT
echo "Building addon-app..." >&2
if ! ADDON_TARGET=addon-app ./scripts/setup.sh default >"$log" 2>&1; then
  cat "$log" >&2
  echo "run-app.sh: the build failed (output above)" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
exec ./build/default/addon-app "$@"
