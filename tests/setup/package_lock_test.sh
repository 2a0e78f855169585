#!/bin/sh
# setup.sh waits while another package manager holds the lock, instead of
# giving up at once. apt-get and dpkg-query are stand-ins on PATH: every
# package reads as missing, and apt-get behaves as Debian's does while a
# lock is held (rc 100 at once, or waiting with DPkg::Lock::Timeout).
#   package_lock_test.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/log" 2>/dev/null; exit 1; }

mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$*" >>"$work/calls"
if [ -e "$work/lock" ]; then
  case "\$*" in
    *DPkg::Lock::Timeout=*) while [ -e "$work/lock" ]; do sleep 0.1; done ;;
    *) echo "E: Could not get lock $work/lock" >&2; exit 100 ;;
  esac
fi
exit 0
STUB
chmod +x "$work/bin/"*

touch "$work/lock"
(sleep 3; rm -f "$work/lock") &
PATH="$work/bin:$PATH" STEPSTAFF_LOCK_WAIT=30 bash "$src/setup.sh" packages >"$work/log" 2>&1
rc=$?
wait
[ $rc -eq 0 ] || fail "setup.sh packages ended with $rc while the lock was held for 3 s"
grep -q "install -y" "$work/calls" || fail "no install after the lock was freed"
echo "setup waited for the package manager"
