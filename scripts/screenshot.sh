#!/usr/bin/env bash
# Takes a picture of every visible window of the built program, as a person
# would see it on an X display: starts build/korvelle under an X server of its
# own from a scratch working folder (so no configuration file of yours is
# read or written), waits for the main window, writes one PNG per window
# into OUTDIR (default build/screenshots), then ends the program and the
# server by their pids. Bounded: about 30 s at most.
#   scripts/screenshot.sh [OUTDIR]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$root/build/korvelle"
out=${1:-"$root/build/screenshots"}
[ -x "$exe" ] || { echo "screenshot: build the program first ($exe)" >&2; exit 1; }
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (./build.sh deps installs it)" >&2; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
fdfile=$(mktemp)

cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null
  [ -n "${app:-}" ] && wait "$app" 2>/dev/null
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
  [ -n "${xpid:-}" ] && wait "$xpid" 2>/dev/null
  rm -rf "$work" "$fdfile"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xpid=$!
display=""
for _ in $(seq 1 100); do
  display=$(tr -dc '0-9' <"$fdfile")
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { echo "screenshot: the X server did not start" >&2; exit 1; }
export DISPLAY=":$display"

(cd "$work" && QT_QPA_PLATFORM=xcb exec "$exe") >"$work/korvelle.log" 2>&1 &
app=$!

# The main window is mapped once its title (which names the configuration
# file) shows.
main=""
for _ in $(seq 1 150); do
  main=$(xdotool search --onlyvisible --pid "$app" --name "Korvelle" 2>/dev/null | head -n 1)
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

n=0
for w in $(xdotool search --onlyvisible --pid "$app" --name "." 2>/dev/null); do
  name=$(xdotool getwindowname "$w" 2>/dev/null | tr -c 'A-Za-z0-9._-' '_' | cut -c1-40)
  file="$out/window-$n-${name:-untitled}.png"
  import -window "$w" "$file" 2>/dev/null && echo "$file"
  n=$((n + 1))
done
[ "$n" -gt 0 ] || { echo "screenshot: no window could be captured" >&2; exit 1; }
