#!/bin/sh
# Starts the program in a real window under Xvfb and, with X input events
# only, opens the tutorial menu from the intro screen, starts the first
# lesson by key "1", closes its first note with the note's button and
# presses the Marines button the lesson points at, which leads on to the
# deployment screen. There it lands one Grunt of the two on the marked
# square and sends the landing: the lesson refuses the send with its reason
# and stays; the second Grunt on its mark, the send goes and the battle
# screen follows. Checks the log for the screens and the refusal.
# Usage: [DVX_ROAD_SHOTS=folder] scripts/xvfb-tutorial.sh [BUILD_DIR] [DISPLAY_TYPE] [SCREENSHOT.png]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
display_type="${2:-DIRECTDRAW_2D}"
shot="${3:-}"
[ -z "$shot" ] || shot="$(cd "$(dirname "$shot")" && pwd)/$(basename "$shot")"
. scripts/program-copy.sh
program_copy "$build" 640 480 "$display_type"
log="$work/VorhelmDocs/DVX.log"
# The frames the road looks at; DVX_ROAD_SHOTS keeps them.
shots="${DVX_ROAD_SHOTS:-$work/shots}"
mkdir -p "$shots"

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
  sleep 1
  find_window
  # The landing'"'"'s note, closed by its button; the Grunt by its key; then
  # the square the lesson rings, found in a frame of the map.
  frames="$4/scripts/hotseat-frames.py"
  shots="$5"
  land_on_ring() {
    at=$(/usr/bin/python3 "$frames" ring "$shots/$1.png" $x0 $((y0 + 30)) $((x0 + 640)) $((y0 + 358)))
    # The 3D display blends the ring'"'"'s rim: the lesson brings the marked
    # square to the same place of the view, 34 left of and 2 above the middle.
    [ -n "$at" ] || at="$((x0 + 286)) $((y0 + 238))"
    xdotool mousemove $at
    sleep 0.2
    xdotool click 1
    sleep 0.6
    # Off the map, so that the next frame shows the ring alone.
    xdotool mousemove $((x0 + 5)) $((y0 + 470))
    sleep 0.4
  }
  # The note moves off the ring it talks about: its button is found in a
  # frame, or else stands where the note is written.
  at=$(/usr/bin/python3 "$frames" note "$shots/landing-note.png" $x0 $y0 $((x0 + 640)) $((y0 + 480)))
  [ -n "$at" ] || at="$((x0 + 320)) $((y0 + 157))"
  xdotool mousemove $at click 1
  sleep 0.6
  xdotool mousemove $((x0 + 5)) $((y0 + 470)) key 1
  sleep 0.8
  land_on_ring first-ring
  # One Grunt of the two: the send is refused and the landing stays.
  xdotool key d
  sleep 1
  /usr/bin/python3 "$frames" grab "$shots/refused.png" > /dev/null
  land_on_ring second-ring
  xdotool key d
  wait_for_screen "Game Screen" 150
  sleep 0.5
  kill -TERM $pid
  wait $pid
' sh "$work" "$log" "$shot" "$PWD" "$shots"

for screen in "Tutorial Menu" "Choose Race Screen" "Deployment Screen" "Game Screen"; do
  grep -q "^Screen shown: $screen$" "$log" || { echo "the screen \"$screen\" was never shown:"; cat "$log"; exit 1; }
done
refusal="Lesson 1 refused: Not yet: make the landing the note asks for, then Send."
grep -q "^$refusal$" "$log" || { echo "the early send was not refused with its reason:"; cat "$log"; exit 1; }
# Refused, the send left the landing open: two Grunts landed before the
# battle screen came.
landed=$(sed -n "/^$refusal$/,/^Screen shown: Game Screen$/p" "$log" | grep -c "^Unit deployed: Grunt" || true)
[ "$landed" -eq 1 ] || { echo "after the refused send $landed Grunts landed, not 1:"; cat "$log"; exit 1; }
if grep -q "^Tutorial 1, direction" "$log"; then
  echo "the lesson's directions held:"
  grep "^Tutorial 1, direction" "$log"
  exit 1
fi
echo "Xvfb tutorial run ($display_type): ok"
