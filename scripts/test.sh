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
  mkdir -p "$corpus"
  build/fuzz/tests/fuzz/document_fuzzer -max_total_time="${GD_FUZZ_SECONDS:-60}" \
    -print_final_stats=1 "$corpus" build/fuzz/tests/fuzz/seeds
fi

echo "== Final unit test summary"
ctest --preset ci -j "$jobs" | tail -n 3
