#!/usr/bin/env bash
# Runs the console benchmark on a virtual X display so the SDL renderer is measured too.
set -euo pipefail
bench=${1:-build/bin/bench_console}
shift || true
work=$(mktemp -d)
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tests/lib/xvfb.sh"
start_xvfb
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$bench" "$@"
