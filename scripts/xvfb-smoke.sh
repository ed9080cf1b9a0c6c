#!/bin/sh
# Starts the program in a real window under Xvfb, checks the window's size
# against the saved settings, closes it and checks the log it wrote.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
. scripts/program-copy.sh
program_copy "$build" 640 480 DIRECTDRAW_2D

run_in_xvfb 1280x1024x24 sh -c '
  unset DVX_HEADLESS SDL_VIDEODRIVER
  # A CI machine has no sound card: SDL'"'"'s dummy driver plays.
  export SDL_AUDIODRIVER=dummy
  "$1/dvx" &
  pid=$!
  for _ in $(seq 1 50); do
    if xwininfo -name "Drannoc: Vorhelm" >/dev/null 2>&1; then break; fi
    sleep 0.2
  done
  # The window stands before the first loop has run; closed before it, the
  # log would end early.
  for _ in $(seq 1 300); do
    grep -q "^First loop completed" "$1/VorhelmDocs/DVX.log" 2>/dev/null && break
    sleep 0.1
  done
  info=$(xwininfo -name "Drannoc: Vorhelm")
  echo "$info" | grep -E "Width|Height"
  echo "$info" | grep -q "Width: 640" && echo "$info" | grep -q "Height: 480" || { kill $pid; exit 1; }
  # Closing the window ends the run like any close request.
  kill -TERM $pid
  wait $pid
' sh "$work"

expected="Application Started
Window Created
Initialising DirectDraw
FullScreen = false, Width = 640, Height = 480
Initialised DirectDraw Successfully
Display Created
Initialising DirectSound
Initialised DirectSound Succesfully
Sound Created
Screen requested: Intro Screen
Game Initialised
Screen shown: Intro Screen
First loop completed
Destroying DirectDraw
Destroyed DirectDraw Successfully
Application Finished"
actual=$(grep -v '^$' "$work/VorhelmDocs/DVX.log")
if [ "$actual" != "$expected" ]; then
  echo "unexpected log:"; cat "$work/VorhelmDocs/DVX.log"; exit 1
fi
echo "Xvfb window run: ok"
