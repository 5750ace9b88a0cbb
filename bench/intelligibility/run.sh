#!/usr/bin/env bash
# The intelligibility benchmark in one command: every voice of the game says
# the corpus, an outside listener (Whisper, loaded by name) writes down what it
# hears, and the error rates are printed per voice and per kind of item.
#
#   bash bench/intelligibility/run.sh [BUILD] [--voices a,b] [--kinds k1,k2]
#        [--limit N] [--model NAME] [--threads N] [--shards N] [--jobs N]
#
# BUILD (default build) must hold bin/intelligibility_render. Renders and
# transcripts are kept in BUILD/intelligibility: the game's voices are
# rendered again on every run (type 5, which speaks in real time, only where
# missing: remove renders/speechd after changing it), the outside voices only
# where missing, and a transcript is reused only while its rendering's bytes
# are unchanged. --limit N takes the first N items of each kind; --threads
# (all cores) are shared by --jobs (3) listener processes; --shards (4) Speech
# Dispatcher stacks speak in parallel, each in real time. The Python
# packages go into BUILD/intelligibility-venv. Speech Dispatcher speaks
# through a PulseAudio null sink of this run; each shard has its own server
# and daemon, started in a private folder and stopped by process id.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=build
voices=builtin1,builtin3,builtin5,velna,espeak,speechd,mb-br4,pt-br,leticia
kinds=""
limit=0
model=openai/whisper-small
threads=$(nproc)
shards=4
jobs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --voices) voices=$2; shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --model) model=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --shards) shards=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
build=$(cd "$build" && pwd)
render="$build/bin/intelligibility_render"
rhvoice="$build/bin/intelligibility_rhvoice"
[ -x "$render" ] || { echo "no $render: build with -DKIRANO_BENCH=ON" >&2; exit 1; }
work="$build/intelligibility"
venv="$build/intelligibility-venv"
mkdir -p "$work/renders" "$work/transcripts"

# ---- the listener's packages, pinned ----
if [ ! -x "$venv/bin/python" ] || ! "$venv/bin/python" -c 'import torch, transformers, soxr' 2>/dev/null; then
  python3 -m venv "$venv"
  "$venv/bin/pip" install --quiet -r "$here/requirements.txt"
fi

# ---- the items of this run ----
python3 - "$here/corpus.tsv" "$work" "$kinds" "$limit" <<'PY'
import sys
corpus, work, kinds, limit = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
wanted = set(k for k in kinds.split(",") if k)
taken = {}
with open(corpus, encoding="utf-8") as f, \
        open(f"{work}/items.tsv", "w", encoding="utf-8") as items, \
        open(f"{work}/texts.tsv", "w", encoding="utf-8") as texts:
    for line in f:
        if line.startswith("#") or not line.strip():
            continue
        ident, kind, action, argument, expected = line.rstrip("\n").split("\t")
        if wanted and kind not in wanted:
            continue
        taken[kind] = taken.get(kind, 0) + 1
        if limit and taken[kind] > limit:
            continue
        items.write(f"{ident}\t{action}\t{argument}\n")
        # The outside voices get the text as written, or what the game means.
        texts.write(f"{ident}\t{kind}\t{argument if action == 'text' else expected}\n")
PY
echo "items: $(wc -l <"$work/items.tsv")"

scratch=$(mktemp -d)
cleanup() {
  # The background jobs of this script, by their process ids; each shard
  # stops its own sound server and daemon when it ends.
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
wait_for() {  # a file, in tenths of a second
  for _ in $(seq "$2"); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}

# A settings folder for one voice of the game.
settings_for() {
  local dir="$scratch/config-$1" ini
  mkdir -p "$dir/Kirano"
  case "$1" in
    builtin*) ini=$'[TRADUTOR]\r\nSAPI=Nao\r\n' ;;
    velna) ini=$'[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=3\r\n' ;;
    espeak) ini=$'[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=4\r\nVOZ=1\r\n' ;;
    speechd) ini=$'[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=5\r\nVOZ=1\r\n' ;;
  esac
  printf '%s' "$ini" >"$dir/Kirano/Kirano.ini"
  echo "$dir"
}

