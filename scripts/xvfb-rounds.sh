#!/bin/sh
# A battle played to the turn where a unit runs out of rounds, watched in a
# real 1024 x 768 window on the 2D display under Xvfb. The server plays the
# scripted "rounds" battle (marines with a grenadier beside their
# headquarters against a grey scanner on Foundry): its first turn lands
# both forces, its second has the grenadier throw one grenade more than it
# carries. The window takes the game up at that turn with X input events
# only: a first run watches the turn play back to its end, where the screen
# tells that the last throw did not fire and why; a second run goes on to
# the orders (the "o" key) and selects the grenadier (the tab key), where
# the screen names it as out of rounds, says where the force takes new
# ones, marks it on the map and shows its empty weapon in the panel. Each
# run leaves its last frame as a picture, and the texts are read from the
# pictures.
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

# The server's game "rounds": the results of turns 0 to 2 in WORK/game/T0..T2.
game="$work/game"
mkdir -p "$game/T0" "$game/T1" "$game/T2"
cp "data/Scenarios/GameStart WipeOut.cfg" "$game/start_rounds.cfg"
(cd "$game" && run_headless "$work/dvx" --server start_rounds.cfg T0 > /dev/null)
for turn in 1 2; do
  previous=$((turn - 1))
  for player in 1 2; do
    received=""
    t=0
    while [ $t -lt $turn ]; do received="$received T$t/results${player}_Grounds_T$t.dvx"; t=$((t + 1)); done
    # shellcheck disable=SC2086
    (cd "$game" && run_headless "$build/dvx_orders" rounds "orders${player}_Grounds_T$turn.dvx" $received > /dev/null)
  done
  (cd "$game" && run_headless "$work/dvx" --server "T$previous/gamestate_Grounds_T$previous.dvx" \
    "orders1_Grounds_T$turn.dvx" "orders2_Grounds_T$turn.dvx" "T$turn" > /dev/null)
done
[ -f "$game/T2/results1_Grounds_T2.dvx" ] || { echo "the server wrote no results of turn 2"; ls -R "$game"; exit 1; }

# One run: the game taken up at turn 2; with "orders" the orders key and
# the tab key follow the playback. The last frame is left as PICTURE.
road() {
  rm -rf "$work/Games"
  mkdir -p "$work/Games"
  for turn in 0 1 2; do cp "$game/T$turn/results1_Grounds_T$turn.dvx" "$work/Games/"; done
  run_in_xvfb 1280x1024x24 sh -c '
    unset DVX_HEADLESS SDL_VIDEODRIVER
    export SDL_AUDIODRIVER=dummy DVX_SCREENSHOT="$2"
    cd "$1"
    ./dvx buildgamerounds &
    pid=$!
    . "$4/scripts/x-window.sh"
    log=VorhelmDocs/DVX.log
    find_window
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    # The turn plays back in about ten seconds.
    sleep 14
    if [ "$3" = orders ]; then
      xdotool key o
      sleep 1
      xdotool key Tab
      sleep 1
    fi
    kill -TERM $pid
    wait $pid || true
  ' sh "$work" "$1" "$2" "$PWD"
}

# read_frame PICTURE TEXT...: each text must be read from the picture.
read_frame() {
  picture_="$1"
  shift
  [ -f "$picture_" ] || { echo "no picture $picture_"; cat "$work/VorhelmDocs/DVX.log"; exit 1; }
  read_=$(/usr/bin/python3 scripts/frame-text.py "$picture_")
  for text_ in "$@"; do
    printf '%s\n' "$read_" | grep -q -- "$text_" || { echo "\"$text_\" is not read from $picture_:"; echo "$read_"; exit 1; }
  done
}

road "$work/playback.png" watch
read_frame "$work/playback.png" "did not fire: no rounds left"
road "$work/orders.png" orders
read_frame "$work/orders.png" "Out of rounds:" "Take new rounds" "Marine HQ at 9, 17" "0/8"
if [ -n "$pictures" ]; then
  mkdir -p "$pictures"
  cp "$work/playback.png" "$work/orders.png" "$pictures/"
fi
echo "Xvfb rounds road: ok"
