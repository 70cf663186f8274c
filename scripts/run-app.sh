#!/usr/bin/env bash
# Builds the app and starts it: the window when a display is there,
# otherwise the headless tour. Arguments go to addon-app.
# Only the program is built, not the tests; the build stays quiet unless it
# fails, and then its whole output is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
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