render_game_voice() {  # voice speed
  local voice=$1 speed=$2 config
  config=$(settings_for "$voice")
  # The program may have changed since the last run: its renderings of this
  # run's items are made again (a transcript whose sound is unchanged is kept).
  mkdir -p "$work/renders/$voice"
  while IFS=$'\t' read -r ident _; do rm -f "$work/renders/$voice/$ident.wav"; done <"$work/items.tsv"
  XDG_CONFIG_HOME="$config" "$render" --headless -- "$work/items.tsv" "$work/renders/$voice" \
    --speed "$speed" >"$scratch/$voice.log" 2>&1 || { echo "$voice: render failed" >&2; cat "$scratch/$voice.log" >&2; }
  if [ "${voice#builtin}" = "$voice" ] && ! grep -q 'engine active: 1' "$scratch/$voice.log"; then
    echo "$voice: the engine did not start; the built-in voice spoke instead" >&2
  fi
  echo "$voice: $(ls "$work/renders/$voice" | wc -l) renderings"
}

# Speech Dispatcher with RHVoice (Letícia), one stack a shard, each speaking
# into its own null sink that the render tool records; the program plays its
# clips into the same sink through SDL, as for a player.
render_speechd_shard() {  # shard
  local i=$1 dir="$scratch/speechd-$1" config pulse socket
  mkdir -p "$dir/run" "$dir/conf/modules" "$dir/log"
  chmod 700 "$dir/run"
  config=$(settings_for speechd)
  (
    export XDG_RUNTIME_DIR="$dir/run" PULSE_RUNTIME_PATH="$dir/run/pulse"
    export PULSE_STATE_PATH="$dir/pulse-state" PULSE_COOKIE="$dir/cookie"
    export PULSE_SERVER="unix:$dir/run/pulse/native"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
      --system=no -L "module-null-sink sink_name=intell rate=16000 channels=1" \
      -L "module-native-protocol-unix auth-anonymous=1" 2>"$dir/log/pulse.log" &
    pulse=$!
    speechd=""
    trap 'kill $speechd $pulse 2>/dev/null || true; wait $speechd $pulse 2>/dev/null || true' EXIT
    wait_for "$dir/run/pulse/native" 100 || { echo "shard $i: PulseAudio did not start" >&2; kill $pulse; exit 1; }
    socket="$dir/run/speechd.sock"
    printf 'LogLevel 3\nLogDir "%s"\nAudioOutputMethod "pulse"\nDefaultLanguage "pt-BR"\nAddModule "rhvoice" "sd_rhvoice" "rhvoice.conf"\nDefaultModule rhvoice\n' \
      "$dir/log" >"$dir/conf/speechd.conf"
    echo >"$dir/conf/modules/rhvoice.conf"
    export SPEECHD_ADDRESS="unix_socket:$socket" SPEECHD_CMD=/bin/false
    speech-dispatcher -s -t 0 -C "$dir/conf" -c unix_socket -S "$socket" \
      -P "$dir/speechd.pid" >"$dir/log/speechd.out" 2>&1 &
    speechd=$!
    wait_for "$socket" 200 || echo "shard $i: Speech Dispatcher did not start" >&2
    XDG_CONFIG_HOME="$config" SDL_AUDIODRIVER=pulseaudio SDL_VIDEODRIVER=dummy \
      "$render" -- "$scratch/speechd-items-$i.tsv" \
      "$work/renders/speechd" --monitor intell.monitor >"$dir/log/render.log" 2>&1 || true
    grep -q 'engine active: 1' "$dir/log/render.log" || echo "shard $i: type 5 did not start" >&2
  )
}

