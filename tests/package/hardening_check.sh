#!/usr/bin/env bash
# hardening_check.sh PROGRAM...: each program carries what the hardening flags
# of dpkg-buildflags give it: position-independent (PIE), read-only
# relocations bound at start (relro, now), the stack protector, and the
# checked versions of the C library's string and format functions
# (_FORTIFY_SOURCE). Says every lack, then fails.
set -uo pipefail
export LC_ALL=C
status=0
lack() {
  echo "FAIL: $1 $2" >&2
  status=1
}
[ $# -gt 0 ] || { echo "usage: hardening_check.sh PROGRAM..." >&2; exit 2; }
for program in "$@"; do
  [ -f "$program" ] || { lack "$program" "is missing"; continue; }
  header=$(readelf -hW "$program") || { lack "$program" "is not an ELF file"; continue; }
  grep -qE '^ *Type: +DYN' <<<"$header" || lack "$program" "is not position-independent (PIE)"
  readelf -lW "$program" | grep -q 'GNU_RELRO' || lack "$program" "has no read-only relocations (relro)"
  readelf -dW "$program" | grep -qE '\((FLAGS|FLAGS_1)\).*\b(BIND_NOW|NOW)\b' ||
    lack "$program" "does not bind its symbols at start (-z now)"
  symbols=$(nm -D --undefined-only "$program")
  grep -q '__stack_chk_fail' <<<"$symbols" || lack "$program" "has no stack protector"
  grep -qE '__[a-z_]+_chk(@|$)' <<<"$symbols" || lack "$program" "calls no checked function (_FORTIFY_SOURCE)"
done
[ $status -eq 0 ] && echo "hardened: $*"
exit $status
