#!/usr/bin/env bash
# kirano-say with TIPOSAPI=3 through the real SDL audio path: what reached the
# device (SDL's disk driver writes it to a file) is over a second of 16 kHz
# 16-bit speech, not silence.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/Kirano"
printf '[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=3\r\n' >"$work/config/Kirano/Kirano.ini"
XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE="$work/out.raw" timeout 60 "$program" "Bom dia, vamos jogar Quadrim." 2>/dev/null
bytes=$(stat -c %s "$work/out.raw")
[ "$bytes" -ge 32000 ] || { echo "FAIL: only $bytes bytes reached the device" >&2; exit 1; }
# As signed 16-bit samples: many louder than about -30 dB, and hardly any near
# full scale (8-bit sound read this way is mostly near -32768: its silence is 128).
read -r loud extreme total < <(od -An -v -td2 "$work/out.raw" | tr -s ' ' '\n' |
  awk 'NF { t++; if ($1 > 1000 || $1 < -1000) n++; if ($1 < -30000 || $1 > 30000) x++ }
       END { print n + 0, x + 0, t + 0 }')
[ "$loud" -ge 2000 ] || { echo "FAIL: the sound is nearly silent ($loud loud samples)" >&2; exit 1; }
[ $((extreme * 100)) -lt "$total" ] || { echo "FAIL: not 16-bit speech ($extreme of $total samples at full scale)" >&2; exit 1; }
echo "engine sound test passed: $bytes bytes, $loud loud samples"
