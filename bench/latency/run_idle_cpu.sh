#!/usr/bin/env bash
# What sitting at the board with nothing to say costs: the game in a window on
# a private virtual X display, its sound on a private PulseAudio server with a
# null sink, and the CPU time and context switches of both processes over a
# stretch of idle play, read from /proc. Then the sink's monitor is recorded
# (parec; a recorder keeps the server busy, so not while the CPU is measured)
# over a key, the silence after its answer and a key after that silence, so the
# edges where the game's stream stops and starts again are measured where they
# would be heard: the loudest sample of the silence (the stream's end falls in
# it) and the first millisecond of the second answer. Xvfb, the sound server,
# the recorder and the game are started here and stopped by their own process
# ids.
#   bench/latency/run_idle_cpu.sh [BUILD_DIR] [SECONDS]
# KEEP_RECORDING=FILE keeps the sink's recording (48000 Hz, 16-bit mono).
set -euo pipefail
build=$(realpath "${1:-build}")
seconds=${2:-60}
work=$(mktemp -d)
xvfb_pid="" pulse_pid="" game_pid="" rec_pid=""
cleanup() {
  for pid in $rec_pid $game_pid $pulse_pid $xvfb_pid; do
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

parec -d idle_null.monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=2 \
  >"$work/sink.raw" 2>/dev/null &
rec_pid=$!
sleep 1
idle_from=$(stat -c %s "$work/sink.raw")
xdotool key --window "$wid" Right
sleep 10  # the answer, then the silence that closes the device
idle_to=$(stat -c %s "$work/sink.raw")
xdotool key --window "$wid" Left
sleep 2
[ -n "${KEEP_RECORDING:-}" ] && cp "$work/sink.raw" "$KEEP_RECORDING"
kill "$rec_pid"
wait "$rec_pid" 2>/dev/null || true
rec_pid=""
python3 - "$work/sink.raw" "$idle_from" "$idle_to" <<'PY'
import math, sys
from array import array
samples = array("h")
samples.frombytes(open(sys.argv[1], "rb").read())
start, stop = int(sys.argv[2]) // 2, int(sys.argv[3]) // 2
ms = 48
db = lambda v: 20 * math.log10(v / 32768) if v else -120.0
# The first key's answer: its last sample of -40 dBFS or more.
last = max((i for i in range(start, stop) if abs(samples[i]) >= 328), default=start)
# Its faint tail, then silence; the stream ends about five seconds in.
quiet = samples[last + 5 * ms:stop]
loudest = max(range(len(quiet)), key=lambda i: abs(quiet[i]), default=0)
late = samples[last + 1000 * ms:stop]
print("after a key's answer: %.1f s, loudest sample %d (%.1f dBFS) %.3f s after its last of "
      "-40 dBFS; from 1 s after it the loudest is %d (%.1f dBFS)"
      % (len(quiet) / 48000, abs(quiet[loudest]) if quiet else 0,
         db(abs(quiet[loudest]) if quiet else 0), (loudest + 5 * ms) / 48000,
         max(map(abs, late), default=0), db(max(map(abs, late), default=0))))
after = samples[stop:]
first = next((i for i, v in enumerate(after) if abs(v) > 32), None)
if first is None:
    print("the key after the silence was not heard")
else:
    end = first
    while end < len(after) and max(map(abs, after[end:end + 5 * ms]), default=0) > 32:
        end += ms
    piece = after[first:end]
    peak = max(map(abs, piece))
    print("the next key's answer: first millisecond %.1f dB under its peak of %.1f dBFS"
          % (db(peak) - db(max(map(abs, piece[:ms]))), db(peak)))
PY
awk -v g=$((g1 - g0)) -v p=$((p1 - p0)) -v gs=$((gs1 - gs0)) -v ps=$((ps1 - ps0)) \
  -v hz="$hz" -v s="$seconds" 'BEGIN {
    printf "idle for %d s (CPU in %% of one core, context switches a second)\n", s
    printf "  game          %5.2f %%   %7.1f /s\n", 100 * g / hz / s, gs / s
    printf "  sound server  %5.2f %%   %7.1f /s\n", 100 * p / hz / s, ps / s
    printf "  together      %5.2f %%\n", 100 * (g + p) / hz / s
  }'
