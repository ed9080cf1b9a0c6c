#!/bin/sh
# Seeded games of every campaign mission, headless through the screens: the
# computer opponent (side 1) against a passive player, who only ends its
# turns, and against an attacking player, who sends every unit at the
# nearest enemy. Prints a table of the measured winners by mission, level
# and player: wins of the computer, of the player, draws and faults. Fails
# when a game stopped without its end (a fault, or the turn limit passed
# without one). Long: not part of the tests. DVX_JOBS (default 1) rows are
# played side by side.
# Usage: scripts/ai-games.sh [BUILD_DIR] [GAMES] [FIRST_SEED] [LEVELS] [PLAYERS]
#   e.g. DVX_JOBS=3 scripts/ai-games.sh build 2 1 "1 2 3" "passive attacking"
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
games="${2:-2}"
seed="${3:-1}"
levels="${4:-1 2 3}"
players="${5:-passive attacking}"
jobs="${DVX_JOBS:-1}"
cmake --build "$build" --target dvx_missions >/dev/null
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One row: its games' lines into the row's file, a fault mark beside it
# when the program failed.
row=0
rows="$work/rows"
: >"$rows"
for scenario in "$root"/data/SinglePlayer/Campaign*/Scenario*; do
  [ -d "$scenario" ] || continue
  campaign=$(basename "$(dirname "$scenario")")
  mission=$(basename "$scenario")
  for level in $levels; do
    for player in $players; do
      row=$((row + 1))
      printf '%s %s %s %s %s\n' "$row" "$campaign" "$mission" "$level" "$player" >>"$rows"
    done
  done
done

play_row() {
  # The program's own log goes to standard error; only the games count.
  "$build/dvx_missions" --data "$root/data" --scenario "SinglePlayer\\$2\\$3" --player "$5" --level "$4" \
    --seed "$seed" --games "$games" 2>/dev/null >"$work/$1.out" || touch "$work/$1.failed"
}

running=0
while read -r n campaign mission level player; do
  play_row "$n" "$campaign" "$mission" "$level" "$player" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done <"$rows"
wait

status=0
printf '%-22s %5s %-9s %8s %6s %5s %6s\n' mission level player computer player draws faults
while read -r n campaign mission level player; do
  out="$work/$n.out"
  [ -e "$work/$n.failed" ] && status=1
  printf '%-22s %5s %-9s %8s %6s %5s %6s\n' "$campaign/$mission" "$level" "$player" \
    "$(grep -c 'winner side 1' "$out" || true)" "$(grep -c 'winner side 0' "$out" || true)" \
    "$(grep -c 'winner draw' "$out" || true)" "$(grep -c 'fault' "$out" || true)"
done <"$rows"
exit "$status"
