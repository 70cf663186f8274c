#!/usr/bin/env bash
# Builds the app and starts it: the window when a display is there,
# otherwise the headless tour. Arguments go to addon-app.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh default >&2
exec ./build/default/addon-app "$@"
