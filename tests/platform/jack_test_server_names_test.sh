#!/usr/bin/env bash
# The JACK test servers of runs started at once never meet: a server a test
# killed leaves its name free, another run's start takes the name over, and
# the stop of the killed one must leave that new server alone. Its clients
# must still connect afterwards (the stop used to remove the semaphores
# under the name, and every later client of the new server was refused).
#   jack_test_server_names_test.sh SCRIPTS_DIR
set -u
script=$1/jack-test-server.sh
command -v jackd >/dev/null && command -v jack_lsp >/dev/null || { echo "jackd is not installed"; exit 77; }
tag=names-$$
a=$(mktemp -d) b=$(mktemp -d)
cleanup() {
  "$script" stop "$b" >/dev/null 2>&1
  "$script" stop "$a" >/dev/null 2>&1
  rm -rf "$a" "$b"
}
trap cleanup EXIT
fail() { echo "jack test server names: $*" >&2; exit 1; }

first=$("$script" start "$a" "$tag")
[ -n "$first" ] || { echo "the JACK server did not start"; exit 77; }
pid=$(cat "$a/pid")
kill -KILL "$pid"
while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
second=$("$script" start "$b" "$tag")
[ -n "$second" ] || fail "no server started after the first was killed"
[ "$second" = "$first" ] || fail "the killed server's name $first was not taken again (got $second)"
"$script" stop "$a" || fail "the killed server's stop failed"
# A loaded machine may keep the server from taking a client at once; one
# whose semaphores are gone never takes one. Ten tries a second apart, a
# guard only.
takes_client() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    JACK_DEFAULT_SERVER=$1 timeout 20 jack_lsp >/dev/null 2>&1 && return 0
    sleep 1
  done
  return 1
}
takes_client "$second" || fail "after the killed server's stop, a new client of $second (the other run's server) was refused"
[ -n "$(ls /dev/shm | grep -F "jack_sem.$(id -u)_${second}_")" ] || fail "the semaphores of the running $second were removed"
"$script" stop "$b" || fail "the second server's stop failed"
JACK_DEFAULT_SERVER=$second timeout 20 jack_lsp >/dev/null 2>&1 && fail "$second still answers after its stop"
[ -z "$(ls /dev/shm | grep -F "jack_sem.$(id -u)_${second}_")" ] || fail "the semaphores of the stopped $second were left behind"
exit 0
