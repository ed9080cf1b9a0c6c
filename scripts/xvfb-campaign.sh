#!/bin/sh
# Starts the program in a real window under Xvfb and, with X input events
# only, opens the campaign menu from the intro screen's "Single Player"
# button, chooses the hard level and picks the first mission of the first
# campaign, which starts at once on the deployment screen. Checks the log
# for the screens and the level's game folder for the game it started.
# Usage: scripts/xvfb-campaign.sh [BUILD_DIR] [DISPLAY_TYPE] [SCREENSHOT.png]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
display_type="${2:-DIRECTDRAW_2D}"
shot="${3:-}"
[ -z "$shot" ] || shot="$(cd "$(dirname "$shot")" && pwd)/$(basename "$shot")"
. scripts/program-copy.sh
program_copy "$build" 1024 768 "$display_type"
log="$work/VorhelmDocs/DVX.log"

run_in_xvfb 1280x1024x24 sh -c '
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  [ -z "$3" ] || export DVX_SCREENSHOT="$3"
  log="$2"
  cd "$1"
  ./dvx &
  pid=$!
  # The window stands at (10, 10) without a window manager; the pointer is
  # moved in screen coordinates, a few pixels inside a button.
  x0=10
  y0=10
  . "$4/scripts/x-window.sh"
  find_window
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # "Single Player" stands 156 right of and 129 below the middle.
  xdotool mousemove $((x0 + 668)) $((y0 + 518)) click 1
  wait_for_screen "Play"
  sleep 0.5
  find_window
  # The "Hard" switch, 130 right of and 205 above the middle; then the
  # first mission'"'"'s button, 320 left of and 140 above it.
  xdotool mousemove $((x0 + 650)) $((y0 + 187)) click 1
  sleep 0.5
  xdotool mousemove $((x0 + 200)) $((y0 + 252)) click 1
  wait_for_screen "Deployment Screen" 50
  sleep 0.5
  kill -TERM $pid
  wait $pid
' sh "$work" "$log" "$shot" "$PWD"

for screen in "Play" "Deployment Screen"; do
  grep -q "^Screen shown: $screen$" "$log" || { echo "the screen \"$screen\" was never shown:"; cat "$log"; exit 1; }
done
game="$work/SinglePlayer/Campaign1/Scenario1/Level3/00000001"
[ -f "$game/results1_G00000001_T0.dvx" ] || {
  echo "no game was started at the hard level:"; ls -R "$work/SinglePlayer/Campaign1/Scenario1"; cat "$log"; exit 1
}
echo "Xvfb campaign run ($display_type): ok"
