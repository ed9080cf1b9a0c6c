#!/bin/sh
# Starts the program with "designer" in a real window under Xvfb and, with X
# input events only, makes the map "Sketch" on the start screen (its name
# typed into the name field), then edits it
# on the designer's screen: a box of walls filled with "F" held, a deployment
# box drawn with "D" held, a vision area after "V", single tiles painted with
# the button held, and the map saved with the strip's button. Checks the log
# for the screens and the map folder for the saved files.
# Then, started again, the map "Kärtchen ü" is made with its name typed
# with a space at its end and letters beyond ASCII, given a deployment box
# for each side and saved; the main menu's "Hot Seat" offers it on the
# set-up screen, and a game on it starts (the race screen shows, and the
# game's set-up names the map). Checks that the map's files bear the name
# without the space, its letters kept.
# Usage: scripts/xvfb-designer.sh [BUILD_DIR] [DISPLAY_TYPE] [SCREENSHOT.png]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
display_type="${2:-DIRECTDRAW_2D}"
shot="${3:-}"
[ -z "$shot" ] || shot="$(cd "$(dirname "$shot")" && pwd)/$(basename "$shot")"
. scripts/program-copy.sh
program_copy "$build" 640 480 "$display_type"
log="$work/VorhelmDocs/DVX.log"

# What both runs do first: the designer started in the window, the name
# ($5) typed into the name field, 54 left of and 81 above the middle, then
# "Create Map", 70 left of and 122 below the middle.
open_designer='
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  [ -z "$3" ] || export DVX_SCREENSHOT="$3"
  log="$2"
  cd "$1"
  ./dvx designer &
  pid=$!
  x0=10
  y0=10
  . "$4/scripts/x-window.sh"
  at() { xdotool mousemove $((x0 + $1)) $((y0 + $2)); sleep 0.15; }
  click_at() { at "$1" "$2"; xdotool click 1; sleep 0.2; }
  find_window
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  wait_for_screen "Map Designer Start" 25
  click_at 270 162
  xdotool type --delay 80 "$5"
  xdotool key Tab
  sleep 0.2
  click_at 250 364
  wait_for_screen "Map Designer"
'

run_in_xvfb 1024x768x24 sh -c "$open_designer"'
  sleep 0.5
  find_window
  # Walls: the second choice of the bottom strip.
  click_at 126 450
  xdotool keydown f
  sleep 0.2
  click_at 250 200
  click_at 390 270
  xdotool keyup f
  sleep 0.2
  # A deployment box of the first side, pressed and dragged with "D" held.
  xdotool keydown d
  sleep 0.2
  at 300 300
  xdotool mousedown 1
  sleep 0.2
  at 300 370
  xdotool mouseup 1
  sleep 0.2
  xdotool keyup d
  sleep 0.2
  # A vision area: two corners after "V".
  xdotool key v
  sleep 0.2
  click_at 150 250
  click_at 150 330
  xdotool key space
  sleep 0.2
  # Ground tiles, painted along a stroke with the button held.
  click_at 26 450
  xdotool key a
  sleep 0.2
  at 300 380
  xdotool mousedown 1
  for x in 320 340 360 380 400; do at $x 380; done
  xdotool mouseup 1
  sleep 0.2
  # Saved with the strip button, 124 right of the middle; the word that the
  # map was saved is closed by its "OK" in the middle.
  click_at 444 446
  sleep 0.5
  for _ in $(seq 1 20); do grep -q "^Map saved: Sketch$" "$log" && break; sleep 0.2; done
  xdotool key Return
  sleep 0.3
  # The preview of the placement tile stands at the cursor.
  at 330 240
  sleep 0.5
  kill -TERM $pid
  wait $pid
' sh "$work" "$log" "$shot" "$PWD" Sketch

grep -q "^Screen shown: Map Designer$" "$log" || { echo "the designer screen was never shown:"; cat "$log"; exit 1; }
for extension in map ara vsn; do
  [ -f "$work/Map/Sketch.$extension" ] || { echo "Sketch.$extension was not saved:"; ls "$work/Map"; cat "$log"; exit 1; }
done
grep -q "^Deployment box of side 0: " "$log" || { echo "no deployment box was drawn:"; cat "$log"; exit 1; }
grep -q "^Area: " "$log" || { echo "no area was drawn:"; cat "$log"; exit 1; }
grep -E "^(Deployment box of side [0-9]+|Area): " "$log"
echo "Xvfb designer run ($display_type): ok"

# The second run: a map named with a space at its end and an umlaut, saved
# and played in Hot Seat; its log alone is read. The keyboard is a German
# one, whose keys bear the umlauts: xdotool would otherwise bind them to a
# spare key for each letter and undo it at once, and a letter whose key is
# undone before the window reads it never arrives.
: > "$log"
run_in_xvfb 1024x768x24 sh -c "setxkbmap de; $open_designer"'
  sleep 0.5
  find_window
  # A deployment box for each side: "D" held over a drag, "T" to the
  # second side between them.
  for x in 200 420; do
    xdotool keydown d sleep 0.2 mousemove $((x0 + x)) $((y0 + 250)) mousedown 1 sleep 0.2 \
      mousemove $((x0 + x)) $((y0 + 330)) sleep 0.2 mouseup 1 sleep 0.2 keyup d sleep 0.2 key t sleep 0.2
  done
  click_at 444 446
  for _ in $(seq 1 20); do grep -q "^Map saved: " "$log" && break; sleep 0.2; done
  xdotool key Return
  sleep 0.3
  # "Main Menu" on the strip, then "Hot Seat" on the main menu.
  click_at 574 446
  wait_for_screen "Intro Screen"
  click_at 476 254
  wait_for_screen "Scenario Screen"
  sleep 0.3
  # The map is the fourth of the folder: second row, middle column of the
  # first page. Then 20 force points and "Continue".
  click_at 380 180
  click_at 270 240
  click_at 230 400
  wait_for_screen "Choose Race Screen" 50
  xdotool key Escape
  sleep 0.5
  kill -TERM $pid
  wait $pid
' sh "$work" "$log" "" "$PWD" "Kärtchen ü "

umlaut_name=$(printf 'K\303\244rtchen \303\274')
for extension in map ara; do
  [ -f "$work/Map/$umlaut_name.$extension" ] || { echo "$umlaut_name.$extension was not saved:"; ls "$work/Map"; cat "$log"; exit 1; }
done
[ ! -e "$work/Map/$umlaut_name .map" ] || { echo "the map was saved under its name with the space"; exit 1; }
grep -q "^Screen shown: Choose Race Screen$" "$log" || { echo "no hot-seat game started on the map:"; cat "$log"; exit 1; }
# The set-up names the map in UTF-8, as set-ups are read where they are
# well-formed UTF-8.
setup_line=$(printf 'map = Map\\K\303\244rtchen \303\274')
find "$work" -name "start_*.dvx" -exec grep -aqF "$setup_line" {} + ||
  { echo "the hot-seat set-up does not name the map:"; find "$work" -name "start_*.dvx" -exec cat {} +; exit 1; }
echo "Xvfb designer run, a map named with a space and an umlaut played in Hot Seat ($display_type): ok"

