#!/usr/bin/env bash
# Runs a command with a /dev/shm of its own, where the system lets this user
# make a mount namespace (as root), else as it is. The test runs go through
# it: libjack keeps a database of the user's in /dev/shm behind a lock shared
# between processes, which every JACK client and server opens (every test
# program that lists the sound devices has one), and a process of the run
# killed while it held that lock (a test ended at its time-out, a server or
# a client a test kills or stops) would leave every JACK program of the user
# on the machine waiting for good. In a /dev/shm of its own the run leaves
# nothing there for the machine, meets no lock the machine's own JACK
# programs left held, and what it made goes when its last process ends.
#   scripts/own-shm.sh COMMAND [ARGS...]
set -u
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
if [ -z "${KORVELLE_OWN_SHM:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null 2>&1 &&
  unshare --mount --propagation private true 2>/dev/null; then
  exec unshare --mount --propagation private env KORVELLE_OWN_SHM=1 sh -c '
    mount -t tmpfs -o mode=1777 korvelle-shm /dev/shm ||
      echo "own-shm: /dev/shm could not be made the run'"'"'s own; it is the machine'"'"'s" >&2
    exec "$@"' own-shm "$@"
fi
exec "$@"
