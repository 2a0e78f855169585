#!/bin/sh
# Runs a command with a /dev/shm of its own. libjack keeps a registry of
# servers there with room for only a few, and servers that other runs left
# behind can fill it; a test's own JACK server then starts in an empty one.
# Without mount namespaces the command runs as it is.
for how in "unshare -m" "unshare -r -m"; do
  if $how true 2>/dev/null; then
    exec $how sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm 2>/dev/null; exec "$@"' sh "$@"
  fi
done
exec "$@"
