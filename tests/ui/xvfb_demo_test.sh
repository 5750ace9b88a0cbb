#!/usr/bin/env bash
# Runs kirano-demo in its real SDL window on a virtual X display: opens the
# menu, the file chooser's list on a folder of files, picks a file and leaves
# with "Sair", checking the colours of the menu and the list on screenshots.
set -euo pipefail
program=$1
. "$(dirname "$0")/../lib/xvfb.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

require_tool xdotool xdotool
require_tool import imagemagick
start_xvfb

mkdir -p "$work/files"
touch "$work/files/2 x.sud" "$work/files/10 x.sud"
(cd "$work/files" && XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  exec "$program") &
app_pid=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'kirano-demo' | head -n1) || fail "no window"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 1

# The colours present in one cell (column, row: 1-based) of the last screenshot.
cell_colours() {
  convert "$work/shot.png" -crop "10x20+$((($1 - 1) * 10))+$((($2 - 1) * 20))" +repage -unique-colors txt:- |
    grep -o '#[0-9A-F]\{6\}' | sort -u
}
expect_colour() {  # column row colour what
  cell_colours "$1" "$2" | grep -qx "$3" || fail "cell $1,$2 has no $3 ($4); has: $(cell_colours "$1" "$2" | tr '\n' ' ')"
}
press() {
  for k in "$@"; do xdotool key --window "$wid" "$k"; sleep 0.7; done
}

# The greeting is spoken first; then the menu opens.
for _ in $(seq 40); do
  timeout 10 import -window "$wid" "$work/shot.png" || true
  cell_colours 20 5 | grep -qx '#0000FF' && break
  sleep 0.25
done
expect_colour 20 5 '#0000FF' "blue background of the menu"
expect_colour 20 5 '#FFFF00' "yellow E of the current item"
expect_colour 20 6 '#FFFFFF' "white E of the next item"

press Down Return Down
timeout 10 import -window "$wid" "$work/shot.png" || fail "no screenshot"
expect_colour 20 6 '#000000' "the menu is gone"
[ "$(cell_colours 20 6 | wc -l)" = 1 ] || fail "cell 20,6 still shows the menu"
expect_colour 10 13 '#442222' "brown margin of the list, after \"Arquivo: \""
expect_colour 11 13 '#FFFF00' "yellow 2 of the entry under the cursor"
expect_colour 11 14 '#FFFFFF' "white 1 of the next entry"

press Return End
# "Sair": the program may end on the key's press, before the release is sent.
xdotool key --window "$wid" Return 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "\"Sair\" did not end the program"; fi
wait "$app_pid" || fail "exit status $?"
app_pid=""
echo "demo window test passed"
