#!/bin/sh
# Starts the program in a real window under Xvfb and, with X input events
# only, opens the tutorial menu from the intro screen, starts the first
# lesson by key "1", closes its first note with the note's button and
# presses the Marines button the lesson points at, which leads on to the
# deployment screen. Checks the log for the screens.
# Usage: scripts/xvfb-tutorial.sh [BUILD_DIR] [DISPLAY_TYPE] [SCREENSHOT.png]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
display_type="${2:-DIRECTDRAW_2D}"
shot="${3:-}"
[ -z "$shot" ] || shot="$(cd "$(dirname "$shot")" && pwd)/$(basename "$shot")"
. scripts/program-copy.sh
program_copy "$build" 640 480 "$display_type"
log="$work/VorhelmDocs/DVX.log"

run_in_xvfb 1024x768x24 sh -c '
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  [ -z "$3" ] || export DVX_SCREENSHOT="$3"
  log="$2"
  cd "$1"
  ./dvx &
  pid=$!
  # The window stands at (10, 10) without a window manager; the pointer is
  # moved in screen coordinates, 5 below a button'"'"'s top edge.
  x0=10
  y0=10
  . "$4/scripts/x-window.sh"
  find_window
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # "Tutorial" stands 156 right of and 21 above the middle.
  xdotool mousemove $((x0 + 476)) $((y0 + 224)) click 1
  wait_for_screen "Tutorial Menu"
  sleep 0.5
  find_window
  xdotool key 1
  # The lesson'"'"'s battle is computed before the race choice shows.
  wait_for_screen "Choose Race Screen"
  sleep 1
  find_window
  # The note'"'"'s button, 88 above the middle, then the Marines button the
  # lesson rings, 210 left of and 152 below the middle.
  xdotool mousemove $((x0 + 320)) $((y0 + 157)) click 1
  sleep 0.6
  xdotool mousemove $((x0 + 110)) $((y0 + 397)) click 1
  wait_for_screen "Deployment Screen"
  sleep 0.5
  kill -TERM $pid
  wait $pid
' sh "$work" "$log" "$shot" "$PWD"

for screen in "Tutorial Menu" "Choose Race Screen" "Deployment Screen"; do
  grep -q "^Screen shown: $screen$" "$log" || { echo "the screen \"$screen\" was never shown:"; cat "$log"; exit 1; }
done
if grep -q "^Tutorial 1, direction" "$log"; then
  echo "the lesson's directions held:"
  grep "^Tutorial 1, direction" "$log"
  exit 1
fi
echo "Xvfb tutorial run ($display_type): ok"
