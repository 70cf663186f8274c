#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite on the optimised
# build, then again under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

./scripts/setup.sh default
ctest --preset default -j "$jobs"

if [ "${ADDON_SKIP_SANITIZERS:-0}" != 1 ]; then
  ./scripts/setup.sh asan
  ctest --preset asan -j "$jobs"
fi
