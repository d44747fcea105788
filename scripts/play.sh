#!/usr/bin/env bash
# Sets up, builds and runs Glimmerdeck on the scene it carries: on the
# desktop (Wayland or X11) when there is one, otherwise headless, writing
# the frames as PNG files. Arguments go to the player (for example --window).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
player=build/release/host/glimmerdeck

# A Wayland session's socket: WAYLAND_DISPLAY names it in the runtime folder,
# or is a path of its own.
wayland_socket=
if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
  wayland_socket=$WAYLAND_DISPLAY
  [[ $wayland_socket == /* ]] || wayland_socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$wayland_socket
fi
if [[ -n $wayland_socket && -S $wayland_socket ]] ||
   { [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; }; then
  # The player chooses Wayland where the compositor offers the layer shell,
  # X11 otherwise.
  echo
  echo "== Playing the carried scene on your desktop (end it with: $player --quit)"
  exec "$player" "$@"
fi

frames=build/release/frames
echo
echo "== There is no desktop to play on (neither WAYLAND_DISPLAY nor DISPLAY names one)."
echo "== Playing the carried scene headless instead (10 seconds at 2 frames per second)"
"$player" render --size 1280x720 --seconds 10 --fps 2 --out "$frames"
echo "The frames are in $frames/ (frame-00000.png onwards)."
