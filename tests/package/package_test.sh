#!/usr/bin/env bash
# Builds the Debian package of the build folder given, installs it with dpkg
# into a scratch root, checks its metadata and menu entry, starts the game from
# there on the headless platform with a fresh user, and checks it found the
# installed data (and nothing of the build folder); the player's documentation
# is installed too. Ends by removing it.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quadrim-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# dpkg needs root for file owners; fakeroot stands in when the test is not root.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack did not build the package"; }
debs=("$work"/out/quadrim_*.deb)
[ -f "${debs[0]}" ] || fail "no quadrim_*.deb in $(ls "$work/out")"
deb=${debs[0]}

# Metadata: every dependency can be met from this machine's archive.
[ "$(dpkg-deb -f "$deb" Package)" = quadrim ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libsdl2*) ;; *) fail "Depends lacks SDL2: $depends" ;; esac
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
  met=false
  IFS='|' read -ra alternatives <<<"$group"
  for alternative in "${alternatives[@]}"; do
    name=$(sed -E 's/^[[:space:]]*([^[:space:](]+).*/\1/' <<<"$alternative")
    candidate=$(apt-cache policy "$name" 2>/dev/null | sed -n 's/^[[:space:]]*Candidate:[[:space:]]*//p')
    if [ -n "$candidate" ] && [ "$candidate" != "(none)" ]; then met=true; fi
  done
  $met || fail "no package in the archive for dependency '$group'"
done

# A real install into an empty root, as dpkg does it on a machine.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
"${as_root[@]}" dpkg --root="$root" --log=/dev/null --force-not-root --force-depends \
  --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
"${as_root[@]}" dpkg --root="$root" -s quadrim 2>/dev/null | grep -q '^Status: install ok installed' ||
  fail "dpkg does not list quadrim as installed"
for file in usr/games/quadrim usr/games/kirano-say usr/games/kirano-keys usr/games/kirano-demo \
  etc/quadrim/Kirano.ini usr/share/karumi/som/quadrim/SUJOGINI.wav usr/share/karumi/sudoku/facil/exemplo.sud \
  usr/share/karumi/velnatts/portug.nrl usr/share/applications/quadrim.desktop \
  usr/share/icons/hicolor/scalable/apps/quadrim.svg; do
  [ -e "$root/$file" ] || fail "$file was not installed"
done
[ ! -e "$root/usr/bin" ] || fail "programs outside /usr/games: $(ls "$root/usr/bin")"
# The site's settings: /etc/quadrim/Kirano.ini, a conffile, is the installed
# default settings file, and the data root's Kirano.ini points at it (at this
# machine's /etc, outside the scratch root: the game below runs on the
# defaults it computes; package.debian_root.play reads the link in a real
# installation).
cmp -s "$root/etc/quadrim/Kirano.ini" "$build/share/karumi/Kirano.ini" ||
  fail "/etc/quadrim/Kirano.ini is not the default settings file"
[ "$(readlink "$root/usr/share/karumi/Kirano.ini")" = /etc/quadrim/Kirano.ini ] ||
  fail "usr/share/karumi/Kirano.ini is not a link to /etc/quadrim/Kirano.ini"
[ "$(dpkg-deb -f "$deb" Section)" = non-free/games ] || fail "section $(dpkg-deb -f "$deb" Section)"
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles | grep -qx /etc/quadrim/Kirano.ini ||
  fail "/etc/quadrim/Kirano.ini is not a conffile"
# lintian finds no error and no warning; what it is told to let pass is in
# the package, each with its reason.
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian"; }
  if grep -E '^[EW]: ' "$work/lintian.log" >&2; then fail "lintian reports errors or warnings"; fi
else
  bash "$(dirname "$0")/../lib/missing_tool.sh" lintian || exit $?
fi
# The player's documentation, as the sources have it.
source=$(cd "$(dirname "$0")/../.." && pwd)
for doc in README.md docs/QUADRIM-KEYS.md; do
  installed=$root/usr/share/doc/quadrim/$(basename "$doc")
  [ -f "$installed" ] || fail "${installed#"$root/"} was not installed"
  cmp -s "$installed" "$source/$doc" || fail "${installed#"$root/"} is not $doc"
done
# The notices: the machine-readable copyright file, also beside the data, and
# the changelog of this version, compressed without a name or time stamp.
listing=$(dpkg -c "$deb")
for file in usr/share/doc/quadrim/copyright usr/share/doc/quadrim/changelog.gz usr/share/karumi/COPYRIGHT; do
  grep -q " \./$file\$" <<<"$listing" || fail "dpkg -c does not list $file"
  [ "$file" = usr/share/doc/quadrim/changelog.gz ] || cmp -s "$root/$file" "$source/debian/copyright" ||
    fail "$file is not debian/copyright"
