#!/usr/bin/env bash
# The plan setup.sh installs by: fed recorded `apt-get -s` outputs, it keeps the
# packages that remove nothing and skips, saying why, those that would remove
# or replace an installed package.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/fixtures
source "$here/../../scripts/lib/apt_plan.sh"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect() { # expect WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

# Reading one simulation.
out=$(apt_plan_read <"$fixtures/pulse_removes_pipewire.txt")
expect "status of a simulation that removes" 1 $?
expect "removal read" "remove pipewire-pulse 0.3.65-3+deb12u1" "$out"
out=$(apt_plan_read <"$fixtures/clean_install.txt")
expect "status of a clean simulation" 0 $?
expect "nothing read from a clean simulation" "" "$out"
out=$(apt_plan_read <"$fixtures/upgrade_only.txt")
expect "status of an upgrade" 0 $?
expect "upgrades read" "upgrade libsdl2-dev 2.26.5+dfsg-1 2.26.5+dfsg-1+deb12u1
upgrade libsdl2-2.0-0 2.26.5+dfsg-1 2.26.5+dfsg-1+deb12u1" "$out"
out=$(apt_plan_read <"$fixtures/unresolvable.txt")
expect "status of a failed simulation" 1 $?
expect "error read" "error Unable to locate package mbrola-br4" "$out"

# Deciding, with a machine made of the fixtures: any set of packages that holds
# pulseaudio removes pipewire-pulse, any that holds mbrola-br4 cannot be had.
calls=$(mktemp)
trap 'rm -f "$calls"' EXIT
installed=()
apt_plan_installed() { printf '%s\n' "${installed[@]}" | grep -qx "$1"; }
apt_plan_simulate() {
  echo "$*" >>"$calls"
  if printf '%s\n' "$@" | grep -qx mbrola-br4; then
    cat "$fixtures/unresolvable.txt"
    return 100
  elif printf '%s\n' "$@" | grep -qx pulseaudio; then
    cat "$fixtures/pulse_removes_pipewire.txt"
  elif printf '%s\n' "$@" | grep -qx libsdl2-dev; then
    cat "$fixtures/upgrade_only.txt"
  else
    cat "$fixtures/clean_install.txt"
  fi
}

out=$(apt_plan xdotool libsdl2-dev)
expect "a clean plan keeps all and tells the upgrades" "keep xdotool
keep libsdl2-dev
upgrade libsdl2-dev 2.26.5+dfsg-1 2.26.5+dfsg-1+deb12u1
upgrade libsdl2-2.0-0 2.26.5+dfsg-1 2.26.5+dfsg-1+deb12u1" "$out"

out=$(apt_plan pulseaudio xdotool mbrola-br4 2>&1)
expect "the package that removes one, and the one apt cannot find, are skipped" \
  "skip pulseaudio installing it would remove pipewire-pulse
skip mbrola-br4 apt-get cannot install it: Unable to locate package mbrola-br4
keep xdotool" "$out"

# Debian 12 lets pulseaudio be installed beside pipewire-pulse without removing
# it: the installed sound server alone keeps pulseaudio out.
installed=(pipewire-pulse)
apt_plan_simulate() {
  echo "$*" >>"$calls"
  cat "$fixtures/clean_install.txt"
}
: >"$calls"
out=$(apt_plan xdotool pulseaudio pulseaudio-utils)
expect "pulseaudio stays out beside pipewire-pulse" \
  "skip pulseaudio pipewire-pulse is installed: pulseaudio would take its place as the sound server
keep xdotool
keep pulseaudio-utils" "$out"
grep -qE '(^| )pulseaudio( |$)' "$calls" && fail "pulseaudio was simulated: $(cat "$calls")"
installed=()
out=$(apt_plan pulseaudio)
expect "without pipewire-pulse, pulseaudio is kept" "keep pulseaudio" "$out"

# What setup.sh says of the plan, and what it installs.
out=$(printf '%s\n' "skip pulseaudio pipewire-pulse is installed: pulseaudio would take its place as the sound server" \
  "skip mbrola-br4 installing it would remove espeak-ng" "keep xdotool" \
  "upgrade libsdl2-2.0-0 2.26.5+dfsg-1 2.26.5+dfsg-1+deb12u1" | {
  apt_plan_tell "xdotool pulseaudio pulseaudio-utils"
  echo "install: ${apt_plan_kept[*]}"
})
expect "setup.sh's words" \
  "setup.sh: not installing pulseaudio: pipewire-pulse is installed: pulseaudio would take its place as the sound server
setup.sh: the tests that need pulseaudio skip with a message (under CI=true they fail)
setup.sh: not installing mbrola-br4: installing it would remove espeak-ng
setup.sh: building or playing may fail without mbrola-br4
setup.sh: upgrading libsdl2-2.0-0 from 2.26.5+dfsg-1 to 2.26.5+dfsg-1+deb12u1
install: xdotool" "$out"

[ "$failures" -eq 0 ] || exit 1
echo "apt plan: all cases pass"
