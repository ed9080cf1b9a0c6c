# Sourced by the Xvfb runs, outside and inside the X server's session.
# The roads run Debian's Python by its path, /usr/bin/python3, which
# scripts/install-deps.sh gives the modules they use: a python3 found first
# in PATH (a version manager's shim) may lack them, and a shim's own start
# cost the hot-seat road two fifths of its processor time.

# run_in_xvfb SCREEN COMMAND...: runs the command in a new Xvfb session of
# that screen ("1024x768x24") once the X server answers. A server that never
# answers is started afresh, twice at most, with what it said: a program
# started against it would otherwise find no display and no window.
# The server must not reset when its last client leaves: the question whether
# it answers is such a client, and a program connecting while the server
# regenerates (and reads its authorisation again) was refused the display.
# The command starts with the termination signals at their defaults,
# whatever the shell that started the road ignored: under nohup a hang-up is
# ignored, and a program that keeps an ignored hang-up would never end when
# a road sends it one.
run_in_xvfb() {
  screen_="$1"
  shift
  errors_=$(mktemp)
  for try_ in 1 2 3; do
    status_=0
    xvfb-run -a -e "$errors_" -s "-noreset -screen 0 $screen_" sh -c '
      for _ in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && exec env --default-signal=HUP,INT,QUIT,TERM "$@"
        sleep 0.2
      done
      echo "the X server on $DISPLAY does not answer"
      exit 75
    ' sh "$@" || status_=$?
    [ "$status_" -eq 75 ] || break
    echo "Xvfb (try $try_):"; cat "$errors_"
  done
  rm -f "$errors_"
  return "$status_"
}

# running PID: whether the process still runs (a process that ended stays
# until its parent waits for it, and kill -0 still reaches it then).
running() {
  state_=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  case "$state_" in Z*) return 1 ;; esac
  return 0
}

# program_window LOG PID prints the id of the
# program's window once the log says the first loop has run: the 3D display
# makes its window again while it starts, so a window found before that may be
# gone by the time the first X event is sent to it. It gives up early when
# the program has ended.
program_window() {
  for _ in $(seq 1 600); do
    grep -q "^First loop completed" "$1" 2>/dev/null && break
    running "$2" || return 1
    sleep 0.1
  done
  for _ in $(seq 1 100); do
    found=$(xdotool search --onlyvisible --name "Drannoc: Vorhelm" 2>/dev/null | tail -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    running "$2" || return 1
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
  if running "$pid"; then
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
