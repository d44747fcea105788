#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the unit tests with warnings
# as errors, the Debian package made from that build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer,
# and a fuzzer for each parser of outside input, for a bounded time shared
# among them (GD_FUZZ_SECONDS in all, default 270).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

echo "== Unit tests (warnings as errors)"
scripts/setup.sh ci
ctest --preset ci -j "$jobs"

echo "== The Debian package (built from the unit tests' build)"
# Unpacked into a temporary root and checked there; as root also installed
# with dpkg -i and removed again.
package=$(scripts/package.sh ci)
tests/install/package_test.sh "$package" build/ci

echo "== Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/setup.sh asan
asan_log=build/asan/unit-tests.log
# intercept_tls_get_addr=0: the runtime's TLS interceptor of GCC 12 can take a
# block malloc placed at an unlucky offset for an old glibc header and crash
# the leak checker's tracer at exit; the players and fuzzers inherit it.
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1
if ! ctest --preset asan -j "$jobs" 2>&1 | tee "$asan_log"; then
  # Should the leak checker's thread tracer still crash at exit, after the
  # test itself has passed (a known fault of the sanitizer runtime), the
  # failed tests run once more; any other failure ends the run here.
  grep -q 'Tracer caught signal' "$asan_log" || exit 1
  echo "== The leak checker's tracer crashed; the failed tests once more"
  ctest --preset asan --rerun-failed
fi

if command -v clang++ >/dev/null; then
  # Every parser of outside input has a fuzzer; GD_FUZZ_SECONDS (default 270)
  # is shared out evenly among them.
  fuzzers=(document xfile mesh picture pe effect composer desktop_entry settings)
  total=${GD_FUZZ_SECONDS:-270}
  each=$(( total / ${#fuzzers[@]} ))
  (( each > 0 )) || each=1
  echo "== Fuzzers (${#fuzzers[@]} × ${each} s)"
  scripts/setup.sh fuzz
  for name in "${fuzzers[@]}"; do
    seeds=${name//_/-}
    corpus=build/fuzz/corpus/$name
    log=build/fuzz/$name-fuzzer.log
    mkdir -p "$corpus"
    dirs=("$corpus")
    for dir in "build/fuzz/tests/fuzz/seeds/$seeds" "tests/fuzz/seeds/$seeds"; do
      [[ -d $dir ]] && dirs+=("$dir")
    done
    # Progress goes to a log; its summary, or the finding, is shown. An input
    # that takes over 30 s or 2 GB is a finding too.
    if build/fuzz/tests/fuzz/${name}_fuzzer -max_total_time="$each" -timeout=30 -rss_limit_mb=2048 \
         -print_final_stats=1 "${dirs[@]}" > "$log" 2>&1; then
      echo "$name: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs"
    else
      tail -n 60 "$log"
      echo "The $name fuzzer found a problem (full log: $log)."
      exit 1
    fi
  done
fi

echo "== Final unit test summary"
# A test that fails here shows its own output, not only its name.
summary=build/ci/final-summary.log
if ctest --preset ci -j "$jobs" --output-on-failure > "$summary" 2>&1; then
  # Tests that skipped themselves (with their reason in the log), then the
  # pass count as the last line.
  sed -n '/tests did not run:/,$p' "$summary"
  grep -E '^Total Test time' "$summary"
  grep -E '^[0-9]+% tests passed' "$summary"
else
  grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$summary"
  exit 1
fi
