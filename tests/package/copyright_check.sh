#!/usr/bin/env bash
# copyright_check.sh COPYRIGHT DATA_ROOT SOURCE: checks that the machine-readable
# copyright file gives every file of an installed data root the licence of
# whoever made it. The clip tables of SOURCE/data say which voice speaks each
# clip ("# voice: br4" or "# voice: leticia" above it); the unit database is
# br4's; everything else is ours. In the copyright file the last Files stanza
# that matches a path decides, and every licence named has its own paragraph.
set -euo pipefail
copyright=$1
root=$2
source=$3
export LC_ALL=C
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/copyright-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "$copyright does not begin with the machine-readable Format line"

# Who says each clip, by folder and key: "letras <key> <voice>".
voices=$(
  for table in letras:clips.tsv quadrim:mensagens.tsv; do
    awk -F'\t' -v folder="${table%%:*}" '
      /^# voice:/ { voice = $0; sub(/^# voice:[ \t]*/, "", voice); next }
      /^#/ || /^[ \t\r]*$/ { next }
      { print folder, $1, voice }' "$source/data/${table#*:}"
  done
)

# Each installed file, its path under share/, and the licence it ought to have.
find "$root" -type f | sort | awk -v root="$root" -v voices="$voices" '
  BEGIN {
    n = split(voices, line, "\n")
    for (i = 1; i <= n; i++) { split(line[i], f, " "); voice[f[1] "/" f[2]] = f[3] }
    licence["br4"] = "MBROLA-voice"; licence["leticia"] = "CC-BY-SA-4.0"
  }
  {
    rel = substr($0, length(root) + 2)
    want = "GPL-3+"
    if (rel ~ /^som\/difones\/DIFONES2\./) want = "MBROLA-voice"
    else if (match(rel, /^som\/(letras|quadrim)\/(rapido\/)?[^\/]+\.wav$/)) {
      split(rel, part, "/"); key = part[length(part)]; sub(/\.wav$/, "", key)
      if (part[2] "/" key in voice) {
        who = voice[part[2] "/" key]
        if (!(who in licence)) { print "ERROR " rel " is said by an unknown voice: " who; next }
        want = licence[who]
      } else if (key !~ /^dtmf_/ && key != "GONG") { print "ERROR " rel " is in no clip table"; next }
    }
    print "share/karumi/" rel, want
  }' >"$work/wanted"
if grep '^ERROR ' "$work/wanted" >&2; then fail "clips without a voice"; fi
[ "$(wc -l <"$work/wanted")" -gt 100 ] || fail "too few files under $root"

# The stanzas' patterns in order, as regular expressions, then each file's
# last matching licence against the one it ought to have.
awk '
  function flush() { for (i = 1; i <= np; i++) print "PATTERN", lic, pat[i]; np = 0; lic = "" }
  function add(list,   n, w, j, re) {
    n = split(list, w, /[ \t]+/)
    for (j = 1; j <= n; j++) if (w[j] != "") {
      re = w[j]; gsub(/[.+^$(){}|\[\]]/, "\\\\&", re); gsub(/\*/, ".*", re); gsub(/\?/, ".", re)
      pat[++np] = "^" re "$"
    }
  }
  /^$/ { if (np) flush(); field = ""; next }
  /^Files:/ { field = "files"; add(substr($0, 7)); next }
  /^License:/ {
    field = "licence"; name = substr($0, 9); gsub(/^[ \t]+|[ \t]+$/, "", name)
    if (np) { lic = name; used[name] = 1 } else defined[name] = 1
    next
  }
  /^[ \t]/ { if (field == "files") add($0); else if (field == "licence" && !np) body[name]++; next }
  /^[^ \t]/ { field = "" }
  END {
    if (np) flush()
    for (name in used) if (!(name in defined) || body[name] < 3) print "ERROR licence " name " has no paragraph of its own"
  }' "$copyright" >"$work/patterns"
if grep '^ERROR ' "$work/patterns" >&2; then fail "licences without their text"; fi
awk '
  NR == FNR { if ($1 == "PATTERN") { n++; lic[n] = $2; re[n] = $3 }; next }
  {
    got = ""
    for (i = 1; i <= n; i++) if ($1 ~ re[i]) got = lic[i]
    if (got != $2) { print $1 ": the copyright file says " (got == "" ? "nothing" : got) ", not " $2; bad = 1 }
  }
  END { exit bad }' "$work/patterns" "$work/wanted" >&2 ||
  fail "$copyright gives files of the data root the wrong licence"
