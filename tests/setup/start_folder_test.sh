#!/bin/sh
# ./setup.sh start runs the editor in the songs folder, never in the
# checkout: ~/stepstaff made on the first run, or STEPSTAFF_SONGS. A copy of
# setup.sh runs in a scratch checkout whose "editor" reports where it runs;
# cmake and dpkg-query are stand-ins (everything installed, nothing built).
#   start_folder_test.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/bin" "$work/checkout/build/release" "$work/home"
cp "$src/setup.sh" "$work/checkout/"
printf '#!/bin/sh\necho "install ok installed"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\necho "$(pwd) $*"\n' >"$work/checkout/build/release/stepstaff"
chmod +x "$work/bin/"* "$work/checkout/build/release/stepstaff"

out=$(cd / && PATH="$work/bin:$PATH" HOME="$work/home" bash "$work/checkout/setup.sh" start c w)
[ "$out" = "$work/home/stepstaff c w" ] || fail "the first start ran as: $out"
[ -d "$work/home/stepstaff" ] || fail "~/stepstaff was not made"

out=$(PATH="$work/bin:$PATH" HOME="$work/home" STEPSTAFF_SONGS="$work/my songs" \
  bash "$work/checkout/setup.sh" start)
[ "$out" = "$work/my songs " ] || fail "with STEPSTAFF_SONGS it ran as: $out"
echo "the editor starts in the songs folder"
