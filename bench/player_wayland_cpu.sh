#!/usr/bin/env bash
# The player on Wayland next to the player on X11, in one run:
#   bench/player_wayland_cpu.sh [SECONDS] [WIDTHxHEIGHT] [PLAYER ARGUMENTS...]
# (30 s each at 1920x1080 by default, the carried scene unless the arguments
# name another). Plays on a private Xvfb, then on a private headless sway
# (pixman renderer) with one output of the same size, and prints each run's
# --stats figures for the whole run and the CPU the display server spent,
# then the Wayland run's CPU per frame as a multiple of the X11 run's.
# GD_PLAYER names the player (default: the release build); GD_SETTINGS
# other settings (default: no dialog).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
size=${2:-1920x1080}
shift $(($# < 2 ? $# : 2))
player=${GD_PLAYER:-build/release/host/glimmerdeck}
[[ -x $player ]] || scripts/setup.sh release

source bench/player_session.sh
noDialog='{"Show dialog": 0}'
echo "${GD_SETTINGS:-$noDialog}" >"$settings"

# One run of the player with the display variables given; its whole-run line and the server's CPU.
play() {
  local label=$1 server=$2
  shift 2
  env "$@" "$player" --stats "${arguments[@]}" 2>"$work/$label.txt" &
  local runner=$!
  sleep "$seconds"
  local ticks
  ticks=$(awk '{print $14 + $15}' "/proc/$server/stat")
  env "$@" "$player" --quit >/dev/null
  wait "$runner" || true
  echo "$label: $(grep 'stats (whole run' "$work/$label.txt" | sed 's/^glimmerdeck stats (whole run [0-9]* s): //')"
  echo "$label server: $(awk -v c="$ticks" -v hz="$(getconf CLK_TCK)" -v t="$seconds" \
    'BEGIN {printf "%.1f", c / hz * 60 / t}') CPU seconds per minute"
}
arguments=("$@")

play X11 "$xvfb" DISPLAY="$DISPLAY" WAYLAND_DISPLAY=

source bench/sway_session.sh
# The compositor's own process (setpriv execs it, so the pid is sway's).
play Wayland "$sway" DISPLAY= WAYLAND_DISPLAY="$sway_display"

x11=$(grep -o '[0-9.]* ms CPU per frame' "$work/X11.txt" | tail -1 | cut -d' ' -f1)
wl=$(grep -o '[0-9.]* ms CPU per frame' "$work/Wayland.txt" | tail -1 | cut -d' ' -f1)
echo "Wayland CPU per frame: $(awk -v w="$wl" -v x="$x11" 'BEGIN {printf "%.2f", w / x}') x the X11 run's"
