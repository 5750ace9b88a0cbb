#!/usr/bin/env bash
# Opens the real SDL window of kirano-keys on a virtual X display, types into
# it, and checks the window size and the colours of a few cells on a screenshot.
set -euo pipefail
program=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/../lib/xvfb.sh"
require_tool xdotool xdotool
require_tool import imagemagick
start_xvfb

XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" &
app_pid=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'kirano-keys' | head -n1) || fail "no window"
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "800x500" ] || fail "window is $geometry, expected 80 x 25 cells of 10 x 20 = 800x500"

xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.5
xdotool key --window "$wid" a
xdotool key --window "$wid" Up
sleep 1
import -window "$wid" "$work/shot.png"
[ -n "${KIRANO_KEEP_SHOT:-}" ] && cp "$work/shot.png" "$KIRANO_KEEP_SHOT"

# The colours present in one cell (column, row: 1-based).
cell_colours() {
  convert "$work/shot.png" -crop "10x20+$((($1 - 1) * 10))+$((($2 - 1) * 20))" +repage -unique-colors txt:- |
    grep -o '#[0-9A-F]\{6\}' | sort -u
}
expect_colour() {  # column row colour what
  cell_colours "$1" "$2" | grep -qx "$3" || fail "cell $1,$2 has no $3 ($4); has: $(cell_colours "$1" "$2" | tr '\n' ' ')"
}
expect_colour 1 1 '#0000FF' "blue background of the heading"
expect_colour 1 1 '#FFFF00' "yellow letter K of the heading"
expect_colour 60 1 '#0000FF' "the heading's background runs to the end of the row"
expect_colour 1 2 '#FFFFFF' "white T on black"
expect_colour 1 2 '#000000' "black background"
expect_colour 1 4 '#80FFFF' "light cyan 9 of the code 97 typed with a"
expect_colour 1 5 '#80FFFF' "light cyan 0 of the code 0 72 of Up"

xdotool key --window "$wid" Escape
xdotool key --window "$wid" Escape
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "Esc twice did not end the program"; fi
wait "$app_pid" || fail "exit status $?"
app_pid=""
echo "window test passed"
