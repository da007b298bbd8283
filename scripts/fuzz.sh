#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`, clang, sanitizers) and runs each
# on its seed corpus for a few seconds; longer with FUZZ_SECONDS. Not part of
# CI: CI replays every corpus under the `ci` preset (label fuzz-replay).
#   bash scripts/fuzz.sh                 # every target, a few seconds each
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh -R records   # one target, longer
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

cmake --preset fuzz -DVLK_FUZZ_SECONDS="${FUZZ_SECONDS:-}" >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs" "$@"
