# Shell shared by the JACK benchmarks (bench/*_jack.sh, step_entry_latency.sh).
# Sourced from the source tree's root after `cd`, with bench_name set to the
# prefix of the script's messages. Sets root to that folder.
# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034  # bench_name comes from the script; jack_mode goes to it
root=$PWD

say() { echo "$bench_name: $*" >&2; }
fail() { say "$*"; exit 1; }

# bench_private_shm "$@": libjack keeps a table of only eight servers in
# /dev/shm, and a server that was killed hard stays in it: on a shared machine
# the table fills and jackd says "Too many servers already active". Where a
# private mount namespace can be had, the script runs again with a /dev/shm
# of its own (STEPSTAFF_BENCH_SHARED_SHM=1 keeps the system's).
bench_private_shm() {
  if [ -z "${STEPSTAFF_BENCH_PRIVATE_SHM:-}" ] && [ "${STEPSTAFF_BENCH_SHARED_SHM:-}" != 1 ]; then
    export STEPSTAFF_BENCH_PRIVATE_SHM=1
    exec tests/support/private_shm.sh "$BASH" "$root/bench/${0##*/}" "$@"
  fi
}

# bench_begin NAME: the work folder /tmp/NAME.XXXXXX and the list of started
# processes (pids), both undone on exit, on success or failure.
bench_begin() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  pids=()
  trap bench_cleanup EXIT
  trap 'exit 130' INT TERM
}

# bench_stop PID [SIGNAL [TENTHS]]: ends one process (INT, then KILL after
# TENTHS tenths of a second, default 50) and waits for it.
bench_stop() {
  kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null || true; return 0; }
  kill -"${2:-INT}" "$1" 2>/dev/null || true
  local n
  for ((n = 0; n < ${3:-50}; n++)); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Every process started is stopped by its own id, the last started first; a
# script's bench_on_exit, if it has one, runs before the work folder goes
# (KEEP_WORK=1 keeps it).
bench_cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do bench_stop "${pids[i]}" TERM 10; done
  if declare -F bench_on_exit >/dev/null; then bench_on_exit || true; fi
  if [ -n "${KEEP_WORK:-}" ]; then say "kept $work"; else rm -rf "$work"; fi
}

# wait_for SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds.
wait_for() {
  local tries=$(($1 * 10)); shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# bench_need PACKAGES TOOL...: fails naming the first TOOL missing.
bench_need() {
  local packages=$1 tool; shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing ($packages)"
  done
}

# bench_stepstaff_bin: bin is STEPSTAFF_BIN, or build/release/stepstaff built
# if needed.
bench_stepstaff_bin() {
  bin=${STEPSTAFF_BIN:-}
  if [ -z "$bin" ]; then
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build/release -j 8 --target stepstaff >/dev/null
    bin=$root/build/release/stepstaff
  fi
  [ -x "$bin" ] || fail "no program at $bin"
}

# bench_client NAME PKG-CONFIG-MODULES WHAT: builds bench/NAME.cpp into the
# work folder.
bench_client() {
  # shellcheck disable=SC2046  # the flags are words
  g++ -std=c++20 -O2 -Wall -Wextra -o "$work/$1" "bench/$1.cpp" \
    $(pkg-config --cflags --libs $2) || fail "cannot build $3"
}

bench_load() { cut -d' ' -f1-3 /proc/loadavg; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu_sample() { head -1 /proc/stat; }
# cpu_share BEFORE AFTER [steal]: the machine's time between two cpu_samples;
# with steal, also the part the host took.
cpu_share() {
  /usr/bin/python3 - "$1" "$2" "${3:-}" <<'PY'
import sys
a = [int(x) for x in sys.argv[1].split()[1:]]
b = [int(x) for x in sys.argv[2].split()[1:]]
d = [y - x for x, y in zip(a, b)]
tot = sum(d[:8]) or 1
line = 'machine during the run: user %.0f %%, system %.0f %%, idle %.0f %%' % (
    100 * (d[0] + d[1]) / tot, 100 * (d[2] + d[5] + d[6]) / tot, 100 * (d[3] + d[4]) / tot)
if sys.argv[3]:
    line += ', stolen by the host %.0f %%' % (100 * d[7] / tot)
print(line)
PY
}

# bench_jackd LOG RATE PERIOD OPTION...: a dummy server named
# $JACK_DEFAULT_SERVER with OPTIONs (-R, -S...), its id in jackd_pid; fails
# (returns 1) when it does not answer within 10 s.
bench_jackd() {
  local log=$1 rate=$2 period=$3; shift 3
  jackd -n "$JACK_DEFAULT_SERVER" "$@" -d dummy -r "$rate" -p "$period" >"$log" 2>&1 &
  jackd_pid=$!
  pids+=("$jackd_pid")
  wait_for 10 env JACK_NO_START_SERVER=1 jack_lsp
}

# bench_jackd_rt LOG RATE PERIOD OPTION...: as bench_jackd with -R where the
# machine grants real-time threads, else with --no-realtime; jack_mode says
# which. Fails when neither starts.
bench_jackd_rt() {
  if bench_jackd "$1" "$2" "$3" -R "${@:4}" && ! grep -qi "cannot use real-time\|cannot lock down" "$1"; then
    jack_mode=-R
    return 0
  fi
  bench_stop "$jackd_pid" TERM 10
  jack_mode=--no-realtime
  bench_jackd "$1" "$2" "$3" --no-realtime "${@:4}" || fail "the JACK server did not start (see $1)"
}

# bench_xvfb: an Xvfb display of 1280x1024 in DISPLAY.
bench_xvfb() {
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for 10 grep -q . "$work/display" || fail "Xvfb did not start"
  DISPLAY=:$(head -n1 "$work/display")
  export DISPLAY
}
