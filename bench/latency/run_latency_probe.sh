#!/usr/bin/env bash
# Runs the latency probe on SDL's disk audio driver (no sound card needed: the
# callback runs in real time) and on PulseAudio with a null sink, for the
# built-in path and engine types 3, 4 and 5. A PulseAudio server and a Speech
# Dispatcher daemon (type 5 speaks through it) are started here, in a private
# runtime folder, and stopped by their own process ids; nothing of the user's
# session is used. After the quick rounds, IDLE_ROUNDS rounds per sound path
# each wait IDLE_SECONDS with nothing to play (the device closes after a few
# seconds) before the key. DRIVERS picks the runs ("disk pulseaudio").
# Usage: run_latency_probe.sh [probe] [rounds] [idle-rounds] [idle-seconds]
set -euo pipefail
probe=$(realpath "${1:-build/bin/latency_probe}")
rounds=${2:-20}
idle_rounds=${3:-0}
idle_seconds=${4:-60}
drivers=${DRIVERS:-disk pulseaudio}
work=$(mktemp -d)
pulse_pid=""
speechd_pid=""
cleanup() {
  for pid in $speechd_pid $pulse_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {  # a file, in tenths of a second
  for _ in $(seq "$2"); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}

mkdir -p "$work/config/Kirano" "$work/run" "$work/speechd/modules" "$work/log"
# The probe changes engine settings: in a settings file of this run's own, never
# in the data root's defaults that other programs and tests read.
cp "$(dirname "$probe")/../share/karumi/Kirano.ini" "$work/config/Kirano/Kirano.ini"
chmod 700 "$work/run"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export PULSE_RUNTIME_PATH="$work/run/pulse" PULSE_STATE_PATH="$work/pulse-state"
export PULSE_COOKIE="$work/pulse-cookie" PULSE_SERVER="unix:$work/run/pulse/native"
export SDL_VIDEODRIVER=dummy PROBE_MONITOR=probe_null.monitor

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
  --system=no -L "module-null-sink sink_name=probe_null rate=48000 channels=2" \
  -L "module-native-protocol-unix auth-anonymous=1" 2>"$work/log/pulseaudio.log" &
pulse_pid=$!
wait_for "$work/run/pulse/native" 100 || { echo "PulseAudio did not start" >&2; exit 1; }

# Speech Dispatcher with the espeak-ng module, speaking into the null sink.
socket="$work/run/speechd.sock"
cat >"$work/speechd/speechd.conf" <<CONF
LogLevel 3
LogDir "$work/log"
AudioOutputMethod "pulse"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
CONF
echo >"$work/speechd/modules/espeak-ng.conf"
export SPEECHD_ADDRESS="unix_socket:$socket" SPEECHD_CMD=/bin/false
speech-dispatcher -s -t 0 -C "$work/speechd" -c unix_socket -S "$socket" \
  -P "$work/speechd.pid" >"$work/log/speechd.out" 2>&1 &
speechd_pid=$!
wait_for "$socket" 200 || echo "Speech Dispatcher did not start: type 5 is left out" >&2

for driver in $drivers; do
  case $driver in
    disk) echo "== SDL disk driver" ;;
    pulseaudio) echo "== PulseAudio, null sink" ;;
  esac
  SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE=/dev/null \
    "$probe" "$rounds" "$idle_rounds" "$idle_seconds" 2> >(grep -v CRITICAL >&2)
done
