#!/usr/bin/env bash
# Builds the programs as they ship (preset `default`) and their Debian
# package with CPack (cmake/Package.cmake), and prints the package's path:
# build/default/veltmark_<version>_<architecture>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
cd build/default
rm -f veltmark_*.deb
cpack -G DEB >cpack.log || { cat cpack.log >&2; exit 1; }
ls -1 "$PWD"/veltmark_*.deb
