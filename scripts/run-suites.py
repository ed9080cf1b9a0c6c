#!/usr/bin/python3
"""Runs the test suites of a GoogleTest program in a few dozen processes,
several at a time, and prints the slowest groups of suites and tests.

A process of the test program takes longer to start than most of its tests
(relocations, registering every test, and under the sanitizers their own
set-up, over a second), so one process per test, or even per suite, costs
more than the tests themselves. A group whose process fails is run again a
suite at a time, so that the report names the suite, even when one suite's
crash ends the process.

With --seconds FILE the suites are grouped by the seconds each took in an
earlier run of the same build (a suite not named there counts as a light
one), and the heaviest groups start first, so that the workers finish
together rather than one of them alone with a long group at the end.
--write-seconds FILE writes the seconds each suite took in this run, the
heaviest first, in that form.

usage: scripts/run-suites.py PROGRAM [JOBS] [--seconds FILE] [--write-seconds FILE]
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import time

SUITE_TIMEOUT = 1500
# Enough groups that the workers share the work evenly.
GROUPS = 48
# What a suite not in the list of seconds is taken to cost.
UNLISTED_SECONDS = 0.5
# GoogleTest's line for a passed test: "[       OK ] Suite.Name (12 ms)".
PASSED_TEST = re.compile(r"^\[ +OK \] (\S+) \((\d+) ms\)$", re.MULTILINE)


def suites(program):
    listing = subprocess.run([program, "--gtest_list_tests"], check=True, capture_output=True, text=True).stdout
    # Suite lines start in the first column ("Name." or "Prefix/Name/0."),
    # possibly followed by a comment on the type parameter.
    return [line.split()[0] for line in listing.splitlines() if line and not line[0].isspace()]


def run_filter(program, suites):
    """Runs the suites in one process: (status, output, seconds)."""
    begin = time.monotonic()
    pattern = ":".join(suite + "*" for suite in suites)
    try:
        done = subprocess.run([program, "--gtest_filter=" + pattern], capture_output=True, text=True,
                              errors="replace", timeout=SUITE_TIMEOUT)
        status, output = done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired as expired:
        status = "timeout"
        output = expired.stdout or ""
        if isinstance(output, bytes):
            output = output.decode(errors="replace")
    return status, output, time.monotonic() - begin


def run_group(program, group):
    """Runs a group; on failure each of its suites alone. Returns
    (label, seconds, [(failed suite, status, output)], [(ms, passed test)])."""
    status, output, took = run_filter(program, group)
    label = group[0] + (f" .. {group[-1]} ({len(group)} suites)" if len(group) > 1 else "")
    passed = [(int(ms), name) for name, ms in PASSED_TEST.findall(output)]
    if status == 0:
        return label, took, [], passed
    if len(group) == 1:
        return label, took, [(group[0], status, output)], passed
    failures = []
    for suite in group:
        alone_status, alone_output, _ = run_filter(program, [suite])
        if alone_status != 0:
            failures.append((suite, alone_status, alone_output))
    if not failures:
        # Each suite passes alone: one leaves the process in a state that
        # fails another, and that is a fault too.
        failures.append((label, status, output))
    return label, took, failures, passed


def known_seconds(path):
    """{suite: seconds} of the list; without one every suite is alike."""
    seconds = {}
    if path:
        with open(path) as listing:
            for line in listing:
                fields = line.split()
                if len(fields) == 2 and not line.startswith("#"):
                    seconds[fields[1]] = float(fields[0])
    return seconds


def groups_of(names, count, seconds):
    """About `count` groups of like cost, the heaviest first: a suite that
    costs more than a group's share is a group of its own, the others go in
    their order into groups of about that share."""
    cost = {name: seconds.get(name, UNLISTED_SECONDS) for name in names}
    share = sum(cost.values()) / count
    groups = [[name] for name in names if cost[name] >= share]
    group, weight = [], 0.0
    for name in names:
        if cost[name] >= share:
            continue
        group.append(name)
        weight += cost[name]
        if weight >= share:
            groups.append(group)
            group, weight = [], 0.0
    if group:
        groups.append(group)
    return sorted(groups, key=lambda g: -sum(cost[name] for name in g))


def suite_seconds(tests):
    """{suite: seconds} of the passed tests' (ms, Suite.Name) pairs."""
    seconds = {}
    for ms, name in tests:
        suite = name.split(".", 1)[0] + "."
        seconds[suite] = seconds.get(suite, 0.0) + ms / 1000
    return seconds


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    args = sys.argv[1:]
    options = {}
    for option in ("--seconds", "--write-seconds"):
        if option in args:
            at = args.index(option)
            options[option] = args[at + 1]
            del args[at:at + 2]
    write_to = options.get("--write-seconds")
    program = os.path.abspath(args[0])
    jobs = int(args[1]) if len(args) > 1 else os.cpu_count()
    names = suites(program)
    groups = groups_of(names, GROUPS, known_seconds(options.get("--seconds")))
    failed = []
    times = []
    tests = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for label, took, failures, passed in pool.map(lambda g: run_group(program, g), groups):
            times.append((took, label))
            tests.extend(passed)
            for suite, status, output in failures:
                failed.append(suite)
                print(f"---- {suite} failed ({status}):\n{output}", flush=True)
    print(f"{len(names) - len(failed)} of {len(names)} suites passed ({len(tests)} tests)")
    print("-- slowest groups of suites:")
    for took, suite in sorted(times, reverse=True)[:20]:
        print(f"{took:9.2f} s  {suite}")
    print("-- slowest tests:")
    for ms, name in sorted(tests, reverse=True)[:20]:
        print(f"{ms / 1000:9.2f} s  {name}")
    if write_to:
        with open(write_to, "w") as listing:
            listing.write("# seconds suite: each suite's tests in a run of scripts/run-suites.py\n")
            for suite, took in sorted(suite_seconds(tests).items(), key=lambda item: -item[1]):
                listing.write(f"{took:.2f} {suite}\n")
    if failed:
        print("Failed suites: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
