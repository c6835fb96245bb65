#!/usr/bin/env bash
# Makes the desktop icon's PNG sizes from its SVG (packaging/pavu102.svg) with rsvg-convert, into
# packaging/icons/<N>x<N>/pavu102.png; they are committed, so that building needs no SVG renderer.
# Run it after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
for size in 48 64 128 256; do
  mkdir -p "packaging/icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --output "packaging/icons/${size}x${size}/pavu102.png" packaging/pavu102.svg
done
