#!/usr/bin/env bash
# Playback timing on real JACK ports: plays a dense generated song (16 tracks,
# 480 ticks per quarter, 240 beats per minute) with the program's playback
# engine through a JACK dummy server at 64- and 256-frame periods, captures it
# with jack_midi_dump -a and judges every note message against the song's
# ideal schedule. A report, not a pass/fail test.
#
#   bench/playback_jack.sh [--quick] [--seconds N] [--long N] [--periods "64 256"]
#                          [--realtime] [--async] [--build DIR] [--no-save] [--keep DIR]
#
#   --quick       only the short song (20 s) at each period
#   --seconds N   length of the short song (default 20)
#   --long N      length of the long song (default 300, the 5-minute run)
#   --realtime    run jackd with real-time threads (-R) instead of --no-realtime
#   --async       leave out -S: the server then skips a client that is late,
#                 and what it should have captured in that period is lost
#   --build DIR   the build directory holding bench/playback_jack/ (default build)
#   --no-save     print the report only; by default it is also written to
#                 bench/results/playback_jack-<UTC date>[-realtime][-async].txt
#   --keep DIR    keep each run's raw files (capture, schedule, server log) in DIR
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0 short=20 long=300 periods="64 256" rt=0 async=0 build=build save=1 keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --seconds) short=$2; shift ;;
    --long) long=$2; shift ;;
    --periods) periods=$2; shift ;;
    --realtime) rt=1 ;;
    --async) async=1 ;;
    --build) build=$2; shift ;;
    --no-save) save=0 ;;
    --keep) keep=$2; shift ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) echo "playback_jack.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

py=/usr/bin/python3
bin=$build/bench/playback_jack/playback_jack_bench
for tool in jackd jack_midi_dump jack_connect jack_lsp jack_wait; do
  command -v $tool >/dev/null || { echo "playback_jack.sh: $tool is missing (Debian package jackd2)" >&2; exit 1; }
done
if [ ! -x "$bin" ]; then
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --target playback_jack_bench -j "$(nproc)" >/dev/null
fi

work=$(mktemp -d /tmp/playback_jack.XXXXXX)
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
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$work"/. "$keep"/; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

stop() {  # stop PID: ends one process and waits for it
  kill -INT "$1" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

cpu_sample() { head -1 /proc/stat; }
cpu_share() {  # cpu_share "before" "after": user/system/idle/steal shares
  $py - "$1" "$2" <<'EOF'
import sys
a = [int(x) for x in sys.argv[1].split()[1:]]
b = [int(x) for x in sys.argv[2].split()[1:]]
d = [y - x for x, y in zip(a, b)]
tot = sum(d[:8]) or 1
print('machine during the run: user %.0f %%, system %.0f %%, idle %.0f %%, stolen by the host %.0f %%' % (
    100 * (d[0] + d[1]) / tot, 100 * (d[2] + d[5] + d[6]) / tot, 100 * (d[3] + d[4]) / tot, 100 * d[7] / tot))
EOF
}

# run LABEL PERIOD SECONDS: one server, one capture, one benchmark run.
run() {
  local label=$1 period=$2 seconds=$3
  local server="stepstaff-bench-$$-$label" dir="$work/$label"
  mkdir -p "$dir"
  local mode=(--no-realtime)
  [ $rt = 1 ] && mode=(-R)
  [ $async = 0 ] && mode+=(-S)
  export JACK_DEFAULT_SERVER=$server
  jackd -n "$server" "${mode[@]}" -d dummy -r 48000 -p "$period" >"$dir/jackd.log" 2>&1 &
  local jackd_pid=$!
  pids+=("$jackd_pid")
  jack_wait -s "$server" -w -t 10 >/dev/null || { echo "jackd did not start: $(tail -3 "$dir/jackd.log")" >&2; return 1; }

  jack_midi_dump -a bench-capture >"$dir/dump.txt" 2>"$dir/dump.err" &
  local dump_pid=$!
  pids+=("$dump_pid")
  for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -q '^bench-capture:input$' && break; sleep 0.05; done

  local before; before=$(cpu_sample)
  local load; load=$(cut -d' ' -f1-3 /proc/loadavg)
  STEPSTAFF_MIDI_API=jack "$bin" --capture bench-capture:input --out "$dir/schedule.txt" \
    --cycles "$dir/cycles.txt" --seconds "$seconds" >"$dir/bench.log" 2>&1 &
  local bench_pid=$!
  pids+=("$bench_pid")
  local port=""
  for _ in $(seq 200); do
    port=$(sed -n 's/^ready //p' "$dir/bench.log" 2>/dev/null || true)
    [ -n "$port" ] && break
    kill -0 "$bench_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$port" ]; then echo "the benchmark did not start: $(cat "$dir/bench.log")" >&2; return 1; fi
  # The board may have found the capture by itself; either way it ends connected.
  local links; links=$(jack_lsp -c "$port" 2>/dev/null || true)
  [[ $links == *bench-capture:input* ]] || jack_connect "$port" bench-capture:input || true
  if ! wait "$bench_pid"; then echo "the benchmark failed: $(cat "$dir/bench.log")" >&2; return 1; fi
  local after; after=$(cpu_sample)
  stop "$dump_pid"
  stop "$jackd_pid"
  unset JACK_DEFAULT_SERVER

  echo "load average before the run: $load; $(cpu_share "$before" "$after")"
  $py bench/playback_jack_report.py "$label" "$dir/schedule.txt" "$dir/cycles.txt" "$dir/dump.txt" \
    "$dir/jackd.log" "$work/summary.jsonl"
  echo
}

