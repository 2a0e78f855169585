#!/usr/bin/env bash
# Set-up for a Debian 12 machine.
#   ./setup.sh start [letters]   install what is needed, build, start the editor
#   ./setup.sh test              install what is needed, build, run every test
#                                (a normal build, then one with ASan + UBSan)
#   ./setup.sh build             install and build only
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config git
  libsdl2-dev libpng-dev librtmidi-dev libjack-jackd2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  unifont jackd2 xvfb xauth xdotool midicsv python3 python3-mido
  x11-apps
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

run_tests() {  # run_tests DIR
  ctest --test-dir "$1" --output-on-failure -j "$(jobs)" --timeout 600
}

cmd=${1:-start}
[ $# -gt 0 ] && shift
case "$cmd" in
  start)
    install_packages
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec build/release/stepstaff "$@"
    ;;
  test)
    install_packages
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests build/release
    build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DSTEPSTAFF_SANITIZE=ON -DSTEPSTAFF_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build/sanitize
    ;;
  build)
    install_packages
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
  *)
    echo "usage: $0 start [letters] | test | build" >&2
    exit 2
    ;;
esac
