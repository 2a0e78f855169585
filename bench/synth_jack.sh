#!/usr/bin/env bash
# The built-in synthesizer on a real JACK server: stepstaff started under
# Xvfb with no output setting, on a JACK dummy server (256 frames at 48 kHz),
# finds no MIDI port and plays through its audio ports stepstaff:out_l/out_r.
# An outside client records stepstaff:out_l and stepstaff:midi_out together.
#
#  1. clicks: a woodblock every 250 ms for SECONDS; each sound's onset in the
#     audio is compared with the frame the MIDI port carries its note-on
#     (the MIDI schedule): median, p99, and the spacing of the onsets.
#  2. dense: 16 tracks of eighth notes; the process's CPU while playing
#     through the synthesizer, against idle, and against the same song sent
#     to a MIDI port instead (STEPSTAFF_MIDI_OUT=synthcap), as % of one core.
#
#   bench/synth_jack.sh [SECONDS]      (default 20)
#
# Writes bench/results/synth_jack-DATE.txt (or $STEPSTAFF_BENCH_OUT). A report,
# not a pass/fail test. STEPSTAFF_BIN names the program (default
# build/release/stepstaff, built if needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bench_name=synth_jack
source bench/jack_bench_lib.sh
bench_private_shm "$@"

seconds=${1:-20}
period=256 rate=48000
bench_begin synth_jack
server="stepstaff-synth-$$"
bench_stepstaff_bin
bench_client synth_capture jack "the capture client"

export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
unset STEPSTAFF_MIDI_API STEPSTAFF_MIDI_IN STEPSTAFF_MIDI_OUT STEPSTAFF_SOUNDFONT
load_before=$(bench_load)
bench_jackd "$work/jackd.log" "$rate" "$period" --no-realtime || fail "the JACK server did not start (see $work/jackd.log)"
bench_xvfb
/usr/bin/python3 bench/synth_jack_songs.py "$work" "$seconds"
tick=$(getconf CLK_TCK)

# run NAME SONG FIRST|AFTER [VAR=VALUE...]: plays SONG from the start-up selector with f6
# and writes NAME/cap.* (capture), NAME/cpu (idle and playing, % of a core)
# and NAME/ports (what stepstaff:out_l is connected to).
run() {
  local name=$1 song=$2 order=$3; shift 3
  local dir=$work/$name cap
  mkdir -p "$dir/song"
  cp "$work/$song" "$dir/song/"
  # Started first, the capture's MIDI port is one stepstaff finds and connects
  # its output to; started after, stepstaff has found none.
  if [ "$order" = first ]; then start_capture "$dir"; cap=$capture_pid; fi
  (cd "$dir/song" && env STEPSTAFF_SCALE=1 "$@" "$bin" >"$dir/stepstaff.log" 2>&1) &
  local sub=$!
  pids+=($sub)
  wait_for 20 sh -c 'jack_lsp | grep -q "^stepstaff:midi_out$"' || fail "$name: stepstaff's ports did not appear"
  local pid
  pid=$(pgrep -P "$sub" -x stepstaff || echo "$sub")
  if [ "$order" = after ]; then start_capture "$dir"; cap=$capture_pid; fi
  sleep 0.5
  jack_lsp -c stepstaff:out_l >"$dir/ports" 2>&1 || echo "(no port stepstaff:out_l)" >"$dir/ports"
  local window
  window=$(xdotool search --sync --name '^stepstaff$' | head -n1)
  sleep 1
  xdotool windowfocus --sync "$window" key Down key Down key Return
  sleep 2
  local t0 t1 t2
  t0=$(cpu_ticks "$pid"); sleep 5; t1=$(cpu_ticks "$pid")
  xdotool key F6
  sleep 1
  t1b=$(cpu_ticks "$pid")
  local play=$((seconds > 12 ? 10 : seconds - 2))
  sleep "$play"
  t2=$(cpu_ticks "$pid")
  sleep $((seconds - play))
  xdotool key F6
  sleep 2
  echo "idle $(((t1 - t0) * 10000 / (5 * tick))) playing $(((t2 - t1b) * 10000 / (play * tick)))" >"$dir/cpu"
  kill -TERM "$cap"; wait "$cap" 2>/dev/null || true
  kill -TERM "$pid" 2>/dev/null || true; wait "$sub" 2>/dev/null || true
}

start_capture() {
  "$work/synth_capture" "$1/cap" >"$1/capture.out" 2>&1 &
  capture_pid=$!
  pids+=($capture_pid)
  wait_for 10 grep -q ready "$1/capture.out" || fail "the capture client did not start"
}

say "clicks: $seconds s of onsets"
run clicks clicks.mid after
say "dense: 16 tracks through the synthesizer"
run dense dense.mid after
say "dense: 16 tracks to a MIDI port, for comparison"
run dense_midi dense.mid first STEPSTAFF_MIDI_OUT=synthcap
load_after=$(bench_load)

out=${STEPSTAFF_BENCH_OUT:-bench/results/synth_jack-$(date -u +%Y-%m-%d).txt}
mkdir -p "$(dirname "$out")"
{
  echo "built-in synthesizer on JACK ports, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "host: $(nproc) CPUs, $(uname -sr); server: jackd --no-realtime -d dummy -r $rate -p $period"
  echo "load average before $load_before, after $load_after"
  echo "stepstaff (no output setting) said: $(grep 'MIDI out' "$work/clicks/stepstaff.log" | head -n1)"
  echo "stepstaff:out_l connections: $(tr '\n' ' ' <"$work/clicks/ports")"
  echo "the comparison run said: $(grep 'MIDI out' "$work/dense_midi/stepstaff.log" | head -n1)"
  /usr/bin/python3 bench/synth_jack_report.py "$work" "$seconds"
} >"$work/report"
cp "$work/report" "$out"
cat "$out"
