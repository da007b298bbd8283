#!/usr/bin/env bash
# Draws the program's icon in the sizes a desktop menu asks for, from its
# scalable picture (data/shell/icons/hicolor/scalable/apps/veltmark-jux.svg),
# with rsvg-convert (package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/shell/icons/hicolor"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" scalable/apps/veltmark-jux.svg -o "${size}x${size}/apps/veltmark-jux.png"
done
