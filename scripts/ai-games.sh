#!/bin/sh
# Fifty seeded games of the first mission: the computer opponent against the
# tutorial's scripted player in random play, headless through the screens.
# Prints each game's seed, winner and turns, then a count of the winners;
# fails when a game stopped without its end (a fault, or the turn limit
# passed without one). Long: not part of the tests.
# Usage: scripts/ai-games.sh [BUILD_DIR] [GAMES] [FIRST_SEED] [LEVEL]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
games="${2:-50}"
seed="${3:-1}"
level="${4:-2}"
cmake --build "$build" --target dvx_missions
root=$(pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
# The program's own log goes to standard error; only the games are shown.
"$build/dvx_missions" --data "$root/data" --player scripted --level "$level" --seed "$seed" --games "$games" \
  2>/dev/null | tee "$out" || status=$?
echo "computer (side 1) won $(grep -c 'winner side 1' "$out" || true)," \
  "the player (side 0) $(grep -c 'winner side 0' "$out" || true)," \
  "drawn $(grep -c 'winner draw' "$out" || true), faults $(grep -c 'fault' "$out" || true)" \
  "of $games games"
exit "$status"
