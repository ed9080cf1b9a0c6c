#!/bin/sh
# Seeded games of every campaign mission, headless through the screens: the
# computer opponent (side 1) against a passive player, who only ends its
# turns, and against an attacking player, who sends every unit at the
# nearest enemy. Prints a table of the measured winners by mission, level
# and player: wins of the computer, of the player, draws and faults. Fails
# when a game stopped without its end (a fault, or the turn limit passed
# without one). Long: not part of the tests.
# Usage: scripts/ai-games.sh [BUILD_DIR] [GAMES] [FIRST_SEED] [LEVELS] [PLAYERS]
#   e.g. scripts/ai-games.sh build 2 1 "1 2 3" "passive attacking"
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
games="${2:-2}"
seed="${3:-1}"
levels="${4:-1 2 3}"
players="${5:-passive attacking}"
cmake --build "$build" --target dvx_missions >/dev/null
root=$(pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
printf '%-22s %5s %-9s %8s %6s %5s %6s\n' mission level player computer player draws faults
for scenario in "$root"/data/SinglePlayer/Campaign*/Scenario*; do
  [ -d "$scenario" ] || continue
  campaign=$(basename "$(dirname "$scenario")")
  mission=$(basename "$scenario")
  for level in $levels; do
    for player in $players; do
      # The program's own log goes to standard error; only the games count.
      "$build/dvx_missions" --data "$root/data" --scenario "SinglePlayer\\$campaign\\$mission" \
        --player "$player" --level "$level" --seed "$seed" --games "$games" 2>/dev/null >"$out" || status=$?
      printf '%-22s %5s %-9s %8s %6s %5s %6s\n' "$campaign/$mission" "$level" "$player" \
        "$(grep -c 'winner side 1' "$out" || true)" "$(grep -c 'winner side 0' "$out" || true)" \
        "$(grep -c 'winner draw' "$out" || true)" "$(grep -c 'fault' "$out" || true)"
    done
  done
done
exit "$status"
