# Shell functions shared by the scripts that run the built program on an X
# server of their own. Source it; it defines:
#
#   start_private_x NAME
#     starts Xvfb (1600x1200, 24 bits, no TCP) on a free display, sets xpid
#     to its pid and exports DISPLAY; on failure says so as NAME and exits.
#   copy_program EXE FOLDER
#     copies the program into the scratch folder: a program keeps its
#     configuration file beside itself, so no configuration of yours is read
#     or written.

start_private_x() {
  local name=$1 fdfile display=""
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 1 100); do
    display=$(tr -dc '0-9' <"$fdfile")
    [ -n "$display" ] && break
    sleep 0.1
  done
  rm -f "$fdfile"
  [ -n "$display" ] || { kill "$xpid" 2>/dev/null; echo "$name: the X server did not start" >&2; exit 1; }
  export DISPLAY=":$display"
}

copy_program() {
  cp "$1" "$2/korvelle"
}
