#!/usr/bin/env bash
# Peak memory of a scene per monitor: on a private X server of two monitors
# side by side, each WIDTHxHEIGHT, the player plays one scene on both, then
# SCENE (a document) on the right monitor and the default on the left:
#   bench/player_monitor_scenes_memory.sh SECONDS WIDTHxHEIGHT PLAYER SCENE [DEFAULT_SCENE]
# Without DEFAULT_SCENE the default is the scene the player carries. Both
# runs render at the full size (no automatic rendering scale). Prints
# each run's peak resident memory (VmHWM) and the second as a ratio of the first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=$1
monitor=$2
player=$3
scene=$(realpath "$4")
defaultScene=${5:+$(realpath "$5")}
width=${monitor%x*}
height=${monitor#*x}
size="$((width * 2))x$height"

source bench/player_session.sh
command -v xrandr >/dev/null || { echo "xrandr is needed (x11-xserver-utils)" >&2; exit 1; }
output=$(xrandr | awk '/ connected/ {print $1; exit}')
xrandr --setmonitor LEFT "$width/508x$height/286+0+0" "$output"
xrandr --setmonitor RIGHT "$width/508x$height/286+$width+0" none

source bench/peak_play.sh

one=$(peak_play "{\"Show dialog\": 0, \"Rendering scale\": 100, \"Scene\": \"$defaultScene\"}")
two=$(peak_play "{\"Show dialog\": 0, \"Rendering scale\": 100, \"Scene\": \"$defaultScene\", \"Monitor scenes\": {\"RIGHT\": \"$scene\"}}")
echo "one scene on two ${monitor} monitors: peak $((one / 1024)) MiB"
echo "two scenes, one a monitor:           peak $((two / 1024)) MiB"
awk -v a="$one" -v b="$two" 'BEGIN { printf "ratio (two scenes / one): %.2f\n", b / a }'
