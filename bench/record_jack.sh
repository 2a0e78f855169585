#!/usr/bin/env bash
# Real-time recording timing on real JACK ports: an outside JACK client plays
# a known rhythm (quarters, sixteenths, chords, a legato run) at 120 beats per
# minute into the program's record command through a JACK dummy server, at
# Division 480 and 24; every recorded note's onset and gate is judged against
# what was played, and the metronome clicks against the beat grid. A report,
# not a pass/fail test; about a minute.
#
#   bench/record_jack.sh [--cycles N] [--period FRAMES] [--realtime] [--build DIR] [--no-save]
#
#   --cycles N     four-bar cycles of the rhythm (default 2, 16 s)
#   --period N     the server's period in frames (default 256)
#   --realtime     run jackd with real-time threads (-R) instead of --no-realtime
#   --build DIR    the build directory (default build)
#   --no-save      print only; by default also written to
#                  bench/results/record_jack-<UTC date>[-realtime].txt
set -euo pipefail
cd "$(dirname "$0")/.."
bench_name=record_jack.sh
source bench/jack_bench_lib.sh

cycles=2 period=256 rt=0 build=build save=1
while [ $# -gt 0 ]; do
  case "$1" in
    --cycles) cycles=$2; shift ;;
    --period) period=$2; shift ;;
    --realtime) rt=1 ;;
    --build) build=$2; shift ;;
    --no-save) save=0 ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) echo "record_jack.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

py=/usr/bin/python3
dir_bin=$build/bench/record_jack
bench_need "Debian package jackd2" jackd jack_lsp
if [ ! -x "$dir_bin/record_jack_bench" ] || [ ! -x "$dir_bin/rhythm_player" ]; then
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --target record_jack_bench rhythm_player -j 8 >/dev/null
fi

bench_begin record_jack

# run DIVISION: one server, the recorder, the player.
run() {
  local division=$1 server="stepstaff-rec-$$-$1" d="$work/d$1"
  mkdir -p "$d"
  local mode=(--no-realtime)
  [ $rt = 1 ] && mode=(-R)
  export JACK_DEFAULT_SERVER=$server
  bench_jackd "$d/jackd.log" 48000 "$period" "${mode[@]}" -S || fail "jackd did not start: $(tail -3 "$d/jackd.log")"
  local lead=2 seconds=$((cycles * 8 + 5))
  local load; load=$(bench_load)
  local before; before=$(cpu_sample)
  STEPSTAFF_MIDI_API=jack "$dir_bin/record_jack_bench" --division "$division" --seconds "$seconds" \
    --out "$d/records.txt" >"$d/bench.log" 2>&1 &
  local bench_pid=$!
  pids+=("$bench_pid")
  wait_for 10 grep -q '^ready' "$d/bench.log" || fail "the recorder did not start: $(cat "$d/bench.log")"
  local in_port out_port
  in_port=$(jack_lsp 2>/dev/null | grep -m1 '^stepstaff[^:]*:midi_in$')
  out_port=$(jack_lsp 2>/dev/null | grep -m1 '^stepstaff[^:]*:midi_out$')
  "$dir_bin/rhythm_player" "$in_port" "$out_port" "$cycles" "$lead" "$d/player.txt" >"$d/player.log" 2>&1 &
  local player_pid=$!
  pids+=("$player_pid")
  wait "$player_pid" || fail "the player failed: $(cat "$d/player.log")"
  wait "$bench_pid" || fail "the recorder failed: $(cat "$d/bench.log")"
  local after; after=$(cpu_sample)
  bench_stop "$jackd_pid"
  unset JACK_DEFAULT_SERVER
  echo "load average before the run: $load; $(cpu_share "$before" "$after")"
  $py bench/record_jack_report.py "Division $division" "$d/player.txt" "$d/records.txt"
  echo
}

report() {
  echo "real-time recording timing on JACK ports, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "host: $(nproc) CPUs, $(uname -sr), $(jackd --version 2>/dev/null | head -1)"
  local mode="--no-realtime"
  [ $rt = 1 ] && mode="-R"
  echo "server: jackd $mode -S -d dummy -r 48000 -p $period; player and click capture: bench/record_jack/rhythm_player"
  echo "rhythm: $cycles x (4 quarters, 16 sixteenths, two 3-note chords, 8 legato eighths) at 120 beats per minute"
  echo "errors: onsets against the played times less their median offset; gates against the held times"
  echo
  run 480
  run 24
}

out=$work/report.txt
report > >(tee "$out")
wait $! 2>/dev/null || true
if [ $save = 1 ]; then
  mkdir -p bench/results
  suffix=""
  [ $rt = 1 ] && suffix="-realtime"
  dest=bench/results/record_jack-$(date -u +%Y-%m-%d)$suffix.txt
  cp "$out" "$dest"
  echo "written to $dest"
fi
