#!/usr/bin/env bash
# The real-window test. Runs the zirconia window front end on an X display of
# its own (Xvfb, 1920x1080, with the openbox window manager), types on it
# with real X key events (xdotool), photographs the X screen (xwd) and holds
# what the window shows against the headless front end's shots of the same
# moments: the window with its frame fits the screen and keeps its size and
# place through mode changes, every scan line covers the same number of
# screen lines at the mode's aspect, and without an X server the run ends at
# once with one line.
#
#   window_test.sh ZIRCONIA_BINARY GALLERY_DIR
#
# Exit 0 when every check passes, 1 when one fails, 77 when it cannot run
# here (a tool or the window front end is missing). On failure the captures
# are kept in ./window_test_output.
set -u

bin=${1:?usage: window_test.sh ZIRCONIA_BINARY GALLERY_DIR}
gallery=${2:?usage: window_test.sh ZIRCONIA_BINARY GALLERY_DIR}
here=$(cd "$(dirname "$0")" && pwd)
seed=7

# shellcheck source=tests/window/x_session.sh
source "$here/x_session.sh"

need_tools Xvfb xdotool xwd xwininfo xprop openbox convert python3
[ -x "$bin" ] || skip "no zirconia binary at $bin"
[ -d "$gallery" ] || skip "no gallery directory at $gallery"

work=$(mktemp -d "${TMPDIR:-/tmp}/zc-window-XXXXXX")
# Window runs keep their settings: in the test's own directory, never the user's.
export XDG_CONFIG_HOME="$work/config"
# and the save keys' pictures too.
export XDG_PICTURES_DIR="$work/pictures"
mkdir -p "$XDG_PICTURES_DIR"
xvfb_pid=""
wm_pid=""
app_pid=""
failures=0

# shellcheck disable=SC2317  # runs from the trap
cleanup() {
  stop_process "$app_pid"
  stop_process "$wm_pid"
  stop_process "$xvfb_pid"
  wait 2>/dev/null
  if [ "$failures" -gt 0 ]; then
    rm -rf window_test_output && cp -r "$work" window_test_output &&
      echo "captures kept in $PWD/window_test_output"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

pass() { echo "ok - $*"; }
fail() {
  echo "not ok - $*"
  failures=$((failures + 1))
}

# --- The X display ---------------------------------------------------------

screen_width=1920
screen_height=1080
start_x_display "${screen_width}x${screen_height}"
start_window_manager

# --- Helpers ---------------------------------------------------------------

# headless NAME SCRIPT: a headless run of the same gallery and seed.
headless() {
  local name=$1 script=$2
  "$bin" --headless --seed "$seed" --keys "$script" "$gallery" >/dev/null 2>"$work/$name.err"
  local code=$?
  if [ "$code" -ne 0 ]; then
    echo "  headless run '$name' ended with $code: $(tail -2 "$work/$name.err")"
  fi
  return "$code"
}

# start_window [ARGS...]: starts the window front end (with ARGS before the
# gallery) and sets app_pid and window_id.
# In a sanitizer build its leak check is off: SDL, D-Bus and the X libraries
# SDL loads and unloads keep a few allocations to the end of the process.
# The program's own code is leak-checked by the headless runs.
start_window() {
  start_window_with "$@"
}

# start_window_with OPTIONS...: start_window with more options.
start_window_with() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$bin" --seed "$seed" "$@" "$gallery" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  find_window "$app_pid"
  if [ -z "$window_id" ]; then
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"
      local code=$?
      app_pid=""
      if grep -q "no window front end" "$work/app.err"; then
        skip "the window front end is not available: $(head -n 1 "$work/app.err")"
      fi
      echo "  zirconia ended with $code before showing a window: $(tail -3 "$work/app.err")"
    fi
    return 1
  fi
  xdotool mousemove --window "$window_id" 20 20 windowactivate --sync "$window_id" \
    windowfocus "$window_id" 2>/dev/null
  sleep 0.3 # the window manager's last move and the first frame drawn
  return 0
}

# window_box: X,Y,W,H of the window's inside on the screen, now (xwininfo:
# xdotool's position is off by the frame under a reparenting manager).
window_box() {
  xwininfo -id "$window_id" | awk -F: '
    /Absolute upper-left X/ { x = $2 + 0 } /Absolute upper-left Y/ { y = $2 + 0 }
    /Width/ { w = $2 + 0 } /Height/ { h = $2 + 0 }
    END { printf "%d,%d,%d,%d\n", x, y, w, h }'
}

