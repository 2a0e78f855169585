#!/usr/bin/env bash
# Following a master clock on real JACK ports: stepstaff runs under Xvfb as a
# clock slave (SYNC off, the default) on a JACK dummy server with a song of
# notes 7, 13 and 30 ticks apart at Division 480 loaded. An outside client
# (bench/slave_clock.cpp) sends Start and timing clock at exact frames:
# steady at 120 beats a minute, then with +-2 ms of jitter, then a tempo ramp
# to 150 held to the end; it captures stepstaff's output with frame times.
# Every note is judged against its ideal place in the master's time (median,
# p99, worst), with the drift at the end (bench/slave_jack_report.py).
# A report, not a pass/fail test.
#
#   bench/slave_jack.sh [--seconds N] [--periods "256 64"] [--no-realtime] [--no-save]
#
#   --seconds N     length of the clock stream (default 300: 120 s steady, 90 s
#                   jittered, 60 s ramp, 30 s held; shorter runs scale it)
#   --periods "N.." the server's periods in frames, one run each (default 256 64)
#   --no-realtime   run jackd without real-time threads (by default -R, and
#                   without it when the machine does not grant it)
#   --no-save       print only; by default also written to
#                   bench/results/slave_jack-<UTC date>.txt
# STEPSTAFF_BIN names the program (default build/release/stepstaff, built if
# needed); KEEP_WORK=1 keeps the raw files.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_name=slave_jack
source bench/jack_bench_lib.sh
bench_private_shm "$@"

seconds=300 periods="256 64" rt=1 save=1 rate=48000
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift ;;
    --periods) periods=$2; shift ;;
    --no-realtime) rt=0 ;;
    --no-save) save=0 ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) echo "slave_jack.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
steady=$((seconds * 40 / 100)) jitter=$((seconds * 30 / 100)) ramp=$((seconds * 20 / 100))
hold=$((seconds - steady - jitter - ramp))

py=/usr/bin/python3
bench_begin slave_jack
server="stepstaff-slave-$$"
bench_need "Debian packages jackd2, xvfb, xdotool" jackd jack_lsp Xvfb xdotool
bench_stepstaff_bin
bench_client slave_clock jack "the clock client"

export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
unset STEPSTAFF_MIDI_API STEPSTAFF_MIDI_IN STEPSTAFF_MIDI_OUT STEPSTAFF_SOUNDFONT
bench_xvfb
# The song outlasts the clocks at the fastest tempo.
$py bench/slave_jack_song.py "$work" $((seconds * 5 / 2 + 60))

# run PERIOD: one server, stepstaff with the song loaded, the master; prints
# that period's part of the report.
run() {
  local period=$1 d="$work/p$1"
  mkdir -p "$d/song"
  cp "$work/slave.mid" "$d/song/"
  export JACK_DEFAULT_SERVER="$server-$period"
  if [ $rt = 1 ]; then
    bench_jackd_rt "$d/jackd.log" "$rate" "$period" -S
  else
    jack_mode=--no-realtime
    bench_jackd "$d/jackd.log" "$rate" "$period" --no-realtime -S || fail "the JACK server did not start (see $d/jackd.log)"
  fi
  local mode=$jack_mode server_pid=$jackd_pid
  "$work/slave_clock" "$d/clock.log" "$d/go" "$steady" "$jitter" 2000 "$ramp" 150 "$hold" >"$d/clock.out" 2>&1 &
  local clock_pid=$!
  pids+=($clock_pid)
  wait_for 10 grep -q ready "$d/clock.out" || fail "the clock client did not start"
  (cd "$d/song" && env STEPSTAFF_SCALE=1 STEPSTAFF_MIDI_API=jack STEPSTAFF_MIDI_IN=slaveclock \
    STEPSTAFF_MIDI_OUT=slavecap "$bin" >"$d/stepstaff.log" 2>&1) &
  local sub=$!
  pids+=($sub)
  wait_for 20 sh -c 'jack_lsp | grep -q "^stepstaff:midi_in$"' || fail "stepstaff's ports did not appear"
  local window
  window=$(xdotool search --sync --name '^stepstaff$' | head -n1)
  sleep 1
  # The start-up selector: the song is the one file in the folder.
  xdotool windowfocus --sync "$window" key Down key Down key Return
  sleep 3
  say "period $period, server $mode: clocks for $seconds s ($steady steady, $jitter jittered, $ramp ramp, $hold held)"
  local load before after
  load=$(bench_load)
  before=$(cpu_sample)
  touch "$d/go"
  wait "$clock_pid" || fail "the clock client failed: $(cat "$d/clock.out")"
  after=$(cpu_sample)
  local pid
  pid=$(pgrep -P "$sub" -x stepstaff || echo "$sub")
  kill -TERM "$pid" 2>/dev/null || true; wait "$sub" 2>/dev/null || true
  kill -INT "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true
  echo "== ${period}-frame period, jackd $mode -S -d dummy -r $rate -p $period"
  echo "stepstaff said: $(grep -m1 'MIDI out' "$d/stepstaff.log" || echo nothing about its output)"
  echo "load average before: $load; $(cpu_share "$before" "$after")"
  echo "server XRun reports: $(grep -c XRun "$d/jackd.log" || true)"
  $py bench/slave_jack_report.py "$d/clock.log" "$work/slave.ticks" "$steady" "$jitter" "$ramp" "$hold"
  echo
}

out=$work/report.txt
{
  echo "following a master clock on JACK ports, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "host: $(nproc) CPUs, $(uname -sr)"
  echo "program: $bin under Xvfb, slave (SYNC off), song at Division 480, steps 7/13/30 ticks"
  echo "master: bench/slave_clock.cpp, Start then clock: ${steady} s at 120 bpm, ${jitter} s with +-2 ms" \
    "jitter, ${ramp} s ramp to 150 bpm, ${hold} s held"
  echo "targets: p99 under 1 ms with a steady clock; no drift"
  echo
  for p in $periods; do run "$p"; done
} >"$out"
cat "$out"
if [ $save = 1 ]; then
  mkdir -p bench/results
  dest=bench/results/slave_jack-$(date -u +%Y-%m-%d).txt
  cp "$out" "$dest"
  say "written to $dest"
fi
