#!/usr/bin/env bash
# What the player costs playing a scene for a while on a private X server:
#   bench/player_cpu.sh [SECONDS] [WIDTHxHEIGHT] [PLAYER ARGUMENTS...]
# (60 s at 1920x1080 by default, with the default pacing, Sleep time 1; the
# carried scene unless the arguments name another, e.g. --document still.kvr).
# Prints the player's own --stats figures for the whole run (frames drawn per
# second, CPU milliseconds per frame, share of a core, wakeups per second,
# peak memory), the same CPU and memory as the system measured them, and the
# CPU the X server spent taking the frames in.
# Builds the release player first when it is missing (GD_PLAYER names another).
# GD_SETTINGS gives other settings, e.g. '{"Show dialog": 0, "Rendering scale": 100}'.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
size=${2:-1920x1080}
shift $(($# < 2 ? $# : 2))
player=${GD_PLAYER:-build/release/host/glimmerdeck}  # GD_PLAYER: another build of the player
[[ -x $player ]] || scripts/setup.sh release

source bench/player_session.sh
# No dialog at start: the figures are the wallpaper's own.
noDialog='{"Show dialog": 0}'
echo "${GD_SETTINGS:-$noDialog}" >"$settings"
/usr/bin/time -v -o "$work/time.txt" "$player" --stats "$@" 2>"$work/stats.txt" &
runner=$!
sleep "$seconds"
# utime and stime, in clock ticks, of the X server so far.
server=$(awk '{print $14 + $15}' "/proc/$xvfb/stat")
"$player" --quit >/dev/null
wait "$runner"

user=$(awk -F': ' '/User time/ {print $2}' "$work/time.txt")
system=$(awk -F': ' '/System time/ {print $2}' "$work/time.txt")
peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
grep 'stats (whole run' "$work/stats.txt" | sed 's/^glimmerdeck stats/Player/' || cat "$work/stats.txt"
echo "System: $seconds s at $size: user $user s, system $system s," \
  "$(awk -v u="$user" -v s="$system" -v t="$seconds" 'BEGIN {printf "%.1f", (u + s) * 60 / t}') CPU seconds per minute," \
  "peak memory $((peak / 1024)) MiB"
echo "X server: $(awk -v c="$server" -v hz="$(getconf CLK_TCK)" -v t="$seconds" 'BEGIN {printf "%.1f", c / hz * 60 / t}')" \
  "CPU seconds per minute"
