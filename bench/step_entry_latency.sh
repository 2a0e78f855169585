#!/usr/bin/env bash
# Step-entry latency of the program as a user sees it: from a chord's MIDI
# sent to stepstaff's JACK input to the X server holding the window's changed
# pixels.
#
#   bench/step_entry_latency.sh [COUNT [INTERVAL_MS [HOLD_MS]]]
#
# Starts its own JACK server (dummy driver), an Xvfb display and stepstaff,
# cancels the start-up file selector, then plays COUNT triads (default 200)
# from an outside JACK client, one every INTERVAL_MS (300), each held HOLD_MS
# (80). An outside X client watches the window's damage and reads its pixels
# back. Every chord is counted; one that never shows is reported as lost.
# Writes the figures to bench/results/step_entry_latency-DATE[-realtime].txt
# (or $STEPSTAFF_BENCH_OUT) and stops everything it started.
#
# Settings: STEPSTAFF_BIN (default: build/release/stepstaff, built if needed),
# JACK_PERIOD (256 frames), JACK_RATE (48000 Hz), JACK_REALTIME=1 (jackd -R
# instead of --no-realtime), TARGET_MS (50).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# libjack keeps a table of only eight servers in /dev/shm, and a server that
# was killed hard stays in it: on a shared machine the table fills and jackd
# says "Too many servers already active". Where a private mount namespace can
# be had, the run gets a /dev/shm of its own (STEPSTAFF_BENCH_SHARED_SHM=1
# keeps the system's).
if [ -z "${STEPSTAFF_BENCH_PRIVATE_SHM:-}" ] && [ "${STEPSTAFF_BENCH_SHARED_SHM:-}" != 1 ]; then
  export STEPSTAFF_BENCH_PRIVATE_SHM=1
  exec tests/support/private_shm.sh "$BASH" "$root/bench/${0##*/}" "$@"
fi

count=${1:-200}
interval_ms=${2:-300}
hold_ms=${3:-80}
period=${JACK_PERIOD:-256}
rate=${JACK_RATE:-48000}
target_ms=${TARGET_MS:-50}
jack_mode=--no-realtime
[ "${JACK_REALTIME:-}" = 1 ] && jack_mode=-R

work=$(mktemp -d /tmp/step_entry_latency.XXXXXX)
server="stepstaff-latency-$$"
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  if [ -n "${KEEP_WORK:-}" ]; then say "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say() { echo "step_entry_latency: $*" >&2; }
fail() { say "$*"; exit 1; }
# wait_for SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds.
wait_for() {
  local tries=$(($1 * 10)); shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
# changes: how many pixel changes the watcher has seen so far.
changes() { grep -c '^change' "$work/watch" || true; }
# settle SECONDS: waits until the window's pixels have not changed for SECONDS.
settle() {
  local last="" now
  for _ in $(seq 100); do
    now=$(changes)
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep "$1"
  done
  return 1
}

# The program and the sender.
bin=${STEPSTAFF_BIN:-}
if [ -z "$bin" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j 8 --target stepstaff >/dev/null
  bin=$root/build/release/stepstaff
fi
[ -x "$bin" ] || fail "no program at $bin"
g++ -std=c++20 -O2 -Wall -Wextra -o "$work/jack_chord_sender" bench/jack_chord_sender.cpp \
  $(pkg-config --cflags --libs jack) || fail "cannot build the JACK sender"
g++ -std=c++20 -O2 -Wall -Wextra -o "$work/x_damage_watch" bench/x_damage_watch.cpp \
  $(pkg-config --cflags --libs x11 xdamage) || fail "cannot build the damage watcher (libx11-dev, libxdamage-dev)"

export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

jackd -n "$server" "$jack_mode" -d dummy -r "$rate" -p "$period" >"$work/jackd.log" 2>&1 &
pids+=($!)
wait_for 10 jack_lsp || fail "the JACK server did not start (see $work/jackd.log)"

Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 grep -q . "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

mkdir "$work/song"
(cd "$work/song" && STEPSTAFF_MIDI_API=jack STEPSTAFF_SCALE=1 exec "$bin" >"$work/stepstaff.log" 2>&1) &
stepstaff_pid=$!
pids+=($stepstaff_pid)
wait_for 20 sh -c 'jack_lsp | grep -q "^stepstaff:midi_in$"' || fail "stepstaff's JACK ports did not appear"
window=$(xdotool search --sync --name '^stepstaff$' | head -n1)
"$work/x_damage_watch" "$window" >"$work/watch" 2>"$work/watch.log" &
pids+=($!)
wait_for 10 grep -q '^ready' "$work/watch" || fail "the damage watcher did not start: $(cat "$work/watch.log")"
settle 1 || fail "the start-up screen never settled"

# The start-up file selector: ESC cancels it, leaving an empty song.
changes_before=$(changes)
xdotool windowfocus --sync "$window" key Escape
wait_for 5 sh -c "[ \$(grep -c '^change' '$work/watch') -gt $changes_before ]" || fail "ESC did not close the file selector"
settle 1 || fail "the staff page never settled"
# Two quiet seconds before the chords: any change in them is counted as idle.
idle_from=$(wc -l <"$work/watch")
sleep 2

say "playing $count chords, one every $interval_ms ms (JACK period $period frames at $rate Hz, $jack_mode)"
"$work/jack_chord_sender" stepstaff:midi_in "$count" "$interval_ms" "$hold_ms" >"$work/sent" 2>"$work/sender.log" ||
  fail "the sender failed: $(cat "$work/sender.log")"
sleep 1
# STEPSTAFF_BENCH_SHOT=FILE.xwd keeps a picture of the display at the end, to
# see the chords went in (xwd from x11-apps).
if [ -n "${STEPSTAFF_BENCH_SHOT:-}" ]; then xwd -root -silent >"$STEPSTAFF_BENCH_SHOT" || true; fi
kill -TERM "$stepstaff_pid"
wait "$stepstaff_pid" 2>/dev/null || true
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

suffix=""
[ "$jack_mode" = -R ] && suffix=-realtime
out=${STEPSTAFF_BENCH_OUT:-bench/results/step_entry_latency-$(date -u +%Y-%m-%d)$suffix.txt}
mkdir -p "$(dirname "$out")"
/usr/bin/python3 bench/step_entry_latency_report.py "$work/sent" "$work/watch" "$idle_from" "$target_ms" \
  >"$work/report" || fail "the report failed"
{
  echo "step-entry latency, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "program: ${bin#"$root"/} ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'))"
  echo "machine: $(nproc) cores, load average before $load_before, after $load_after"
  echo "JACK: dummy driver, $period frames at $rate Hz, jackd $jack_mode; Xvfb $DISPLAY; window scale 1"
  echo "clock: from the sender's JACK callback writing the MIDI to the damage watcher receiving the"
  echo "       window's damage event, when a read-back of the pixels shows they changed"
  echo "chords: $count triads, one every $interval_ms ms, held $hold_ms ms (note-offs sent again halfway to the next)"
  echo "$(grep period "$work/sender.log" || true)"
  # The server names the client that was late at each xrun; "Triggered" is one
  # the scheduler had not yet run, "Running" one still in its callback.
  echo "server's xrun reports: $(grep -o 'client = [^ ]* was not finished, state = [A-Za-z]*' "$work/jackd.log" |
    sed 's/client = \([^ ]*\) was not finished, state = \(.*\)/\1 \2/' | sort | uniq -c |
    awk '{printf "%s%s %s %d", (NR > 1 ? ", " : ""), $2, $3, $1}')"
  echo
  cat "$work/report"
} | tee "$out"
say "written to $out"
