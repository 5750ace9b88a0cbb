#!/usr/bin/env bash
# Runs the latency probe on SDL's disk audio driver (no sound card needed):
# the callback runs in real time, so the figures are those of the real path.
set -euo pipefail
probe=${1:-build/bin/latency_probe}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null XDG_CONFIG_HOME="$home" "$probe" 2> >(grep -v CRITICAL >&2)
