#!/usr/bin/env bash
# Builds the libraries and the tests once (preset `ci`) and runs every test
# under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets'
# seed corpora among them (label fuzz-replay); then checks every source of
# the fuzz build with clang (scripts/clang-check.sh), so that what only clang
# refuses cannot break scripts/fuzz.sh unseen. Exits non-zero when anything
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
status=0
ctest --preset ci -j "$jobs" || status=$?
bash scripts/clang-check.sh || status=$?
exit "$status"
