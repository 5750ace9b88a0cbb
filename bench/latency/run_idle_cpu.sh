#!/usr/bin/env bash
# What sitting at the board with nothing to say costs: the game in a window on
# a private virtual X display, its sound on a private PulseAudio server with a
# null sink, and the CPU time and context switches of both processes over a
# stretch of idle play, read from /proc. Xvfb, the sound server and the game
# are started here and stopped by their own process ids.
#   bench/latency/run_idle_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=$(realpath "${1:-build}")
seconds=${2:-60}
work=$(mktemp -d)
xvfb_pid="" pulse_pid="" game_pid=""
cleanup() {
  for pid in $game_pid $pulse_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {  # a file, in tenths of a second
  for _ in $(seq "$2"); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "$work/display" 100 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

mkdir -p "$work/config/Kirano" "$work/state" "$work/run"
chmod 700 "$work/run"
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/run"
export PULSE_RUNTIME_PATH="$work/run/pulse" PULSE_STATE_PATH="$work/pulse-state"
export PULSE_COOKIE="$work/pulse-cookie" PULSE_SERVER="unix:$work/run/pulse/native"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
  --system=no -L "module-null-sink sink_name=idle_null rate=48000 channels=2" \
  -L "module-native-protocol-unix auth-anonymous=1" 2>"$work/pulseaudio.log" &
pulse_pid=$!
for _ in $(seq 100); do [ -e "$work/run/pulse/native" ] && break; sleep 0.1; done
[ -e "$work/run/pulse/native" ] || { echo "PulseAudio did not start" >&2; exit 1; }

SDL_AUDIODRIVER=pulseaudio "$build/bin/quadrim" --transcript "$work/transcript.txt" \
  >"$work/game.out" 2>&1 &
game_pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name Quadrim | head -n1)
# No instructions, a new game at the easy level, its first puzzle: the board.
for key in n n f Return; do
  sleep 2
  xdotool key --window "$wid" "$key"
done
sleep 15  # the board's announcement ends, then the silence that closes the device

# Clock ticks of user and system time of every thread of a process.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Context switches of every thread of a process.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}'
}
hz=$(getconf CLK_TCK)
g0=$(ticks "$game_pid") p0=$(ticks "$pulse_pid")
gs0=$(switches "$game_pid") ps0=$(switches "$pulse_pid")
sleep "$seconds"
g1=$(ticks "$game_pid") p1=$(ticks "$pulse_pid")
gs1=$(switches "$game_pid") ps1=$(switches "$pulse_pid")
kill -0 "$game_pid" || { echo "the game ended early" >&2; exit 1; }

grep -q ' key ' "$work/transcript.txt" || echo "warning: the game took no key" >&2
awk -v g=$((g1 - g0)) -v p=$((p1 - p0)) -v gs=$((gs1 - gs0)) -v ps=$((ps1 - ps0)) \
  -v hz="$hz" -v s="$seconds" 'BEGIN {
    printf "idle for %d s (CPU in %% of one core, context switches a second)\n", s
    printf "  game          %5.2f %%   %7.1f /s\n", 100 * g / hz / s, gs / s
    printf "  sound server  %5.2f %%   %7.1f /s\n", 100 * p / hz / s, ps / s
    printf "  together      %5.2f %%\n", 100 * (g + p) / hz / s
  }'
