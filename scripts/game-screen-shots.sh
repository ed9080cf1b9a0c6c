#!/bin/sh
# Takes up a game at its third turn from the player's results files, once
# on each display, and writes the last frame of the game screen as a
# picture: the battle world where the player's units stand, under the game
# screen's panel.
# Usage: scripts/game-screen-shots.sh [BUILD_DIR] [OUTPUT_DIR]
# Without a display the program draws headless; DVX_XVFB=1 runs it in a
# real window under Xvfb instead.
set -eu
cd "$(dirname "$0")/.."
. scripts/battle-window-setup.sh
build="$(cd "${1:-build}" && pwd)"
output="$(mkdir -p "${2:-.}" && cd "${2:-.}" && pwd)"
work=$(mktemp -d)
trap '[ -n "${DVX_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
cp -r data/. "$work/"
cp "$build/dvx" "$work/dvx"

make_two_turn_game "$work" "$build"

write_player_account "$work"

for display in ${DVX_GAME_DISPLAYS:-DD8_3D DIRECTDRAW_2D}; do
  write_window_settings "$work" "$display"
  # The player's machine holds the game's results files; "buildgame" takes
  # the game up from them and shows its last turn.
  rm -rf "$work/Games"
  mkdir -p "$work/Games"
  for turn in 0 1 2; do cp "$work/game/T$turn/results1_Glook_T$turn.dvx" "$work/Games/"; done
  shot="$output/game-screen-$display.png"
  rm -f "$shot"
  if [ -n "${DVX_XVFB:-}" ]; then
    run_in_xvfb 1280x1024x24 sh -c '
      unset DVX_HEADLESS SDL_VIDEODRIVER
      export SDL_AUDIODRIVER=dummy DVX_QUIT_AFTER_FRAMES=20 DVX_SCREENSHOT="$2"
      exec "$1/dvx" "$3"
    ' sh "$work" "$shot" buildgamelook
  else
    (cd "$work" && DVX_QUIT_AFTER_FRAMES=20 DVX_SCREENSHOT="$shot" run_headless "$work/dvx" buildgamelook > /dev/null)
  fi
  [ -f "$shot" ] || { echo "$display: no screenshot"; cat "$work/VorhelmDocs/DVX.log"; exit 1; }
  grep -q "Screen requested: Game Screen" "$work/VorhelmDocs/DVX.log" ||
    { echo "$display: the game screen was not asked for"; cat "$work/VorhelmDocs/DVX.log"; exit 1; }
  echo "$shot"
done
