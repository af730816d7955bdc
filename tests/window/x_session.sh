# Shared by the real-window test and the window measurement: giving up when
# they cannot run here, an X display of their own (Xvfb) and the stopping of
# the processes they start. Source it first; start_x_display wants `work` (a
# scratch directory) set.

# skip REASON: gives up; exit 77 says the check cannot run here.
skip() {
  echo "SKIP: $*"
  exit 77
}

# need_tools TOOL...: skips unless every TOOL is on the PATH.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
}

# stop_process PID: TERM, then KILL after `tries` tenths of a second.
stop_process() {
  local pid=$1 tries=${2:-30}
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq "$tries"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
}

# start_x_display [WIDTHxHEIGHT]: starts Xvfb (default 1920x1080, a common
# desktop) on a free display number, sets xvfb_pid and DISPLAY, and points
# SDL at it. -noreset: no server reset when the last client leaves, which
# would refuse the next connection for a moment.
start_x_display() {
  local size=${1:-1920x1080}
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] || skip "Xvfb did not start: $(tail -3 "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  unset WAYLAND_DISPLAY
}

# start_window_manager: starts openbox on the display, sets wm_pid, and
# waits until it has taken the screen (it then names itself on the root
# window).
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  skip "openbox did not start: $(tail -3 "$work/openbox.log")"
}

# find_window PID: sets window_id to PID's visible window, waiting up to 15 s;
# empty when none showed (or the process ended first).
find_window() {
  local pid=$1
  window_id=""
  for _ in $(seq 150); do
    window_id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$window_id" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
}
