#!/usr/bin/env bash
# Runs one program (a GUI test) on an X server of its own: Xvfb picks a free
# display itself (-displayfd), so test programs may run in parallel. The
# server is ended by its pid whatever the program does.
# KORVELLE_XVFB_SCREEN gives the screen's size and depth (WxHxD) where a test
# is run at a person's screen size.
set -u
# Listing a program's cases (ctest asks for them before its first case runs)
# shows no window: it needs no X server, and no server that fails to start
# under load may take every case of the program with it.
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then
    QT_QPA_PLATFORM=offscreen exec "$@"
  fi
done
# start_server: starts Xvfb and sets xpid and display; false when it has not
# written its display number within a minute (a guard only: a heavily
# loaded machine held a starting server past ten seconds).
start_server() {
  local fdfile deadline
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${KORVELLE_XVFB_SCREEN:-1600x1200x24}" -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
  xpid=$!
  display=""
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    display=$(tr -dc '0-9' <"$fdfile")
    [ -n "$display" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$fdfile"
  if [ -z "$display" ]; then
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    return 1
  fi
}
# A server that did not start (a display number taken between its choice
# and its claim, a machine too loaded to start it in time) is started again:
# no single start decides the test.
started_server=false
for try in 1 2 3; do
  if start_server; then
    started_server=true
    break
  fi
  echo "run-on-xvfb: the X server did not start (try $try of 3)" >&2
done
if ! $started_server; then
  echo "run-on-xvfb: the X server did not start" >&2
  exit 1
fi
# The first key a test presses (xdotool, through the XTEST extension) would
# make the server switch its keyboard to XTEST's own and announce a new
# keymap; a window manager then lets go of all its key bindings and takes
# them again, and a key pressed meanwhile reaches the window instead (a
# window manager's close key, say). One key pressed now, before any client
# is there, makes that switch once and for all.
if command -v xdotool >/dev/null 2>&1; then
  DISPLAY=":$display" xdotool key shift >/dev/null 2>&1
fi
# A window manager where the test asks for one (KORVELLE_XVFB_WM=openbox, or
# a test program whose name ends in "_wm", built from a *_wm_test.cpp):
# frames, stacking and focus as a person's desktop has them. Wait (bounded)
# until it manages windows, so the test's first window is managed: Openbox
# claims the screen (_NET_SUPPORTING_WM_CHECK) before its start-up ends, and
# a window mapped in between was left unmapped and unmanaged (a message box
# test waited for its box to show, 5 times in 30 runs), so Openbox is asked
# to run a command once it has started, and that is waited for.
# The program may come after a debugger's arguments (gdb --args ...): every
# argument is looked at, so a window test under the debugger is framed too.
for arg in "$@"; do
  case "${arg##*/}" in *_wm) KORVELLE_XVFB_WM=${KORVELLE_XVFB_WM:-openbox} ;; esac
done
wmpid=""
if [ -n "${KORVELLE_XVFB_WM:-}" ] && command -v "$KORVELLE_XVFB_WM" >/dev/null 2>&1; then
  started=$(mktemp -u)
  startup=()
  [ "${KORVELLE_XVFB_WM##*/}" = openbox ] && startup=(--startup "touch $started")
  DISPLAY=":$display" "$KORVELLE_XVFB_WM" "${startup[@]}" >/dev/null 2>&1 &
  wmpid=$!
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if [ ${#startup[@]} -gt 0 ]; then
      [ -e "$started" ] && break
    elif DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      break
    fi
    kill -0 "$wmpid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$started"
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
[ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $status
