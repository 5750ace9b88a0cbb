# shellcheck shell=bash
# Decides which of the packages setup.sh wants may be installed without taking
# anything away from the machine. Sourced by setup.sh and by its test.
#
# apt_plan_read: reads the output of `apt-get -s install ...` on standard input
# and prints one line for each thing it would do to an installed package:
#   remove NAME VERSION        (a "Remv" line)
#   upgrade NAME OLD NEW       (an "Inst NAME [OLD] (NEW ...)" line)
#   error TEXT                 (an "E:" line: apt cannot do it)
# Its status is 1 when the text removes a package or has an error, 0 otherwise.
apt_plan_read() {
  local bad=0 line name rest old new
  while IFS= read -r line; do
    case $line in
      "Remv "*)
        read -r _ name rest <<<"$line"
        old=${rest#\[}
        old=${old%%\]*}
        echo "remove $name $old"
        bad=1
        ;;
      "Inst "*" ["*"] ("*)
        read -r _ name rest <<<"$line"
        old=${rest#\[}
        old=${old%%\]*}
        new=${rest#*\(}
        new=${new%% *}
        echo "upgrade $name $old $new"
        ;;
      "E: "*)
        echo "error ${line#E: }"
        bad=1
        ;;
    esac
  done
  return $bad
}

# Sound servers that answer on PulseAudio's socket. Debian lets pulseaudio be
# installed beside pipewire-pulse, but pulseaudio then starts for every user at
# login and takes the socket: the desktop's sound server would be replaced.
# Each pair: the package not to install, and the installed one that forbids it.
apt_plan_clashes=("pulseaudio pipewire-pulse")

# The machine, replaced in the test: the simulation of installing the packages
# given, and whether a package is installed.
apt_plan_simulate() { LC_ALL=C apt-get -s install --no-install-recommends "$@" 2>&1; }
apt_plan_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# apt_plan PACKAGE...: prints, for each package given, "keep NAME" or
# "skip NAME WHY", and "upgrade NAME OLD NEW" for each installed package the
# kept ones would upgrade. A package is skipped when it clashes with an
# installed one or when its install would remove a package or fail. When the
# packages together remove nothing, one simulation decides; otherwise they are
# tried one by one, each added to the ones already kept.
apt_plan() {
  local wanted=() kept=() p pair not by facts why
  for p in "$@"; do
    why=
    for pair in "${apt_plan_clashes[@]}"; do
      read -r not by <<<"$pair"
      if [ "$p" = "$not" ] && apt_plan_installed "$by"; then
        why="$by is installed: $not would take its place as the sound server"
      fi
    done
    if [ -n "$why" ]; then
      echo "skip $p $why"
    else
      wanted+=("$p")
    fi
  done
  [ ${#wanted[@]} -eq 0 ] && return 0
  if facts=$(apt_plan_simulate "${wanted[@]}" | apt_plan_read); then
    for p in "${wanted[@]}"; do echo "keep $p"; done
    [ -z "$facts" ] || echo "$facts"
    return 0
  fi
  for p in "${wanted[@]}"; do
    if facts=$(apt_plan_simulate "${kept[@]}" "$p" | apt_plan_read); then
      kept+=("$p")
    else
      why=$(echo "$facts" | sed -n -e 's/^remove \([^ ]*\).*/\1/p' | paste -sd ' ' -)
      if [ -n "$why" ]; then
        why="installing it would remove $why"
      else
        why=$(echo "$facts" | sed -n 's/^error //p' | head -n 1)
        why="apt-get cannot install it: ${why:-see apt-get -s install $p}"
      fi
      echo "skip $p $why"
    fi
  done
  for p in "${kept[@]}"; do echo "keep $p"; done
  [ ${#kept[@]} -eq 0 ] || apt_plan_simulate "${kept[@]}" | apt_plan_read | grep '^upgrade ' || true
}

# apt_plan_tell "TEST-ONLY PACKAGES": reads apt_plan's lines on standard input,
# says on standard output what is left out and why, and what is upgraded, and
# puts the packages to install in the array apt_plan_kept.
apt_plan_tell() {
  local test_only=" $1 " what name rest
  apt_plan_kept=()
  while read -r what name rest; do
    case $what in
      keep) apt_plan_kept+=("$name") ;;
      skip)
        echo "setup.sh: not installing $name: $rest"
        case $test_only in
          *" $name "*) echo "setup.sh: the tests that need $name skip with a message (under CI=true they fail)" ;;
          *) echo "setup.sh: building or playing may fail without $name" ;;
        esac
        ;;
      upgrade) echo "setup.sh: upgrading $name from ${rest% *} to ${rest#* }" ;;
    esac
  done
}
