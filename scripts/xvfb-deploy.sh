#!/bin/sh
# Starts the program in a real window under Xvfb and, with X input events
# only, starts a hot-seat game from the intro screen: the set-up screen's
# continue button, the marines by key "1", then clicks about the middle of the
# window (where the camera shows the player's deployment area) until a unit
# stands there. Checks the log for the screens and the placement.
# Usage: scripts/xvfb-deploy.sh [BUILD_DIR] [DISPLAY_TYPE] [SCREENSHOT.png]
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
  # Without a window manager the window stands where the settings put it
  # (10, 10), and the pointer is moved in screen coordinates: the 3D
  # display may make its window afresh when a battle starts, so the window
  # is looked up again before each step only to see that it is there.
  x0=10
  y0=10
  . "$4/scripts/x-window.sh"
  find_window
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # "Hot-seat Game" stands 156 right of and 4 below the middle.
  xdotool mousemove $((x0 + 476)) $((y0 + 249)) click 1
  sleep 1
  find_window
  # "Continue" on the set-up screen, 90 left of and 150 below the middle;
  # the first turn is computed before the race choice shows.
  xdotool mousemove $((x0 + 230)) $((y0 + 395)) click 1
  wait_for_screen "Choose Race Screen"
  sleep 0.5
  find_window
  xdotool key 1
  wait_for_screen "Deployment Screen" 25
  sleep 0.5
  find_window
  # About the middle of the map, above the unit panel: the first click on
  # one of the squares of player 1 places the unit under the cursor.
  for offset in "0 0" "32 16" "-32 16" "32 -16" "-32 -16" "0 32" "64 0" "-64 0" "0 -32" "64 32" "-64 32"; do
    dx=${offset% *}
    dy=${offset#* }
    xdotool mousemove $((x0 + 320 + dx)) $((y0 + 200 + dy)) click 1
    sleep 0.4
    grep -q "^Unit deployed: " "$log" && break
  done
  # The preview follows the mouse away from the placed unit.
  xdotool mousemove $((x0 + 420)) $((y0 + 160))
  sleep 0.5
  kill -TERM $pid
  wait $pid
' sh "$work" "$log" "$shot" "$PWD"

grep -q "^Screen shown: Scenario Screen$" "$log" || { echo "the set-up screen was never shown:"; cat "$log"; exit 1; }
grep -q "^Screen shown: Deployment Screen$" "$log" || { echo "the deployment screen was never shown:"; cat "$log"; exit 1; }
grep -q "^Unit deployed: " "$log" || { echo "no unit was placed:"; cat "$log"; exit 1; }
grep "^Unit deployed: " "$log"
echo "Xvfb deployment run ($display_type): ok"
