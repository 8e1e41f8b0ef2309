#!/usr/bin/env bash
# A JACK server for one test run, on the dummy driver (no sound card needed)
# at 48000 Hz, under a server name of its own so that it meets no other
# server on the machine.
#
#   scripts/jack-test-server.sh start DIR [TAG]   starts it; prints the server name
#   scripts/jack-test-server.sh stop DIR          stops it by its pid
#
# The name is fixed for the user and TAG: JACK keeps eight server entries in
# its shared registry and frees the entry of a killed server only when a
# server of the same name starts again, so a fresh name per run would fill it
# up after the tests that kill their server.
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

case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if ! command -v jackd >/dev/null 2>&1 || ! command -v jack_lsp >/dev/null 2>&1; then
    echo "jack-test-server: jackd is not installed (scripts/install-deps.sh)" >&2
    exit 0
  fi
  name="korvelle-test-$(id -u)${3:+-$3}"
  # No realtime scheduling and no device reservation over D-Bus: a container
  # has neither.
  export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
  setsid jackd --name "$name" --no-realtime -d dummy -r 48000 -p 1024 </dev/null >"$dir/jackd.log" 2>&1 &
  echo $! > "$dir/pid"
  echo "$name" > "$dir/name"
  for _ in $(seq 1 50); do
    if JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1; then
      echo "$name"
      exit 0
    fi
    kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "jack-test-server: the JACK server did not start; see $dir/jackd.log" >&2
  kill "$(cat "$dir/pid")" 2>/dev/null
  rm -f "$dir/pid"
  exit 0
  ;;
stop)
  name=$(cat "$dir/name" 2>/dev/null)
  "$(dirname "$0")/test-server-stop.sh" "$dir"
  # What clients of a killed server leave behind.
  [ -n "$name" ] && rm -f /dev/shm/jack_sem.*_"$name"_* 2>/dev/null
  exit 0
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
