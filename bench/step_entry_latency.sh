#!/usr/bin/env bash
# Step-entry latency on the real machine: from a chord's last note-off at
# stepstaff's JACK input to the first new picture presented after it.
#
#   bench/step_entry_latency.sh [COUNT [INTERVAL_MS [HOLD_MS]]]
#
# Starts its own JACK server (dummy driver, no real-time), an Xvfb display
# and stepstaff with STEPSTAFF_TRACE on, cancels the start-up file selector,
# then plays COUNT triads (default 200) from an outside JACK client, one every
# INTERVAL_MS (300), each held HOLD_MS (80). Writes the figures to
# bench/results/step_entry_latency-DATE.txt (or $STEPSTAFF_BENCH_OUT) and
# stops everything it started.
#
# Settings: STEPSTAFF_BIN (default: build/release/stepstaff, built if needed),
# JACK_PERIOD (256 frames), JACK_RATE (48000 Hz), TARGET_MS (50).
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
# settle SECONDS: waits until the trace has had no new frame for SECONDS.
settle() {
  local last="" now
  for _ in $(seq 100); do
    now=$(grep -c '^frame' "$work/trace" || true)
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
  cmake --build build/release -j "$(nproc)" --target stepstaff >/dev/null
  bin=$root/build/release/stepstaff
fi
[ -x "$bin" ] || fail "no program at $bin"
g++ -std=c++20 -O2 -Wall -Wextra -o "$work/jack_chord_sender" bench/jack_chord_sender.cpp \
  $(pkg-config --cflags --libs jack) || fail "cannot build the JACK sender"

export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

jackd -n "$server" --no-realtime -d dummy -r "$rate" -p "$period" >"$work/jackd.log" 2>&1 &
pids+=($!)
wait_for 10 jack_lsp || fail "the JACK server did not start (see $work/jackd.log)"

Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 grep -q . "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

mkdir "$work/song"
(cd "$work/song" && STEPSTAFF_MIDI_API=jack STEPSTAFF_TRACE="$work/trace" STEPSTAFF_SCALE=1 \
  exec "$bin" >"$work/stepstaff.log" 2>&1) &
stepstaff_pid=$!
pids+=($stepstaff_pid)
wait_for 20 sh -c 'jack_lsp | grep -q "^stepstaff:midi_in$"' || fail "stepstaff's JACK ports did not appear"
wait_for 20 test -s "$work/trace" || fail "stepstaff presented nothing"
settle 1 || fail "the start-up screen never settled"

# The start-up file selector: ESC cancels it, leaving an empty song.
window=$(xdotool search --sync --name '^stepstaff$' | head -n1)
frames_before=$(grep -c '^frame' "$work/trace")
xdotool windowfocus --sync "$window" key Escape
wait_for 5 sh -c "[ \$(grep -c '^frame' '$work/trace') -gt $frames_before ]" || fail "ESC did not close the file selector"
settle 1 || fail "the staff page never settled"
: >"$work/trace.start"
frames_idle=$(grep -c '^frame' "$work/trace")

say "playing $count chords, one every $interval_ms ms (JACK period $period frames at $rate Hz)"
"$work/jack_chord_sender" stepstaff:midi_in "$count" "$interval_ms" "$hold_ms" >"$work/sent" 2>"$work/sender.log" ||
  fail "the sender failed: $(cat "$work/sender.log")"
sleep 1
# STEPSTAFF_BENCH_SHOT=FILE.xwd keeps a picture of the display at the end, to
# see the chords went in (xwd from x11-apps).
if [ -n "${STEPSTAFF_BENCH_SHOT:-}" ]; then xwd -root -silent >"$STEPSTAFF_BENCH_SHOT" || true; fi
kill -TERM "$stepstaff_pid"
wait "$stepstaff_pid" 2>/dev/null || true
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

out=${STEPSTAFF_BENCH_OUT:-bench/results/step_entry_latency-$(date -u +%Y-%m-%d).txt}
mkdir -p "$(dirname "$out")"
/usr/bin/python3 - "$work/sent" "$work/trace" "$frames_idle" "$target_ms" >"$work/report" <<'PY'
import sys

sent_path, trace_path, frames_idle, target_ms = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
sent = {"on": {}, "off": {}, "again": {}}
for line in open(sent_path):
    kind, i, ns = line.split()
    sent[kind][int(i)] = int(ns)
presses, releases, frames = [], [], []  # note bytes delivered, changed frames shown
for line in open(trace_path):
    parts = line.split()
    if len(parts) != 3:
        continue
    if parts[0] == "midi" and parts[2] in ("80", "90"):
        (releases if parts[2] == "80" else presses).append(int(parts[1]))
    elif parts[0] == "frame":
        frames.append(int(parts[1]))
frames = frames[frames_idle:]  # only those after the staff page settled

def between(times, t0, t1):
    return [x for x in times if t0 < x < t1]

shown, delivered, drawn, extra = [], [], [], 0
lost = not_drawn = 0
for i, off in sorted(sent["off"].items()):
    again = sent["again"].get(i, off + 10**10)
    nxt = sent["on"].get(i + 1, off + 10**10)
    arrived = between(releases, off, again)
    if not arrived or not between(presses, sent["on"][i], off):
        lost += 1  # dropped by the JACK server (a late period): not a figure of the program
        continue
    after = between(frames, off, nxt)
    if not after:
        not_drawn += 1
        continue
    shown.append((after[0] - off) / 1e6)
    delivered.append((arrived[-1] - off) / 1e6)
    drawn.append((after[0] - arrived[-1]) / 1e6)
    extra += len(after) > 1

def pct(values, p):
    s = sorted(values)
    return s[max(0, -(-len(s) * p // 100) - 1)]

def row(name, values):
    if not values:
        return f"{name:<34} (none)"
    return (f"{name:<34} median {pct(values, 50):6.2f}  p90 {pct(values, 90):6.2f}  "
            f"p99 {pct(values, 99):6.2f}  worst {max(values):6.2f}  ms")

print(f"chords played {len(sent['off'])}; measured {len(shown)}; "
      f"dropped by JACK, not counted {lost}; delivered but not drawn {not_drawn}")
print(f"chords with more than one new frame before the next chord: {extra}")
print()
print(row("note-off at input -> frame shown", shown))
print(row("  note-off at input -> bytes in", delivered))
print(row("  last byte in -> frame shown", drawn))
print()
if shown:
    med = pct(shown, 50)
    verdict = "met" if med < target_ms and not_drawn == 0 else "NOT met"
    print(f"target: median under {target_ms:g} ms: {verdict} (median {med:.2f} ms)")
else:
    print("target: nothing was drawn: NOT met")
PY
{
  echo "step-entry latency, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "program: ${bin#"$root"/} ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'))"
  echo "machine: $(nproc) cores, load average before $load_before, after $load_after"
  echo "JACK: dummy driver, $period frames at $rate Hz, no real-time; Xvfb $DISPLAY; window scale 1"
  echo "chords: $count triads, one every $interval_ms ms, held $hold_ms ms (note-offs sent again halfway to the next)"
  echo "$(grep period "$work/sender.log" || true)"
  echo
  cat "$work/report"
} | tee "$out"
say "written to $out"
