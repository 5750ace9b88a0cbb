#!/usr/bin/env bash
# Launch -> first audible sound of the game on the real SDL path: a window on
# a private virtual X display, sound on SDL's disk driver read by the probe,
# once for each voice in turns: the built-in path and engine types 3
# (Velna + MBROLA), 4 (espeak-ng) and 5 (Speech Dispatcher, with and without
# a voice number, which makes the game read the service's voice list). For
# type 5 a private PulseAudio with a null sink and a private Speech Dispatcher
# speaking into it are started in a folder of their own. Every server is
# started here and stopped by its own process id.
#   bench/launch/run_launch_probe.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

# A player's settings folder for each case.
cases=()
config() { # LABEL TIPOSAPI [more [SERVFALA] lines]
  local label=$1 type=$2 folder="$work/config-${#cases[@]}"
  mkdir -p "$folder/Kirano"
  if [ -n "$type" ]; then
    printf '[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=%s\r\n%s' "$type" "${3:-}" \
      >"$folder/Kirano/Kirano.ini"
  fi
  cases+=(--case "$label=$folder")
}
config "built-in voice" ""
config "type 3 Velna + MBROLA" 3
config "type 4 espeak-ng" 4

if command -v speech-dispatcher >/dev/null && command -v pulseaudio >/dev/null; then
  run="$work/run"
  mkdir -p "$run" "$work/sd/modules" "$work/log"
  chmod 700 "$run"
  export XDG_RUNTIME_DIR="$run" PULSE_SERVER="unix:$run/pulse/native"
  export PULSE_RUNTIME_PATH="$run/pulse" PULSE_STATE_PATH="$work/pulse-state"
  export PULSE_COOKIE="$work/pulse-cookie"
  export SPEECHD_ADDRESS="unix_socket:$run/speechd.sock" SPEECHD_CMD=/bin/false
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
    --system=no -L "module-null-sink sink_name=probe_null rate=22050 channels=1" \
    -L "module-native-protocol-unix auth-anonymous=1" 2>"$work/log/pulse.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$run/pulse/native" ] && break; sleep 0.1; done
  printf 'LogLevel 2\nLogDir "%s"\nAudioOutputMethod "pulse"\n' "$work/log" >"$work/sd/speechd.conf"
  printf 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n' \
    >>"$work/sd/speechd.conf"
  : >"$work/sd/modules/espeak-ng.conf"
  speech-dispatcher -s -t 0 -C "$work/sd" -c unix_socket -S "$run/speechd.sock" \
    -P "$work/speechd.pid" >"$work/log/speechd.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do [ -S "$run/speechd.sock" ] && break; sleep 0.1; done
  if [ -S "$run/speechd.sock" ]; then
    config "type 5 Speech Dispatcher" 5
    config "type 5, VOZ=1" 5 $'VOZ=1\r\n'
    if command -v spd-say >/dev/null; then
      echo "Speech Dispatcher's voices: $(spd-say -L 2>/dev/null | tail -n +2 | wc -l)"
    fi
  else
    echo "Speech Dispatcher did not start: no type 5 case" >&2
  fi
fi

echo "quadrim (window on Xvfb, disk audio driver), $runs runs a case, in turns:"
"$build/bin/launch_probe" --runs "$runs" "${cases[@]}" "$build/bin/quadrim"

# Peak memory of a whole game (greeting, a digit, goodbye) played by key
# script on the headless platform, with the built-in voice and each engine.
printf 'n\nn\nf\nEnter\nRight\n4\nDown\n7\nEsc\nS\n' >"$work/keys.txt"
for engine in "built-in voice:" "Velna + MBROLA br4:3" "espeak-ng:4"; do
  name=${engine%%:*}
  type=${engine##*:}
  config="$work/mem-$type/Kirano"
  mkdir -p "$config"
  [ -n "$type" ] && printf '[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=%s\r\n' "$type" >"$config/Kirano.ini"
  printf '%-22s' "$name"
  XDG_CONFIG_HOME="$work/mem-$type" "$build/bin/launch_probe" --memory "$build/bin/quadrim" \
    --headless --keys "$work/keys.txt"
done
