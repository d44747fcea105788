#!/usr/bin/env bash
# Where the player's memory goes, for one or two builds played one after the
# other on the same private X server settings, scene and seconds:
#   bench/player_memory.sh SECONDS WIDTHxHEIGHT PLAYER [OTHER_PLAYER] [-- PLAYER ARGUMENTS...]
# For each build: the peak resident memory (VmHWM), split into private memory
# (anonymous pages: heap, thread stacks, the driver's buffers) and shared
# memory (library code and other file pages), each at its own highest, and
# the mappings that held the most at the end. With two builds, the figures of
# the second as ratios of the first. GD_SETTINGS replaces the player's
# settings, e.g. GD_SETTINGS='{"Show dialog": 0, "Rendering scale": 100}'.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=$1
size=$2
players=("$3")
shift 3
if [[ $# -gt 0 && $1 != -- ]]; then
  players+=("$1")
  shift
fi
[[ ${1:-} == -- ]] && shift

source bench/player_session.sh
noDialog='{"Show dialog": 0}'
echo "${GD_SETTINGS:-$noDialog}" >"$settings"

# Prints "hwm private shared" in KiB, the highest of each over the run.
measure() {
  local player=$1
  shift
  # Each build starts with an empty shader cache, so neither compiles less
  # for coming second.
  rm -rf "$XDG_CACHE_HOME"
  "$player" --stats "$@" 2>"$work/stats.txt" &
  local pid=$! hwm=0 private=0 shared=0 privateAt=0
  local start=$SECONDS end=$((SECONDS + seconds))
  while ((SECONDS < end)) && [[ -r /proc/$pid/status ]]; do
    read -r h a f s < <(awk '/^VmHWM/ {h=$2} /^RssAnon/ {a=$2} /^RssFile/ {f=$2} /^RssShmem/ {s=$2}
                          END {print h, a, f, s}' "/proc/$pid/status" 2>/dev/null || echo 0 0 0 0)
    ((h > hwm)) && hwm=$h
    ((a > private)) && private=$a privateAt=$((SECONDS - start))
    ((f + s > shared)) && shared=$((f + s))
    sleep 0.2
  done
  # The mappings holding the most at the end, by resident size.
  awk '/^[0-9a-f]+-[0-9a-f]+ / {name = (NF >= 6 ? $6 : "[anonymous]")}
       /^Rss:/ {rss[name] += $2}
       END {for (n in rss) printf "%8d KiB  %s\n", rss[n], n}' "/proc/$pid/smaps" 2>/dev/null |
    sort -rn | head -n 12 >&2
  "$player" --quit >/dev/null || true
  wait "$pid" || true
  grep 'stats (whole run' "$work/stats.txt" >&2 || true
  echo "private memory highest $((private / 1024)) MiB, $privateAt s after start" >&2
  echo "$hwm $private $shared"
}

mib() { echo $(($1 / 1024)); }
declare -a results
for player in "${players[@]}"; do
  echo "== $player, $seconds s at $size" >&2
  read -r hwm private shared < <(measure "$player" "$@")
  echo "$player: peak $(mib "$hwm") MiB (private at most $(mib "$private") MiB, shared at most $(mib "$shared") MiB)"
  results+=("$hwm $private $shared")
done
if ((${#results[@]} == 2)); then
  read -r h1 p1 s1 <<<"${results[0]}"
  read -r h2 p2 s2 <<<"${results[1]}"
  awk -v h1="$h1" -v h2="$h2" -v p1="$p1" -v p2="$p2" -v s1="$s1" -v s2="$s2" 'BEGIN {
    printf "ratios (second / first): peak %.2f, private %.2f, shared %.2f\n", h2 / h1, p2 / p1, s2 / s1 }'
fi
