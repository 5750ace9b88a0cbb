#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again.
#   setup.sh run    what building and running the game needs
#   setup.sh test   that, and what only the tests need
# Works as root or through sudo. mbrola is in Debian's contrib component and its
# br4 voice in non-free: both are enabled by editing the existing apt source entries.
# Nothing the machine has is removed or replaced: a package whose install would
# remove one (or that would take the place of the desktop's sound server) is
# left out, and standard output says which and why.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

case "${1:-}" in
  run | test) ;;
  *)
    echo "usage: setup.sh run|test (run: build and play; test: that and the test tools)" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo -E bash "$here/setup.sh" "$@"
  fi
  echo "setup.sh: run as root or install sudo" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# shellcheck source=lib/apt_plan.sh
source "$here/lib/apt_plan.sh"

# Building and running the game. The build speaks the game's clips with
# espeak-ng and RHVoice and synthesizes the unit voice with MBROLA br4; the
# top-level CMakeLists.txt finds GoogleTest; `cpack -G DEB` runs file and
# dpkg-shlibdeps.
run_packages=(
  build-essential cmake pkg-config file dpkg-dev
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fontconfig fonts-dejavu-core
  libgtest-dev googletest
  libespeak-ng-dev espeak-ng espeak-ng-data
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  speech-dispatcher-rhvoice rhvoice-brazilian-portuguese librhvoice-dev
  mbrola mbrola-br4
  libsoxr-dev libbrlapi-dev
)
# Only the tests: a virtual X server and its tools, a private sound server,
# BRLTTY, the formatter, clang, the benchmarks (python3-venv for the
# intelligibility listener's packages), the package checks (lintian on both
# packages; debootstrap makes the clean Debian 12 the source package is built
# and installed in), a terminal multiplexer (tmux) for the text-terminal back
# end.
test_packages=(
  git clang-format clang libbenchmark-dev
  xvfb xdotool imagemagick x11-apps x11-utils
  pulseaudio pulseaudio-utils
  sox wbrazilian brltty
  strace util-linux tmux
  desktop-file-utils fakeroot
  man-db appstream
  lintian debootstrap
  python3 python3-venv
)

packages=("${run_packages[@]}")
[ "$1" = test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  apt_plan_installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Add a component to every Debian source entry that lists "main" but not it.
enable_component() {
  local c=$1 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -i -E "/^Components:.*[[:space:]]main([[:space:]]|\$)/{/[[:space:]]$c([[:space:]]|\$)/!s/\$/ $c/}" "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -i -E "/^[[:space:]]*deb(-src)?[[:space:]].*[[:space:]]main([[:space:]]|\$)/{/[[:space:]]$c([[:space:]]|\$)/!s/[[:space:]]main([[:space:]]|\$)/ main $c\1/}" "$f"
  done
}
enable_component contrib
enable_component non-free

apt-get update -q

apt_plan_tell "${test_packages[*]}" < <(apt_plan "${missing[@]}")

[ ${#apt_plan_kept[@]} -eq 0 ] && exit 0
apt-get install -y -q --no-install-recommends "${apt_plan_kept[@]}"
