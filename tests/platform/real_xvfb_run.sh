#!/bin/sh
# Runs a command in its own virtual X display (Debian xvfb). Xvfb picks a
# free display number itself and reports it once it accepts clients
# (-displayfd), so runs in parallel, from other checkouts too, never race
# for a number the way xvfb-run -a can. -noreset: a server that resets when
# its last client leaves drops the connections that arrive meanwhile, and
# the tests connect and disconnect many times.
#   real_xvfb_run.sh COMMAND [ARGS...]
# REAL_XVFB_SCREEN sets the screen (default 1600x1200x24).
set -u
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${REAL_XVFB_SCREEN:-1600x1200x24}" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
xpid=$!
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 400 ] && kill -0 "$xpid" 2>/dev/null; do
  sleep 0.05
  i=$((i + 1))
done
n=$(cat "$dir/display")
if [ -z "$n" ]; then
  echo "Xvfb did not start: $(cat "$dir/log")"
  kill "$xpid" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
DISPLAY=:$n "$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
rm -rf "$dir"
exit $rc
