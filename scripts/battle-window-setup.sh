# Shell functions of the scripts that open a battle in the program's window:
# the player's account and the window settings for one display. Sourced.
. scripts/x-window.sh


# player.dat in the folder: three strings, each a little-endian length and
# its bytes.
write_player_account() {
  /usr/bin/python3 - "$1/player.dat" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as out:
    for text in (b"Ann", b"ann@example.org", b"secret"):
        out.write(struct.pack("<I", len(text)) + text)
PY
}

# Configs/UserData.cfg in the folder: a 1024 x 768 window on the display
# type given.
write_window_settings() {
  cat > "$1/Configs/UserData.cfg" <<CFG
# settings of the battle window run
[APP]
  FullScreen = NO
  WindowWidth = 1024
  WindowHeight = 768
  WindowXPos = 10
  WindowYPos = 10
  SMTPServer = NotSet
  DisplayType = $2
CFG
}

# The game "look" in WORK/game: the server makes it from the WipeOut set-up
# and computes two turns from the orders the game's own order code (BUILD's
# dvx_orders) writes for both sides; the results of turns 0-2 lie in
# WORK/game/T0..T2. The program must already be in WORK.
make_two_turn_game() {
  work_="$1"
  build_="$2"
  mkdir -p "$work_/game/T0" "$work_/game/T1" "$work_/game/T2"
  cp "data/Scenarios/GameStart WipeOut.cfg" "$work_/game/start_look.cfg"
  (cd "$work_/game" && run_headless "$work_/dvx" --server start_look.cfg T0 > /dev/null)
  for turn in 1 2; do
    previous=$((turn - 1))
    for player in 1 2; do
      received=""
      t=0
      while [ $t -lt $turn ]; do received="$received T$t/results${player}_Glook_T$t.dvx"; t=$((t + 1)); done
      # shellcheck disable=SC2086
      (cd "$work_/game" && run_headless "$build_/dvx_orders" infantry "orders${player}_Glook_T$turn.dvx" $received > /dev/null)
    done
    (cd "$work_/game" && run_headless "$work_/dvx" --server "T$previous/gamestate_Glook_T$previous.dvx" \
      "orders1_Glook_T$turn.dvx" "orders2_Glook_T$turn.dvx" "T$turn" > /dev/null)
  done
  [ -f "$work_/game/T2/results1_Glook_T2.dvx" ] || { echo "the server wrote no results of turn 2"; ls -R "$work_/game"; return 1; }
}

run_headless() { DVX_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$@"; }
