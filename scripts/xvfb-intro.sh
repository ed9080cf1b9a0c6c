#!/bin/sh
# Starts the program in a real window under Xvfb, types an account into the
# intro screen's edit boxes with X input events (tab moves from box to box),
# presses "Issue Challenge" and checks that the start screen follows and that
# the account was written to "player.dat".
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
display_type="${2:-DIRECTDRAW_2D}"
. scripts/program-copy.sh
program_copy "$build" 640 480 "$display_type"
rm -f "$work/player.dat"

run_in_xvfb 1024x768x24 sh -c '
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  cd "$1"
  ./dvx &
  pid=$!
  . "$2/scripts/x-window.sh"
  log=VorhelmDocs/DVX.log
  find_window
  # The first frames put the intro screen on show.
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # Into the name box (its section places it 194 left and 109 above the
  # middle of the 640 x 480 window), then tab from box to box.
  xdotool mousemove --window "$window" 130 135 click 1
  sleep 0.2
  xdotool type --delay 30 "Ann Lee"
  xdotool key Tab
  xdotool type --delay 30 "ann@example.net"
  xdotool key Tab
  xdotool type --delay 30 "s3cret"
  xdotool key Tab
  sleep 0.3
  # "Issue Challenge": the account is complete, so the start screen follows.
  xdotool mousemove --window "$window" 478 97 click 1
  sleep 1
  kill -TERM $pid
  wait $pid
' sh "$work" "$PWD"

log="$work/VorhelmDocs/DVX.log"
grep -q "^Screen shown: Intro Screen$" "$log" || { echo "the intro screen was never shown:"; cat "$log"; exit 1; }
grep -q "^Screen shown: Start Screen$" "$log" || { echo "the start screen did not follow:"; cat "$log"; exit 1; }
account=$("$build/dvx_account" "$work/player.dat")
expected="Ann Lee
ann@example.net
s3cret"
if [ "$account" != "$expected" ]; then
  echo "unexpected account in player.dat:"; echo "$account"; exit 1
fi
echo "Xvfb intro run: ok"
