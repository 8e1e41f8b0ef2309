#!/usr/bin/env bash
# The X server wrapper of the window tests: listing a program's cases needs
# no X server at all, and a server that fails to start is started again, so
# that one failed start under load decides no test.
#   run_on_xvfb_test.sh WRAPPER
set -u
wrapper=${1:?the wrapper to test}
real_xvfb=$(command -v Xvfb) || { echo "no Xvfb here"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1: expected [$2], got [$3]"
    failed=1
  fi
}

# The program under the wrapper tells where it ran.
cat >"$work/program" <<'PROG'
#!/usr/bin/env bash
if [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
  echo "display ${DISPLAY} not reachable"; exit 3
fi
echo "platform=${QT_QPA_PLATFORM:-} display=${DISPLAY:+set} args=$*"
PROG
chmod +x "$work/program"

# fake_xvfb N: an Xvfb that fails its first N starts, then is the real one.
fake_xvfb() {
  mkdir -p "$work/bin$1"
  cat >"$work/bin$1/Xvfb" <<FAKE
#!/usr/bin/env bash
n=\$(cat "$work/starts$1" 2>/dev/null || echo 0)
echo \$((n + 1)) >"$work/starts$1"
[ "\$n" -ge $1 ] || exit 1
exec "$real_xvfb" "\$@"
FAKE
  chmod +x "$work/bin$1/Xvfb"
  echo "$work/bin$1"
}

# No server can start: the listing goes on without one.
bin=$(fake_xvfb 99)
out=$(PATH="$bin:$PATH" "$wrapper" "$work/program" --gtest_list_tests 2>&1)
check "listing without an X server" "0 platform=offscreen display= args=--gtest_list_tests" "$? $out"
check "no X server started for the listing" "" "$(cat "$work/starts99" 2>/dev/null)"

# Two starts fail, the third runs the program on its server.
bin=$(fake_xvfb 2)
out=$(PATH="$bin:$PATH" "$wrapper" "$work/program" --gtest_filter=A.B 2>/dev/null)
check "third start runs the program" "0 platform=xcb display=set args=--gtest_filter=A.B" "$? $out"
check "starts made" "3" "$(cat "$work/starts2")"

# Every start fails: the wrapper says so and fails, after three starts.
bin=$(fake_xvfb 99)
rm -f "$work/starts99"
err=$(PATH="$bin:$PATH" "$wrapper" "$work/program" 2>&1 >/dev/null)
status=$?
check "no server at all fails" "1" "$status"
check "the failure is said" "run-on-xvfb: the X server did not start" "$(echo "$err" | tail -n 1)"
check "starts made before giving up" "3" "$(cat "$work/starts99")"
exit $failed