# frame_box: X,Y,W,H of the window with the frame the manager put around it.
frame_box() {
  local extents l r t b x y w h
  extents=$(xprop -id "$window_id" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
  IFS=, read -r x y w h <<<"$(window_box)"
  echo "$((x - l)),$((y - t)),$((w + l + r)),$((h + t + b))"
}

# lines NAME REFERENCE ASPECT: the capture NAME shows REFERENCE with whole
# screen lines per line at ASPECT.
lines() {
  local result
  result=$(python3 "$here/screen_match.py" lines "$work/$1.png" "$work/$2.png" "$(window_box)" "$3")
  local code=$?
  echo "  $result"
  return "$code"
}

capture() {
  xwd -root -silent | convert xwd:- "png:$work/$1.png"
}

keys() {
  xdotool key --delay 80 "$@"
}

# await_match NAME REFERENCE MIN SECONDS [REGION]: captures the screen until
# the window shows REFERENCE (at least MIN of the pixels) or time runs out.
await_match() {
  local name=$1 ref=$2 min=$3 seconds=$4 region=("${@:5}")
  local deadline=$((SECONDS + seconds)) result
  while :; do
    capture "$name"
    result=$(python3 "$here/screen_match.py" match "$work/$name.png" "$work/$ref.png" \
      "$(window_box)" "${region[@]}" "$min")
    local code=$?
    if [ "$code" -eq 0 ] || [ "$SECONDS" -ge "$deadline" ]; then
      echo "  $result"
      return "$code"
    fi
    sleep 0.2
  done
}

# differ A B MIN: at least MIN of the window's pixels changed between captures.
differ() {
  local result
  result=$(python3 "$here/screen_match.py" differ "$work/$1.png" "$work/$2.png" "$(window_box)" "$3")
  local code=$?
  echo "  $1 -> $2: $result"
  return "$code"
}

# await_exit SECONDS: waits for the window front end to end; sets app_code.
await_exit() {
  local deadline=$((SECONDS + $1))
  app_code=""
  while kill -0 "$app_pid" 2>/dev/null; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
  wait "$app_pid"
  app_code=$?
  app_pid=""
  return 0
}

# --- Headless references -----------------------------------------------------

headless main "idle shot:$work/ref_main.png Esc" || fail "headless reference of the main screen"
headless alt "idle Alt-F2 Alt-F3 Alt-F4 idle shot:$work/ref_alt.png Esc" ||
  fail "headless reference after Alt-F2, Alt-F3, Alt-F4"
headless picture "idle \"PL\" Enter idle shot:$work/ref_plasma.png Space idle Esc" ||
  fail "headless reference of PLASMA.GIF"
headless tower "idle \"T\" Enter wait:140 shot:$work/ref_tower.png Esc idle Esc" ||
  fail "headless reference of the top of TOWER.ANS"
headless mandel "idle \"MA\" Enter idle shot:$work/ref_mandel.png Space idle Esc" ||
  fail "headless reference of MANDEL.GIF"
headless sunset "idle \"SU\" Enter idle shot:$work/ref_sunset.png Space idle Esc" ||
  fail "headless reference of SUNSET.BMP"

# The direct-colour modes of the `direct` test program: 110h (15 bits) and
# 11Bh (1280x1024, 24 bits), as the headless front end shows them.
"$bin" --headless --program direct --keys "idle shot:$work/ref_direct15.png Space idle Space \
  idle Space idle Space idle shot:$work/ref_direct24.png Space" "$gallery" >/dev/null \
  2>"$work/direct.err" || fail "headless reference of the direct-colour modes"

# A held A types into the search field at the keyboard's own typematic rate
# (a make, then one after 500 ms and every 91.7 ms): holding it 1.46 s gives
# 12 makes; 11 and 13 allow for the X server's and xdotool's timing.
held_counts="94 100 107" # frames of a headless hold for 11, 12 and 13 makes
for frames in $held_counts; do
  headless "held$frames" "idle hold:A:$frames idle shot:$work/ref_held$frames.png Esc" ||
    fail "headless reference of A held for $frames frames"
done

status_row="0,368,720,384" # row 24 of the text screen: the three setting fields
field_row="0,0,720,16"     # row 1: the search field
if python3 "$here/screen_match.py" match "$work/ref_alt.png" "$work/ref_main.png" 0,0,720,400 \
  "$status_row" 0.999 >/dev/null; then
  fail "Alt-F2, Alt-F3 and Alt-F4 change nothing in the headless status fields"
fi

# --- One run in the window -----------------------------------------------------

if ! start_window; then
  fail "the window front end shows a window"
  exit 1
fi
pass "the window front end shows a window ($(window_box), \"$(xdotool getwindowname "$window_id")\")"

if await_match main ref_main 0.98 30; then
  pass "the main screen after start-up is the headless one, scaled"
else
  fail "the main screen after start-up is the headless one, scaled"
fi

start_box=$(window_box)
IFS=, read -r fx fy fw fh <<<"$(frame_box)"
if [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$screen_width" ] &&
  [ $((fy + fh)) -le "$screen_height" ]; then
  pass "the window with its frame ($fx,$fy,$fw,$fh) fits the ${screen_width}x${screen_height} screen"
else
  fail "the window with its frame ($fx,$fy,$fw,$fh) fits the ${screen_width}x${screen_height} screen"
fi
if lines main ref_main 4:3; then
  pass "the 400-line text screen: every scan line the same number of screen lines, at 4:3"
else
  fail "the 400-line text screen: every scan line the same number of screen lines, at 4:3"
fi

# A window made wider by hand: the picture stays 4:3 with whole lines,
# pillarboxed, never stretched. Then back to the size it opened with.
IFS=, read -r _ _ start_width start_height <<<"$start_box"
xdotool windowsize --sync "$window_id" 1700 850 2>/dev/null
sleep 0.5
capture resized
if lines resized ref_main 4:3; then
  pass "resized by hand to $(window_box): still 4:3, whole screen lines per scan line"
else
  fail "resized by hand to $(window_box): still 4:3, whole screen lines per scan line"
fi
xdotool windowsize --sync "$window_id" "$start_width" "$start_height" 2>/dev/null
sleep 0.5
start_box=$(window_box)

xdotool keydown a sleep 1.46 keyup a
sleep 0.5
capture held
held_match=""
for frames in $held_counts; do
  result=$(python3 "$here/screen_match.py" match "$work/held.png" "$work/ref_held$frames.png" \
    "$(window_box)" "$field_row" 0.999) && held_match=$frames
  echo "  as $frames frames: $result"
done
if [ -n "$held_match" ]; then
  pass "a held key repeats as headless, from the emulated keyboard (as a $held_match-frame hold)"
else
  fail "a held key repeats as headless, from the emulated keyboard"
fi
xdotool key --repeat 16 --delay 60 BackSpace
sleep 0.3

keys alt+F2 alt+F3 alt+F4
if await_match alt ref_alt 0.995 10 "$status_row"; then
  pass "Alt-F2, Alt-F3 and Alt-F4 reach the program"
else
  fail "Alt-F2, Alt-F3 and Alt-F4 reach the program"
fi
keys alt+F2 alt+F4 # back to 80x25 and the fast load

keys p l Return
if await_match plasma ref_plasma 0.99 20 && xdotool getwindowname "$window_id" | grep -q 320x200; then
  pass "PLASMA.GIF appears in 320x200 as headless shows it ($(xdotool getwindowname "$window_id"))"
else
  fail "PLASMA.GIF appears in 320x200 as headless shows it ($(xdotool getwindowname "$window_id"))"
fi
# The save key is the window's: the picture view, which ends on any key, stays.
keys ctrl+alt+s
sleep 0.3
title=$(xdotool getwindowname "$window_id")
if [ -s "$XDG_PICTURES_DIR/PLASMA.GIF-screen.png" ] && [[ $title == saved* ]] &&
  await_match saved ref_plasma 0.99 5; then
  pass "Ctrl+Alt+S saves the screen and says so on the title bar (\"$title\")"
else
  fail "Ctrl+Alt+S saves the screen and says so on the title bar (\"$title\")"
fi
keys space
sleep 1.5

keys m a Return
if await_match mandel ref_mandel 0.99 20 && lines mandel ref_mandel 4:3; then
  pass "MANDEL.GIF in 640x480: every scan line the same number of screen lines, at 4:3"
else
  fail "MANDEL.GIF in 640x480: every scan line the same number of screen lines, at 4:3"
fi
picture_box=$(window_box)
keys space
sleep 1.5
if await_match back ref_main 0.98 10 && [ "$(window_box)" = "$start_box" ] &&
  [ "$picture_box" = "$start_box" ]; then
  pass "opening a 640x480 picture and returning leaves the window where it was ($start_box)"
else
  fail "opening a 640x480 picture and returning leaves the window where it was" \
    "($start_box, in the picture $picture_box, back $(window_box))"
fi

keys s u Return
if await_match sunset ref_sunset 0.99 20 && lines sunset ref_sunset 5:4; then
  pass "SUNSET.BMP in 1280x1024: square pixels (5:4), every scan line one screen line"
else
  fail "SUNSET.BMP in 1280x1024: square pixels (5:4), every scan line one screen line"
fi
keys space
sleep 1.5

keys t Return
if await_match tower_top ref_tower 0.98 20; then
  pass "TOWER.ANS opens at the top of its page"
else
  fail "TOWER.ANS opens at the top of its page"
fi
xdotool keydown Down
sleep 0.8
capture held
xdotool keyup Down
if differ tower_top held 0.05; then
  pass "a held Down scrolls the page"
else
  fail "a held Down scrolls the page"
fi
sleep 1
keys Home
sleep 0.5
xdotool keydown Next
sleep 1.0
xdotool keyup Next
capture released
sleep 0.25
capture gliding
if differ released gliding 0.02; then
  pass "the page glides on after PgDn is let go"
else
  fail "the page glides on after PgDn is let go"
fi
settled=""
for _ in $(seq 20); do
  capture still_a
  sleep 0.3
  capture still_b
  if differ still_a still_b 0.0001 >/dev/null; then continue; fi
  settled=yes
  break
done
if [ -n "$settled" ] && differ gliding still_b 0.02; then
  pass "the glide comes to a stop further down"
else
  fail "the glide comes to a stop further down"
fi
keys Escape
sleep 1.5

keys Escape
if await_exit 20 && [ "$app_code" -eq 0 ]; then
  pass "Esc in the list ends the run with exit code 0"
else
  fail "Esc in the list ends the run with exit code 0 (ended: ${app_code:-no})"
fi
stop_process "$app_pid"
app_pid=""

# --- Direct colour, from the linear frame buffer ---------------------------------

if start_window --program direct; then
  if await_match direct15 ref_direct15 0.99 20 && lines direct15 ref_direct15 4:3; then
    pass "640x480 in 15-bit direct colour as headless shows it, at 4:3"
  else
    fail "640x480 in 15-bit direct colour as headless shows it, at 4:3"
  fi
  keys space space space space
  if await_match direct24 ref_direct24 0.99 20 && lines direct24 ref_direct24 5:4; then
    pass "1280x1024 in 24-bit direct colour as headless shows it, square pixels"
  else
    fail "1280x1024 in 24-bit direct colour as headless shows it, square pixels"
  fi
  keys space
  if await_exit 20 && [ "$app_code" -eq 0 ]; then
    pass "the direct-colour program ends with exit code 0"
  else
    fail "the direct-colour program ends with exit code 0 (ended: ${app_code:-no})"
  fi
else
  fail "the window front end shows the direct-colour program"
fi
stop_process "$app_pid"
app_pid=""

# --- A second run, closed by the window manager's close message ------------------

if start_window; then
  sleep 1
  python3 "$here/close_window.py" "$window_id"
  if await_exit 15 && [ "$app_code" -eq 0 ]; then
    pass "closing the window ends the run with exit code 0"
  else
    fail "closing the window ends the run with exit code 0 (ended: ${app_code:-no})"
  fi
else
  fail "the window front end shows a window a second time"
fi

# --- A third run, its window destroyed from outside ---------------------------------

# xdotool windowclose destroys the X window itself, as a window manager
# killing it does: the run ends as a close does, with the at-exit capture.
if start_window_with --dump-at-exit "$work/destroyed.txt"; then
  sleep 1
  xdotool windowclose "$window_id" 2>/dev/null
  if await_exit 15 && [ "$app_code" -eq 0 ] && [ -s "$work/destroyed.txt" ]; then
    pass "destroying the window ends the run with exit code 0 and the at-exit dump"
  else
    fail "destroying the window ends the run with exit code 0 and the at-exit dump" \
      "(ended: ${app_code:-no}; $(tail -2 "$work/app.err"))"
  fi
else
  fail "the window front end shows a window a third time"
fi

# --- No X server behind DISPLAY ---------------------------------------------------

# A display number nobody serves: the run must end at once, saying so in one
# line, and never go on with an invisible driver.
dead_display=:97
while [ -e "/tmp/.X11-unix/X${dead_display#:}" ]; do dead_display=":$((${dead_display#:} + 1))"; done
started=$(date +%s%N)
DISPLAY=$dead_display ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  timeout 10 env -u SDL_VIDEODRIVER "$bin" "$gallery" >"$work/dead.out" 2>"$work/dead.err"
dead_code=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
dead_lines=$(wc -l <"$work/dead.err")
if [ "$dead_code" -eq 1 ] && [ "$elapsed_ms" -lt 1000 ] && [ "$dead_lines" -eq 1 ] &&
  [ ! -s "$work/dead.out" ]; then
  pass "DISPLAY=$dead_display without a server: exit 1 after $elapsed_ms ms: $(cat "$work/dead.err")"
else
  fail "DISPLAY=$dead_display without a server: exit $dead_code after $elapsed_ms ms," \
    "$dead_lines lines on stderr: $(head -c 300 "$work/dead.err")"
fi

[ "$failures" -eq 0 ] || exit 1
exit 0
