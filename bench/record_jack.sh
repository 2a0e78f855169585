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
for tool in jackd jack_lsp jack_wait; do
  command -v $tool >/dev/null || { echo "record_jack.sh: $tool is missing (Debian package jackd2)" >&2; exit 1; }
done
if [ ! -x "$dir_bin/record_jack_bench" ] || [ ! -x "$dir_bin/rhythm_player" ]; then
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --target record_jack_bench rhythm_player -j 8 >/dev/null
fi

work=$(mktemp -d /tmp/record_jack.XXXXXX)
pids=()
# Every process started here is stopped by its own id, on success or failure.
cleanup() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[i]}
    kill -0 "$p" 2>/dev/null || continue
    kill -TERM "$p" 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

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

# run DIVISION: one server, the recorder, the player.
run() {
  local division=$1 server="stepstaff-rec-$$-$1" d="$work/d$1"
  mkdir -p "$d"
  local mode=(--no-realtime)
  [ $rt = 1 ] && mode=(-R)
  export JACK_DEFAULT_SERVER=$server
  jackd -n "$server" "${mode[@]}" -S -d dummy -r 48000 -p "$period" >"$d/jackd.log" 2>&1 &
  local jackd_pid=$!
  pids+=("$jackd_pid")
  jack_wait -s "$server" -w -t 10 >/dev/null || { echo "jackd did not start: $(tail -3 "$d/jackd.log")" >&2; return 1; }
  local lead=2 seconds=$((cycles * 8 + 5))
  local load; load=$(cut -d' ' -f1-3 /proc/loadavg)
  local before; before=$(cpu_sample)
  STEPSTAFF_MIDI_API=jack "$dir_bin/record_jack_bench" --division "$division" --seconds "$seconds" \
    --out "$d/records.txt" >"$d/bench.log" 2>&1 &
  local bench_pid=$!
  pids+=("$bench_pid")
  for _ in $(seq 200); do grep -q '^ready' "$d/bench.log" 2>/dev/null && break; sleep 0.05; done
  grep -q '^ready' "$d/bench.log" || { echo "the recorder did not start: $(cat "$d/bench.log")" >&2; return 1; }
  local in_port out_port
  in_port=$(jack_lsp 2>/dev/null | grep -m1 '^stepstaff[^:]*:midi_in$')
  out_port=$(jack_lsp 2>/dev/null | grep -m1 '^stepstaff[^:]*:midi_out$')
  "$dir_bin/rhythm_player" "$in_port" "$out_port" "$cycles" "$lead" "$d/player.txt" >"$d/player.log" 2>&1 &
  local player_pid=$!
  pids+=("$player_pid")
  wait "$player_pid" || { echo "the player failed: $(cat "$d/player.log")" >&2; return 1; }
  wait "$bench_pid" || { echo "the recorder failed: $(cat "$d/bench.log")" >&2; return 1; }
  local after; after=$(cpu_sample)
  kill -INT "$jackd_pid" 2>/dev/null || true
  wait "$jackd_pid" 2>/dev/null || true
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
