#!/usr/bin/env bash
# Builds the system and starts the browser shell JUX with the given
# arguments (switches such as -minimize, or a "veltmarkjux:" address).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/bin/JUX "$@"
