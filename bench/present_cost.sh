#!/usr/bin/env bash
# What showing a frame costs, whole and in parts (5 % of the window), on a
# private X server, the X server's CPU counted:
#   bench/present_cost.sh [FRAMES] [WIDTHxHEIGHT]      (300 at 1920x1080)
# Builds the release benchmarks first when the benchmark is missing
# (GD_PRESENT_BENCH names another build of it).
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-300}
size=${2:-1920x1080}
bench=${GD_PRESENT_BENCH:-build/bench/bench/present_bench}
if [[ ! -x $bench ]]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DGD_BUILD_BENCH=ON -DGD_BUILD_TESTS=OFF >/dev/null
  cmake --build build/bench --target present_bench >/dev/null
fi

source bench/player_session.sh
"$bench" "$frames" "$xvfb"
