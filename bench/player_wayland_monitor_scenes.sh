#!/usr/bin/env bash
# A scene per output on Wayland: on a private headless sway with two outputs
# of WIDTHxHEIGHT, the player plays one scene on both, then SCENE (a
# document) on the second output and the default on the first:
#   bench/player_wayland_monitor_scenes.sh SECONDS WIDTHxHEIGHT PLAYER SCENE [DEFAULT_SCENE]
# Without DEFAULT_SCENE the default is the scene the player carries. Both
# runs render at the full size (no automatic rendering scale). Prints each
# run's --stats figures for the whole run and peak resident memory (VmHWM),
# and the second run's CPU per frame and peak as ratios of the first's.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=$1
size=$2
player=$3
scene=$(realpath "$4")
defaultScene=${5:+$(realpath "$5")}

source bench/player_session.sh
source bench/sway_session.sh
sway_command create_output >/dev/null
for _ in $(seq 100); do sway_command -t get_outputs | grep -q HEADLESS-2 && break; sleep 0.05; done
sway_command output HEADLESS-2 resolution "$size" >/dev/null
export WAYLAND_DISPLAY=$sway_display
unset DISPLAY

source bench/peak_play.sh

echo "one scene on two ${size} outputs:" >&2
one=$(peak_play "{\"Show dialog\": 0, \"Rendering scale\": 100, \"Scene\": \"$defaultScene\"}")
oneCpu=$(cat "$work/cpu.txt")
echo "two scenes, one an output:" >&2
two=$(peak_play "{\"Show dialog\": 0, \"Rendering scale\": 100, \"Scene\": \"$defaultScene\", \"Monitor scenes\": {\"HEADLESS-2\": \"$scene\"}}")
twoCpu=$(cat "$work/cpu.txt")
echo "one scene on both:  peak $((one / 1024)) MiB, ${oneCpu} ms CPU per frame"
echo "a scene per output: peak $((two / 1024)) MiB, ${twoCpu} ms CPU per frame"
awk -v a="$one" -v b="$two" -v c="$oneCpu" -v d="$twoCpu" \
  'BEGIN { printf "ratios (a scene per output / one scene): peak %.2f, CPU per frame %.2f\n", b / a, d / c }'
