#!/usr/bin/env bash
# Builds everything and runs every test: the fuzz targets briefly on their
# seed corpus (clang, sanitizers), then all unit tests under AddressSanitizer
# and UndefinedBehaviorSanitizer. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
if ctest --preset fuzz -N | grep -q "Total Tests: [1-9]"; then
  ctest --preset fuzz -j "$jobs"
fi

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
