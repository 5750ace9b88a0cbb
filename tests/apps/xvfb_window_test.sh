#!/usr/bin/env bash
# Opens the real SDL windows of kirano-keys and kirano-demo on a virtual X
# display, types into them, and checks window sizes and the colours of a few
# cells on screenshots: the default colours, the user's colours from
# Kirano.ini, and the maximised window with the console scaled and centred.
set -euo pipefail
keys_program=$1
demo_program=${2:-}
. "$(dirname "$0")/../lib/xvfb.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

require_tool xdotool xdotool
require_tool import imagemagick
start_xvfb

# A settings folder of its own: the fixed 10 x 20 cell font plus the lines given.
config_with() {  # name lines...
  local dir="$work/$1"
  shift
  mkdir -p "$dir/Kirano"
  { cat "$work/config/Kirano/Kirano.ini"; printf '%s\n' "$@"; } >"$dir/Kirano/Kirano.ini"
  echo "$dir"
}

start_program() {  # config-home program name
  XDG_CONFIG_HOME="$1" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$2" &
  app_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name "$3" | head -n1) || fail "no $3 window"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5
}

shoot() {
  import -window "$wid" "$work/shot.png"
  [ -n "${KIRANO_KEEP_SHOT:-}" ] && cp "$work/shot.png" "$KIRANO_KEEP_SHOT.$1.png"
  return 0
}

# Takes screenshots until cell (column, row) shows the colour, at most 10 s:
# a loaded machine may draw later than a fixed pause allows.
shoot_when_cell() {  # column row colour
  for _ in $(seq 40); do
    shoot "$4"
    cell_colours "$1" "$2" | grep -qx "$3" && return 0
    sleep 0.25
  done
}
# The same for an area (w h x y) holding the colour.
shoot_when_area() {  # w h x y colour
  for _ in $(seq 40); do
    shoot "$6"
    area_colours "$1" "$2" "$3" "$4" | grep -qx "$5" && return 0
    sleep 0.25
  done
}

# The colours present in an area of the last screenshot (w h x y, pixels).
area_colours() {
  convert "$work/shot.png" -crop "$1x$2+$3+$4" +repage -unique-colors txt:- |
    grep -o '#[0-9A-F]\{6\}' | sort -u
}
# The colours present in one cell (column, row: 1-based) of an unscaled console.
cell_colours() {
  area_colours 10 20 $((($1 - 1) * 10)) $((($2 - 1) * 20))
}
expect_colour() {  # column row colour what
  cell_colours "$1" "$2" | grep -qx "$3" || fail "cell $1,$2 has no $3 ($4); has: $(cell_colours "$1" "$2" | tr '\n' ' ')"
}
expect_no_colour() {  # column row colour what
  if cell_colours "$1" "$2" | grep -qx "$3"; then fail "cell $1,$2 has $3 ($4)"; fi
}

# Esc twice ends kirano-keys.
end_keys() {
  xdotool key --window "$wid" Escape
  # The program may end on the key's press and take its window with it
  # before the release is sent: X then reports a bad window, which is fine.
  xdotool key --window "$wid" Escape 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then fail "Esc twice did not end the program"; fi
  wait "$app_pid" || fail "exit status $?"
  app_pid=""
}

# 1. Default colours, ordinary window of exactly 80 x 25 cells.
start_program "$work/config" "$keys_program" kirano-keys
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "800x500" ] || fail "window is $geometry, expected 80 x 25 cells of 10 x 20 = 800x500"
# The sizes a window manager lets the user give it: 16 x 4 cells to 80 x 25.
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
grep -q 'minimum size: 160 by 80' <<<"$hints" || fail "no 16 x 4 cell minimum size: $hints"
grep -q 'maximum size: 800 by 500' <<<"$hints" || fail "no 80 x 25 cell maximum size: $hints"
xdotool key --window "$wid" a
xdotool key --window "$wid" Up
shoot_when_cell 1 5 '#80FFFF' default
expect_colour 1 1 '#0000FF' "blue background of the heading"
expect_colour 1 1 '#FFFF00' "yellow letter K of the heading"
expect_colour 60 1 '#0000FF' "the heading's background runs to the end of the row"
expect_colour 1 2 '#FFFFFF' "white T on black"
expect_colour 1 2 '#000000' "black background"
expect_colour 1 4 '#80FFFF' "light cyan 9 of the code 97 typed with a"
expect_colour 1 5 '#80FFFF' "light cyan 0 of the code 0 72 of Up"
end_keys

