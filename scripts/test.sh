#!/bin/sh
# Builds and runs every test: the normal build; one clang build under
# AddressSanitizer and UndefinedBehaviorSanitizer that runs the same tests and
# each fuzz target reproducibly (scripts/fuzz-ci.sh); and a real window under Xvfb.
# Each step prints its wall time, and each test run its slowest groups of
# suites, so a slow step shows in every CI log.
set -eu
cd "$(dirname "$0")/.."
. scripts/x-window.sh
jobs="${DVX_JOBS:-$(nproc)}"
export DVX_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
started=$(date +%s)
timings=""

# step NAME COMMAND...: runs one step and notes its time.
step() {
  name="$1"
  shift
  echo "== $name"
  begin=$(date +%s)
  "$@"
  took=$(($(date +%s) - begin))
  timings="$timings$(printf '%6d s  %s' "$took" "$name")
"
  echo "-- $name: $took s"
}

# Starting the test program costs more than most of its tests (a process
# per test spent three quarters of the normal run starting processes), so
# each build's suites run in a few dozen processes, several at a time, and
# the slowest groups are printed; `ctest` in a build folder still runs each
# test alone.
run_suites() {
  /usr/bin/python3 scripts/run-suites.py "$1/tests/dvx_tests" "$jobs"
}

# The cheapest check first: no file includes a header of a higher floor.
step "include floors" /usr/bin/python3 scripts/check-floors.py

# CI keeps line tables only (enough for every backtrace it prints) and links
# with lld: most of a build's time on a small machine goes to writing and
# linking full debug information of the large test and fuzz programs. Both
# builds use clang, as scripts/run.sh does: with its precompiled headers the
# test program compiles in two thirds of GCC's time.
step "normal build" env CC=clang CXX=clang++ scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDVX_BUILD_BENCH=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
step "normal tests" run_suites build

step "sanitizer build (clang, ASan + UBSan)" \
  env CC=clang CXX=clang++ scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DDVX_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
sanitizer_tests() {
  (export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 && run_suites build-asan)
}
step "sanitizer tests" sanitizer_tests

step "fuzz targets (kept inputs replayed, then seed 1, ${DVX_FUZZ_RUNS:-2000} runs each, same sanitizers)" \
  env DVX_JOBS="$jobs" scripts/fuzz-ci.sh build-asan

step "real window under Xvfb" scripts/xvfb-smoke.sh build

intro_screen_runs() {
  scripts/xvfb-intro.sh build DIRECTDRAW_2D && scripts/xvfb-intro.sh build DD8_3D
}
step "an account typed into the intro screen of a real window on each display under Xvfb" intro_screen_runs

step "the battle world in a real window on each display under Xvfb" scripts/xvfb-battle.sh build

step "a unit selected and moved by mouse clicks in a real window under Xvfb" scripts/xvfb-mouse-orders.sh build

step "a unit out of rounds and an attack that did not fire told in a real window under Xvfb" scripts/xvfb-rounds.sh build

challenge_runs() {
  scripts/xvfb-challenge.sh build DIRECTDRAW_2D && scripts/xvfb-challenge.sh build DD8_3D
}
step "a challenge set up and mailed through the front end of a real window on each display under Xvfb" challenge_runs

settings_runs() {
  scripts/xvfb-settings.sh build DIRECTDRAW_2D && scripts/xvfb-settings.sh build DD8_3D
}
step "sound, display type and mail server chosen on the settings screen of a real window on each display under Xvfb" \
  settings_runs

deployment_runs() {
  scripts/xvfb-deploy.sh build DIRECTDRAW_2D && scripts/xvfb-deploy.sh build DD8_3D
}
step "a hot-seat game started and a unit deployed in a real window on each display under Xvfb" deployment_runs

step "Escape on the language screen, the race choice, the deployments and the designer of a real window under Xvfb" \
  scripts/xvfb-ways-out.sh build

# Each run lists every check that failed before it fails (the frames stay in
# a temporary folder; DVX_ROAD_SHOTS keeps them). The two displays and the
# run over every mode go side by side, each on an X server of its own. The
# 3D display draws through software OpenGL here, a game's worth of frames
# costing minutes of a core: it plays the first game to its end, and the
# 2D display also the second, closed and continued.
hot_seat_game_runs() {
  road_logs=$(mktemp -d)
  scripts/xvfb-hotseat-game.sh build DIRECTDRAW_2D > "$road_logs/2d" 2>&1 &
  road_2d=$!
  scripts/xvfb-hotseat-game.sh build DD8_3D first > "$road_logs/3d" 2>&1 &
  road_3d=$!
  scripts/xvfb-any-order.sh build > "$road_logs/modes" 2>&1 &
  road_modes=$!
  road_status=0
  wait "$road_2d" || road_status=1
  wait "$road_3d" || road_status=1
  wait "$road_modes" || road_status=1
  cat "$road_logs/2d" "$road_logs/3d" "$road_logs/modes"
  rm -rf "$road_logs"
  return "$road_status"
}
step "hot-seat games played to their end by clicks in a real window on each display, and one closed and continued on the 2D display; and in one run every mode after another (a game given up, lesson 1, a mission's two turns, a designed map played), under Xvfb" \
  hot_seat_game_runs

step "a game by e-mail: the server run by hand, two players landing, mailing or saving orders and playing two turns back, and Resend Orders, in real windows under Xvfb" \
  scripts/xvfb-email-game.sh build

designer_runs() {
  scripts/xvfb-designer.sh build DIRECTDRAW_2D && scripts/xvfb-designer.sh build DD8_3D
}
step "a map made, edited and saved in the designer of a real window on each display under Xvfb" designer_runs

tutorial_runs() {
  scripts/xvfb-tutorial.sh build DIRECTDRAW_2D && scripts/xvfb-tutorial.sh build DD8_3D
}
step "the first tutorial lesson started from the intro screen of a real window on each display under Xvfb" tutorial_runs

campaign_runs() {
  scripts/xvfb-campaign.sh build DIRECTDRAW_2D && scripts/xvfb-campaign.sh build DD8_3D
}
step "a campaign mission chosen and started from the campaign menu of a real window on each display under Xvfb" \
  campaign_runs

step "a force landed by clicks on a campaign mission, with a refused click read from the frame, under Xvfb" \
  scripts/xvfb-landing.sh build

opengl_comparisons() {
  run_in_xvfb 1280x1024x24 sh -c '
    unset DVX_HEADLESS SDL_VIDEODRIVER
    export SDL_AUDIODRIVER=dummy
    exec "$1" --gtest_filter="OpenGLDeviceTest.*"
  ' sh build/tests/dvx_tests
}
step "OpenGL device against the software device under Xvfb (test scene, glyph text, the battle frame)" \
  opengl_comparisons

echo "== time of each step"
printf '%s' "$timings"
echo "$(($(date +%s) - started)) s in all"
echo "All tests passed."
