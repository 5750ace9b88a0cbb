#!/usr/bin/env bash
# Speaks a sentence through the real SDL audio path and checks, on what reached
# the device (SDL's disk driver writes it to a file), that it is speech-length
# sound and not silence.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" \
  timeout 60 "$program" "Linha 3, coluna 5" 2>/dev/null
bytes=$(stat -c %s "$work/out.raw")
# The device plays 16-bit mono at its own rate (48000 Hz on the disk driver):
# at least a second of it.
[ "$bytes" -ge 96000 ] || { echo "FAIL: only $bytes bytes reached the device" >&2; exit 1; }
# As signed 16-bit samples: many louder than about -30 dB (the clips' 8-bit
# silence, 128, becomes 0 on the way).
loud=$(od -An -v -td2 "$work/out.raw" | tr -s ' ' '\n' | awk 'NF && ($1 > 1000 || $1 < -1000) { n++ } END { print n + 0 }')
[ "$loud" -ge 4000 ] || { echo "FAIL: the sound is nearly silent ($loud loud samples)" >&2; exit 1; }
echo "sound test passed: $bytes bytes, $loud loud samples"
