#!/usr/bin/env bash
# Runs one program (a GUI test) on an X server of its own: Xvfb picks a free
# display itself (-displayfd), so test programs may run in parallel. The
# server is ended by its pid whatever the program does.
set -u
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
xpid=$!
# Wait (bounded) until the server has written its display number.
display=""
for _ in $(seq 1 200); do
  display=$(tr -dc '0-9' <"$fdfile")
  [ -n "$display" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.05
done
rm -f "$fdfile"
if [ -z "$display" ]; then
  kill "$xpid" 2>/dev/null
  echo "run-on-xvfb: the X server did not start" >&2
  exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $status
