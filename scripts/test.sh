#!/usr/bin/env bash
# Installs what building and testing needs (setup.sh test), builds it with
# warnings as errors and runs every test. With --sanitize the build uses
# AddressSanitizer and UBSan. With --clang the tree (benchmarks and tests too)
# is only built, with clang and warnings as errors, in build-clang: clang warns
# of what gcc lets through.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test

jobs=$(nproc 2>/dev/null || echo 2)
if [ "${1:-}" = "--clang" ]; then
  for tool in clang clang++; do
    command -v "$tool" >/dev/null 2>&1 || bash tests/lib/missing_tool.sh "$tool" clang || exit $?
  done
  cmake -S . -B build-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKIRANO_WERROR=ON -DKIRANO_BENCH=ON
  cmake --build build-clang -j "$jobs"
  exit 0
elif [ "${1:-}" = "--sanitize" ]; then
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
