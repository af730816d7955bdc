#!/usr/bin/env bash
# Measures the window front end on an X display of its own (Xvfb):
#
#  0. Start-up: the process's CPU time from its start until the file list
#     first waits for a key. Goal: at most 0.3 s.
#  1. CPU use while the file list waits for a key: the process's CPU time
#     (/proc/PID/stat) over a sample of SECONDS, as a percentage of one core.
#     Goal: under 2 %.
#  2. Frame pacing while TOWER.ANS scrolls for SECONDS (held Down, then a
#     held PgDn and PgUp): from the window's --frame-log, in real time, the
#     frames presented, their mean rate against the display's (the log
#     notes it), the largest gap between two and the late frames (a gap
#     over 1.5 periods), timed when the host takes each frame up; how far
#     frames start from the display's own frame starts; how long rendering
#     and presenting took, the gaps between presents finished, and the CPU
#     time per frame presented.
#     Goal: the display's rate (about 70 Hz), none late or skipped, at most
#     15 % of a core.
#
#   window_measure.sh [ZIRCONIA_BINARY [GALLERY_DIR]]
#
# Defaults: build/zirconia and samples/ of this repository. SECONDS is 10
# (environment MEASURE_SECONDS to change it); MEASURE_KEEP=DIR keeps the
# frame log there. Under Xvfb, putting the window's picture on the screen
# costs CPU in the X server too: the report gives the X server's CPU, and
# the client's main thread apart from the whole process (any library thread
# would show there).
#
# Exit 0 when it measured (the report says whether the goals were met), 1
# when the measurement failed, 77 when it cannot run here.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
bin=${1:-$root/build/zirconia}
gallery=${2:-$root/samples}
seconds=${MEASURE_SECONDS:-10}
# The scroll: Down held half the time, then PgDn and PgUp a quarter each.
down_time=$(awk -v s="$seconds" 'BEGIN { print s / 2 }')
fast_time=$(awk -v s="$seconds" 'BEGIN { print s / 4 }')

# shellcheck source=tests/window/x_session.sh
source "$root/tests/window/x_session.sh"

die() {
  echo "FAILED: $*"
  exit 1
}

need_tools Xvfb xdotool python3
[ -x "$bin" ] || skip "no zirconia binary at $bin"
[ -f "$gallery/TOWER.ANS" ] || skip "no TOWER.ANS in $gallery"

work=$(mktemp -d "${TMPDIR:-/tmp}/zc-measure-XXXXXX")
xvfb_pid=""
app_pid=""

