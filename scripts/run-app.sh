#!/usr/bin/env bash
# Builds the app and starts it: the window when a display is there,
# otherwise the headless tour. Arguments go to addon-app.
# Only the program is built, not the tests; the build stays quiet unless it
# fails, and then its whole output is shown.
#
#   ./scripts/run-app.sh web [--all-interfaces] [PORT]   (either order)
#                                     builds the browser site (build/web/site)
#                                     and serves it on http://127.0.0.1:PORT/
#                                     (8080); settings go in the address, as
#                                     in ?language=ar&ads=nofill. Only this
#                                     machine reaches it unless --all-interfaces
#                                     (or ADDON_WEB_HOST=0.0.0.0) is given.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = web ]; then
  shift
  # The flag and the port in either order: `web 9000 --all-interfaces` too.
  serve_args=()
  port=
  for arg in "$@"; do
    if [ "$arg" = --all-interfaces ]; then
      serve_args+=(--all-interfaces)
    elif [ -z "$port" ]; then
      port="$arg"
    else
      echo "run-app.sh: web takes [--all-interfaces] and [PORT], not also $arg" >&2
      exit 2
    fi
  done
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
  exec node web/serve.mjs "${serve_args[@]}" build/web/site "${port:-8080}"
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
