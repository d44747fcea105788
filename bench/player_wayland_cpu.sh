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

# The compositor refuses root: as root it runs as nobody, in a folder of nobody's
# (outside $work, which only we may enter).
sway_dir=$(mktemp -d /tmp/gd-sway-XXXXXX)
printf 'output HEADLESS-1 resolution %s\nxwayland disable\n' "$size" >"$sway_dir/config"
as=()
if [[ $(id -u) == 0 ]]; then
  chown -R nobody:nogroup "$sway_dir"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 700 "$sway_dir"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$sway_dir" WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 "${as[@]}" sway -c "$sway_dir/config" >"$sway_dir/sway.log" 2>&1 &
sway=$!
trap 'kill "$sway" "$xvfb" 2>/dev/null || true; rm -rf "$work" "$sway_dir"' EXIT
for _ in $(seq 200); do [[ -S $sway_dir/wayland-1 ]] && break; sleep 0.05; done
# The compositor's own process (setpriv execs it, so the pid is sway's).
play Wayland "$sway" DISPLAY= WAYLAND_DISPLAY="$sway_dir/wayland-1"

x11=$(grep -o '[0-9.]* ms CPU per frame' "$work/X11.txt" | tail -1 | cut -d' ' -f1)
wl=$(grep -o '[0-9.]* ms CPU per frame' "$work/Wayland.txt" | tail -1 | cut -d' ' -f1)
echo "Wayland CPU per frame: $(awk -v w="$wl" -v x="$x11" 'BEGIN {printf "%.2f", w / x}') x the X11 run's"
