#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite on the optimised
# build, the layout and clang-tidy checks (scripts/lint.sh), the suite again
# under the address and undefined-behaviour sanitizers (leaks included), then
# each fuzz target for a bounded time (ADDON_FUZZ_SECONDS), and last the
# browser build (build/web) with its test in headless Chromium. Set
# ADDON_SKIP_WEB=1 to skip the browser pass.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

./scripts/setup.sh default
ctest --preset default -j "$jobs"

# Layout, clang-tidy and eslint; it reads build/default's compile commands.
# Under CI (CI=true) it checks the whole tree, not only what changed.
if [ "${ADDON_SKIP_LINT:-0}" != 1 ]; then
  ./scripts/lint.sh
fi

if [ "${ADDON_SKIP_SANITIZERS:-0}" != 1 ]; then
  ./scripts/setup.sh asan
  ctest --preset asan -j "$jobs"
fi

if [ "${ADDON_SKIP_FUZZ:-0}" != 1 ]; then
  ADDON_WITH_FUZZ=1 ./scripts/setup.sh fuzz
  ctest --preset fuzz -j "$jobs"
fi

if [ "${ADDON_SKIP_WEB:-0}" != 1 ]; then
  ./scripts/setup.sh web
  ctest --preset web
fi
