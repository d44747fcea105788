#!/usr/bin/env bash
# Sets up, builds and runs Glimmerdeck on the scene it carries. Until the
# desktop player lands, the scene is played headless and its frames are
# written as PNG files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
frames=build/release/frames
echo
echo "== Playing the carried scene headless (10 seconds at 2 frames per second)"
build/release/host/glimmerdeck render --size 1280x720 --seconds 10 --fps 2 --out "$frames"
echo "The frames are in $frames/ (frame-00000.png onwards)."
