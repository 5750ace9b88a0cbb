# Sourced by the scripts that open real windows: makes their scratch folder
# $work, starts a virtual X display with a free number and exports DISPLAY.
# The window program's pid goes in $app_pid; it, Xvfb and $work go when the
# script ends. A fixed 10 x 20 cell font is written to
# $work/config/Kirano/Kirano.ini so window sizes are known.
# A missing Xvfb, or a tool named with require_tool, ends the script through
# missing_tool.sh: skipped (77), or failed under CI=true.
xvfb_lib=$(dirname "${BASH_SOURCE[0]}")

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
xvfb_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap xvfb_cleanup EXIT INT TERM

# require_tool TOOL PACKAGE
require_tool() {
  command -v "$1" >/dev/null 2>&1 || bash "$xvfb_lib/missing_tool.sh" "$1" "$2" || exit $?
}

start_xvfb() {
  require_tool Xvfb xvfb
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  mkdir -p "$work/config/Kirano"
  printf '[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=10\nALTURALETRA=20\n' >"$work/config/Kirano/Kirano.ini"
}
