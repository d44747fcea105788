#!/usr/bin/env bash
# Two builds of the slide cycle benchmark, one after the other in one run, on
# the same document, and their figures as ratios (second ÷ first):
#   bench/slide_cycle_compare.sh BEFORE_BENCH AFTER_BENCH [DOCUMENT] [WIDTHxHEIGHT] [STEP_SECONDS]
# Each benchmark finds brindle.dll beside itself; the document defaults to the
# demo the dev build composes.
set -euo pipefail
cd "$(dirname "$0")/.."
before=$1
after=$2
document=${3:-build/dev/demo.kvr}
size=${4:-1920x1080}
step=${5:-0.5}

figures() {
  local out
  out=$("$1" "$document" "$size" "$step")
  echo "$out" >&2
  # start in ms, peak memory in MiB, worst frame near a change in ms
  echo "$(sed -n 's/^start: .* in all \([0-9]*\) ms$/\1/p' <<<"$out")" \
    "$(tail -n 3 <<<"$out" | sed -n 's/.*VmHWM *\([0-9]*\) MiB.*/\1/p')" \
    "$(sed -n -e 's/^worst of the frames that change the slide.*: \([0-9.]*\) ms$/\1/p' \
      -e 's/.*worst near a change \([0-9.]*\) ms$/\1/p' <<<"$out")"
}

read -r startA peakA changeA < <(figures "$before")
read -r startB peakB changeB < <(figures "$after")
awk -v a="$startA" -v b="$startB" 'BEGIN {printf "start to first frame: %d ms -> %d ms, ratio %.2f\n", a, b, b / a}'
awk -v a="$peakA" -v b="$peakB" 'BEGIN {printf "peak memory (VmHWM): %d MiB -> %d MiB, ratio %.2f\n", a, b, b / a}'
echo "worst frame near a slide change: ${changeA:-?} ms -> ${changeB:-?} ms"
