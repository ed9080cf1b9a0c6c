#!/bin/sh
# A battle played to the turn where a unit runs out of rounds, watched in a
# real 1024 x 768 window on the 2D display under Xvfb. The server plays the
# scripted "rounds" battle (marines with a grenadier beside their
# headquarters against a grey scanner on Foundry): its first turn lands
# both forces, and from its second the grenadier is ordered to throw one
# grenade more than it carries; a turn holds six throws, so it runs dry in
# the third, where its last throw does not fire. A grunt is sent each turn
# farther off than it walks in one, then to fire, so its attack never
# begins. The window takes the game up at that turn with X input events only
# and plays it back (the "p" key) to its end, where the screen names the
# grenadier as out of rounds, says where the force takes new ones, and tells
# that the throw did not fire and why, and that the grunt did not fire as it
# was still on its way. The last frame is left as a picture, and the texts
# are read from it.
# Usage: scripts/xvfb-rounds.sh [BUILD_DIR] [PICTURE_FOLDER]
set -eu
cd "$(dirname "$0")/.."
. scripts/battle-window-setup.sh
build="$(cd "${1:-build}" && pwd)"
pictures="${2:-}"
work=$(mktemp -d)
trap '[ -n "${DVX_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
cp -r data/. "$work/"
cp "$build/dvx" "$work/dvx"
write_player_account "$work"
write_window_settings "$work" DIRECTDRAW_2D
sed -i 's/WindowXPos = 10/WindowXPos = 0/; s/WindowYPos = 10/WindowYPos = 0/' "$work/Configs/UserData.cfg"

# The server's game "rounds": the results of turns 0 to 3 in WORK/game/T0..T3.
last=3
game="$work/game"
mkdir -p "$game/T0"
cp "data/Scenarios/GameStart WipeOut.cfg" "$game/start_rounds.cfg"
(cd "$game" && run_headless "$work/dvx" --server start_rounds.cfg T0 > /dev/null)
turn=1
while [ $turn -le $last ]; do
  previous=$((turn - 1))
  mkdir -p "$game/T$turn"
  for player in 1 2; do
    received=""
    t=0
    while [ $t -lt $turn ]; do received="$received T$t/results${player}_Grounds_T$t.dvx"; t=$((t + 1)); done
    # shellcheck disable=SC2086
    (cd "$game" && run_headless "$build/dvx_orders" rounds "orders${player}_Grounds_T$turn.dvx" $received > /dev/null)
  done
  (cd "$game" && run_headless "$work/dvx" --server "T$previous/gamestate_Grounds_T$previous.dvx" \
    "orders1_Grounds_T$turn.dvx" "orders2_Grounds_T$turn.dvx" "T$turn" > /dev/null)
  turn=$((turn + 1))
done
[ -f "$game/T$last/results1_Grounds_T$last.dvx" ] || { echo "the server wrote no results of turn $last"; ls -R "$game"; exit 1; }

# The game taken up at its last turn and played back; the last frame is
# left as PICTURE.
road() {
  rm -rf "$work/Games" "$work/VorhelmDocs/DVX.log"
  mkdir -p "$work/Games"
  t=0
  while [ $t -le $last ]; do cp "$game/T$t/results1_Grounds_T$t.dvx" "$work/Games/"; t=$((t + 1)); done
  run_in_xvfb 1024x768x24 sh -c '
    unset DVX_HEADLESS SDL_VIDEODRIVER
    export SDL_AUDIODRIVER=dummy DVX_SCREENSHOT="$2"
    cd "$1"
    ./dvx buildgamerounds &
    pid=$!
    . "$3/scripts/x-window.sh"
    log=VorhelmDocs/DVX.log
    find_window
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 1
    # The turn plays back in ten seconds.
    xdotool key p
    sleep 11
    kill -TERM $pid
    wait $pid || true
  ' sh "$work" "$1" "$PWD"
}

# read_frame PICTURE TEXT...: each text must be read from the picture's
# rows under the information strip.
read_frame() {
  picture_="$1"
  shift
  [ -f "$picture_" ] || { echo "no picture $picture_"; cat "$work/VorhelmDocs/DVX.log"; exit 1; }
  read_=$(/usr/bin/python3 scripts/frame-text.py "$picture_" 30 112 190 840)
  for text_ in "$@"; do
    printf '%s\n' "$read_" | grep -q -- "$text_" || { echo "\"$text_\" is not read from $picture_:"; echo "$read_"; exit 1; }
  done
}

road "$work/playback.png"
[ -z "$pictures" ] || { mkdir -p "$pictures"; cp "$work/playback.png" "$pictures/"; }
read_frame "$work/playback.png" "Out of rounds: Grenadier (6, 18)" "Take new rounds" "Marine HQ at 10, 18" \
  "Grenadier (6, 18) did not fire: no rounds left" \
  "Grunt (2.5, 9.2) did not fire: still on its way at the end of the turn"
echo "Xvfb rounds road: ok"
