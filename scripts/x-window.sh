# Sourced inside the Xvfb runs. program_window LOG prints the id of the
# program's window once the log says the first loop has run: the 3D display
# makes its window again while it starts, so a window found before that may be
# gone by the time the first X event is sent to it.
program_window() {
  for _ in $(seq 1 150); do
    grep -q "^First loop completed" "$1" 2>/dev/null && break
    sleep 0.1
  done
  for _ in $(seq 1 50); do
    found=$(xdotool search --onlyvisible --name "Drannoc: Vorhelm" 2>/dev/null | tail -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
  done
  return 1
}
