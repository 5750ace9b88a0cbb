#!/usr/bin/env bash
# Runs quadrim in its real SDL window on a virtual X display and checks the
# window's title, which a desktop's window switcher reads aloud: "Quadrim",
# not the program's path.
set -euo pipefail
program=$1
data_root=$2
. "$(dirname "$0")/../lib/xvfb.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

require_tool xdotool xdotool
start_xvfb

# The game waits at its first question; the test only looks at the window.
(cd "$work" && XDG_CONFIG_HOME="$work/config" KIRANO_DATA_ROOT="$data_root" \
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$program" </dev/null >/dev/null 2>&1) &
app_pid=$!

# Any window of the program, found by its process (SDL sets _NET_WM_PID).
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1) || true
  [ -n "$wid" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended without a window"
  sleep 0.2
done
[ -n "$wid" ] || fail "no window"
title=$(xdotool getwindowname "$wid")
[ "$title" = "Quadrim" ] || fail "the window's title is \"$title\""
echo "quadrim window title test passed"
