#!/usr/bin/env bash
# The programs with --terminal in a real terminal: a private tmux server runs a
# shell, the shell runs the program, tmux types the keys and reads the screen.
#  1. kirano-keys: the codes of cursor, function, Ctrl, Alt and accented keys,
#     and the screen, cell by cell, against the headless run of the same keys;
#     the colours of its heading.
#  2. quadrim: a game played with the same keys as a headless run, the screen
#     compared with the headless one at each snapshot, the board's colours
#     checked; the game ends by itself.
#  3. The terminal is left as it was found (line settings, main screen, cursor
#     shown, wrapping on) after a normal end, the interrupt signal (Ctrl+C
#     itself is a key of the game, read in 1.), SIGTERM, a crash, and while
#     the program is stopped; it is taken again on continue.
#     Without any terminal, or on a dumb one, the program says so and ends
#     with status 1.
#  4. Sound: kirano-say speaks through SDL's disk driver from the terminal.
#  5. What goes to standard error meanwhile is written out after the program,
#     not among the cells.
# Usage: tmux_terminal_test.sh BIN_DIR DATA_ROOT
set -euo pipefail
bin=$(cd "$1" && pwd)
data_root=$(cd "$2" && pwd)
lib=$(cd "$(dirname "$0")/../lib" && pwd)
command -v tmux >/dev/null 2>&1 || bash "$lib/missing_tool.sh" tmux tmux || exit $?

work=$(mktemp -d /tmp/kirano-tmux-XXXXXX)
sock="$work/tmux.sock"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -n "${KIRANO_KEEP_WORK:-}" ] && { echo "kept $work" >&2; return; }
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/screen" ] && { echo "--- terminal screen:" >&2; cat "$work/screen" >&2; }
  exit 1
}

t() { tmux -S "$sock" "$@"; }

# The game's files in a folder of their own, the voice and clips from the build.
mkdir -p "$work/config/Kirano" "$work/facil" "$work/medio" "$work/dificil" "$work/work"
printf '[QUADRIM]\r\nDIRFACIL=%s\r\nDIRMEDIO=%s\r\nDIRDIFICIL=%s\r\nARQTRAB=%s\r\n' \
  "$work/facil" "$work/medio" "$work/dificil" "$work/work/quadrim.tmp" >"$work/config/Kirano/Kirano.ini"
puzzle="...97.5.1...64..37.27831.4...4....16....9....31....8...3.78619.96..14...1.5.29..."
for i in 0 9 18 27 36 45 54 63 72; do printf '%s\r\n' "${puzzle:$i:9}"; done >"$work/facil/exemplo.sud"
cp -r "$work/config" "$work/config.fresh"
cp -r "$work/work" "$work/work.fresh"
fresh_files() {
  rm -rf "$work/config" "$work/work"
  cp -r "$work/config.fresh" "$work/config"
  cp -r "$work/work.fresh" "$work/work"
}

environment=(env "XDG_CONFIG_HOME=$work/config" "KIRANO_DATA_ROOT=$data_root" LANG=C.UTF-8
  SDL_AUDIODRIVER=dummy)
# The shell in tmux starts from an empty environment: a sanitizer build's
# options go on to the programs (the leak suppressions of the system libraries).
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!name:-}" ] && environment+=("$name=${!name}")
done

# A terminal larger than the console, so its edges show; a shell with a plain prompt.
t -f /dev/null new-session -d -x 100 -y 30 -c "$work" "env -i PATH=$PATH HOME=$work TERM=screen LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"
t set-option -g status off
server_pid=$(t display -p '#{pid}')
t set-option -g escape-time 0

# Runs a command line in the shell.
shell() { t send-keys -l "$*"; t send-keys Enter; }
screen_text() { t capture-pane -p >"$work/screen"; cat "$work/screen"; }
flag() { t display -p "#{$1}"; }

# Waits until the shell's prompt is back after a program: the status file written.
wait_for_file() {  # file what
  for _ in $(seq 300); do [ -s "$1" ] && return 0; sleep 0.1; done
  fail "$2"
}

