#!/usr/bin/python3
"""Runs the test suites of a GoogleTest program in a few dozen processes,
several at a time, and prints the slowest groups of suites and tests.

A process of the test program takes longer to start than most of its tests
(relocations, registering every test, and under the sanitizers their own
set-up, over a second), so one process per test, or even per suite, costs
more than the tests themselves. A group whose process fails is run again a
suite at a time, so that the report names the suite, even when one suite's
crash ends the process.

usage: scripts/run-suites.py PROGRAM [JOBS]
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


def groups_of(names, count):
    size = max(1, -(-len(names) // count))
    return [names[i:i + size] for i in range(0, len(names), size)]


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    names = suites(program)
    failed = []
    times = []
    tests = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for label, took, failures, passed in pool.map(lambda g: run_group(program, g), groups_of(names, GROUPS)):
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
    if failed:
        print("Failed suites: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
