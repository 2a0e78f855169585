#!/bin/sh
# The program in a virtual X display: its window is there, titled
# "stepstaff", sized by STEPSTAFF_SCALE.
#   real_window_test.sh BINARY close   closing it (SIGTERM reaches it as a
#                                      close) ends it with code 0
#   real_window_test.sh BINARY keys    so does GRPH+Q, typed as Alt+Q
#   real_window_test.sh BINARY small   on a 1366 x 768 screen the window
#                                      is as large as fits, and
#                                      STEPSTAFF_SCALE still wins
set -u
bin=$1
mode=$2
if [ "${REAL_WINDOW_INNER:-}" != 1 ]; then
  export REAL_WINDOW_INNER=1
  [ "$mode" = small ] && export REAL_XVFB_SCREEN=1366x768x24
  exec sh "$(dirname "$0")/real_xvfb_run.sh" sh "$0" "$bin" "$mode"
fi

# The display's libraries (Mesa, D-Bus) keep allocations past exit; the
# program's own leaks are checked by the tests that run it headless.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# Starts the program; sets pid and wid once its window is mapped.
start() {
  STEPSTAFF_SCALE=$1 "$bin" >out.txt 2>err.txt &
  pid=$!
  wid=""
  i=0
  while [ $i -lt 600 ] && [ -z "$wid" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared: $(cat err.txt)"
    wid=$(xdotool search --onlyvisible --name '^stepstaff$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] || sleep 0.05
    i=$((i + 1))
  done
  [ -n "$wid" ] || fail "no window titled stepstaff on $DISPLAY; windows: $(xdotool search --name . getwindowname %@ 2>&1 | head -5); stderr: $(cat err.txt)"
  [ "$(xdotool getwindowname "$wid")" = stepstaff ] || fail "window title is $(xdotool getwindowname "$wid")"
}

# Waits for the program to end and checks its exit code.
expect_exit() {
  i=0
  while kill -0 "$pid" 2>/dev/null && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end after $1"
  wait "$pid"
  rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc after $1: $(cat err.txt)"
}

size() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: *//p'; }

if [ "$mode" = small ]; then
  start ""
  [ "$(size)" = 1228x768 ] || fail "on a 1366x768 screen the window is $(size)"
  kill -TERM "$pid"
  expect_exit "closing"
  start 1
  [ "$(size)" = 640x400 ] || fail "STEPSTAFF_SCALE=1 on a 1366x768 screen gave $(size)"
  kill -TERM "$pid"
  expect_exit "closing"
  echo "window test passed"
  exit 0
fi

if [ "$mode" = close ]; then
  start 1
  [ "$(size)" = 640x400 ] || fail "STEPSTAFF_SCALE=1 gave a window of $(size)"
  kill -TERM "$pid"
  expect_exit "closing"
  echo "window test passed"
  exit 0
fi

start ""
[ "$(size)" = 1280x800 ] || fail "the default scale gave a window of $(size)"
xdotool mousemove --window "$wid" 200 200
xdotool windowfocus --sync "$wid"
# Keys count once the editor's loop runs, after the start-up pauses.
sleep 3
# Start-up offers the file selector; ESC cancels it.
xdotool key Escape
sleep 1
xdotool keydown alt
sleep 0.3
xdotool key q
sleep 0.6
xdotool keyup alt
expect_exit "GRPH+Q"
echo "window test passed"
