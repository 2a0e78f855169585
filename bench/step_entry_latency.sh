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
bench_name=step_entry_latency
source bench/jack_bench_lib.sh
bench_private_shm "$@"

count=${1:-200}
interval_ms=${2:-300}
hold_ms=${3:-80}
period=${JACK_PERIOD:-256}
rate=${JACK_RATE:-48000}
target_ms=${TARGET_MS:-50}
jack_mode=--no-realtime
[ "${JACK_REALTIME:-}" = 1 ] && jack_mode=-R

bench_begin step_entry_latency
server="stepstaff-latency-$$"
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
bench_stepstaff_bin
bench_client jack_chord_sender jack "the JACK sender"
bench_client x_damage_watch "x11 xdamage" "the damage watcher (libx11-dev, libxdamage-dev)"

export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
load_before=$(bench_load)

bench_jackd "$work/jackd.log" "$rate" "$period" "$jack_mode" || fail "the JACK server did not start (see $work/jackd.log)"
bench_xvfb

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
load_after=$(bench_load)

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
