#!/bin/sh
# Runs each fuzz target for SECONDS, starting from its seeds in tests/fuzz/.
# The corpus a run grows and any crashing input stay in BUILD_DIR (out of
# git); a crash, a leak or a timeout fails the run.
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
set -u
build=$1
seconds=$2
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
targets=${*:-"smf_reader sim_script midi_framer midi_receive_ring ins_file"}
failed=""
for t in $targets; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  echo "fuzzing $t for ${seconds}s"
  # The grown corpus comes first: new inputs are written there, never to the seeds.
  if ! "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$src/tests/fuzz/$t" \
      >"$build/$t.log" 2>&1; then
    tail -n 60 "$build/$t.log"
    echo "FAIL: $t; inputs in $crashes, log $build/$t.log"
    failed="$failed $t"
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$t.log" | tail -n 1
  fi
done
[ -z "$failed" ] || { echo "fuzz targets that failed:$failed"; exit 1; }
echo "fuzz targets passed"
