#!/usr/bin/env bash
# debian_root_test.sh STAGE BUILD SOURCE: the Debian source package, built and
# played in a clean Debian 12 made with debootstrap, one stage at a time (each
# a test of its own, with its own time bound):
#   root      a minimal Debian 12 in BUILD/debian-root, from the mirror this
#             machine's apt already uses, with contrib and non-free enabled by
#             editing its apt source entry; a builder and a player account
#   builddeps the source tree (the files git tracks) copied in, and only what
#             debian/control declares installed, with build-essential
#   build     dpkg-buildpackage -us -uc as the builder; lintian, on this
#             machine, finds no error or warning in the source or the binary;
#             the programs carry the hardening flags
#   play      the package installed with apt, its contents checked, the game
#             played headless by the player, the site's settings in /etc
#             read, then removed (the edited conffile stays) and purged
#   clean     the root removed, its logs kept in BUILD/debian-root-logs
# Heavy (debootstrap, a few hundred packages, a full build): it runs under
# CI=true or with KIRANO_DEBIAN_ROOT_TEST=1, and as root; otherwise it skips.
set -euo pipefail
stage=$1
build=$(cd "$2" && pwd)
source=$(cd "$3" && pwd)
state=$build/debian-root
root=$state/root
suite=bookworm
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIP: $*" >&2
  exit 77
}

if [ "${CI:-}" != true ] && [ "${KIRANO_DEBIAN_ROOT_TEST:-}" != 1 ]; then
  skip "the clean Debian root test is heavy: run it with KIRANO_DEBIAN_ROOT_TEST=1 (as root)"
fi
if [ "$(id -u)" -ne 0 ]; then
  [ "${CI:-}" = true ] && fail "the clean Debian root test needs root"
  skip "the clean Debian root test needs root"
fi
for tool in debootstrap lintian unshare chroot git; do
  command -v "$tool" >/dev/null 2>&1 || bash "$source/tests/lib/missing_tool.sh" "$tool" || exit $?
done

# A command inside the root, with its own /proc in a private mount namespace:
# the mount ends with the command, so nothing stays mounted under the build.
in_root() {
  unshare --mount --propagation private -- \
    bash -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' "$root" "$@"
}
# A command inside the root as one of its accounts, with a clean environment.
as_user() {
  local user=$1
  shift
  in_root setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="/home/$user" USER="$user" PATH=/usr/games:/usr/bin:/bin LANG=C.UTF-8 "$@"
}
# The log of a step that failed, then the failure.
failed_step() {
  local log=$1
  shift
  tail -n 60 "$log" >&2
  fail "$*"
}

# The archive's address as this machine's apt has it: the first entry for the
# suite itself, in deb822 .sources files or one-line .list files.
mirror() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v suite="$suite" '
      function flush() {
        if (deb && uri != "" && index(" " suites " ", " " suite " ")) { print uri; found = 1; exit }
        deb = 0; uri = ""; suites = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { suites = $0; sub(/^Suites:[[:space:]]*/, "", suites) }
      END { if (!found) flush() }' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v suite="$suite" '$1 == "deb" {
        i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) print $i }' "$file"
  done
}

