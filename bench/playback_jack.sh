#!/usr/bin/env bash
# Playback timing of the stepstaff binary itself through JACK, beside two
# reference players in the same run. A report, not a pass/fail test.
#
# Generates a 16-track song (bench/gen_song.py), starts an Xvfb display and
# a JACK dummy server of their own, starts stepstaff in its window on the
# server, loads the song through the file selector (f1) and plays it with
# f6, both typed into the window with xdotool. An outside client
# (playback_capture) records stepstaff:midi_out with the frame of every
# event; beside it, playback_reference plays the same schedule on two ports
# of its own: "exact" writes each event at its own frame, "period_start" at
# the start of the first period after it is due. bench/playback_jack_report.py
# judges all three against the song.
#
#   bench/playback_jack.sh [--seconds N] [--quick] [--period P] [--no-realtime]
#                          [--async] [--build DIR] [--bin PATH] [--no-save] [--keep DIR]
#
#   --seconds N    the song's length (default 300, five minutes)
#   --quick        a 30-second song
#   --period P     the server's period in frames (default 256)
#   --no-realtime  run jackd without real-time threads (default -R)
#   --async        leave out -S: the server then skips a client that is late
#   --build DIR    the build holding stepstaff and bench/playback_jack/ (build/release)
#   --bin PATH     another stepstaff binary to measure (one built before a change)
#   --no-save      print the report only; by default it is also written to
#                  bench/results/playback_jack-<UTC date>-<seconds>s.txt
#   --keep DIR     keep the run's raw files (capture, schedule, logs) in DIR
set -euo pipefail
cd "$(dirname "$0")/.."
bench_name=playback_jack.sh
source bench/jack_bench_lib.sh

seconds=300 period=256 rt=1 async=0 build=build/release bin="" save=1 keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift ;;
    --quick) seconds=30 ;;
    --period) period=$2; shift ;;
    --no-realtime) rt=0 ;;
    --async) async=1 ;;
    --build) build=$2; shift ;;
    --bin) bin=$2; shift ;;
    --no-save) save=0 ;;
    --keep) keep=$2; shift ;;
    -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
    *) echo "playback_jack.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

