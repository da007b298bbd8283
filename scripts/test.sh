#!/usr/bin/env bash
# Builds the libraries and the tests once (preset `ci`) and runs every test
# under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets'
# seed corpora among them (label fuzz-replay). Exits non-zero when anything
# fails. The libFuzzer runs themselves are scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# ccache keys on paths relative to the checkout and ignores the build
# folder's absolute path, so a fresh clone anywhere reuses what an earlier
# build of the same sources compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
