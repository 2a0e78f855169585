#!/bin/sh
# Without a display the program stops at once with code 2 and says why:
# with no DISPLAY at all, and with a DISPLAY that cannot be opened (where
# SDL on its own would carry on in an invisible offscreen window).
#   real_no_display_test.sh BINARY
set -u
check() {  # check WHAT COMMAND...
  what=$1
  shift
  err=$(timeout 30 "$@" 2>&1 >/dev/null)
  rc=$?
  [ "$rc" -eq 2 ] || { echo "FAIL ($what): exit code $rc, expected 2"; exit 1; }
  case "$err" in
    *"no display: set DISPLAY or run under Xvfb"*) echo "$what: $err" ;;
    *) echo "FAIL ($what): message was: $err"; exit 1 ;;
  esac
}
check "no DISPLAY" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$1"
# The display's libraries (D-Bus, Mesa) keep allocations past a failed start.
check "DISPLAY with no server" env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4095 \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$1"
