#!/usr/bin/env bash
# Builds the libraries and the tests once (preset `ci`) and runs every test
# under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets'
# seed corpora among them (label fuzz-replay); beside the tests it checks
# every source of the fuzz build with clang (scripts/clang-check.sh), so that
# what only clang refuses cannot break scripts/fuzz.sh unseen. Exits non-zero
# when anything fails. The libFuzzer runs themselves are scripts/fuzz.sh.
#
#   bash scripts/test.sh [--no-build]   (--no-build: the tests and the check
#                                        on the build folder as it stands)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# ccache keys on paths relative to the checkout and ignores the build
# folder's absolute path, so a fresh clone anywhere reuses what an earlier
# build of the same sources compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

# The clang check only parses, and needs nothing of the build: it runs from
# the start at the lowest priority, so it takes only what the build and the
# tests leave idle (a link waiting on its objects, a test waiting on a
# window, a server or a browser) and yields the cores whenever they can run.
# Its output follows the tests'. It runs as a process group of its own, so
# that a run ending early (a failed build) stops its compilers too.
check=$(mktemp)
setsid nice -n 19 bash scripts/clang-check.sh >"$check" 2>&1 &
checking=$!
# (A failing command here would become the script's exit status.)
trap 'kill -- -"$checking" 2>/dev/null || true; rm -f "$check"' EXIT
started=$SECONDS
mark() { echo "test.sh: $1 at $((SECONDS - started)) s"; }

if [ "${1:-}" != --no-build ]; then
  cmake --preset ci >/dev/null
  cmake --build --preset ci -j "$jobs"
  mark "build done"
fi
status=0
ctest --preset ci -j "$jobs" || status=$?
mark "tests done"
checked=0
wait "$checking" || checked=$?
mark "clang check done"
cat "$check"
if [ "$checked" != 0 ]; then
  echo "clang check failed" >&2
  status=$checked
fi
exit "$status"
