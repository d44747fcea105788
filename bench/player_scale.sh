#!/usr/bin/env bash
# What the player costs at each rendering scale, side by side in one run on
# one private X server, next to a raw full-screen textured pass:
#   bench/player_scale.sh [SECONDS] [WIDTHxHEIGHT] [PLAYER ARGUMENTS...]
# (30 s a scale at 1920x1080 by default, the carried scene unless the
# arguments name another). For 100 %, 75 %, 50 %, the two smaller scales the
# automatic choice may take (35 % and 25 %, set by hand in the settings
# file) and automatic it prints the player's --stats figures for the whole
# run (frames drawn per second, CPU milliseconds per frame, the scale in
# force) and each one's CPU per frame as a multiple of the raw pass. Builds
# the release player and the pass benchmark first when they are missing
# (GD_PLAYER and GD_PASS_BENCH name others). With GD_PLAYER_BEFORE naming
# another build of the player, each scale plays that one first and then
# GD_PLAYER, so the two compare in one run; GD_SCALES names other scales.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
size=${2:-1920x1080}
shift $(($# < 2 ? $# : 2))
player=${GD_PLAYER:-build/release/host/glimmerdeck}
pass=${GD_PASS_BENCH:-build/release/bench/fullscreen_pass_bench}
before=${GD_PLAYER_BEFORE:-}
scales=${GD_SCALES:-100 75 50 35 25 0}
[[ -x $player && -x $pass ]] || scripts/setup.sh release

source bench/player_session.sh

raw=$("$pass" 300)
raw_ms=$(sed -n 's/.*: \([0-9.]*\) ms CPU per frame.*/\1/p' <<<"$raw")
echo "$raw"

# Plays `$1` for the run's seconds at the scale setting `$2` and prints its
# figures under the label `$3`.
play() {
  local build=$1 scale=$2 label=$3 line ms last
  # No dialog at start: the figures are the wallpaper's own.
  echo "{\"Show dialog\": 0, \"Rendering scale\": $scale}" >"$settings"
  "$build" --stats "${@:4}" 2>"$work/stats.txt" &
  local runner=$!
  sleep "$seconds"
  "$build" --quit >/dev/null
  wait "$runner"
  line=$(grep 'stats (whole run' "$work/stats.txt" | tail -1)
  ms=$(sed -n 's/.*frames\/s, \([0-9.]*\) ms CPU per frame.*/\1/p' <<<"$line")
  last=$(grep 'stats (last' "$work/stats.txt" | tail -1 | sed 's/.*, rendering scale/rendering scale/')
  echo "$label: ${line#*): }"
  [[ $scale == 0 ]] && echo "  at the end: $last"
  [[ -n $ms && -n $raw_ms ]] &&
    echo "  CPU per frame: $(awk -v a="$ms" -v b="$raw_ms" 'BEGIN {printf "%.2f", a / b}') x the raw pass"
  return 0
}

for scale in $scales; do
  label=$([[ $scale == 0 ]] && echo "automatic" || echo "$scale %")
  if [[ -n $before ]]; then
    play "$before" "$scale" "Before, at $label" "$@"
    play "$player" "$scale" "After, at $label" "$@"
  else
    play "$player" "$scale" "Player at $label" "$@"
  fi
done
