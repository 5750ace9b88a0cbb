#!/usr/bin/env bash
# Installs what the project needs, builds it with warnings as errors and runs
# every test. With --sanitize the build uses AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  options=(-DKIRANO_SANITIZE=ON -DKIRANO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  # libspeechd parses its voice list with strstr in a loop; checking every call
  # would walk the whole reply each time and take minutes.
  export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1:intercept_strstr=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
else
  build=build
  options=(-DKIRANO_BENCH=ON)
fi

cmake -S . -B "$build" -DKIRANO_WERROR=ON "${options[@]}"
cmake --build "$build" -j "$jobs"
cd "$build"
# A test that fails is run once more: the window, BRLTTY and daemon tests wait on
# real programs, and a loaded machine can be slower than their waits once.
ctest --output-on-failure -j "$jobs" --repeat until-pass:2