# 2. The user's colours: black letters on green; the heading keeps its own colours.
start_program "$(config_with colours 'CORFUNDO=2' 'CORLETRA=0')" "$keys_program" kirano-keys
xdotool key --window "$wid" a
shoot_when_cell 1 4 '#80FFFF' colours
expect_colour 1 1 '#0000FF' "blue background of the heading"
expect_colour 1 2 '#00FF00' "green background of the user's colours"
expect_colour 1 2 '#000000' "black T of the user's colours"
expect_no_colour 1 2 '#FFFFFF' "no white letters"
expect_colour 70 3 '#00FF00' "the whole screen in the user's background"
expect_colour 1 4 '#80FFFF' "light cyan 9 of the code 97, on green"
expect_colour 1 4 '#00FF00' "light cyan 9 of the code 97, on green"
end_keys

# 3. Fixed colours: every text in the user's colours, the heading too.
start_program "$(config_with fixed 'CORFUNDO=2' 'CORLETRA=0' 'CORESFIXAS=Sim')" "$keys_program" kirano-keys
xdotool key --window "$wid" a
shoot_when_cell 1 4 '#000000' fixed
expect_colour 1 1 '#00FF00' "green background of the heading"
expect_no_colour 1 1 '#0000FF' "no blue heading"
expect_no_colour 1 1 '#FFFF00' "no yellow heading"
expect_colour 1 4 '#000000' "black 9 of the code 97"
expect_no_colour 1 4 '#80FFFF' "no light cyan codes"
end_keys

# 4. Maximised: the window fills the 1024 x 768 display; the 800 x 500 console
# is scaled by 1.28 to 1024 x 640 and centred, 64 pixels of black above and below.
start_program "$(config_with maximised 'CANTOTELA=NAO')" "$keys_program" kirano-keys
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1024x768" ] || fail "maximised window is $geometry, expected the display's 1024x768"
shoot_when_area 128 26 0 64 '#FFFF00' maximised
[ "$(area_colours 1024 64 0 0)" = '#000000' ] || fail "the band above the console is not plain black"
[ "$(area_colours 1024 64 0 704)" = '#000000' ] || fail "the band below the console is not plain black"
area_colours 4 4 2 66 | grep -qx '#0000FF' || fail "the heading does not start at the top of the centred console"
area_colours 4 4 1018 70 | grep -qx '#0000FF' || fail "the heading does not reach the right edge: console not scaled"
area_colours 128 26 0 64 | grep -qx '#FFFF00' || fail "no yellow heading text in the scaled first row"
area_colours 4 4 1018 690 | grep -qx '#000000' || fail "the console's last row is not black"
end_keys

# 5. kirano-demo in the user's background, with the large-print echo on (it
# covers the title rows): speech start-up then opens the window before the
# demonstration draws its screen.
if [ -n "$demo_program" ]; then
  start_program "$(config_with demo 'CORFUNDO=2' 'CORLETRA=0' '[BAIXAVISAO]' 'AMPLIACAO=2')" \
    "$demo_program" kirano-demo
  for _ in $(seq 40); do
    timeout 10 import -window "$wid" "$work/shot.png" || true
    cell_colours 20 5 | grep -qx '#0000FF' && break  # the menu is open
    sleep 0.25
  done
  shoot demo
  expect_colour 1 3 '#00FF00' "green background below the title"
  [ "$(cell_colours 70 20)" = '#00FF00' ] || fail "the screen is not in the user's background"
  xdotool key --window "$wid" End
  sleep 0.5
  xdotool key --window "$wid" Return
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then fail "\"Sair\" did not end kirano-demo"; fi
  wait "$app_pid" || fail "kirano-demo exit status $?"
  app_pid=""
fi
echo "window test passed"
