#!/bin/sh
# Takes a game up at its third turn in a real window under Xvfb on the 2D
# display and plays one road with X input events: the orders key, the tab
# key (which selects a unit and brings it to the middle of the view), "D"
# to let it go, a click on the unit to select it by the mouse, a click on
# open ground to send it there. A first run ends there and leaves the frame
# as a picture (the selected unit and its way); a second run goes on to the
# orders screen and saves the orders, which must hold the move. A third run,
# on the 3D display, clicks the top of the unit's head: the click selects it.
# Usage: scripts/xvfb-mouse-orders.sh [BUILD_DIR] [PICTURE]
set -eu
cd "$(dirname "$0")/.."
. scripts/battle-window-setup.sh
build="$(cd "${1:-build}" && pwd)"
picture="${2:-}"
work=$(mktemp -d)
trap '[ -n "${DVX_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
cp -r data/. "$work/"
cp "$build/dvx" "$work/dvx"

make_two_turn_game "$work" "$build"
write_player_account "$work"
write_window_settings "$work" DIRECTDRAW_2D

# One run of the road; with "save" it goes on to save the orders.
road() {
  rm -rf "$work/Games"
  mkdir -p "$work/Games"
  for turn in 0 1 2; do cp "$work/game/T$turn/results1_Glook_T$turn.dvx" "$work/Games/"; done
  run_in_xvfb 1280x1024x24 sh -c '
    unset DVX_HEADLESS SDL_VIDEODRIVER
    export SDL_AUDIODRIVER=dummy DVX_SCREENSHOT="$2"
    cd "$1"
    ./dvx buildgamelook &
    pid=$!
    . "$4/scripts/x-window.sh"
    log=VorhelmDocs/DVX.log
    find_window
    sleep 2
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key o
    sleep 1
    xdotool key Tab
    sleep 0.5
    xdotool key d
    sleep 0.5
    # Tab centred the view on the unit (the middle of the 1024 x 768 view);
    # a click a tile up and to the left of the middle is on its body.
    if [ "$3" = head ]; then
      # The top of the helmet (three pixels below the top of the picture, 41
      # above the feet at the standard zoom); then the mouse rests over the
      # strip at the top, away from the map.
      xdotool mousemove --window "$window" 481 342 click 1
      sleep 0.5
      xdotool mousemove --window "$window" 300 14
      sleep 1
    else
      xdotool mousemove --window "$window" 480 360 click 1
      sleep 0.5
      xdotool mousemove --window "$window" 416 440 click 1
      sleep 1
    fi
    if [ "$3" = save ]; then
      xdotool key s
      sleep 1
      # "Save" of the orders screen stands 122 below the middle.
      xdotool mousemove --window "$window" 512 506 click 1
      sleep 1
    fi
    kill -TERM $pid
    wait $pid || true
  ' sh "$work" "$1" "$2" "$PWD"
}

shot="$work/mouse-orders.png"
road "$shot" look
[ -f "$shot" ] || { echo "no picture of the game screen"; cat "$work/VorhelmDocs/DVX.log"; exit 1; }
[ -z "$picture" ] || cp "$shot" "$picture"
road "$work/after-save.png" save
orders=$(find "$work/Games" -name 'orders*' -type f | head -n 1)
[ -n "$orders" ] || { echo "no orders were saved:"; cat "$work/VorhelmDocs/DVX.log"; exit 1; }
# The orders stream follows its header packed with zlib.
/usr/bin/python3 - "$orders" <<'PY' || { echo "the saved orders hold no move: $orders"; exit 1; }
import sys, zlib
data = open(sys.argv[1], "rb").read()
start = data.find(b"x\x9c")
sys.exit(0 if start >= 0 and b"Movement" in zlib.decompressobj().decompress(data[start:]) else 1)
PY

write_window_settings "$work" DD8_3D
road "$work/head-3d.png" head
# The green selection ring at the unit's feet (481, 383) tells the click
# selected it; health bars, the other green, stand above the heads.
/usr/bin/python3 - "$PWD/scripts/hotseat-frames.py" "$work/head-3d.png" <<'PY' || { echo "a click on a unit's head selected nothing on the 3D display"; exit 1; }
import importlib.util, sys
spec = importlib.util.spec_from_file_location("frames", sys.argv[1])
frames = importlib.util.module_from_spec(spec)
spec.loader.exec_module(frames)
_, _, rows = frames.read_png(sys.argv[2])
ring = 0
for y in range(368, 399):
    for x in range(446, 517):
        r, g, b = rows[y][3 * x:3 * x + 3]
        ring += g > 180 and r < 140 and b < 140
sys.exit(0 if ring >= 60 else 1)
PY
echo "Xvfb mouse orders: ok"
