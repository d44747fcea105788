#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the unit tests with warnings
# as errors, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the document fuzzer for a bounded time (GD_FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

echo "== Unit tests (warnings as errors)"
scripts/setup.sh ci
ctest --preset ci -j "$jobs"

echo "== Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/setup.sh asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$jobs"

if command -v clang++ >/dev/null; then
  echo "== Document fuzzer (${GD_FUZZ_SECONDS:-60} s)"
  scripts/setup.sh fuzz
  corpus=build/fuzz/corpus
  log=build/fuzz/fuzzer.log
  mkdir -p "$corpus"
  # The fuzzer's progress goes to a log; its summary, or the finding, is shown.
  if build/fuzz/tests/fuzz/document_fuzzer -max_total_time="${GD_FUZZ_SECONDS:-60}" \
       -print_final_stats=1 "$corpus" build/fuzz/tests/fuzz/seeds > "$log" 2>&1; then
    grep -E '^(Done|stat::)' "$log"
  else
    tail -n 60 "$log"
    echo "The document fuzzer found a problem (full log: $log)."
    exit 1
  fi
fi

echo "== Final unit test summary"
# A test that fails here shows its own output, not only its name.
summary=build/ci/final-summary.log
if ctest --preset ci -j "$jobs" --output-on-failure > "$summary" 2>&1; then
  tail -n 3 "$summary"
else
  grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$summary"
  exit 1
fi
