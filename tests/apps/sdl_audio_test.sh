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
# At least a second of 11025 Hz 8-bit sound.
[ "$bytes" -ge 11025 ] || { echo "FAIL: only $bytes bytes reached the device" >&2; exit 1; }
loud=$(od -An -v -tu1 "$work/out.raw" | tr -s ' ' '\n' | awk 'NF && ($1 < 100 || $1 > 156) { n++ } END { print n + 0 }')
[ "$loud" -ge 1000 ] || { echo "FAIL: the sound is nearly silent ($loud loud samples)" >&2; exit 1; }
echo "sound test passed: $bytes bytes, $loud loud samples"
