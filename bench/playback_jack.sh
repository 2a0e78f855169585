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
for tool in jackd jack_lsp jack_connect jack_wait Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "playback_jack.sh: $tool is missing (Debian packages jackd2, xvfb, xdotool)" >&2; exit 1; }
done
clients=$build/bench/playback_jack
if [ ! -x "$build/stepstaff" ] || [ ! -x "$clients/playback_capture" ] || [ ! -x "$clients/playback_reference" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target stepstaff playback_capture playback_reference -j 8 >/dev/null
fi
bin=$(realpath "${bin:-$build/stepstaff}")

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
  exec 7>&- 2>/dev/null || true
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$work"/. "$keep"/; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

stop() {  # stop PID [SIGNAL]: ends one process and waits for it
  kill -"${2:-INT}" "$1" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
wait_line() {  # wait_line FILE TEXT: up to 10 s for TEXT in FILE
  for _ in $(seq 200); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  echo "playback_jack.sh: no '$2' in $1: $(tail -3 "$1" 2>/dev/null)" >&2
  return 1
}
mono_us() { $py -c 'import time; print(time.monotonic_ns() // 1000)'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The song: four notes a second on each of 16 tracks.
mkdir -p "$work/songs"
$py bench/gen_song.py "$work/songs/bench.mid" --notes $((seconds * 4)) --schedule "$work/schedule.txt"

# The display.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_line "$work/display" '[0-9]'
export DISPLAY=:$(head -1 "$work/display")

# The server.
export JACK_DEFAULT_SERVER=stepstaff-playback-$$ JACK_NO_AUDIO_RESERVATION=1
mode=(--no-realtime)
[ $rt = 1 ] && mode=(-R)
[ $async = 0 ] && mode+=(-S)
jackd -n "$JACK_DEFAULT_SERVER" "${mode[@]}" -d dummy -r 48000 -p "$period" >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 >/dev/null 2>&1 || { echo "jackd did not start: $(tail -3 "$work/jackd.log")" >&2; exit 1; }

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
[ -n "$window" ] || { echo "no window of stepstaff's found: $(cat "$work/stepstaff.log")" >&2; exit 1; }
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
load=$(cut -d' ' -f1-3 /proc/loadavg)
stat_before=$(head -1 /proc/stat)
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
stat_after=$(head -1 /proc/stat)
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
kill -0 "$prog_pid" 2>/dev/null || { echo "stepstaff ended during the run: $(cat "$work/stepstaff.log")" >&2; exit 1; }
stop "$ref_pid"
stop "$capture_pid"
stop "$prog_pid" TERM
jack_pid=${pids[1]}
stop "$jack_pid" TERM

{
  echo "playback through JACK of the stepstaff binary and two reference players, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "host: $(nproc) CPUs, $(uname -sr), $(jackd --version 2>/dev/null | head -1)"
  echo "program: $bin; server: jackd ${mode[*]} -d dummy -r 48000 -p $period; display: Xvfb; keys: xdotool"
  echo "song: bench/gen_song.py --notes $((seconds * 4)): 16 tracks, 480 ticks per quarter, 120 bpm, $seconds s"
  echo "load average before: $load, after: $load_after"
  $py - "$stat_before" "$stat_after" <<'EOF'
import sys
a = [int(x) for x in sys.argv[1].split()[1:]]
b = [int(x) for x in sys.argv[2].split()[1:]]
d = [y - x for x, y in zip(a, b)]
tot = sum(d[:8]) or 1
print('machine during the run: user %.0f %%, system %.0f %%, idle %.0f %%, stolen by the host %.0f %%' % (
    100 * (d[0] + d[1]) / tot, 100 * (d[2] + d[5] + d[6]) / tot, 100 * (d[3] + d[4]) / tot, 100 * d[7] / tot))
EOF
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
