#!/usr/bin/env bash
# Captures from the ALSA "pulse" device for SECONDS (default 60) at 48 kHz and
# prints the frames lost; exits 1 when any were. Uses the server in
# PULSE_SERVER, or starts the test server for the run. Not part of the tests.
#
#   scripts/pulse-soak.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
seconds=${1:-60}
build=${2:-build}
cd "$(dirname "$0")/.."
cmake --build "$build" --target soak_pulse_capture >/dev/null
own=""
if [ -z "${PULSE_SERVER:-}" ]; then
  own=$(mktemp -d /tmp/korvelle-soak-pulse-XXXXXX)
  PULSE_SERVER=$(./scripts/pulse-test-server.sh start "$own")
  [ -n "$PULSE_SERVER" ] || { echo "no sound server could start" >&2; exit 2; }
  export PULSE_SERVER
  trap './scripts/pulse-test-server.sh stop "$own"; rm -rf "$own"' EXIT
fi
"$build/tests/platform/soak_pulse_capture" "$seconds"
