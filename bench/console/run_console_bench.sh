#!/usr/bin/env bash
# Runs the console benchmark on a virtual X display so the SDL renderer is measured too.
set -euo pipefail
bench=${1:-build/bin/bench_console}
shift || true
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
mkdir -p "$work/config/Kirano"
printf '[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=10\nALTURALETRA=20\n' >"$work/config/Kirano/Kirano.ini"
DISPLAY=":$(head -n1 "$work/display")" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$bench" "$@"
