#!/bin/sh
# Two people play hot-seat games at one machine, in a real window under Xvfb
# (a 1024 x 768 screen, the program's own first window), with X input only:
#
# 1. From the intro screen: "Hot Seat", the set-up (the Foundry, a limit of 15 turns), the
#    marines chosen and four grunts placed on the blue squares by clicks, the
#    greys and two scanners on the green squares; then turn after turn each
#    seat plays the turn back, turns to the orders and clicks every own unit:
#    a right click on the nearest enemy in view attacks it, else a left click
#    on the ground sends it towards the other side; then "Send". On to the
#    game over screen (at least six turns).
# 2. A second game of the same set-up; after its third turn the first seat
#    gives its orders and closes the window by the window manager's close
#    (WM_DELETE_WINDOW): the question of leaving the battle comes, "Back to
#    the battle" keeps the orders on the map, and on the next close "Leave
#    the battle" ends the program. It is started again, "Hot Seat"
#    pressed and the question it asks answered by a click on "Continue the
#    saved game" (the game as it stood at the start of the turn closed);
#    the game is played on for two turns, then the first seat concedes it from the battle's
#    menu. With GAMES "first", the first game alone, on to the next set-up
#    screen by the game over screen's Main Menu; with "second", the second
#    game alone, its set-up reached from the intro screen (CI plays the
#    second on one display only: the continuation is the same file work on
#    both, and a game costs minutes of a small machine's cores; the two
#    games are two roads, so that they play side by side).
#
# The frames are read from the screen (scripts/hotseat-frames.py): at the
# start of each playback every own unit alive shows exactly one ring at its
# feet (red for side 1, blue for side 2; a ring hidden under smoke is found
# by the unit's health bar); the first turn plays by itself and lands the
# seat's own units in view; in the second two frames a second apart differ
# where the units walk; the other side no more than it has units alive; the
# second seat sees no order line of the first; the game over screen names
# the winner of the status file, to each seat in turn (the first hands the
# seat on from it); after the concession it names the second player at
# once, with no playback and no hand-over before it. Every check that fails is told, and the
# road goes on where it can, so that one run tells all that fails.
# Usage: scripts/xvfb-hotseat-game.sh [BUILD_DIR] [DISPLAY_TYPE] [both|first|second]
# DVX_ROAD_SHOTS=folder keeps the frames there.
set -eu
cd "$(dirname "$0")/.."
root="$PWD"

if [ "${1:-}" = "--in-x" ]; then
  shift
  # The test run asks every other program for headless displays; this one
  # must open its window on the X server.
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  . scripts/hotseat-road.sh
  hotseat_road "$@"
  exit $?
fi

build="$(cd "${1:-build}" && pwd)"
display_type="${2:-DIRECTDRAW_2D}"
games="${3:-both}"
. scripts/program-copy.sh
road_copy "$build" "$display_type"

status=0
run_in_xvfb 1024x768x24 "$root/scripts/xvfb-hotseat-game.sh" --in-x "$work" "$shots" "$games" || status=$?
if [ "$status" -ne 0 ]; then
  echo "Xvfb hot-seat games ($display_type): FAILED (frames in $shots)"
  exit 1
fi
echo "Xvfb hot-seat games ($display_type): ok"
