#!/usr/bin/env bash
# install_prefix_test.sh BUILD: `cmake --install` under a prefix other than
# /usr (as /usr/local is): the programs go to <prefix>/games, the default
# settings stay a file in the data root (no /etc), and the installed game,
# started by a new user, finds its data there and saves in the state folder.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quadrim-prefix.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
prefix=$work/usr/local
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
for program in quadrim kirano-say kirano-keys kirano-demo; do
  [ -x "$prefix/games/$program" ] || fail "$program is not in <prefix>/games"
done
[ ! -e "$prefix/bin" ] || fail "programs in <prefix>/bin: $(ls "$prefix/bin")"
settings=$prefix/share/karumi/Kirano.ini
[ -f "$settings" ] && [ ! -L "$settings" ] || fail "the data root's Kirano.ini is not a file"
cmp -s "$settings" "$build/share/karumi/Kirano.ini" || fail "the data root's Kirano.ini is not the build's"
[ ! -e "$work/etc" ] && [ ! -e "$prefix/etc" ] || fail "settings were installed outside the data root"
[ ! -e "$prefix/share/lintian" ] || fail "lintian overrides outside a package"

home=$work/home
mkdir -p "$home"
printf 'n\nn\nf\nEnter\nEsc\nS\n' >"$work/keys.txt"
env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
  "$prefix/games/quadrim" --headless --keys "$work/keys.txt" --transcript "$work/transcript.txt" ||
  fail "quadrim ended with status $?"
for heard in 'clip GONG' 'clip SUJOGINI' 'clip SUFIM' 'end 0'; do
  grep -q " $heard\$" "$work/transcript.txt" || fail "the installed game did not say '$heard'"
done
cmp -s "$home/.local/state/Kirano/quadrim.tmp" "$prefix/share/karumi/sudoku/facil/exemplo.sud" ||
  fail "the saved game is not the installed example in the state folder"
echo "installed under $prefix, started, and found its data"