# The program the shell runs in the foreground, in $pid.
program_pid() {
  local pane
  pane=$(flag pane_pid)
  for _ in $(seq 100); do
    pid=$(ps -o pid=,comm= --ppid "$pane" | awk '$2 != "stty" { print $1; exit }' || true)
    [ -n "$pid" ] && return 0
    sleep 0.05
  done
  fail "no program under the shell"
}

# Whether the program is idle as the headless platform means it: its main
# thread waits for an event with nothing to come (no sound playing, no time
# limit), which the terminal back end does in one poll without a timeout.
program_idle() {
  local call
  call=$(cat "/proc/$pid/syscall" 2>/dev/null) || return 1
  read -r number _ _ timeout _ <<<"$call"
  case "$number" in
    7) [ "$timeout" = 0xffffffff ] ;;  # poll(fds, n, -1), x86-64
    271 | 73) [ "$timeout" = 0x0 ] ;;  # ppoll(fds, n, NULL, ...), x86-64 and arm64
    *) return 1 ;;
  esac
}

# Waits until the program has read `n` keys (its transcript says so) and is
# idle, as the headless run is when it hands out the next key.
wait_for_idle() {  # transcript n
  local read_keys calm=0
  program_pid
  for _ in $(seq 600); do
    read_keys=$(grep -c '^[0-9]* key ' "$1" 2>/dev/null || true)
    if [ "${read_keys:-0}" -ge "$2" ] && program_idle; then
      calm=$((calm + 1))
      [ "$calm" -ge 3 ] && return 0
    else
      calm=0
    fi
    sleep 0.05
  done
  screen_text >/dev/null
  fail "the program did not come back for key $(($2 + 1)) (transcript: $(tail -n 3 "$1" | tr '\n' '|'))"
}

# The 25 rows of the console from a headless transcript: the n-th screen block.
headless_screen() {  # transcript n
  awk -v want="$2" '
    rows > 0 { print; rows--; next }
    $2 == "screen" { if (++seen == want) rows = 25 }' "$1" | sed 's/ *$//'
}
terminal_console() { t capture-pane -p | head -n 25 | sed 's/ *$//'; }

