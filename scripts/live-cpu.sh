#!/usr/bin/env bash
# The live cost of the built program: its share of one processor while it
# captures, measured over a fixed time on an X server of its own.
#
#   scripts/live-cpu.sh [jack|loopback] [--exe PATH] [--seconds N] [--tag TAG]
#                       [--perf FILE]
#
# jack (the default): a private JACK dummy server at 48000 Hz
# (scripts/jack-test-server.sh) carries a known two-tone signal
# (jack_simple_client: 240 Hz on its first output, 720 Hz on its second)
# into the program, which captures through the "system" device at 4096
# points, 48000 Hz, "A and B", Hanning. When jaaa is installed it runs beside
# the program on the same server and signal over the same interval, and the
# ratio of the two shares is printed.
# loopback: the default configuration on the virtual loopback.
# --tag names the JACK server (scripts/jack-test-server.sh) apart from other
# runs on the machine (default: live).
# --perf records the program's profile over the measured interval into FILE
# (perf, 999 Hz, DWARF call graphs); the share printed then includes what
# the recording costs the program.
#
# The program runs from a scratch folder with a configuration of its own, so
# no configuration of yours is read or written. Shares are processor time
# (user + system, all threads) over wall-clock time, in percent of one core;
# the load average is printed beside them because other work on the machine
# changes the figures.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/private-x.sh"
mode=jack
exe="$root/build/korvelle"
seconds=20
tag=live
perfdata=""
while [ $# -gt 0 ]; do
  case "$1" in
  jack | loopback) mode=$1 ;;
  --exe) exe=$2; shift ;;
  --seconds) seconds=$2; shift ;;
  --tag) tag=$2; shift ;;
  --perf) perfdata=$2; shift ;;
  *) echo "usage: $0 [jack|loopback] [--exe PATH] [--seconds N] [--tag TAG] [--perf FILE]" >&2; exit 2 ;;
  esac
  shift
done
[ -x "$exe" ] || { echo "live-cpu: build the program first ($exe)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "live-cpu: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
if [ "$mode" = jack ]; then
  for tool in jackd jack_lsp jack_connect jack_simple_client; do
    command -v "$tool" >/dev/null || { echo "live-cpu: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
  done
fi

work=$(mktemp -d)
pids=()
cleanup() {
  local i p
  # Last started first: the program ends (and saves) while its X server and
  # sound server still run; one that does not end in 10 s is killed.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[$i]}
    kill "$p" 2>/dev/null || continue
    for _ in $(seq 1 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  [ "$mode" = jack ] && "$root/scripts/jack-test-server.sh" stop "$work/jack"
  rm -rf "$work"
}
trap cleanup EXIT

# The processor time of a process and its threads, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

start_private_x live-cpu
pids+=("$xpid")

# The configuration written here lies beside the copy that runs.
copy_program "$exe" "$work"
if [ "$mode" = jack ]; then
  server=$("$root/scripts/jack-test-server.sh" start "$work/jack" "$tag")
  [ -n "$server" ] || { echo "live-cpu: no JACK server" >&2; exit 1; }
  export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1
  cat >"$work/korvelle.INI" <<'EOF'
[Device]
Points=6
Sampling=48000
Device=1
DeviceName=system
[Feature]
Channel=2
SmoothWindow=1
EOF
  jack_simple_client >/dev/null 2>&1 &
  pids+=($!)
fi

(cd "$work" && QT_QPA_PLATFORM=xcb exec ./korvelle) >"$work/korvelle.log" 2>&1 &
app=$!
pids+=($app)
main=""
for _ in $(seq 1 300); do
  main=$(xdotool search --onlyvisible --name "Korvelle" 2>/dev/null | head -n 1)
  [ -n "$main" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
[ -n "$main" ] || { echo "live-cpu: no main window appeared" >&2; cat "$work/korvelle.log" >&2; exit 1; }
sleep 2  # the device list and the first paint
# "On" is the first button of the tool bar.
xdotool mousemove --window "$main" 18 10 click 1
sleep 2

if [ "$mode" = jack ]; then
  # The input ports of the clients whose names match (or, with -v, do not
  # match) the pattern get the tone, its two outputs in turn.
  connect_inputs() {
    local port i=0
    for port in $(jack_lsp -p 2>/dev/null | awk '/^[^ \t]/ { name = $0 } /input/ && name !~ /^system:/ { print name }' |
      grep -v '^simple:' | grep "$@"); do
      i=$((i + 1))
      jack_connect "simple:output_$(((i - 1) % 2 + 1))" "$port" 2>/dev/null
    done
    echo "$i"
  }
  n=$(connect_inputs -v '^jaaa')
  echo "program inputs fed with the tone: $n"
  [ "$n" -gt 0 ] || echo "live-cpu: the program has no JACK input port; it may capture through ALSA's plug-in" >&2
  if command -v jaaa >/dev/null; then
    jaaa -J -s "$server" >/dev/null 2>&1 &
    jaaa_pid=$!
    pids+=($jaaa_pid)
    sleep 2
    connect_inputs '^jaaa' >/dev/null
  fi
fi

sleep 3  # past the start
load=$(cut -d' ' -f1-3 /proc/loadavg)
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N)
k0=$(ticks "$app")
[ -n "${jaaa_pid:-}" ] && j0=$(ticks "$jaaa_pid")
if [ -n "$perfdata" ]; then
  perf record -q -F 999 --call-graph dwarf,16384 -p "$app" -o "$perfdata" -- sleep "$seconds" >/dev/null 2>&1
else
  sleep "$seconds"
fi
k1=$(ticks "$app")
[ -n "${jaaa_pid:-}" ] && j1=$(ticks "$jaaa_pid")
t1=$(date +%s.%N)
kill -0 "$app" 2>/dev/null || { echo "live-cpu: the program ended during the measurement" >&2; exit 1; }
title=$(xdotool getwindowname "$main" 2>/dev/null)

echo "mode: $mode   load average before: $load   after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window: $title"
awk -v k="$((k1 - k0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v j="${j1:-0}" -v j0="${j0:-0}" -v jaaa="${jaaa_pid:-}" '
  BEGIN {
    wall = t1 - t0
    ks = 100 * k / hz / wall
    printf "korvelle: %.2f %% of a core over %.1f s\n", ks, wall
    if (jaaa != "") {
      js = 100 * (j - j0) / hz / wall
      printf "jaaa:     %.2f %% of a core\n", js
      if (js > 0) printf "ratio:    %.2f\n", ks / js
    }
  }'
