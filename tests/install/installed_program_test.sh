#!/usr/bin/env bash
# The program as a desktop user gets it: installed into a staging root
# (DESTDIR) from the build folder, started from an unrelated working folder
# with a fresh home, by the user running the tests (root in CI). The
# program's folder stays writable, as /usr/bin is to root: an installed
# program keeps its configuration in the user's folder all the same. The
# test opens the main window's help from its context menu, ends the program
# with SIGTERM as a desktop logout does, and checks: a clean exit, the help
# topic found in the installed data folder, the title naming the user's
# configuration file, that file written, nothing written beside the program
# or into the working folder. Runs on an X server of its own
# (run-on-xvfb.sh).
#   installed_program_test.sh BUILD_DIR
set -u
build=$1
fail() {
  echo "installed program: $*" >&2
  [ -f "$tmp/log" ] && cat "$tmp/log" >&2
  # What was on the screen: a dialog in the way shows here.
  command -v xwininfo >/dev/null && xwininfo -root -tree >&2
  exit 1
}

tmp=$(mktemp -d)
chmod 755 "$tmp"
app=""
cleanup() {
  [ -n "$app" ] && kill -9 "$app" 2>/dev/null
  chmod -R u+w "$tmp" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 || fail "cmake --install failed: $(cat "$tmp/install.log")"
exe="$tmp/root/usr/bin/korvelle"
[ -x "$exe" ] || fail "no executable at $exe"
for f in usr/share/korvelle/Help/MainWindow.rtf usr/share/korvelle/WaveForm/Example.fun \
         usr/share/applications/korvelle.desktop usr/share/icons/hicolor/scalable/apps/korvelle.svg \
         usr/share/icons/hicolor/48x48/apps/korvelle.png usr/share/icons/hicolor/256x256/apps/korvelle.png \
         usr/share/metainfo/io.korvelle.Korvelle.metainfo.xml; do
  [ -f "$tmp/root/$f" ] || fail "not installed: /$f"
done

mkdir -p "$tmp/home" "$tmp/work"
chmod 755 "$tmp/root/usr/bin"
config="$tmp/home/.config/korvelle/korvelle.INI"

# KORVELLE_TRACE_HELP makes the program name the file of every help topic
# it shows, so the test sees where the topic came from.
(cd "$tmp/work" && exec env -i PATH=/usr/bin:/bin HOME="$tmp/home" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
   KORVELLE_TRACE_HELP=1 ${PULSE_SERVER:+PULSE_SERVER="$PULSE_SERVER"} ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
   "$exe") >"$tmp/log" 2>&1 &
app=$!

main=""
for _ in $(seq 1 600); do
  # By the main window's own title: on a first start the output device's
  # check shows a window of the program's before it.
  main=$(xdotool search --onlyvisible --pid "$app" --name "^KL -- Korvelle" 2>/dev/null | head -n 1)
  [ -n "$main" ] && break
  kill -0 "$app" 2>/dev/null || fail "the installed program ended at start"
  sleep 0.1
done
[ -n "$main" ] || fail "no main window appeared"
title=$(xdotool getwindowname "$main")
case "$title" in
  *"[Ini = $config]"*) ;;
  *) fail "the title does not name the user's configuration: $title" ;;
esac

# Context menu of the main window: its second entry is "Help". On a loaded
# machine the menu may not be up when the keys arrive: the whole gesture is
# tried again until the viewer has read its topic.
help=""
visible() { xdotool search --onlyvisible --pid "$app" "" 2>/dev/null | wc -l; }
for attempt in 1 2 3 4 5 6; do
  # Found again each time: a window the start replaces is gone.
  main=$(xdotool search --onlyvisible --pid "$app" --name "^KL -- Korvelle" 2>/dev/null | tail -n 1)
  [ -n "$main" ] || { sleep 1; continue; }
  # The window may go between the search and this question (a loaded
  # machine): then there is no size, and the gesture is tried again.
  unset WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$main" 2>/dev/null)"
  [ -n "${WIDTH:-}" ] && [ -n "${HEIGHT:-}" ] || { sleep 1; continue; }
  before=$(visible)
  xdotool mousemove --window "$main" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
  # The keys go to the menu only once it is up: wait for its window.
  for _ in $(seq 1 50); do
    [ "$(visible)" -gt "$before" ] && break
    sleep 0.1
  done
  sleep 0.5
  xdotool key Down Down Return
  for _ in $(seq 1 100); do
    help=$(xdotool search --onlyvisible --pid "$app" --name "Quick Help" 2>/dev/null | head -n 1)
    [ -n "$help" ] && grep -q "^help: " "$tmp/log" && break 2
    sleep 0.1
  done
  xdotool key Escape
done
[ -n "$help" ] && grep -q "^help: " "$tmp/log" || fail "the help viewer did not open"

kill -TERM "$app"
for _ in $(seq 1 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not end on SIGTERM"
wait "$app"
status=$?
app=""
[ "$status" -eq 0 ] || fail "exit status $status"

grep -q "help: $tmp/root/usr/share/korvelle/Help/MainWindow.rtf" "$tmp/log" ||
  fail "the help topic was not read from the installed data folder (the program showed: $(grep "^help: " "$tmp/log" | tr '\n' ' '))"
[ -s "$config" ] || fail "no configuration at $config (files: $(find "$tmp" -newer "$exe" -type f ! -path "*/root/usr/share/*"))"
grep -q "^\[Device\]" "$config" || fail "the configuration has no [Device] section"
extra=$(find "$tmp/root/usr/bin" "$tmp/work" -mindepth 1 ! -name korvelle)
[ -z "$extra" ] || fail "files written beside the program or into the working folder: $extra"
echo "installed program: started, showed its help from the installed data folder, saved $config, ended cleanly"