py=/usr/bin/python3
bench_need "Debian packages jackd2, xvfb, xdotool" jackd jack_lsp jack_connect Xvfb xdotool
clients=$build/bench/playback_jack
if [ ! -x "$build/stepstaff" ] || [ ! -x "$clients/playback_capture" ] || [ ! -x "$clients/playback_reference" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target stepstaff playback_capture playback_reference -j 8 >/dev/null
fi
bin=$(realpath "${bin:-$build/stepstaff}")

bench_begin playback_jack
bench_on_exit() {
  exec 7>&- 2>/dev/null || true
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$work"/. "$keep"/; fi
}
wait_line() {  # wait_line FILE TEXT: up to 10 s for TEXT in FILE
  wait_for 10 grep -q "$2" "$1" || fail "no '$2' in $1: $(tail -3 "$1" 2>/dev/null)"
}
mono_us() { $py -c 'import time; print(time.monotonic_ns() // 1000)'; }

# The song: four notes a second on each of 16 tracks.
mkdir -p "$work/songs"
$py bench/gen_song.py "$work/songs/bench.mid" --notes $((seconds * 4)) --schedule "$work/schedule.txt"

# The display.
bench_xvfb

# The server.
export JACK_DEFAULT_SERVER=stepstaff-playback-$$ JACK_NO_AUDIO_RESERVATION=1
mode=(--no-realtime)
[ $rt = 1 ] && mode=(-R)
[ $async = 0 ] && mode+=(-S)
bench_jackd "$work/jackd.log" 48000 "$period" "${mode[@]}" || fail "jackd did not start: $(tail -3 "$work/jackd.log")"

# The ear, then the program (its output port named, its input on nothing:
# the references' notes are not its keyboard), then the references.
"$clients/playback_capture" "$work/capture.txt" stepstaff exact period_start >"$work/capture.log" 2>&1 &
capture_pid=$!
pids+=($capture_pid)
wait_line "$work/capture.log" ready
(cd "$work/songs" && exec env STEPSTAFF_MIDI_API=jack STEPSTAFF_MIDI_OUT=playback_capture:stepstaff \
  STEPSTAFF_MIDI_IN=playback-bench-no-input "$bin" >"$work/stepstaff.log" 2>&1) &
prog_pid=$!
pids+=($prog_pid)
mkfifo "$work/go"
"$clients/playback_reference" "$work/schedule.txt" "$work/reference.txt" 1000 <"$work/go" >"$work/reference.log" 2>&1 &
ref_pid=$!
pids+=($ref_pid)
exec 7>"$work/go"
wait_line "$work/reference.log" ready
jack_connect playback_reference:exact playback_capture:exact
jack_connect playback_reference:period_start playback_capture:period_start

window=$(timeout 30 xdotool search --sync --pid "$prog_pid" | head -1)
[ -n "$window" ] || fail "no window of stepstaff's found: $(cat "$work/stepstaff.log")"
keys() {  # keys KEY...: typed into the program's window, 0.3 s apart
  xdotool windowfocus --sync "$window"
  for k in "$@"; do xdotool key "$k"; sleep 0.3; done
}
sleep 1
keys Escape      # the start-up selector gives way to an empty song
sleep 1
keys F1          # the file selector
sleep 1
keys Down Down Return  # the selector lists new_file, . and .. first
sleep 2
# What the window shows with the song loaded, kept with --keep.
command -v xwd >/dev/null && xwd -root >"$work/loaded.xwd" 2>/dev/null || true
load=$(bench_load)
stat_before=$(cpu_sample)
echo go >&7
xdotool windowfocus --sync "$window"
# The key's time: xdotool's run, read on the monotonic clock around it.
read -r f6_before f6_after < <($py -c 'import subprocess, time
a = time.monotonic_ns() // 1000
subprocess.run(["xdotool", "key", "F6"], check=True)
print(a, time.monotonic_ns() // 1000)')
sleep 1
cpu0=$(cpu_ticks "$prog_pid") t0=$(mono_us)
sleep $((seconds + 1))
cpu1=$(cpu_ticks "$prog_pid") t1=$(mono_us)
sleep 2
stat_after=$(cpu_sample)
load_after=$(bench_load)
kill -0 "$prog_pid" 2>/dev/null || fail "stepstaff ended during the run: $(cat "$work/stepstaff.log")"
bench_stop "$ref_pid"
bench_stop "$capture_pid"
bench_stop "$prog_pid" TERM
bench_stop "$jackd_pid" TERM

{
  echo "playback through JACK of the stepstaff binary and two reference players, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "host: $(nproc) CPUs, $(uname -sr), $(jackd --version 2>/dev/null | head -1)"
  echo "program: $bin; server: jackd ${mode[*]} -d dummy -r 48000 -p $period; display: Xvfb; keys: xdotool"
  echo "song: bench/gen_song.py --notes $((seconds * 4)): 16 tracks, 480 ticks per quarter, 120 bpm, $seconds s"
  echo "load average before: $load, after: $load_after"
  cpu_share "$stat_before" "$stat_after" steal
  $py -c "import sys; t=$(getconf CLK_TCK); print('stepstaff while playing: %.2f %% of a core' % (100.0 * ($cpu1 - $cpu0) / t / (($t1 - $t0) / 1e6)))"
  echo
  $py bench/playback_jack_report.py "$work/schedule.txt" "$work/capture.txt" "$work/reference.txt" \
    "$work/jackd.log" "$f6_before" "$f6_after"
} >"$work/report.txt"
cat "$work/report.txt"
if [ $save = 1 ]; then
  mkdir -p bench/results
  dest=bench/results/playback_jack-$(date -u +%Y-%m-%d)-${seconds}s.txt
  cp "$work/report.txt" "$dest"
  echo "written to $dest"
fi
