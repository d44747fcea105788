#!/usr/bin/env bash
# Sets up, builds and runs Glimmerdeck on the scene it carries: on the X11
# desktop when there is one, otherwise headless, writing the frames as PNG
# files. Arguments go to the player (for example --window).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
player=build/release/host/glimmerdeck

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  echo
  echo "== Playing the carried scene on display $DISPLAY (end it with: $player --quit)"
  exec "$player" "$@"
fi

frames=build/release/frames
echo
echo "== There is no X display to play on (DISPLAY is '${DISPLAY:-}')."
echo "== Playing the carried scene headless instead (10 seconds at 2 frames per second)"
"$player" render --size 1280x720 --seconds 10 --fps 2 --out "$frames"
echo "The frames are in $frames/ (frame-00000.png onwards)."
