#!/usr/bin/env bash
# A PulseAudio daemon for one test run, with a null sink at 48000 Hz stereo
# as the default sink and its monitor as the default source, so that what is
# played to the ALSA "pulse" device comes back on the capture side.
#
#   scripts/pulse-test-server.sh start DIR   starts it; prints the PULSE_SERVER value
#   scripts/pulse-test-server.sh stop DIR    stops it by its pid
#
# DIR holds the daemon's files (configuration, socket, pid, log). When the
# daemon cannot start, "start" prints nothing on stdout, explains on stderr
# and exits 0: the tests that need the server then skip with that reason.
# PULSE_TEST_SINK_ARGS adds arguments to the null sink's, e.g. "norewinds=1":
# the sink then never renders again a stretch its monitor already passed on,
# so a recording of the monitor keeps all the data a stream wrote late after
# it ran dry (with rewinds the sink renders that data in place of silence
# the monitor has already passed on, and the recording loses it).
set -u

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

case "$cmd" in
start)
  # A folder that cannot be made must not leave the daemon's files in "/".
  if ! mkdir -p "$dir/runtime" "$dir/state" 2>/dev/null || ! dir=$(cd "$dir" && pwd) || [ -z "$dir" ]; then
    echo "pulse-test-server: cannot make the folder $2" >&2
    exit 0
  fi
  if ! command -v pulseaudio >/dev/null 2>&1; then
    echo "pulse-test-server: pulseaudio is not installed (scripts/install-deps.sh)" >&2
    exit 0
  fi
  # A daemon that a killed run of this checkout left in DIR would keep the
  # new one from starting, and every sound-server test would skip: it is
  # ended first (only if the pid is still that daemon's).
  if [ -s "$dir/pid" ] && tr '\0' ' ' <"/proc/$(cat "$dir/pid")/cmdline" 2>/dev/null | grep -qF "$dir/server.pa"; then
    "$(dirname "$0")/test-server-stop.sh" "$dir"
  fi
  cat > "$dir/server.pa" <<PA
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
load-module module-null-sink sink_name=korvelle_test rate=48000 channels=2 format=s16le ${PULSE_TEST_SINK_ARGS:-}
set-default-sink korvelle_test
set-default-source korvelle_test.monitor
PA
  # The daemon's own files stay in DIR, away from any user session.
  export XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state"
  export HOME="$dir/state"
  unset PULSE_SERVER
  # The daemon's parent returns once the daemon is ready or has failed; its
  # socket and pid file are waited for up to a minute, a guard only (a loaded
  # machine takes seconds), so that a slow start is never taken for none.
  # PULSE_TEST_LOG_LEVEL (error, warn, notice, info, debug) makes the log
  # say more, e.g. each stream's underruns at "debug".
  if ! pulseaudio --daemonize=yes --exit-idle-time=-1 -n -F "$dir/server.pa" \
    --use-pid-file=yes --system=no --disallow-exit=no --log-target=file:"$dir/pulse.log" \
    ${PULSE_TEST_LOG_LEVEL:+--log-level="$PULSE_TEST_LOG_LEVEL" --log-time=yes} \
    >>"$dir/pulse.log" 2>&1; then
    echo "pulse-test-server: the PulseAudio daemon did not start; see $dir/pulse.log" >&2
    exit 0
  fi
  for _ in $(seq 1 600); do
    if [ -S "$dir/native" ] && [ -s "$dir/runtime/pid" ]; then
      cp "$dir/runtime/pid" "$dir/pid"
      echo "unix:$dir/native"
      exit 0
    fi
    sleep 0.1
  done
  echo "pulse-test-server: the PulseAudio daemon did not start; see $dir/pulse.log" >&2
  exit 0
  ;;
stop)
  exec "$(dirname "$0")/test-server-stop.sh" "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
