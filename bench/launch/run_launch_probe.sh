#!/usr/bin/env bash
# Launch -> first sound of the game on the real SDL path: a window on a
# private virtual X display, sound on SDL's disk driver read by the probe.
# Xvfb is started here and stopped by its own process id.
#   bench/launch/run_launch_probe.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_CONFIG_HOME="$work/config"
echo "quadrim (window on Xvfb, disk audio driver):"
"$build/bin/launch_probe" --runs "$runs" "$build/bin/quadrim"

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
