#!/bin/sh
# Makes the README's labelled picture of the game screen: the program takes a
# game up at its third turn in a real window under Xvfb on the 2D display,
# where the orders key and two clicks select a unit and send it on its way
# (scripts/xvfb-mouse-orders.sh); label-game-screen.py then frames and names
# the parts of the screen on that last frame.
# Usage: scripts/labelled-game-screen.sh [BUILD_DIR] [OUTPUT_DIR]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
output="$(mkdir -p "${2:-.}" && cd "${2:-.}" && pwd)"
shot=$(mktemp --suffix=.png)
trap 'rm -f "$shot"' EXIT
scripts/xvfb-mouse-orders.sh "$build" "$shot"
/usr/bin/python3 scripts/label-game-screen.py "$shot" data "$output/game-screen-labelled.png"
echo "$output/game-screen-labelled.png"
