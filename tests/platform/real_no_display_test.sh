#!/bin/sh
# Without a display the program stops at once with code 2 and says why.
#   real_no_display_test.sh BINARY
set -u
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$1" 2>&1 >/dev/null)
rc=$?
[ "$rc" -eq 2 ] || { echo "FAIL: exit code $rc, expected 2"; exit 1; }
case "$err" in
  *"no display: set DISPLAY or run under Xvfb"*) echo "message: $err" ;;
  *) echo "FAIL: message was: $err"; exit 1 ;;
esac
