#!/usr/bin/env bash
# A JACK server for one test run, on the dummy driver (no sound card needed)
# at 48000 Hz, under a server name of its own so that it meets no other
# server on the machine.
#
#   scripts/jack-test-server.sh start DIR [TAG]   starts it; prints the server name
#   scripts/jack-test-server.sh stop DIR          stops it by its pid
#
# Each running server has a name of its own: "korvelle-test-UID[-TAG]-N",
# with N the first number no running server of this user and TAG holds, so
# test runs started at once (from other folders, other checkouts) never meet
# each other's server. The numbers are taken in turn under a lock, and are
# few and reused on purpose: JACK keeps eight server entries in its shared
# registry and frees the entry of a killed server only when a server of the
# same name starts again, so a fresh name per run would fill it up after the
# tests that kill their server.
#
# A server that was killed (the tests that kill theirs, a run ended from
# outside) leaves its entry behind, and eight dead entries would keep every
# server from starting: each start first frees the dead entries of this
# user's test servers, by starting a server under each such name (which
# takes the entry over) and ending it properly (which frees it).
#
# libjack opens a database of the user's in /dev/shm with every client and
# server, behind a lock shared between processes; a JACK process that died
# holding it leaves every later JACK client and server of the user waiting
# for good. Each call to a JACK program here is therefore bounded, and where
# the lock is held "start" starts nothing and says so in one line on stderr
# (the tests that need a server then skip), "stop" frees what it can.
#
# The tests that need it read the name from KORVELLE_TEST_JACK_SERVER and
# hand it to the JACK clients of the processes they start (JACK_DEFAULT_SERVER),
# so the rest of the run does not meet the server. When the server cannot
# start, "start" prints nothing on stdout, explains on stderr and exits 0:
# those tests then skip with that reason.
set -u

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

# No realtime scheduling and no device reservation over D-Bus: a container
# has neither. No client starts a server of its own.
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
prefix="korvelle-test-$(id -u)"

# A client of the server of the name, bounded: jack_lsp's status (124 when
# it did not come back).
lsp() { timeout 10 env JACK_DEFAULT_SERVER="$1" jack_lsp >/dev/null 2>&1; }

# Whether libjack answers at all: a client of a server that does not exist
# fails at once, unless the lock of libjack's database is held.
library_answers() {
  lsp "korvelle-no-server-$$"
  [ $? -ne 124 ] && return 0
  echo "jack-test-server: the JACK library does not answer (a JACK process that died holds the lock of" \
    "/dev/shm/jack_db-$(id -u); end every JACK program and remove that folder): the JACK tests skip" >&2
  return 1
}

# Whether a server holds the name: its process runs (stopped, or too busy
# on a loaded machine to take a client at once, it still holds the name:
# a client refused by a busy server made a running server look dead, and
# freeing its "dead" entry cut the other run off its server), or a server
# started outside these scripts takes a client (one that does not answer at
# all counts too).
answers() {
  pgrep -f "^jackd --name $1 " >/dev/null && return 0
  lsp "$1"
  [ $? -ne 1 ]
}

# Frees the registry entry a killed server of the name left behind (see
# above). Call with the lock held.
reclaim() {
  local name=$1 pid
  answers "$name" && return 0
  setsid jackd --name "$name" --no-realtime -d dummy -r 48000 -p 1024 </dev/null >/dev/null 2>&1 9>&- &
  pid=$!
  for _ in $(seq 1 600); do
    # Its own process holds the name at once; it has the entry once it
    # takes a client.
    lsp "$name"
    case $? in 0|124) break ;; esac
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
}

# The names of this user's test servers in JACK's shared registry.
registered() {
  [ -r /dev/shm/jack-shm-registry ] || return 0
  strings -n 6 /dev/shm/jack-shm-registry | sed -n "s/^jack-$(id -u):\($prefix[^:]*\):\$/\1/p"
}

# One start or stop at a time touches the names (the servers themselves
# must not hold the lock: they are started without its descriptor).
lock() {
  exec 9>"/tmp/korvelle-jack-test-$(id -u).lock"
  flock -w 300 9 || { echo "jack-test-server: another start holds the lock" >&2; exit 0; }
}

case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if ! command -v jackd >/dev/null 2>&1 || ! command -v jack_lsp >/dev/null 2>&1; then
    echo "jack-test-server: jackd is not installed (scripts/install-deps.sh)" >&2
    exit 0
  fi
  base="$prefix${3:+-$3}"
  library_answers || exit 0
  lock
  for dead in $(registered); do reclaim "$dead"; done
  for n in 0 1 2 3 4 5; do
    name="$base-$n"
    # A server answering under the name is another run's.
    answers "$name" && continue
    setsid jackd --name "$name" --no-realtime -d dummy -r 48000 -p 1024 </dev/null >"$dir/jackd.log" 2>&1 9>&- &
    pid=$!
    echo "$pid" > "$dir/pid"
    echo "$name" > "$dir/name"
    # A generous bound: a loaded machine takes seconds to start it.
    for _ in $(seq 1 600); do
      lsp "$name"
      case $? in
        0) echo "$name"; exit 0 ;;
        124) break ;;  # a client of it did not come back: it is given up on
      esac
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$dir/pid" "$dir/name"
    # One that ended at once met a server of that name that started outside
    # this script, or a full registry: the next name may do. One that ran
    # out of time is not tried again.
    kill -0 "$pid" 2>/dev/null || continue
    kill "$pid" 2>/dev/null
    break
  done
  echo "jack-test-server: the JACK server did not start; see $dir/jackd.log" >&2
  exit 0
  ;;
stop)
  name=$(cat "$dir/name" 2>/dev/null)
  "$(dirname "$0")/test-server-stop.sh" "$dir"
  [ -n "$name" ] || exit 0
  library_answers 2>/dev/null || exit 0
  # Under the lock: a server the test killed is not answering, and another
  # run's start may since have taken its name over (see above); that server
  # is left alone, its registry entry and its semaphores too. Removing the
  # semaphores under a running server's name kept every new client of it
  # out, and its run's tests found their server "not answering".
  lock
  # A server the test killed left its entry in the registry.
  registered | grep -qxF "$name" && reclaim "$name"
  # What clients of a killed server leave behind.
  answers "$name" || rm -f /dev/shm/jack_sem.*_"$name"_* 2>/dev/null
  exit 0
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
