#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite on the optimised
# build, again under the address and undefined-behaviour sanitizers (leaks
# included), then each fuzz target for a bounded time (ADDON_FUZZ_SECONDS).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

./scripts/setup.sh default
ctest --preset default -j "$jobs"

if [ "${ADDON_SKIP_SANITIZERS:-0}" != 1 ]; then
  ./scripts/setup.sh asan
  ctest --preset asan -j "$jobs"
fi

if [ "${ADDON_SKIP_FUZZ:-0}" != 1 ]; then
  ADDON_WITH_FUZZ=1 ./scripts/setup.sh fuzz
  ctest --preset fuzz -j "$jobs"
fi
