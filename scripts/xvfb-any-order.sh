#!/bin/sh
# The modes taken one after another in ONE run of the program, in a real
# window under Xvfb (a 1024 x 768 screen, the program's own first window,
# the 2D display), with X input only:
#
# 0. The first run's language screen: Escape asks, Return takes English.
# 1. A hot-seat game on the Foundry: both sides deploy, and the first seat
#    gives the game up from the battle's menu while its first turn plays
#    back; at once (no splash screen, no playback) the game over screen
#    names the second player the winner; its Continue hands the seat on,
#    and the second seat's game over screen names the same winner; its
#    Main Menu.
# 2. The tutorial menu, lesson 1 by its key, played as its notes ask (the
#    marines, two grunts on the squares it rings, the orders, a grunt moved,
#    the orders sent) to its end, which returns to the tutorial menu; its
#    Main Menu.
# 3. "Single Player", the first mission: a force placed and sent, two turns
#    played back, each by itself (the first lands the force in view, the
#    second walks the units ordered back in the first's orders), then
#    Escape and "Leave" back to the campaign menu, and Escape to the intro
#    screen.
# 4. The designer: the map "Abbey" made, a deployment box for each side
#    drawn, saved, and the designer's Main Menu.
# 5. "Hot Seat" on "Abbey": Escape on its race choice and then on its
#    deployment, each asked, lead back to the set-up; then both sides deploy
#    on it and its first turn is computed.
#
# The checks read the log (the screens shown, the turns computed, no turn
# that could not be computed, the lesson's directions not held) and the
# frames (the game over screen's winner, the units of the mission on its
# game screen, two frames of its playback a second apart). Every check that fails is told and the road goes on where
# it can.
# Usage: scripts/xvfb-any-order.sh [BUILD_DIR]
# DVX_ROAD_SHOTS=folder keeps the frames there.
set -eu
cd "$(dirname "$0")/.."
root="$PWD"

if [ "${1:-}" = "--in-x" ]; then
  shift
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  . scripts/hotseat-road.sh
  . scripts/any-order-road.sh
  any_order_road "$@"
  exit $?
fi

build="$(cd "${1:-build}" && pwd)"
. scripts/program-copy.sh
road_copy "$build" DIRECTDRAW_2D
# A first run: no settings of the player's yet, so the language is asked;
# the shipped defaults keep the program's own window, on the 2D display.
rm -f "$work/Configs/UserData.cfg"
sed -i "s/^\( *DisplayType *=\).*/\1 DIRECTDRAW_2D/" "$work/Configs/General.cfg"

status=0
run_in_xvfb 1024x768x24 "$root/scripts/xvfb-any-order.sh" --in-x "$work" "$shots" || status=$?
if [ "$status" -ne 0 ]; then
  echo "Xvfb modes in any order: FAILED (frames in $shots)"
  exit 1
fi
echo "Xvfb modes in any order: ok"