case "$stage" in
  root)
    rm -rf "$state"
    mkdir -p "$state"
    archive=$(mirror | head -n 1)
    [ -n "$archive" ] || fail "this machine's apt sources have no entry for $suite"
    debootstrap --variant=minbase "$suite" "$root" "$archive" >"$state/debootstrap.log" 2>&1 ||
      failed_step "$state/debootstrap.log" "debootstrap could not make the root"
    # contrib and non-free, added to the entry debootstrap wrote.
    list=$root/etc/apt/sources.list
    grep -qE "^deb [^ ]+ $suite main\$" "$list" || fail "unexpected apt source entry: $(cat "$list")"
    sed -i -E "s/^(deb [^ ]+ $suite) main\$/\1 main contrib non-free/" "$list"
    # What this machine's apt is told about fetching (a snapshot mirror's dates,
    # a proxy) holds for the same mirror inside the root.
    apt-config dump | grep -E '^Acquire::(Check-Valid-Until|https?::Proxy) ' \
      >"$root/etc/apt/apt.conf.d/50this-machine" || true
    # Services installed in the root are not started.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    in_root apt-get update -q >"$state/update.log" 2>&1 ||
      failed_step "$state/update.log" "apt-get update failed in the root"
    for user in builder player; do
      in_root useradd --create-home --shell /bin/bash "$user" || fail "could not add $user"
    done
    echo "a clean $suite root in $root"
    ;;

  builddeps)
    [ -d "$root/home/builder" ] || fail "no root: the root stage did not run"
    tree=$root/home/builder/quadrim
    rm -rf "$tree"
    mkdir -p "$tree"
    git -C "$source" ls-files -z --cached --others --exclude-standard |
      (cd "$source" && tar --null -T - -cf -) | tar -xf - -C "$tree"
    in_root chown -R builder:builder /home/builder/quadrim
    export DEBIAN_FRONTEND=noninteractive
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      build-essential >"$state/builddeps.log" 2>&1 ||
      failed_step "$state/builddeps.log" "build-essential could not be installed"
    in_root env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends \
      /home/builder/quadrim >>"$state/builddeps.log" 2>&1 ||
      failed_step "$state/builddeps.log" "the Build-Depends could not be installed"
    echo "the Build-Depends of debian/control installed"
    ;;

  build)
    [ -d "$root/home/builder/quadrim/debian" ] || fail "no source tree: the builddeps stage did not run"
    rm -f "$root"/home/builder/quadrim_*
    as_user builder bash -c 'cd ~/quadrim && dpkg-buildpackage -us -uc' >"$state/build.log" 2>&1 ||
      failed_step "$state/build.log" "dpkg-buildpackage failed"
    changes=("$root"/home/builder/quadrim_*_*.changes)
    [ -f "${changes[0]}" ] || fail "dpkg-buildpackage left no .changes"
    # The source and the binary packages; overrides are read from the packages.
    lintian --fail-on error,warning \
      "${changes[0]}" >"$state/lintian.log" 2>&1 || failed_step "$state/lintian.log" "lintian"
    if grep -E '^[EW]: ' "$state/lintian.log"; then fail "lintian reports errors or warnings"; fi
    # The programs were built with the flags dpkg-buildflags gave debian/rules.
    debs=("$root"/home/builder/quadrim_*_*.deb)
    rm -rf "$state/unpacked"
    dpkg-deb -x "${debs[0]}" "$state/unpacked"
    bash "$source/tests/package/hardening_check.sh" "$state"/unpacked/usr/games/* ||
      fail "the package's programs lack hardening"
    echo "built and lintian-clean: $(cd "$root/home/builder" && ls quadrim_*)"
    ;;

  play)
    debs=("$root"/home/builder/quadrim_*_*.deb)
    [ -f "${debs[0]}" ] || fail "no package: the build stage did not run"
    deb=/home/builder/$(basename "${debs[0]}")
    # The paperwork and the policy's places, as dpkg -c lists them.
    listing=$(dpkg -c "${debs[0]}")
    for file in usr/share/doc/quadrim/copyright usr/share/doc/quadrim/changelog.gz \
      'usr/share/doc/quadrim/README\.md(\.gz)?' 'usr/share/doc/quadrim/QUADRIM-KEYS\.md(\.gz)?' \
      usr/games/quadrim usr/games/kirano-say usr/games/kirano-keys usr/games/kirano-demo \
      etc/quadrim/Kirano.ini usr/share/karumi/COPYRIGHT 'usr/share/metainfo/.+\.metainfo\.xml'; do
      grep -qE " \./$file( |\$)" <<<"$listing" || fail "dpkg -c does not list $file"
    done
    for page in man6/quadrim.6 man1/kirano-keys.1 man1/kirano-say.1 man1/kirano-demo.1; do
      for folder in usr/share/man usr/share/man/pt_BR; do
        grep -qE " \./$folder/$page\.gz\$" <<<"$listing" || fail "dpkg -c does not list $folder/$page.gz"
      done
    done
    grep -qE ' \./usr/share/karumi/Kirano\.ini -> /etc/quadrim/Kirano\.ini$' <<<"$listing" ||
      fail "the data root's Kirano.ini is not a link to /etc/quadrim/Kirano.ini"
    if grep -qE ' \./usr/bin/' <<<"$listing"; then fail "programs outside /usr/games"; fi

    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$state/install.log" 2>&1 ||
      failed_step "$state/install.log" "apt could not install the package"
    in_root dpkg-query -W -f='${Conffiles}\n' quadrim | grep -q '^ /etc/quadrim/Kirano.ini ' ||
      fail "/etc/quadrim/Kirano.ini is not a conffile"

    # A new player starts a new easy game, enters a digit, and leaves.
    keys=$root/home/player/keys.txt
    printf 'n\nn\nf\nEnter\nRight\n5\nEsc\nS\n' >"$keys"
    rm -f "$root/home/player/transcript.txt"
    as_user player quadrim --headless --keys /home/player/keys.txt --transcript /home/player/transcript.txt ||
      fail "quadrim ended with status $?"
    transcript=$root/home/player/transcript.txt
    for heard in 'clip GONG' 'clip SUINIC' 'clip SUJOGINI' 'clip SUFIM' 'end 0'; do
      grep -q " $heard\$" "$transcript" || fail "the installed game did not say '$heard'"
    done
    saved=$root/home/player/.local/state/Kirano/quadrim.tmp
    [ -f "$saved" ] || fail "no saved game in the player's state folder"
    [ ! -e "$root/home/player/.config/Kirano/quadrim.tmp" ] || fail "a saved game in the settings folder"

    # The site's settings are read from /etc: there the administrator names
    # another work file, and the next game uses it.
    sed -i 's|^\[QUADRIM\]\r\{0,1\}$|&\nARQTRAB=/home/player/site.tmp|' "$root/etc/quadrim/Kirano.ini"
    grep -q '^ARQTRAB=/home/player/site.tmp$' "$root/etc/quadrim/Kirano.ini" || fail "could not edit the site's settings"
    as_user player quadrim --headless --keys /home/player/keys.txt --transcript /home/player/transcript.txt ||
      fail "quadrim ended with status $? with the edited site settings"
    [ -f "$root/home/player/site.tmp" ] || fail "the game did not read the work file named in /etc/quadrim/Kirano.ini"

    in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q quadrim >"$state/remove.log" 2>&1 ||
      failed_step "$state/remove.log" "apt could not remove the package"
    [ ! -e "$root/usr/games/quadrim" ] || fail "removal left the program"
    [ ! -e "$root/usr/share/karumi/sudoku" ] || fail "removal left the data"
    grep -q '^ARQTRAB=/home/player/site.tmp$' "$root/etc/quadrim/Kirano.ini" ||
      fail "removal did not keep the edited site settings"
    in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q quadrim >"$state/purge.log" 2>&1 ||
      failed_step "$state/purge.log" "apt could not purge the package"
    [ ! -e "$root/etc/quadrim" ] || fail "purging left /etc/quadrim"
    [ ! -e "$root/usr/share/karumi" ] || fail "purging left the data root"
    if in_root dpkg-query -W -f='${Status}\n' quadrim 2>/dev/null | grep -qv 'not-installed'; then
      fail "dpkg still knows quadrim after the purge"
    fi
    echo "installed with apt, played by a normal user, removed and purged"
    ;;

  clean)
    # Nothing is ever left mounted (each command had its own namespace), but a
    # root with a mount inside is never deleted.
    if [ -d "$root" ] && findmnt -rn -o TARGET | grep -qF "$root"; then
      fail "something is mounted under $root; not removing it"
    fi
    # The logs are kept beside it, for a failure to be read afterwards.
    if [ -d "$state" ]; then
      rm -rf "$build/debian-root-logs"
      mkdir -p "$build/debian-root-logs"
      find "$state" -maxdepth 1 -name '*.log' -exec cp {} "$build/debian-root-logs/" \;
    fi
    rm -rf "$state"
    echo "the root is gone; its logs are in $build/debian-root-logs"
    ;;

  *) fail "unknown stage '$stage'" ;;
esac
