#!/usr/bin/env bash
# Run after the whole release tree is built ("./build.sh build" or "test"):
# "./build.sh run" must compile nothing again and show the main window within
# a minute, and the build the test command makes must then compile nothing
# either. A configuration that differs between the README's two commands
# (a compiler launcher found by one and not the other, say) recompiles every
# file, which is what this catches.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/private-x.sh

# no_compiles LOG: the log shows a build that found nothing to do.
no_compiles() {
  if grep -E '^\[[0-9]+/[0-9]+\] (Building|Linking|Generating|Automatic)' "$1"; then
    echo "check-no-rebuild: the second command built the above again" >&2
    return 1
  fi
  grep -q 'ninja: no work to do' "$1" || { echo "check-no-rebuild: no build ran" >&2; cat "$1" >&2; return 1; }
}

work=$(mktemp -d)
runpid=""
cleanup() {
  [ -n "$runpid" ] && { pkill -TERM -P "$runpid" 2>/dev/null || true; kill "$runpid" 2>/dev/null || true; }
  kill "${xpid:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_private_x check-no-rebuild
t0=$SECONDS
QT_QPA_PLATFORM=xcb ./build.sh run >"$work/run.log" 2>&1 &
runpid=$!
shown=""
while [ $((SECONDS - t0)) -lt 60 ] && kill -0 "$runpid" 2>/dev/null; do
  shown=$(xdotool search --onlyvisible --name 'Korvelle' 2>/dev/null | head -n 1 || true)
  [ -n "$shown" ] && break
  sleep 0.2
done
if [ -z "$shown" ]; then
  echo "check-no-rebuild: no main window within a minute of \"./build.sh run\"" >&2
  cat "$work/run.log" >&2
  exit 1
fi
echo "check-no-rebuild: \"./build.sh run\" showed its window after $((SECONDS - t0)) s"
# The program saves and ends on SIGTERM as a person's close does.
pkill -TERM -P "$runpid" 2>/dev/null || true
wait "$runpid" || true
runpid=""
no_compiles "$work/run.log"

./build.sh build >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
no_compiles "$work/build.log"
echo "check-no-rebuild: neither command compiled anything again"
