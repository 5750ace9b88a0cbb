#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again.
# Works as root or through sudo. mbrola is in Debian's contrib component and its
# br4 voice in non-free: both are enabled by editing the existing apt source entries.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo -E bash "$0" "$@"
  fi
  echo "setup.sh: run as root or install sudo" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake pkg-config git clang-format clang
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fontconfig fonts-dejavu-core
  libgtest-dev googletest libbenchmark-dev
  xvfb xdotool imagemagick x11-apps x11-utils
  libespeak-ng-dev espeak-ng espeak-ng-data
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  speech-dispatcher-rhvoice rhvoice-brazilian-portuguese librhvoice-dev
  pulseaudio pulseaudio-utils
  mbrola mbrola-br4
  sox libsoxr-dev wbrazilian
  libbrlapi-dev brltty
  strace util-linux
  dpkg-dev desktop-file-utils fakeroot
  man-db appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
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
apt-get install -y -q --no-install-recommends "${missing[@]}"
