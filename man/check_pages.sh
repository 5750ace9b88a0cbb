#!/usr/bin/env bash
# Renders each manual page given the way lintian does (man-db, UTF-8, 80
# columns) and through groff with every warning on; any message fails. Each
# page must also have its values filled in (the version) and a NAME line that
# whatis reads with the page's own name.
set -uo pipefail
[ "$#" -gt 0 ] || { echo "FAIL: no page given" >&2; exit 1; }
status=0
for page in "$@"; do
  name=$(basename "$page")
  name=${name%.*}
  messages=$(
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null
    # -k reads the page's coding line, as man's preconv does.
    groff -k -man -ww -z "$page" 2>&1
    grep -o '@[A-Za-z_]*@' "$page" | sed 's/^/not filled in: /'
    lexgrog "$page" 2>/dev/null | grep -q "\"$name - " || echo "whatis does not find $name"
  )
  if [ -n "$messages" ]; then
    printf 'FAIL: %s\n%s\n' "$page" "$messages" >&2
    status=1
  fi
done
exit $status
