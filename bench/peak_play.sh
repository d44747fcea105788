# Sourced by the benchmarks that play a while and read the player's peak
# memory. Needs $player, $settings, $work and $seconds, as the session
# scripts and the caller set them.
#   peak_play SETTINGS
# plays for $seconds with SETTINGS, writes the run's --stats line for the
# whole run to the error stream and its CPU per frame in ms to $work/cpu.txt,
# and prints the highest VmHWM in KiB seen meanwhile.
peak_play() {
  echo "$1" >"$settings"
  rm -rf "$XDG_CACHE_HOME"  # each run compiles its shaders anew
  "$player" --stats 2>"$work/stats.txt" &
  local pid=$! hwm=0 end=$((SECONDS + seconds))
  while ((SECONDS < end)) && [[ -r /proc/$pid/status ]]; do
    local h
    h=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    ((h > hwm)) && hwm=$h
    sleep 0.2
  done
  "$player" --quit >/dev/null || true
  wait "$pid" || true
  grep 'stats (whole run' "$work/stats.txt" | sed 's/^glimmerdeck stats (whole run [0-9]* s): //' >&2 || true
  grep -o '[0-9.]* ms CPU per frame' "$work/stats.txt" | tail -1 | cut -d' ' -f1 >"$work/cpu.txt" || echo 0 >"$work/cpu.txt"
  echo "$hwm"
}
