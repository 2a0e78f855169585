#!/usr/bin/env bash
# Set-up for a Debian 12 machine.
#   ./setup.sh start [letters]   install what is needed, build, start the editor
#                                in the songs folder ($STEPSTAFF_SONGS, else
#                                ~/stepstaff, made on first run)
#   ./setup.sh test              install what is needed, build, run every test
#                                (a normal build, then one with ASan + UBSan,
#                                then each fuzz target briefly when clang is there)
#   ./setup.sh build             install and build only
#   ./setup.sh packages          install what is needed only
#   ./setup.sh fuzz [SECONDS]    build the fuzz targets with clang and run each
#                                for SECONDS (600 unless told)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config git
  libsdl2-dev libpng-dev librtmidi-dev libjack-jackd2-dev libfluidsynth-dev fluid-soundfont-gm
  libgtest-dev libgmock-dev libbenchmark-dev
  unifont jackd2 xvfb xauth xdotool midicsv python3 python3-mido libx11-dev libxdamage-dev
  x11-apps clang libclang-rt-14-dev
)

# Seconds to wait for another package manager (unattended upgrades, a
# second set-up) to let go of the dpkg and list locks.
LOCK_WAIT=${STEPSTAFF_LOCK_WAIT:-600}
FUZZ_CI_SECONDS=15

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "installing: ${missing[*]}"
  local lock=(-o DPkg::Lock::Timeout=$LOCK_WAIT)
  # The option covers the dpkg lock; the list lock of an update running
  # elsewhere is waited for by trying again.
  local tries=0
  until $sudo apt-get "${lock[@]}" update; do
    tries=$((tries + 1))
    [ $tries -lt $((LOCK_WAIT / 5)) ] || { echo "apt-get update kept failing" >&2; return 1; }
    echo "apt-get update failed; trying again in 5 s (the package manager may be busy)"
    sleep 5
  done
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y --no-install-recommends \
    "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {  # build DIR [cmake options...] [--target NAME]
  local dir=$1; shift
  local opts=() target=()
  while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then target=(--target "$2"); shift 2
    else opts+=("$1"); shift; fi
  done
  cmake -S . -B "$dir" "${opts[@]}" >/dev/null
  cmake --build "$dir" -j "$(jobs)" "${target[@]}"
}

run_tests() {  # run_tests DIR
  # xvfb_only: the window tests, run by their own Xvfb entry inside the pass.
  ctest --test-dir "$1" --output-on-failure -j "$(jobs)" --timeout 600 -LE xvfb_only
}

can_fuzz() { command -v clang++ >/dev/null; }

fuzz() {  # fuzz SECONDS
  CC=clang CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTEPSTAFF_FUZZ=ON \
    --target fuzz_targets
  sh fuzz/run.sh build/fuzz "$1"
}

cmd=${1:-start}
[ $# -gt 0 ] && shift
case "$cmd" in
  start)
    install_packages
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Songs and MCONFIG.MS belong in a folder of the user's, not in the checkout.
    songs=${STEPSTAFF_SONGS:-$HOME/stepstaff}
    mkdir -p "$songs"
    bin=$PWD/build/release/stepstaff
    cd "$songs"
    exec "$bin" "$@"
    ;;
  test)
    install_packages
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests build/release
    build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DSTEPSTAFF_SANITIZE=ON -DSTEPSTAFF_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build/sanitize
    if can_fuzz; then fuzz "$FUZZ_CI_SECONDS"; else echo "no clang++: fuzz targets skipped"; fi
    ;;
  fuzz)
    install_packages
    fuzz "${1:-600}"
    ;;
  build)
    install_packages
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
  packages)
    install_packages
    ;;
  *)
    echo "usage: $0 start [letters] | test | build | packages | fuzz [seconds]" >&2
    exit 2
    ;;
esac
