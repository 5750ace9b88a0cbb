#!/usr/bin/env bash
# Installs what building and running the game needs (setup.sh run: no test
# tools), builds it and starts the program with its default data. Arguments are
# passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
cmake -S . -B build -DKIRANO_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
exec build/bin/quadrim "$@"
