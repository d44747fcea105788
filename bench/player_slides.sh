#!/usr/bin/env bash
# What each slide of a scene costs, as a table, from the player's own --stats
# figures per slide and the CPU the X server spent meanwhile:
#   bench/player_slides.sh [SECONDS] [WIDTHxHEIGHT] [PLAYER ARGUMENTS...]
# (250 s at 1920x1080 by default: the demo's whole cycle once; the carried
# scene unless the arguments name another). A row per slide shown: frames
# drawn per second, the player's CPU milliseconds per frame, the main
# thread's part of them, the X server's per frame, the sum of the two and the
# share of the screen drawn per frame (damage). The
# first slide's row counts the start. GD_SETTINGS gives other settings
# (default: no dialog, 100 % scale); GD_PLAYER names another build of the
# player. With GD_PLAYER_BEFORE naming another build, both play at the same
# time, each on a private X server of its own, so the two see the same load;
# the before build's frames/s, main thread and CPU with the X server's follow,
# and a last column gives the CPU per frame (with the X server's) after ÷
# before.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-250}
size=${2:-1920x1080}
shift $(($# < 2 ? $# : 2))
player=${GD_PLAYER:-build/release/host/glimmerdeck}
[[ -x $player ]] || scripts/setup.sh release

if [[ -n ${GD_PLAYER_BEFORE:-} ]]; then
  both=$(mktemp -d)
  trap 'rm -rf "$both"' EXIT
  before=$GD_PLAYER_BEFORE
  GD_PLAYER_BEFORE='' GD_PLAYER=$before "$0" "$seconds" "$size" "$@" >"$both/before" &
  first=$!
  GD_PLAYER_BEFORE='' "$0" "$seconds" "$size" "$@" >"$both/after" &
  second=$!
  wait "$first" "$second"
  echo "Before: $before, after: $player (at the same time)"
  # Rows by slide name and how often that name came before (a cycle shows
  # its first slide again), in the order the after build showed them.
  awk -F'\t' '
    NR == FNR { if (FNR > 1) before[$1 "#" seenBefore[$1]++] = $0; next }
    FNR == 1 { print $0 "\tbefore: frames/s\tbefore: main thread\tbefore: ms with X\tbefore: % drawn\tafter ÷ before"; next }
    {
      key = $1 "#" seen[$1]++
      split(before[key], b, "\t")
      ratio = (key in before && b[6] > 0) ? sprintf("%.2f", $6 / b[6]) : "?"
      print $0 "\t" b[2] "\t" b[4] "\t" b[6] "\t" b[7] "\t" ratio
    }' "$both/before" "$both/after" | column -t -s $'\t'
  exit 0
fi

source bench/player_session.sh
fullScale='{"Show dialog": 0, "Rendering scale": 100}'
echo "${GD_SETTINGS:-$fullScale}" >"$settings"
stats=$work/stats.txt
: >"$stats"
"$player" --stats "$@" 2>"$stats" &
runner=$!

# The X server's CPU ticks at each slide line, one a line, as they come.
serverTicks() { awk '{print $14 + $15}' "/proc/$xvfb/stat"; }
serverTicks >"$work/ticks.txt"
tail -n +1 -F "$stats" 2>/dev/null | while read -r line; do
  [[ $line == *'stats (slide "'* ]] && serverTicks >>"$work/ticks.txt"
done &
watcher=$!
sleep "$seconds"
"$player" --quit >/dev/null
wait "$runner" || true
# The last slide's line is printed at exit: give the watcher time to read it.
for _ in $(seq 50); do
  (($(wc -l <"$work/ticks.txt") > $(grep -c 'stats (slide "' "$stats"))) && break
  sleep 0.1
done
kill "$watcher" 2>/dev/null || true

hz=$(getconf CLK_TCK)
printf 'slide\tframes/s\tms CPU per frame\tof which main thread\tX server ms per frame\tms with X\t%% of screen drawn\n'
grep 'stats (slide "' "$stats" | paste - <(tail -n +2 "$work/ticks.txt") <(head -n -1 "$work/ticks.txt") |
  sed -n 's/.*(slide "\(.*\)" [0-9]* s): \([0-9]*\) frames, \([0-9.]*\) frames\/s, \([0-9.]*\) ms CPU per frame, \([0-9.]*\) ms on the main thread, \([0-9]*\) % of the screen drawn.*\t\([0-9]*\)\t\([0-9]*\)$/\1\t\2\t\3\t\4\t\5\t\7\t\8\t\6/p' |
  awk -F'\t' -v hz="$hz" '{
    x = $2 > 0 ? ($6 - $7) / hz * 1000 / $2 : 0
    printf "%s\t%s\t%s\t%s\t%.1f\t%.1f\t%s\n", $1, $3, $4, $5, x, $4 + x, $8
  }'
