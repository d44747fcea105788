#!/usr/bin/env bash
# CPU time and peak memory of the player playing its carried scene for a
# while on a private X server: bench/player_cpu.sh [SECONDS] [WIDTHxHEIGHT]
# (60 s at 1920x1080 by default, with the default pacing, Sleep time 1).
# Builds the release player first when it is missing (GD_PLAYER names another).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
size=${2:-1920x1080}
player=${GD_PLAYER:-build/release/host/glimmerdeck}  # GD_PLAYER: another build of the player
[[ -x $player ]] || scripts/setup.sh release

work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
number=$((200 + $$ % 100))
while [[ -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdpyinfo -display ":$number" >/dev/null 2>&1 && break; sleep 0.1; done

export DISPLAY=":$number" XDG_CONFIG_HOME="$work/config" TMPDIR="$work" XDG_RUNTIME_DIR="$work"
mkdir -p "$XDG_CONFIG_HOME"
chmod 700 "$work"
/usr/bin/time -v -o "$work/time.txt" "$player" &
runner=$!
sleep "$seconds"
"$player" --quit >/dev/null
wait "$runner"

user=$(awk -F': ' '/User time/ {print $2}' "$work/time.txt")
system=$(awk -F': ' '/System time/ {print $2}' "$work/time.txt")
peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
echo "Played $seconds s at $size: user $user s, system $system s," \
  "$(awk -v u="$user" -v s="$system" -v t="$seconds" 'BEGIN {printf "%.1f", (u + s) * 60 / t}') CPU seconds per minute," \
  "peak memory $((peak / 1024)) MiB"