done
bash "$source/tests/package/copyright_check.sh" "$root/usr/share/doc/quadrim/copyright" \
  "$root/usr/share/karumi" "$source" || fail "the copyright file does not cover the installed data"
changelog=$root/usr/share/doc/quadrim/changelog.gz
zcat "$changelog" | cmp -s - "$source/debian/changelog" || fail "changelog.gz is not debian/changelog"
[ "$(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' ')" = 0000000000 ] || fail "changelog.gz keeps a name or time"
[ "$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version)" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "the changelog's last entry is not the package's version"
desktop-file-validate "$root/usr/share/applications/quadrim.desktop" ||
  fail "the menu entry does not validate"
grep -q '^Exec=quadrim$' "$root/usr/share/applications/quadrim.desktop" || fail "Exec line"

# A manual page for every program, in English and Portuguese, gzipped and
# carrying the package's version (read from the package itself: a machine's
# dpkg may be told to leave manual pages out); the metainfo names the menu
# entry installed.
dpkg -c "$deb" >"$work/contents.txt"
dpkg-deb -x "$deb" "$work/unpacked"
version=$(dpkg-deb -f "$deb" Version)
for page in man6/quadrim.6 man1/kirano-keys.1 man1/kirano-say.1 man1/kirano-demo.1; do
  for folder in usr/share/man usr/share/man/pt_BR; do
    grep -qE " \./$folder/$page\.gz\$" "$work/contents.txt" || fail "the package lacks $folder/$page.gz"
    heading=$(zcat "$work/unpacked/$folder/$page.gz" | sed -n '/^\.TH /p')
    [[ $heading == *"\"Quadrim $version\""* ]] || fail "$folder/$page.gz does not carry version $version"
  done
done
metainfo=$(grep -oE ' \./usr/share/metainfo/[^ ]+\.metainfo\.xml$' "$work/contents.txt") ||
  fail "the package lacks its metainfo"
metainfo=$root/${metainfo# ./}
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$root/usr/share/applications/$launchable" ] || fail "the metainfo launches '$launchable', not installed"
appstreamcli validate-tree --no-net "$root/usr" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the installed metainfo does not validate"; }

# A new user with no settings of their own starts a new easy game and leaves.
home=$work/home
mkdir -p "$home"
printf 'n\nn\nf\nEnter\nRight\n5\nEsc\nS\n' >"$work/keys.txt"
# A sanitizer build's leak check cannot run under strace's ptrace; the other
# checks stay on.
env -i HOME="$home" PATH="/usr/bin:/bin" LANG=C.UTF-8 \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
  strace -f -qq -e trace=openat,execve -o "$work/trace.log" \
  "$root/usr/games/quadrim" --headless --keys "$work/keys.txt" --transcript "$work/transcript.txt" ||
  fail "quadrim ended with status $?"
for heard in 'clip GONG' 'clip SUINIC' 'clip SUJOGINI' 'clip SUFIM'; do
  grep -q " $heard\$" "$work/transcript.txt" || fail "the game did not play '$heard'"
done
grep -q ' end 0$' "$work/transcript.txt" || fail "the game did not end normally"
saved=$home/.local/state/Kirano/quadrim.tmp
[ -f "$saved" ] || fail "no work file in the new user's state folder"
[ ! -e "$home/.config/Kirano/quadrim.tmp" ] || fail "a work file in the settings folder"
cmp -s "$saved" "$root/usr/share/karumi/sudoku/facil/exemplo.sud" ||
  fail "the work file is not the installed example puzzle"
# What it opened came from the scratch root, the user's folder and the system,
# never from the build it was made in.
if grep -F "\"$build/" "$work/trace.log" | grep -v ENOENT >"$work/from-build.txt"; then
  cat "$work/from-build.txt" >&2
  fail "the installed game opened files of the build folder"
fi
grep -F "\"$root/usr/" "$work/trace.log" | grep -v ENOENT | grep -qF "share/karumi/som/quadrim/SUJOGINI.wav\"" ||
  fail "the game did not play its installed clips"

"${as_root[@]}" dpkg --root="$root" --log=/dev/null --force-not-root --force-script-chrootless \
  -r quadrim >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg -r failed"; }
[ ! -e "$root/usr/games/quadrim" ] || fail "removal left the program"
echo "package $(basename "$deb") installed, started and removed"
