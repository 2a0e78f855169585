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
root=$PWD

# libjack's table of servers in /dev/shm fills on a shared machine: a private
# /dev/shm where a mount namespace can be had.
if [ -z "${STEPSTAFF_BENCH_PRIVATE_SHM:-}" ] && [ "${STEPSTAFF_BENCH_SHARED_SHM:-}" != 1 ]; then
  export STEPSTAFF_BENCH_PRIVATE_SHM=1
  exec tests/support/private_shm.sh "$BASH" "$root/bench/${0##*/}" "$@"
fi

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
work=$(mktemp -d /tmp/slave_jack.XXXXXX)
server="stepstaff-slave-$$"
pids=()
# Every process started here is stopped by its own id, on success or failure.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  if [ -n "${KEEP_WORK:-}" ]; then say "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say() { echo "slave_jack: $*" >&2; }
fail() { say "$*"; exit 1; }
wait_for() {
  local tries=$(($1 * 10)); shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
cpu_sample() { head -1 /proc/stat; }
cpu_share() {
  $py - "$1" "$2" <<'PY'
import sys
a = [int(x) for x in sys.argv[1].split()[1:]]
b = [int(x) for x in sys.argv[2].split()[1:]]
d = [y - x for x, y in zip(a, b)]
tot = sum(d[:8]) or 1
print('machine during the run: user %.0f %%, system %.0f %%, idle %.0f %%' % (
    100 * (d[0] + d[1]) / tot, 100 * (d[2] + d[5] + d[6]) / tot, 100 * (d[3] + d[4]) / tot))
PY
}

for tool in jackd jack_lsp Xvfb xdotool; do
  command -v $tool >/dev/null || fail "$tool is missing (Debian packages jackd2, xvfb, xdotool)"
done
bin=${STEPSTAFF_BIN:-}
if [ -z "$bin" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j 8 --target stepstaff >/dev/null
  bin=$root/build/release/stepstaff
fi
[ -x "$bin" ] || fail "no program at $bin"
g++ -std=c++20 -O2 -Wall -Wextra -o "$work/slave_clock" bench/slave_clock.cpp \
  $(pkg-config --cflags --libs jack) || fail "cannot build the clock client"

export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
unset STEPSTAFF_MIDI_API STEPSTAFF_MIDI_IN STEPSTAFF_MIDI_OUT STEPSTAFF_SOUNDFONT
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 grep -q . "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
# The song outlasts the clocks at the fastest tempo.
$py bench/slave_jack_song.py "$work" $((seconds * 5 / 2 + 60))

start_server() {  # start_server DIR PERIOD -R|--no-realtime
  jackd -n "$JACK_DEFAULT_SERVER" "$3" -S -d dummy -r "$rate" -p "$2" >"$1/jackd.log" 2>&1 &
  jackd_pid=$!
  pids+=($jackd_pid)
  wait_for 10 jack_lsp
}

# run PERIOD: one server, stepstaff with the song loaded, the master; prints
# that period's part of the report.
run() {
  local period=$1 d="$work/p$1"
  mkdir -p "$d/song"
  cp "$work/slave.mid" "$d/song/"
  export JACK_DEFAULT_SERVER="$server-$period"
  local mode=--no-realtime
  if [ $rt = 1 ] && start_server "$d" "$period" -R && ! grep -qi "cannot use real-time\|cannot lock down" "$d/jackd.log"; then
    mode=-R
  else
    kill "$jackd_pid" 2>/dev/null || true; wait "$jackd_pid" 2>/dev/null || true
    start_server "$d" "$period" --no-realtime || fail "the JACK server did not start (see $d/jackd.log)"
  fi
  local server_pid=$jackd_pid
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
  load=$(cut -d' ' -f1-3 /proc/loadavg)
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
