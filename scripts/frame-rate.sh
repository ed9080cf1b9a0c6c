#!/bin/sh
# Measures the frame loop in a real 1024 x 768 window under Xvfb: the frames
# a second and the share of one core the program takes, over five seconds
# of an idle intro screen and of a turn's playback at full speed (a game
# taken up at its third turn, "P" pressed), on each display.
# Usage: scripts/frame-rate.sh [BUILD_DIR] [DISPLAY_TYPES]
set -eu
cd "$(dirname "$0")/.."
. scripts/battle-window-setup.sh
build="$(cd "${1:-build}" && pwd)"
displays="${2:-DIRECTDRAW_2D DD8_3D}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r data/. "$work/"
cp "$build/dvx" "$work/dvx"
make_two_turn_game "$work" "$build" > /dev/null
write_player_account "$work"

# measure DISPLAY WHAT ARGUMENT: one run, printed as a line of the table.
measure() {
  write_window_settings "$work" "$1"
  rm -rf "$work/Games" "$work/VorhelmDocs"
  mkdir -p "$work/Games"
  for turn in 0 1 2; do cp "$work/game/T$turn/results1_Glook_T$turn.dvx" "$work/Games/"; done
  run_in_xvfb 1280x1024x24 sh -c '
    unset DVX_HEADLESS SDL_VIDEODRIVER
    export SDL_AUDIODRIVER=dummy DVX_FRAME_LOG=1
    cd "$1"
    ./dvx $4 2> frames.txt &
    pid=$!
    . "$2/scripts/x-window.sh"
    log=VorhelmDocs/DVX.log
    find_window
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 1
    [ "$3" = playback ] && xdotool key p
    sleep 1
    sample() { echo "$(date +%s.%N) $(grep -c . frames.txt) $(cut -d" " -f14,15 /proc/$pid/stat)"; }
    first=$(sample)
    sleep 5
    last=$(sample)
    kill -TERM $pid
    wait $pid || true
    echo "$first $last" | awk -v what="$3" -v display="$5" -v hz="$(getconf CLK_TCK)" "{
      seconds = \$5 - \$1
      printf \"%-14s %-9s %6.1f frames a second, %5.1f %% of a core\\n\", display, what, (\$6 - \$2) / seconds, 100 * ((\$7 + \$8) - (\$3 + \$4)) / hz / seconds
    }"
  ' sh "$work" "$PWD" "$2" "$3" "$1"
}

for display in $displays; do
  measure "$display" intro ""
  measure "$display" playback buildgamelook
done
