#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds the given preset (default: "default"); with
# ADDON_TARGET set, builds only that target. The "web" preset (the browser
# build, build/web/site) needs Emscripten, Chromium and Node.js instead of the
# desktop's libraries, and the browser test's npm packages (web/, npm ci).
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"
if [ "$preset" = web ]; then
  packages=(cmake make emscripten chromium nlohmann-json3-dev fonts-dejavu-core
    brotli gzip python3-fonttools python3-brotli nginx)
  # Any Node.js will do (the machine may have one of its own, not Debian's).
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    packages+=(nodejs npm)
  fi
else
  packages=(
    cmake g++ make pkg-config
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libpng-dev
    libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev libstb-dev libzip-dev
    fonts-dejavu-core xdg-utils dpkg-dev desktop-file-utils lintian man-db
  )
fi
if [ "${ADDON_WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

./scripts/install-packages.sh "${packages[@]}"

# The browser test's packages, as the lock file pins them; again only when
# the lock file changed since the last install.
if [ "$preset" = web ]; then
  if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    echo "installing the browser test's npm packages (web/)"
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi

jobs="$(nproc)"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs" ${ADDON_TARGET:+--target "$ADDON_TARGET"}
