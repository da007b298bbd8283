#!/usr/bin/env bash
# Builds the system and starts the program. Until the shell program exists,
# this builds every component and says what was built.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
if [ -x build/default/bin/JUX ]; then
  exec build/default/bin/JUX "$@"
fi
echo "Built the libraries in build/default/lib:"
ls build/default/lib/*.so 2>/dev/null | xargs -n1 basename
echo "The shell program JUX is not part of the build yet; there is nothing to start."
