# Sourced by the scripts that open real windows: starts a virtual X display
# with a free number and exports DISPLAY. Needs $work (a scratch folder); sets
# $xvfb_pid for the caller's cleanup. A fixed 10 x 20 cell font is written to
# $work/config/Kirano/Kirano.ini so window sizes are known.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  mkdir -p "$work/config/Kirano"
  printf '[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=10\nALTURALETRA=20\n' >"$work/config/Kirano/Kirano.ini"
}
