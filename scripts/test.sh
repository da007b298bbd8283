#!/usr/bin/env bash
# Builds everything and runs every test: the fuzz targets briefly on their
# seed corpus (clang, sanitizers), then all unit tests under AddressSanitizer
# and UndefinedBehaviorSanitizer. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# ccache keys on paths relative to the checkout and ignores the build
# folder's absolute path, so a fresh clone anywhere reuses what an earlier
# build of the same sources compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
if ctest --preset fuzz -N | grep -q "Total Tests: [1-9]"; then
  ctest --preset fuzz -j "$jobs"
fi

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
