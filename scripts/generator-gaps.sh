#!/usr/bin/env bash
# Plays the generator (3 Hz left, 997 Hz right, 48000 Hz, 16 bits) on the
# ALSA "pulse" device of a private PulseAudio null sink for SECONDS (default
# 20), records the sink's monitor with parec at the same time, finds the gaps
# in the recording (scripts/find-sine-gaps.py) and prints them beside what
# the generator window showed ("Lost: N") and the streaming thread's debug
# counters. --load runs stress-ng on every processor meanwhile, with the
# program held to two of them. Not part of the tests: the figures depend on
# the machine's load.
#
#   scripts/generator-gaps.sh [--load] [SECONDS] [BUILD_DIR]
#
# KEEP_RECORDING=FILE keeps the recording (16-bit stereo at 48000 Hz), and
# KEEP_SERVER_LOG=FILE the sound server's log; PULSE_TEST_LOG_LEVEL=debug
# makes that log name each time our stream ran dry in the server
# ("Implicit underrun of 'ALSA Playback'") and each reconnection.
# PROGRAM_CPUS (default 0,1) and LOAD_CPUS (default every processor) choose
# the processors of the program and of stress-ng, on a machine where some
# are kept free for other work; LOAD_WORKERS (default one per processor of
# the load) how many processes stress-ng runs. PROBE_HOLD_MS=N holds
# the output's callback (the sound server's client thread) once for N ms
# halfway through, as a loaded machine does (longer than the sound
# server's buffer, it makes a gap).
set -euo pipefail
load=0
if [ "${1:-}" = "--load" ]; then
  load=1
  shift
fi
seconds=${1:-20}
build=${2:-build}
cd "$(dirname "$0")/.."
cmake --build "$build" --target probe_generator_gaps >/dev/null

dir=$(mktemp -d /tmp/korvelle-gaps-XXXXXX)
parec_pid=""
stress_pid=""
cleanup() {
  [ -n "$parec_pid" ] && kill "$parec_pid" 2>/dev/null || true
  [ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  ./scripts/pulse-test-server.sh stop "$dir/pulse" >/dev/null 2>&1 || true
  if [ -n "${KEEP_RECORDING:-}" ] && [ -f "$dir/recording.raw" ]; then cp "$dir/recording.raw" "$KEEP_RECORDING"; fi
  if [ -n "${KEEP_SERVER_LOG:-}" ] && [ -f "$dir/pulse/pulse.log" ]; then cp "$dir/pulse/pulse.log" "$KEEP_SERVER_LOG"; fi
  rm -rf "$dir"
}
trap cleanup EXIT
PULSE_SERVER=$(./scripts/pulse-test-server.sh start "$dir/pulse")
[ -n "$PULSE_SERVER" ] || { echo "no sound server could start" >&2; exit 2; }
export PULSE_SERVER

# The recorder runs at a real-time priority where that is allowed, so that
# the load does not make gaps of its own in the recording.
rt=()
if chrt -f 20 true 2>/dev/null; then rt=(chrt -f 20); fi
"${rt[@]}" parec --device=korvelle_test.monitor --format=s16le --rate=48000 --channels=2 --raw \
  --latency-msec=100 >"$dir/recording.raw" &
parec_pid=$!
if [ "$load" = 1 ]; then
  load_cpus=${LOAD_CPUS:-0-$(($(nproc) - 1))}
  taskset -c "$load_cpus" stress-ng --cpu "${LOAD_WORKERS:-$(taskset -c "$load_cpus" nproc)}" --timeout "$((seconds + 15))s" --quiet &
  stress_pid=$!
  sleep 1
fi
program_cpus=${PROGRAM_CPUS:-0,1}
echo "== the program$([ "$load" = 1 ] && echo " (processors $program_cpus, stress-ng on ${load_cpus})")"
taskset -c "$program_cpus" "$build/tests/generator/probe_generator_gaps" "$seconds" 3 997 | tee "$dir/probe.txt"
sleep 1
# A recorder that ended before the program is told, not taken for a clean
# recording: what it recorded is still searched, but the figures are short.
recorder_ended=0
kill "$parec_pid" 2>/dev/null || recorder_ended=1
wait "$parec_pid" 2>/dev/null || true
parec_pid=""
echo "== the recording"
if [ "$recorder_ended" = 1 ]; then
  echo "the recorder ended before the program: the recording is incomplete and its figures are not comparable"
fi
/usr/bin/python3 scripts/find-sine-gaps.py "$dir/recording.raw" 3 997
