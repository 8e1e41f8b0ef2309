#!/usr/bin/env bash
# Stops the sound server of one test run by the pid its start script left in
# DIR/pid (scripts/pulse-test-server.sh, scripts/jack-test-server.sh): lets a
# stopped one go on, asks it to end, and kills it after three seconds.
#
#   scripts/test-server-stop.sh DIR
set -u
dir=${1:?usage: $0 DIR}
if [ -s "$dir/pid" ]; then
  pid=$(cat "$dir/pid")
  kill -CONT "$pid" 2>/dev/null
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  rm -f "$dir/pid"
fi
exit 0