render_espeak() {  # voice name, espeak-ng voice
  local out="$work/renders/$1"
  mkdir -p "$out"
  while IFS=$'\t' read -r ident _ text; do
    [ -e "$out/$ident.wav" ] && continue
    printf '%s\n%s\n%s\n' "$2" "$out/$ident.wav" "$text"
  done <"$work/texts.tsv" | python3 -c '
import subprocess, sys
from concurrent.futures import ThreadPoolExecutor
lines = sys.stdin.read().split("\n")
jobs = [lines[i:i + 3] for i in range(0, len(lines) - 2, 3)]
def say(job):
    voice, wav, text = job
    subprocess.run(["espeak-ng", "-v", voice, "-w", wav + ".part", "--", text],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    import os
    if os.path.exists(wav + ".part"):
        os.replace(wav + ".part", wav)
with ThreadPoolExecutor(8) as pool:
    list(pool.map(say, jobs))
'
  echo "$1: $(ls "$out" | wc -l) renderings"
}

IFS=, read -r -a voice_list <<<"$voices"
started=$(date +%s)
for v in "${voice_list[@]}"; do
  case "$v" in
    builtin1) render_game_voice builtin1 1 & ;;
    builtin3) render_game_voice builtin3 3 & ;;
    builtin5) render_game_voice builtin5 5 & ;;
    velna) render_game_voice velna 0 & ;;
    espeak) render_game_voice espeak 0 & ;;
    mb-br4) render_espeak mb-br4 mb-br4 & ;;
    pt-br) render_espeak pt-br pt-br & ;;
    leticia) "$rhvoice" "$work/texts.tsv" "$work/renders/leticia" >/dev/null && \
               echo "leticia: $(ls "$work/renders/leticia" | wc -l) renderings" & ;;
    speechd)
      # Only what is missing, dealt out to the shards.
      mkdir -p "$work/renders/speechd"
      for i in $(seq "$shards"); do : >"$scratch/speechd-items-$i.tsv"; done
      n=0
      while IFS= read -r line; do
        [ -e "$work/renders/speechd/${line%%$'\t'*}.wav" ] && continue
        echo "$line" >>"$scratch/speechd-items-$((n % shards + 1)).tsv"
        n=$((n + 1))
      done <"$work/items.tsv"
      for i in $(seq "$shards"); do render_speechd_shard "$i" & done ;;
    *) echo "unknown voice $v" >&2 ;;
  esac
done
wait
echo "rendered in $(($(date +%s) - started)) s"

# The listener in several processes, the voices dealt out among them: on a
# busy machine a few processes of a few threads each get more done than one
# process with a thread for every core.
started=$(date +%s)
groups=()
for i in "${!voice_list[@]}"; do
  g=$((i % jobs))
  groups[g]="${groups[g]:+${groups[g]},}${voice_list[i]}"
done
for g in "${groups[@]}"; do
  "$venv/bin/python" "$here/transcribe.py" "$work" "$g" --model "$model" \
    --threads $(((threads + jobs - 1) / jobs)) --items "$work/items.tsv" \
    2> >(grep -v -E 'Warning|warn\(|forced_decoder_ids|attention mask|attention_mask' >&2) &
done
wait
echo "transcribed in $(($(date +%s) - started)) s"

# Only the items of this run are scored.
python3 - "$here/corpus.tsv" "$work/items.tsv" "$work/corpus-run.tsv" <<'PY'
import sys
ids = {line.split("\t", 1)[0] for line in open(sys.argv[2], encoding="utf-8")}
with open(sys.argv[3], "w", encoding="utf-8") as out:
    for line in open(sys.argv[1], encoding="utf-8"):
        if not line.startswith("#") and line.split("\t", 1)[0] in ids:
            out.write(line)
PY
python3 "$here/score.py" report "$work" "$work/corpus-run.tsv" --voices "$voices" | tee "$work/report.txt"
