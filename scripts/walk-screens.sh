#!/bin/sh
# Walks the screens longer than the test run does: each seed's walk (see
# tests/support/screen_walker.h) in a process of its own, several at a time.
#
# usage: scripts/walk-screens.sh SEEDS [STEPS] [JOBS]
#   SEEDS  one seed, a range "1-200" or a list "3,9,12-15"
#   STEPS  steps of each walk (1000)
#   JOBS   walks at a time (4)
# A single seed is a replay: its steps are printed as they are taken, so
# `scripts/walk-screens.sh 17 342` walks again the way a finding at step
# 342 of seed 17 was reached. DVX_BUILD names the build folder (build);
# DVX_WALK_PROBES=0 walks without trying the ways home (faster, finds only
# crashes and endless waits).
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { sed -n '2,13p' "$0"; exit 2; }
seeds="$1"
steps="${2:-1000}"
jobs="${3:-4}"
program="${DVX_BUILD:-build}/tests/dvx_tests"
[ -x "$program" ] || { echo "no test program at $program (build first)" >&2; exit 2; }
export DVX_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy DVX_WALK_STEPS="$steps"

# The seeds one per line.
expand() {
  echo "$1" | tr ',' '\n' | while IFS=- read -r first last; do
    seq "$first" "${last:-$first}"
  done
}

case "$seeds" in
  *[-,]*) ;;
  *)
    DVX_WALK_SEEDS="$seeds" DVX_WALK_VERBOSE=1 exec "$program" --gtest_filter=ScreenWalkSoak.WalksTheSeedsOfTheEnvironment
    ;;
esac

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
expand "$seeds" | xargs -P "$jobs" -I{} sh -c '
  DVX_WALK_SEEDS={} "$1" --gtest_filter=ScreenWalkSoak.WalksTheSeedsOfTheEnvironment > "$2/{}.log" 2>&1 || echo {} >> "$2/failed"
  grep "^seed " "$2/{}.log" || echo "seed {}: no report (see below)"
' sh "$program" "$logs"
if [ -f "$logs/failed" ]; then
  for seed in $(sort -n "$logs/failed"); do
    echo "== seed $seed"
    cat "$logs/$seed.log"
  done
  echo "walks that found something: $(sort -n "$logs/failed" | tr '\n' ' ')"
  exit 1
fi
echo "every walk ended with nothing found"
