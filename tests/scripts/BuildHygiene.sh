#!/usr/bin/env bash
# What README's run command builds: the `default` preset's `all` holds the
# programs and every library they load at run time, and nothing that only
# tests or benchmarks need.
#   BuildHygiene.sh <source folder> <scratch folder>
set -euo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
trap 'rm -rf "$scratch"' EXIT
cd "$source_dir"
cmake --preset default -B "$scratch" >"$scratch.log" 2>&1 || { cat "$scratch.log"; rm -f "$scratch.log"; exit 1; }
rm -f "$scratch.log"
targets=$(ninja -C "$scratch" -t targets all | sed -n 's/^\([^:]*\): .*/\1/p')

status=0
for wanted in bin/JUX bin/VeltmarkUpdate bin/JUXDisplayGate lib/veltmark/libplatform.so \
    lib/veltmark/libvlkGen.so lib/veltmark/libvlkData.so lib/veltmark/libvlkCellEd.so lib/veltmark/libvlkRights.so \
    lib/veltmark/libvlkClprt.so lib/veltmark/libvlkGF001.so lib/veltmark/libvlkLngEN.so lib/veltmark/libvlkLngDE.so \
    lib/veltmark/libvlkR0000.so lib/veltmark/libBrindlet.so lib/veltmark/libkefSysLL.so lib/veltmark/libvlkdisplay.so \
    lib/veltmark/libvlkwebkit.so lib/veltmark/webext/libvlkwebext.so bin/veltmark-localportal; do
  if ! grep -qx "$wanted" <<<"$targets"; then
    echo "missing from the default build: $wanted"
    status=1
  fi
done
unwanted=$(grep -E '(_bench|_tests)$|(^|/)fake[^/]*$|(^|/)libfake[^/]*$' <<<"$targets" || true)
if [ -n "$unwanted" ]; then
  echo "test or benchmark targets in the default build:"
  echo "$unwanted"
  status=1
fi
exit $status