# shellcheck disable=SC2317  # runs from the trap
cleanup() {
  stop_process "$app_pid"
  stop_process "$xvfb_pid"
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# --- Clocks ----------------------------------------------------------------

# Samples are taken with shell builtins only: a process started at a frame
# boundary (a Python interpreter, say) competes with the renderer's threads
# for the CPU and would show up in the very pacing it measures.

# The frame log's times are on the monotonic clock; bash reads the wall
# clock ($EPOCHREALTIME), so note the difference once.
clock_offset=$(python3 -c 'import time
print(time.monotonic_ns() // 1000 - time.time_ns() // 1000)')

# read_ticks VAR FILE: CPU time in clock ticks of a process (all its
# threads) or of one thread, from its stat file. In the fields after the
# command name, state is the first, utime the 12th and stime the 13th.
read_ticks() {
  local stat=""
  read -r stat <"$2" 2>/dev/null
  local -a fields
  read -ra fields <<<"${stat##*) }"
  printf -v "$1" '%s' $((${fields[11]:-0} + ${fields[12]:-0}))
}

# sample NAME: the monotonic time in microseconds (NAME_t) and the CPU ticks
# of zirconia (NAME_app), its main thread (NAME_main) and the X server (NAME_x).
sample() {
  local now=${EPOCHREALTIME/[.,]/}
  printf -v "$1_t" '%s' $((10#$now + clock_offset))
  read_ticks "$1_app" "/proc/$app_pid/stat"
  read_ticks "$1_main" "/proc/$app_pid/task/$app_pid/stat"
  read_ticks "$1_x" "/proc/$xvfb_pid/stat"
}

ticks_per_second=$(getconf CLK_TCK)

# --- The X display -----------------------------------------------------------

start_x_display

# --- The window ----------------------------------------------------------------

frames=$work/frames.log
"$bin" --seed 7 --frame-log "$frames" "$gallery" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
find_window "$app_pid"
if [ -z "$window_id" ]; then
  if grep -q "no window front end" "$work/app.err" 2>/dev/null; then
    skip "the window front end is not available: $(head -n 1 "$work/app.err")"
  fi
  die "zirconia showed no window: $(tail -3 "$work/app.err")"
fi
xdotool windowmove "$window_id" 0 0 mousemove --window "$window_id" 20 20 \
  windowfocus "$window_id" 2>/dev/null

keys() {
  xdotool key --delay 80 "$@"
}

# hold KEY SECONDS: a real key-down, then the key-up SECONDS later.
hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# --- 1. Waiting for a key --------------------------------------------------------

# True once the program has waited for the same key for a second: the
# log's last "waiting for a key" line is followed by frames a second later.
waited_a_second() {
  awk '/^# waiting for a key at / { since = $7; settled = 0; next }
       /^#/ { next }
       since != "" && $2 >= since + 1000000 { settled = 1 }
       END { exit !settled }' "$frames" 2>/dev/null
}

# Start-up: the list is drawn, then waits for a key; the CPU spent until
# the first wait is the start-up's.
for _ in $(seq 600); do
  grep -q "^# waiting for a key at " "$frames" 2>/dev/null && break
  kill -0 "$app_pid" 2>/dev/null || die "zirconia ended early: $(tail -3 "$work/app.err")"
  sleep 0.05
done
read_ticks start_app "/proc/$app_pid/stat"
for _ in $(seq 300); do
  waited_a_second && break
  kill -0 "$app_pid" 2>/dev/null || die "zirconia ended early: $(tail -3 "$work/app.err")"
  sleep 0.1
done
waited_a_second ||
  die "the frame log never showed the file list waiting for a key (is $bin up to date?)"
sample idle_a
sleep "$seconds"
sample idle_b

# --- 2. Scrolling TOWER.ANS ---------------------------------------------------------

keys t o w e r Return
sleep 3 # the page opens
sample scroll_a
hold Down "$down_time"
hold Next "$fast_time"
hold Prior "$fast_time"
sample scroll_b

# Leave the page and the program; the frame log is complete when it ends.
sleep 1
keys Escape
sleep 2
keys Escape
for _ in $(seq 200); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  stop_process "$app_pid" # SDL turns the TERM into a close: the log is written
fi
wait "$app_pid" 2>/dev/null
app_code=$?
app_pid=""
if [ "$app_code" -ne 0 ]; then
  echo "note: zirconia ended with exit code $app_code: $(tail -3 "$work/app.err")"
fi
[ -s "$frames" ] || die "no frame log written: $(tail -3 "$work/app.err")"
if [ -n "${MEASURE_KEEP:-}" ]; then
  mkdir -p "$MEASURE_KEEP" && cp "$frames" "$MEASURE_KEEP/frames.log"
fi

# --- Report --------------------------------------------------------------------------

# shellcheck disable=SC2154  # the samples' variables are set by sample
python3 - "$frames" "$ticks_per_second" "$start_app" \
  "$idle_a_t" "$idle_b_t" "$idle_a_app" "$idle_b_app" "$idle_a_main" "$idle_b_main" \
  "$idle_a_x" "$idle_b_x" \
  "$scroll_a_t" "$scroll_b_t" "$scroll_a_app" "$scroll_b_app" "$scroll_a_main" \
  "$scroll_b_main" "$scroll_a_x" "$scroll_b_x" <<'EOF'
import sys

args = sys.argv[1:]
log, tick_rate, start_ticks = args[0], int(args[1]), int(args[2])
(idle_from, idle_to, app_ia, app_ib, main_ia, main_ib, x_ia, x_ib,
 scroll_from, scroll_to, app_sa, app_sb, main_sa, main_sb, x_sa, x_sb) = map(int, args[3:])

origin, renderer, frames, key_waits = None, "unknown", [], []
rates = []  # (first frame, display frames a second)
for line in open(log):
    if line.startswith("#"):
        if line.startswith("# waiting for a key at "):
            key_waits.append(int(line.split()[6]))
        elif line.startswith("# display rate "):
            words = line.split()
            rates.append((int(words[7]), float(words[3])))
        elif "monotonic clock" in line:
            origin = int(line.split("=")[1].split()[0])
        elif line.startswith("# renderer "):
            renderer = line.split(None, 2)[2].strip()
        continue
    fields = line.split()
    if len(fields) == 4:
        frames.append(tuple(int(f) for f in fields))
if origin is None or not frames:
    sys.exit("FAILED: the frame log has no frames or no time origin")

def rate_at(frame):
    hertz = 70.0
    for first, r in rates:
        if first <= frame:
            hertz = r
    return hertz

def percent(a, b, micros):
    return 100.0 * (b - a) / tick_rate / (micros / 1e6)

def between(t0, t1):
    return [f for f in frames if t0 - origin <= f[1] <= t1 - origin]

print(f"window front end on Xvfb, drawn by: {renderer}")

start_cpu = start_ticks / tick_rate
print(f"\n0. start-up to the file list: {start_cpu:.2f} s of CPU (to {1 / tick_rate:.2f} s)")

idle_us = idle_to - idle_from
idle_cpu = percent(app_ia, app_ib, idle_us)
idle = between(idle_from, idle_to)
print(f"\n1. waiting for a key ({idle_us / 1e6:.1f} s at the file list)")
resolution = 100.0 / tick_rate / (idle_us / 1e6)
print(f"   zirconia CPU: {idle_cpu:.1f} % of one core"
      f" (main thread {percent(main_ia, main_ib, idle_us):.1f} %);"
      f" X server {percent(x_ia, x_ib, idle_us):.1f} %"
      f" (each to {resolution:.1f} %: whole clock ticks)")
def key_waits_between(t0, t1):
    return sum(1 for t in key_waits if t0 - origin <= t <= t1 - origin)

new_waits = key_waits_between(idle_from, idle_to)
if new_waits:
    print(f"   (the program began {new_waits} new key waits in the sample: it did not just wait)")
if idle:
    print(f"   frames {idle[0][0]} to {idle[-1][0]}: the host woke {len(idle) / (idle_us / 1e6):.1f}"
          f" times a second, {sum(f[3] for f in idle)} of {len(idle)} wakes changed the picture")

scroll_us = scroll_to - scroll_from
scroll = between(scroll_from, scroll_to)
print(f"\n2. scrolling TOWER.ANS ({scroll_us / 1e6:.1f} s: Down, PgDn, PgUp held)")
scroll_cpu = percent(app_sa, app_sb, scroll_us)
print(f"   zirconia CPU: {scroll_cpu:.1f} % of one core"
      f" (main thread {percent(main_sa, main_sb, scroll_us):.1f} %);"
      f" X server {percent(x_sa, x_sb, scroll_us):.1f} %")
if len(scroll) < 2:
    sys.exit("FAILED: no frames presented while scrolling")
if key_waits_between(scroll_from, scroll_to):
    print("   (the program waited for keys meanwhile: the page was not scrolling all the time)")
fps = rate_at(scroll[0][0])
PERIOD = 1e6 / fps
numbers = [f[0] for f in scroll]
expected = numbers[-1] - numbers[0] + 1
skipped = sum(b - a - 1 for a, b in zip(numbers, numbers[1:]) if b > a + 1)
drawn = sum(f[3] for f in scroll)
# When the host took each frame up (its pacing), and when presenting it
# had finished (the renderer's and the X server's time added).
taken = [b[1] - a[1] for a, b in zip(scroll, scroll[1:])]
shown = [b[2] - a[2] for a, b in zip(scroll, scroll[1:])]
late_frames = [(a[0], b[0], b[1] - a[1]) for a, b in zip(scroll, scroll[1:])
               if b[1] - a[1] > 1.5 * PERIOD]
shown_late = sum(1 for g in shown if g > 1.5 * PERIOD)
rate = (len(scroll) - 1) / ((scroll[-1][1] - scroll[0][1]) / 1e6)
widest = max(range(len(taken)), key=lambda i: taken[i])
# Each frame's start against the display's own frames, counted from the
# first frame of the run at the display's rate.
offset = [f[1] - scroll[0][1] - (f[0] - numbers[0]) * PERIOD for f in scroll]
present = [f[2] - f[1] for f in scroll]
print(f"   frames {numbers[0]} to {numbers[-1]}: {len(scroll)} presented of {expected}"
      f" ({drawn} changed the picture), frame numbers skipped: {skipped}")
print(f"   mean rate: {rate:.2f} Hz (the display: {fps:.2f} Hz, a period {PERIOD / 1000:.2f} ms)")
print(f"   gap between frames: {min(taken) / 1000:.1f} to {max(taken) / 1000:.1f} ms")
print(f"   largest gap: {max(taken) / 1000:.1f} ms ({max(taken) / PERIOD:.2f} periods),"
      f" before frame {scroll[widest + 1][0]}")
print(f"   late frames (gap over 1.5 periods): {len(late_frames)}"
      + "".join(f"; frame {b} {g / 1000:.1f} ms after {a}" for a, b, g in late_frames[:5]))
print(f"   start against the display's frames (from the first): {min(offset) / 1000:.2f}"
      f" to {max(offset) / 1000:.2f} ms, last {offset[-1] / 1000:.2f} ms")
print(f"   rendering and presenting a frame: mean {sum(present) / len(present) / 1000:.2f} ms,"
      f" largest {max(present) / 1000:.2f} ms")
print(f"   gap between presents finished: longest {max(shown) / 1000:.1f} ms"
      f" ({max(shown) / PERIOD:.2f} periods), over 1.5 periods: {shown_late}")
cpu_per_frame = (app_sb - app_sa) / tick_rate / len(scroll) * 1000
print(f"   CPU per frame presented: {cpu_per_frame:.2f} ms"
      f" (main thread {(main_sb - main_sa) / tick_rate / len(scroll) * 1000:.2f} ms)")

goal_idle = idle_cpu < 2.0
goal_pacing = skipped == 0 and not late_frames and abs(rate - fps) < 0.1
print(f"\ngoal start-up at most 0.3 s of CPU: {'met' if start_cpu <= 0.3 else 'MISSED'}")
print(f"goal scrolling at most 15 % of a core: {'met' if scroll_cpu <= 15 else 'MISSED'}")
print(f"goal CPU under 2 % while waiting: {'met' if goal_idle else 'MISSED'}")
print(f"goal the display's rate, no late or skipped frames while scrolling:"
      f" {'met' if goal_pacing else 'MISSED'}")
EOF