# The colours of the cell at column $2 of screen row $1 as the terminal holds
# them: "fg bg" as SGR numbers (39 and 49 for the terminal's own).
cell_colours() {  # row column
  t capture-pane -p -e | sed -n "$1p" | perl -CS -Mutf8 -ne '
    my ($fg, $bg, $col) = (39, 49, 0);
    while (/\G(?:\e\[([0-9;]*)m|(.))/gcs) {
      if (defined $1) {
        for my $n (split /;/, ($1 eq "" ? "0" : $1)) {
          if ($n == 0) { ($fg, $bg) = (39, 49) }
          elsif (($n >= 30 && $n <= 39) || ($n >= 90 && $n <= 97)) { $fg = $n }
          elsif (($n >= 40 && $n <= 49) || ($n >= 100 && $n <= 107)) { $bg = $n }
        }
        next;
      }
      next if $2 eq "\n";
      if (++$col == '"$2"') { print "$fg $bg\n"; last }
    }'
}

# The line settings, the modes tmux keeps for the pane, as the shell sees them.
terminal_state() { printf '%s alternate=%s cursor=%s wrap=%s keypad=%s' "$(cat "$1")" \
  "$(flag alternate_on)" "$(flag cursor_flag)" "$(flag wrap_flag)" "$(flag keypad_cursor_flag)"; }

# Runs a program with --terminal from the shell; the shell notes the line
# settings before and after and the exit status.
run_in_terminal() {  # name command...
  local name=$1
  shift
  rm -f "$work/$name".*
  shell "stty -g >$work/$name.before; ${environment[*]} $* --terminal; echo \$? >$work/$name.status; stty -g >$work/$name.after"
}

# The crash below leaves no core file behind.
shell "ulimit -c 0"
# The state the shell's terminal is in before any program ran.
stty_now="$work/initial"
shell "stty -g >$stty_now.stty"
wait_for_file "$stty_now.stty" "the shell did not start"
initial_state=$(terminal_state "$stty_now.stty")

expect_restored() {  # name what
  wait_for_file "$work/$1.after" "$2: the shell did not get its terminal back"
  sleep 0.2
  local state
  state=$(terminal_state "$work/$1.after")
  [ "$(cat "$work/$1.before")" = "$(cat "$work/$1.after")" ] ||
    fail "$2: line settings changed: $(cat "$work/$1.before") -> $(cat "$work/$1.after")"
  [ "$state" = "$initial_state" ] || fail "$2: terminal left as '$state', found as '$initial_state'"
}

# Each line: the key as the headless key script names it, then as tmux types
# it; a third word "none" for a key that reaches no reader.
keys_table=$(cat <<'KEYS'
a        a
Z        Z
ç        ç
É        É
Enter    Enter
Tab      Tab
Backspace  BSpace
Ctrl+Backspace  C-h
Ctrl+c   C-c
Ctrl+l   C-l
Ctrl+z   C-z
Up       Up
Ctrl+Up  C-Up
Left     Left
Alt+Left M-Left
Ctrl+Right  C-Right
Home     Home
Ctrl+End C-End
PgUp     PPage
Ctrl+PgDn  C-NPage
Insert   IC
Shift+Insert  S-IC
Delete   DC
F1       F1
F4       F4
F5       F5
Ctrl+F5  C-F5
F10      F10
F11      F11
F12      F12
Ctrl+Alt+a  C-M-a
Alt+a    M-a    none
Esc      Escape
KEYS
)

# --- 1. kirano-keys: each key's code, the screen against the headless one.
{ echo "$keys_table" | awk '{ print $1 }'; echo screen; echo Esc; } >"$work/keys.keys"
"${environment[@]}" "$bin/kirano-keys" --headless --keys "$work/keys.keys" \
  --transcript "$work/keys-headless.txt" >/dev/null 2>&1 || fail "headless kirano-keys failed"
run_in_terminal keys "$bin/kirano-keys" --transcript "$work/keys.txt"
wait_for_idle "$work/keys.txt" 0
# The heading's colours: yellow on blue, as the terminal keeps the cells.
t capture-pane -p -e | head -n 1 | grep -q $'\e\\[93m\e\\[44mKirano' ||
  fail "the heading is not yellow on blue: $(t capture-pane -p -e | head -n 1 | cat -v)"
n=0
while read -r _ tmux_key reaches; do
  wait_for_idle "$work/keys.txt" "$n"
  t send-keys "$tmux_key"
  [ "${reaches:-}" = none ] || n=$((n + 1))
done <<<"$keys_table"
wait_for_idle "$work/keys.txt" "$n"
# The codes in light cyan on black.
t capture-pane -p -e | grep -q $'\e\\[96m\e\\[40m' ||
  fail "the codes are not light cyan on black: $(t capture-pane -p -e | cat -v | head -30)"
diff <(headless_screen "$work/keys-headless.txt" 1) <(terminal_console) >"$work/diff" ||
  fail "kirano-keys: the terminal's screen is not the headless one: $(cat "$work/diff")"
# A terminal made smaller loses the cells outside it; made larger again, the
# program draws them anew.
t resize-window -x 60 -y 20
sleep 0.5
t resize-window -x 100 -y 30
for _ in $(seq 40); do
  diff <(headless_screen "$work/keys-headless.txt" 1) <(terminal_console) >"$work/diff" && break
  sleep 0.1
done
diff <(headless_screen "$work/keys-headless.txt" 1) <(terminal_console) >"$work/diff" ||
  fail "kirano-keys: the screen was not drawn again after a resize: $(cat "$work/diff")"
t send-keys Escape
expect_restored keys "kirano-keys ended by Esc twice"
diff <(grep -o ' key .*' "$work/keys-headless.txt") <(grep -o ' key .*' "$work/keys.txt") >"$work/diff" ||
  fail "kirano-keys: the codes read differ from the headless ones: $(cat "$work/diff")"
[ "$(cat "$work/keys.status")" = 0 ] || fail "kirano-keys ended with status $(cat "$work/keys.status")"
echo "kirano-keys: $n keys read as in the window, screen as headless"

# --- 2. quadrim: a game with the keys of a headless run, the screens compared.
# "screen" marks a snapshot: the headless run takes it when idle, the test
# when the game waits for the next key.
game_table=$(cat <<'KEYS'
n        n
n        n
f        f
Enter    Enter
screen
6        6
Right    Right
5        5
Down     Down
screen
Ctrl+c   C-c
F9       F9
screen
Esc      Escape
Esc      Escape
screen
s        s
KEYS
)
echo "$game_table" | awk '{ print $1 }' >"$work/game.keys"
fresh_files
"${environment[@]}" "$bin/quadrim" --headless --keys "$work/game.keys" \
  --transcript "$work/game-headless.txt" >/dev/null 2>&1 || fail "headless quadrim failed"
fresh_files
run_in_terminal game "$bin/quadrim" --transcript "$work/game.txt"
n=0
shots=0
while read -r script_key tmux_key; do
  wait_for_idle "$work/game.txt" "$n"
  if [ "$script_key" = screen ]; then
    shots=$((shots + 1))
    diff <(headless_screen "$work/game-headless.txt" "$shots") <(terminal_console) >"$work/diff" ||
      fail "quadrim, snapshot $shots: the terminal's screen is not the headless one: $(cat "$work/diff")"
    if [ "$shots" = 2 ]; then
      # The board's colours: the entered 6 brown and the clue 9 blue, each on
      # its box's grey, dark (the first box) and light (the second).
      [ "$(cell_colours 4 5)" = "33 100" ] || fail "the entry 6 is not brown on dark grey: $(cell_colours 4 5)"
      [ "$(cell_colours 4 20)" = "34 47" ] || fail "the clue 9 is not blue on light grey: $(cell_colours 4 20)"
    fi
    continue
  fi
  [ -n "${KIRANO_KEEP_WORK:-}" ] && echo "$(date +%s.%N) send $tmux_key" >&2
  t send-keys "$tmux_key"
  n=$((n + 1))
done <<<"$game_table"
expect_restored game "quadrim ended by abandoning the game"
[ "$(cat "$work/game.status")" = 0 ] || fail "quadrim ended with status $(cat "$work/game.status")"
diff <(grep -o ' key .*' "$work/game-headless.txt") <(grep -o ' key .*' "$work/game.txt") >"$work/diff" ||
  fail "quadrim: the keys read differ from the headless ones: $(cat "$work/diff")"
echo "quadrim: $n keys, $shots screens as headless"

# --- 3. Every way out gives the terminal back.
for way in INT TERM SEGV; do
  run_in_terminal "signal-$way" "$bin/kirano-keys" --transcript "$work/signal-$way.txt"
  wait_for_idle "$work/signal-$way.txt" 0
  [ "$(flag alternate_on)" = 1 ] || fail "kirano-keys is not on the alternate screen"
  program_pid
  kill -s "$way" "$pid"
  expect_restored "signal-$way" "kirano-keys ended by SIG$way"
  echo "SIG$way: terminal given back, status $(cat "$work/signal-$way.status")"
done
[ "$(cat "$work/signal-INT.status")" = 0 ] || fail "SIGINT: status $(cat "$work/signal-INT.status"), not the close button's 0"
[ "$(cat "$work/signal-TERM.status")" = 0 ] || fail "SIGTERM: status $(cat "$work/signal-TERM.status")"
[ "$(cat "$work/signal-SEGV.status")" = 139 ] || fail "SIGSEGV: status $(cat "$work/signal-SEGV.status"), not the crash's 139"

# A stop gives the shell its terminal; the program takes it again on fg and
# draws its whole screen anew.
rm -f "$work"/stop.*
shell "${environment[*]} $bin/kirano-keys --terminal --transcript $work/stop.txt"
wait_for_idle "$work/stop.txt" 0
program_pid
kill -s TSTP "$pid"
for _ in $(seq 100); do [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && break; sleep 0.05; done
[ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || fail "SIGTSTP did not stop the program"
sleep 0.3
shell "stty -g >$work/stop.stty"
wait_for_file "$work/stop.stty" "the shell did not come back after a stop"
sleep 0.2
[ "$(terminal_state "$work/stop.stty")" = "$initial_state" ] ||
  fail "stopped: terminal left as '$(terminal_state "$work/stop.stty")'"
t send-keys -l "clear"; t send-keys Enter
shell "fg"
wait_for_idle "$work/stop.txt" 0
[ "$(flag alternate_on)" = 1 ] || fail "continued: not on the alternate screen again"
terminal_console | head -n 1 | grep -q '^Kirano: códigos das teclas$' || fail "continued: the screen was not drawn again"
t send-keys a
wait_for_idle "$work/stop.txt" 1
terminal_console | grep -qx 97 || fail "continued: keys are not read"
t send-keys Escape Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "continued: Esc twice did not end kirano-keys"
sleep 0.3
shell "stty -g >$work/stop.after"
wait_for_file "$work/stop.after" "the shell did not come back after fg"
sleep 0.2
[ "$(terminal_state "$work/stop.after")" = "$initial_state" ] ||
  fail "after a stop and fg: terminal left as '$(terminal_state "$work/stop.after")'"
echo "stop and continue: terminal given back and taken again"

# Without a terminal (no controlling one, input not one) the program says so
# and ends with status 1, as the window does when it cannot open.
status=0
setsid -w "${environment[@]}" "$bin/kirano-keys" --terminal </dev/null >"$work/none.out" 2>"$work/none.err" ||
  status=$?
[ "$status" = 1 ] || fail "kirano-keys --terminal without a terminal ended with status $status, not 1"
grep -q 'Não foi possível abrir a janela do console' "$work/none.err" ||
  fail "without a terminal: no message ($(cat "$work/none.err"))"

# A terminal that cannot move its cursor is refused the same way, untouched.
run_in_terminal dumb env TERM=dumb "$bin/kirano-keys"
expect_restored dumb "kirano-keys refused on a dumb terminal"
[ "$(cat "$work/dumb.status")" = 1 ] || fail "TERM=dumb: status $(cat "$work/dumb.status"), not 1"

# --- 4. Speech reaches the sound device from the terminal (SDL's disk driver).
rm -f "$work"/say.*
shell "${environment[*]} SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/say.raw $bin/kirano-say --terminal 'Linha 3, coluna 5'; echo \$? >$work/say.status"
wait_for_file "$work/say.status" "kirano-say did not end"
[ "$(cat "$work/say.status")" = 0 ] || fail "kirano-say ended with status $(cat "$work/say.status")"
bytes=$(stat -c %s "$work/say.raw")
[ "$bytes" -ge 96000 ] || fail "only $bytes bytes reached the device"
loud=$(od -An -v -td2 "$work/say.raw" | tr -s ' ' '\n' | awk 'NF && ($1 > 1000 || $1 < -1000) { n++ } END { print n + 0 }')
[ "$loud" -ge 4000 ] || fail "the sound is nearly silent ($loud loud samples)"
echo "sound: $bytes bytes at the device, $loud loud samples"
# Messages on standard error (here ALSA's, on a sound library it cannot
# configure) would land among the cells: they are kept until the terminal is
# given back and appear on the shell's screen after the program.
t send-keys -l "clear"; t send-keys Enter
rm -f "$work"/noisy.*
shell "${environment[*]} SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=$work/no-such-file $bin/kirano-say --terminal 'Linha 3'; echo \$? >$work/noisy.status"
wait_for_file "$work/noisy.status" "kirano-say on a broken ALSA did not end"
sleep 0.3
[ "$(cat "$work/noisy.status")" = 0 ] || fail "kirano-say on a broken ALSA ended with status $(cat "$work/noisy.status")"
screen_text | grep -q 'ALSA lib' || fail "the messages on standard error were not written out after the program"
echo "standard error: kept while the console was shown, written out after"
echo "terminal test passed"
