#!/usr/bin/env bash
# The real SDL window of the game on a virtual X display, typed into with real
# key events: Alt with a digit or a letter types nothing (the layout's text
# for it is dropped), a plain digit does, and AltGr still types its symbols on
# the Brazilian ABNT2 layout. What the game read is in its transcript, one
# "key" line a key; what it entered is in the work file saved with F2.
set -euo pipefail
game=$1
data_root=$2
. "$(dirname "$0")/../lib/xvfb.sh"
fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/transcript.txt" ]; then
    echo "the transcript's last lines:" >&2
    grep -v ' sound \| units ' "$work/transcript.txt" | tail -n 15 >&2
  fi
  exit 1
}

require_tool xdotool xdotool
require_tool setxkbmap x11-xkb-utils
start_xvfb

# The game's folders: a puzzle whose first cell, where play starts, is empty
# and free for a 5.
mkdir -p "$work/facil" "$work/medio" "$work/dificil" "$work/jogo"
printf '%s\r\n' ...97...1 ...64..37 .27831.4. ..4....16 ....9.... \
  31....8.. .3.78619. 96..14... 1.5.29... >"$work/facil/exemplo.sud"
work_file="$work/jogo/quadrim.tmp"
printf '[QUADRIM]\nDIRFACIL=%s\nDIRMEDIO=%s\nDIRDIFICIL=%s\nARQTRAB=%s\n' \
  "$work/facil" "$work/medio" "$work/dificil" "$work_file" >>"$work/config/Kirano/Kirano.ini"

transcript="$work/transcript.txt"
(cd "$work" && XDG_CONFIG_HOME="$work/config" KIRANO_DATA_ROOT="$data_root" \
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$game" --transcript "$transcript") &
app_pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name quadrim | head -n1) || fail "no game window"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# Waits (at most 20 s) until the transcript holds a line at least n times.
wait_for() {  # pattern count what
  for _ in $(seq 200); do
    [ "$(grep -c -- "$1" "$transcript" 2>/dev/null || true)" -ge "$2" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the game ended while waiting for $3"
    sleep 0.1
  done
  fail "no $3 within 20 s"
}
press() { xdotool key --window "$wid" "$@"; }
# The first cell of the board in the saved work file.
first_cell() { head -c 1 "$work_file"; }

# No instructions, no saved game, level F, the level's exemplo.sud: each
# answer once its question is asked, since start-up drops keys typed ahead.
wait_for ' clip SUDESEJA' 1 "the question of the instructions"
press n
wait_for ' clip SUQUERCT' 1 "the question of the saved game"
press n
wait_for ' clip SUNIVEL' 1 "the question of the level"
press f
wait_for ' clip SUESCSET' 1 "the puzzle's choice"
sleep 0.5
press Return
wait_for ' clip SUJOGINI' 1 "the start of play"

# Alt with a digit or a letter, either Alt key: nothing reaches the game
# (Alt+Z would ask to erase the board).
press alt+5
press Alt_R+5
sleep 1
grep -q ' key 53$' "$transcript" && fail "Alt+5 typed a 5: the game read the key 53"
press F2
wait_for ' clip SUSALVO' 1 "the first save"
[ "$(first_cell)" != 5 ] || fail "Alt+5 entered a 5 in the empty cell"
press 5
press F2
wait_for ' clip SUSALVO' 2 "the second save"
[ "$(first_cell)" = 5 ] || fail "a plain 5 entered nothing; the cell holds '$(first_cell)'"
# Had Alt+Z reached the game, it would ask to erase the board and take F2 for
# the answer.
press alt+z
press F2
wait_for ' clip SUSALVO' 3 "the save after Alt+Z (a Z would have asked to erase the board)"

# The Brazilian layout, set while the game is connected (the server keeps it
# only while a client is): AltGr+Q is "/", AltGr+E is "°" (cp1252 176); Alt+Q
# still types nothing.
setxkbmap -model abnt2 -layout br || fail "setxkbmap br failed"
sleep 0.5
press alt+q
press ISO_Level3_Shift+q
press ISO_Level3_Shift+e
press F2
wait_for ' clip SUSALVO' 4 "the save after AltGr"

# Esc and S abandon the game and end the program.
press Escape
wait_for ' clip SUABAND' 1 "the question of abandoning"
press s
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Esc and S did not end the game"
wait "$app_pid" || fail "exit status $?"
app_pid=""

keys=$(sed -n 's/^[0-9]* key //p' "$transcript" | tr '\n' ',')
# The start-up's answers come before play: n n f Enter, read in that order.
expected='110,110,102,13,0 60,53,0 60,0 60,47,176,0 60,27,115,'
[ "$keys" = "$expected" ] || fail "the game read the keys $keys, expected $expected"
echo "Alt text test passed"