report() {
  echo "playback timing on JACK ports, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "host: $(nproc) CPUs, $(uname -sr), $(jackd --version 2>/dev/null | head -1)"
  local mode="--no-realtime"
  [ $rt = 1 ] && mode="-R"
  [ $async = 0 ] && mode="$mode -S"
  echo "server: jackd $mode -d dummy -r 48000 -p <period>; capture: jack_midi_dump -a"
  echo "song: 16 tracks, 480 ticks per quarter, 240 beats per minute (one tick 0.521 ms)"
  echo "targets: jitter p99 under 0.5 ms at both periods, nothing lost or reordered, drift under 1 ms"
  echo
  for p in $periods; do
    run "p$p-${short}s" "$p" "$short"
    [ $quick = 1 ] || run "p$p-${long}s" "$p" "$long"
  done
  $py - "$work/summary.jsonl" <<'EOF'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
print('summary                latency   jitter p50    p99  p99.9  worst (ms)  lost  reord  drift ms  CPU idle/play %')
for r in rows:
    print('  %-18s %8.3f   %10.3f %6.3f %6.3f %6.3f      %5d  %5d  %+8.3f  %5.2f / %5.2f' % (
        r['label'], r['latency_ms'], r['jitter_p50_ms'], r['jitter_p99_ms'], r['jitter_p999_ms'],
        r['jitter_max_ms'], r['lost'], r['reordered'], r['drift_ms'], r['idle_cpu'], r['play_cpu']))
ok = all(r['jitter_p99_ms'] < 0.5 and r['lost'] == 0 and r['extra'] == 0 and r['reordered'] == 0 for r in rows)
long_rows = [r for r in rows if r['song_seconds'] >= 120]
ok = ok and all(abs(r['drift_ms']) < 1.0 for r in long_rows)
print('targets: %s' % ('all met' if ok else 'not all met (see the runs above)'))
EOF
}

out=$work/report.txt
# The runs stay in this shell (not a pipeline), so the trap sees their ids.
report > >(tee "$out")
wait $! 2>/dev/null || true
if [ $save = 1 ]; then
  mkdir -p bench/results
  suffix=""
  [ $rt = 1 ] && suffix+="-realtime"
  [ $async = 1 ] && suffix+="-async"
  dest=bench/results/playback_jack-$(date -u +%Y-%m-%d)$suffix.txt
  cp "$out" "$dest"
  echo "written to $dest"
fi
