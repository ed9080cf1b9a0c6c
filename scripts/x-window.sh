# Sourced inside the Xvfb runs. program_window LOG PID prints the id of the
# program's window once the log says the first loop has run: the 3D display
# makes its window again while it starts, so a window found before that may be
# gone by the time the first X event is sent to it. It gives up early when
# the program has ended.
program_window() {
  for _ in $(seq 1 600); do
    grep -q "^First loop completed" "$1" 2>/dev/null && break
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  for _ in $(seq 1 100); do
    found=$(xdotool search --onlyvisible --name "Drannoc: Vorhelm" 2>/dev/null | tail -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# find_window sets $window to the program's window, or stops the program
# ($pid) and ends the run with what tells why: whether the program still ran,
# the windows the X server knows, and the program's log. The caller sets $log
# and $pid.
find_window() {
  window=$(program_window "$log" "$pid") && return 0
  if kill -0 "$pid" 2>/dev/null; then
    echo "no window: the program runs but shows no window named \"Drannoc: Vorhelm\""
    kill "$pid"
  else
    wait "$pid"; status=$?
    echo "no window: the program ended with status $status"
  fi
  echo "windows:"; xdotool search --name "" getwindowname %@ 2>/dev/null | head -n 20
  echo "log:"; cat "$log" 2>/dev/null
  exit 1
}

# wait_for_screen NAME [TRIES]: waits up to TRIES fifths of a second
# (default 50) for the log to say the screen is shown. A screen that never
# shows is told by the checks after the run, with the whole log.
wait_for_screen() {
  for _ in $(seq 1 "${2:-50}"); do
    grep -q "^Screen shown: $1$" "$log" && return 0
    sleep 0.2
  done
  return 0
}
