#!/usr/bin/env bash
# Takes a picture of every visible window of the built program, as a person
# would see it on an X display: starts a copy of build/korvelle under an X
# server of its own from a scratch working folder (so no configuration file
# of yours is read or written), waits for the main window, writes one PNG
# per window into OUTDIR (default build/screenshots), then ends the program
# and the server by their pids. Bounded: about a minute at most.
#
# With --first-measurement it first makes the README's first measurement as
# a person would, with the mouse: the generator on to "Korvelle Loopback" at
# full volume, the capture on from "Korvelle Loopback", the THD page
# measuring the tone; the main window's picture then shows the tone on the
# scope and the spectrum and its THD.
#   scripts/screenshot.sh [--first-measurement] [OUTDIR]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/private-x.sh"
measure=0
if [ "${1:-}" = "--first-measurement" ]; then
  measure=1
  shift
fi
exe="$root/build/korvelle"
out=${1:-"$root/build/screenshots"}
[ -x "$exe" ] || { echo "screenshot: build the program first ($exe)" >&2; exit 1; }
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (./build.sh deps installs it)" >&2; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)

cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null
  [ -n "${app:-}" ] && wait "$app" 2>/dev/null
  [ -n "${wmpid:-}" ] && kill "$wmpid" 2>/dev/null
  [ -n "${wmpid:-}" ] && wait "$wmpid" 2>/dev/null
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
  [ -n "${xpid:-}" ] && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_private_x screenshot
# The measurement moves windows as a person does on a desktop: with a
# window manager.
if [ "$measure" -eq 1 ]; then
  command -v openbox >/dev/null || { echo "screenshot: openbox is missing (./build.sh deps installs it)" >&2; exit 1; }
  openbox >/dev/null 2>&1 &
  wmpid=$!
  sleep 1
fi

copy_program "$exe" "$work"
(cd "$work" && QT_QPA_PLATFORM=xcb exec "$work/korvelle") >"$work/korvelle.log" 2>&1 &
app=$!

# The main window is mapped once its title (which names the configuration
# file) shows.
main=""
for _ in $(seq 1 150); do
  main=$(xdotool search --all --onlyvisible --pid "$app" --name "Korvelle" 2>/dev/null | head -n 1)
  [ -n "$main" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$main" ]; then
  echo "screenshot: no main window appeared; the program said:" >&2
  cat "$work/korvelle.log" >&2
  exit 1
fi
sleep 1  # let the first paint finish

# Waits for a window of the program whose title matches; prints its id.
window_named() {
  local w=""
  for _ in $(seq 1 100); do
    # (xdotool may list the main window for any name: it is left out.)
    w=$(xdotool search --all --onlyvisible --pid "$app" --name "$1" 2>/dev/null | grep -vx "${main:-none}" | head -n 1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}
# A box of the program's own that came on its own (a sound library that
# does not answer, told as the device listing ends: on a loaded machine
# later than the wait below) is read and answered, as a person would.
answer_box() {
  [ -n "$(xdotool search --all --onlyvisible --pid "$app" --name "^Korvelle$" 2>/dev/null)" ] || return 1
  xdotool key Return
  sleep 0.5
}
# Clicks at a point of a window (coordinates inside the window, from the
# fixed layouts of forms/), once no such box is in the way.
click() { answer_box; xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.5; }

# The middle of the generator's "Output Vol." slider handle, in the
# window's coordinates: the rows of its light body in the slider's column.
volume_handle() {
  import -window "$1" "$work/generator.png" 2>/dev/null || return
  convert "$work/generator.png" -crop 1x240+721+128 +repage txt:- 2>/dev/null |
    awk -F'[,:]' 'NR > 1 && /#FAFAFA|#FBFBFB/ { s += $2; n++ } END { if (n) print 128 + int(s / n) }'
}

if [ "$measure" -eq 1 ]; then
  # A box the program shows as it starts (a sound library that does not
  # answer) is read and answered first, as a person would.
  for _ in $(seq 1 60); do
    box=$(xdotool search --all --onlyvisible --pid "$app" --name "^Korvelle$" 2>/dev/null | head -n 1)
    [ -n "$box" ] && { xdotool key Return; sleep 0.5; break; }
    sleep 0.1
  done
  xdotool windowmove "$main" 0 0
  click "$main" 160 13                      # "Wave"
  gen=$(window_named "^Waveform Generator")
  [ -n "$gen" ] || { echo "screenshot: the generator did not open" >&2; exit 1; }
  xdotool windowmove "$gen" 1010 0          # beside the main window
  sleep 0.5
  click "$gen" 202 11                       # "General setup"
  click "$gen" 193 337                      # the output device list
  xdotool type --delay 50 "Korvelle"; xdotool key Return
  sleep 0.5
  xdotool windowmove "$gen" 800 730          # below it, with its "On" on the screen
  sleep 0.5
  # "Output Vol." dragged to the top (100 %), as a person drags it: from
  # its handle, wherever the handle stands.
  y=$(volume_handle "$gen")
  if [ -n "$y" ] && [ "$y" -gt 145 ]; then
    xdotool mousemove --window "$gen" 721 "$y" mousedown 1
    sleep 0.2
    xdotool mousemove --window "$gen" 721 $((y - 20)); sleep 0.1
    xdotool mousemove --window "$gen" 721 100; sleep 0.2
    xdotool mouseup 1
    sleep 0.5
  fi
  click "$gen" 717 45                       # "On"
  click "$main" 62 13                       # "Settings"
  settings=$(window_named "^Settings$")
  [ -n "$settings" ] || { echo "screenshot: Settings did not open" >&2; exit 1; }
  sleep 1                                   # let it take its place
  click "$settings" 242 11                  # page "Device"
  click "$settings" 155 47                  # the "Input device" list
  xdotool type --delay 50 "Korvelle"; xdotool key Return
  sleep 0.5
  click "$settings" 51 280                  # "OK"
  sleep 0.5
  click "$main" 18 13                       # the capture's "On"
  sleep 2
  click "$main" 823 344                     # the "THD" page
  click "$main" 770 384                     # source "Ext": the generator's tone
  click "$main" 743 414                     # "Measure"
  sleep 6
fi

n=0
for w in $(xdotool search --all --onlyvisible --pid "$app" --name "." 2>/dev/null); do
  name=$(xdotool getwindowname "$w" 2>/dev/null | tr -c 'A-Za-z0-9._-' '_' | cut -c1-40)
  file="$out/window-$n-${name:-untitled}.png"
  import -window "$w" "$file" 2>/dev/null && echo "$file"
  n=$((n + 1))
done
[ "$n" -gt 0 ] || { echo "screenshot: no window could be captured" >&2; exit 1; }
