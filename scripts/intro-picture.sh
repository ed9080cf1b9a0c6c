#!/bin/sh
# Makes the README's picture of the intro screen from the real program: a
# headless run on the software display of a copy of the data set, whose last
# frame is written as a PNG.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-docs/intro-screen.png}"
. scripts/program-copy.sh
program_copy "$build" 800 600 DIRECTDRAW_2D
(cd "$work" && DVX_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy DVX_QUIT_AFTER_FRAMES=5 \
  DVX_SCREENSHOT="$work/intro.png" ./dvx)
grep -q "^Screen shown: Intro Screen$" "$work/VorhelmDocs/DVX.log" || { cat "$work/VorhelmDocs/DVX.log"; exit 1; }
mkdir -p "$(dirname "$out")"
cp "$work/intro.png" "$out"
echo "wrote $out"
