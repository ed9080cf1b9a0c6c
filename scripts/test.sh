#!/bin/sh
# Builds and runs every test: one clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer that runs every test and each fuzz target
# reproducibly (scripts/fuzz-ci.sh); the normal build with GCC, for the optimised
# program, the benchmarks' build, the tests whose answers only it checks
# whole, and the real-window roads under Xvfb.
# Each step prints its wall time, and each test run its slowest groups of
# suites, so a slow step shows in every CI log.
set -eu
cd "$(dirname "$0")/.."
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
# test alone. Each run leaves the seconds its suites took in the build
# folder (suite-seconds.txt); a copy kept in scripts/ groups them by their
# cost on a fresh clone, the heaviest first, so that no heavy group starts
# last and runs on alone.
# RUN_JOBS, when set, is how many processes run at a time.
run_suites() {
  program="$1"
  shift
  /usr/bin/python3 scripts/run-suites.py "$program" "${RUN_JOBS:-$jobs}" \
    --write-seconds "${program%/tests/*}/suite-seconds.txt" "$@"
}

# The cheapest check first: no file includes a header of a higher floor.
step "include floors" /usr/bin/python3 scripts/check-floors.py
# The roads' guard: a road that hangs is ended at its limit and named, so a
# hang fails this run in minutes rather than at CI's own limit.
step "a road that hangs is ended at its limit" /usr/bin/python3 scripts/run-roads.py --self-test

# CI keeps line tables only (enough for every backtrace it prints) and links
# with lld: most of a build's time on a small machine goes to writing and
# linking full debug information of the large test and fuzz programs.
# The two builds use the two compilers the program is built with: the normal
# build GCC, Debian's own, the sanitizer build clang, which the fuzz targets
# need. GCC builds every file of the game, the tools, the benchmarks and the
# tests' shared helpers, each alone and without a precompiled header, so a
# file that compiles only under clang or only through clang's precompiled
# header fails here; a warning of either compiler fails its build. It checks
# the other test files, which clang compiles for the sanitizer run through
# its precompiled header, without writing objects, eight of a folder as one
# (dvx_test_sources_check in tests/CMakeLists.txt: a fifth of the time they
# took each alone, about 140 s on two cores).
# Every test runs under the sanitizers, which find what the normal build's
# run would and more; running them all again there cost CI a fifth of its
# time, building and running them. The normal build builds the program, the
# tools and benchmarks, and of the tests only those the sanitizer run cannot
# answer whole (tests/CMakeLists.txt: dvx_whole_tests).
step "normal build (GCC: the program, tools, benchmarks, the tests only it checks whole, and a check of the other test files)" \
  env CC=gcc CXX=g++ scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDVX_BUILD_BENCH=ON \
  -DDVX_WHOLE_TESTS_ONLY=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld

# The roads play a few at a time (scripts/run-roads.py), each on its own X
# server; each road's log is printed whole, with its time and status. Four
# at a time: a road waits on its window most of its time, and three left a
# fifth of two cores idle. Even four left a third of two cores idle, so
# they play beside the sanitizer build, which runs at a lower priority
# (nice): the roads keep their pace and the build takes the time they leave.
# No test runs until the roads have ended (a road's mail server listens on
# a fixed port).
roads_title="the real-window roads under Xvfb, side by side: the window itself, the intro, battle, mouse orders, rounds, challenge, settings, deployment, ways out, hot-seat games, every mode in one run, e-mail game, designer, tutorial, campaign and landing roads, and the OpenGL device against the software device"
roads_log=build/roads.log
echo "== $roads_title (beside the sanitizer build; their logs follow it)"
roads_begin=$(date +%s)
/usr/bin/python3 scripts/run-roads.py build "${DVX_ROAD_JOBS:-4}" > "$roads_log" 2>&1 &
roads_pid=$!
# A step that fails ends this run: the roads end with it.
trap 'kill "$roads_pid" 2> /dev/null || true' EXIT

# roads_ended: waits for the roads, prints their logs and notes their time;
# fails when a road did.
roads_ended() {
  roads_status=0
  wait "$roads_pid" || roads_status=$?
  trap - EXIT
  # Their own time: their log's last word is written as they end.
  took=$(($(stat -c %Y "$roads_log") - roads_begin))
  cat "$roads_log"
  timings="$timings$(printf '%6d s  %s' "$took" "$roads_title (beside the sanitizer build)")
"
  echo "-- $roads_title: $took s, beside the sanitizer build"
  return "$roads_status"
}

# The sanitizer build compiles the game's files, and the test files of each
# folder, eight at a time (a unity build: the headers parsed once for each
# eight; half the time for the game's files, two thirds for the tests');
# the normal build still compiles each game file alone, which shows a file
# that does not.
step "sanitizer build (clang, ASan + UBSan; beside the roads, at a lower priority)" \
  nice -n 10 env CC=clang CXX=clang++ scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DDVX_FUZZ=ON -DDVX_UNITY_BUILD=8 \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
roads_ended
# The sanitizer run below checks the answers of its sample of each sweep
# as the normal run would: here the normal build runs the cases outside the
# sample (tests/support/sanitizer_sample.h), so that each case runs once.
normal_tests() {
  (export DVX_SAMPLE_RUN_UNDER_SANITIZERS=1 &&
    run_suites build/tests/dvx_whole_tests --seconds scripts/normal-suite-seconds.txt)
}
step "normal tests (the sweeps' cases outside the sanitizers' sample, the tests they skip, the tools' tests)" normal_tests

# One process more than the cores: a seventh of the run's processor time
# stood idle while tests waited on their mail servers, their timeouts and
# the programs they start.
sanitizer_tests() {
  (export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 RUN_JOBS=$((jobs + 1)) &&
    run_suites build-asan/tests/dvx_tests --seconds scripts/sanitizer-suite-seconds.txt)
}
step "sanitizer tests (every test)" sanitizer_tests

# One target more than the cores: the mail servers' target waits on its
# replies' time limits for most of its minute and a half.
step "fuzz targets (kept inputs replayed, then seed 1, ${DVX_FUZZ_RUNS:-2000} runs each, same sanitizers)" \
  env DVX_JOBS="$((jobs + 1))" scripts/fuzz-ci.sh build-asan

echo "== time of each step"
printf '%s' "$timings"
echo "$(($(date +%s) - started)) s in all"
echo "All tests passed."
