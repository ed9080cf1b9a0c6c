#!/usr/bin/python3
"""Runs each test suite of a GoogleTest program in a process of its own,
several at a time, and prints the slowest suites.

Under the sanitizers a process of the test program takes most of a second
to start (relocations, the sanitizers' own set-up, registering every test),
so one process per test costs more than the tests themselves; one per suite
keeps each suite apart from the others at a sixth of the starts.

usage: scripts/run-suites.py PROGRAM [JOBS]
"""
import concurrent.futures
import os
import subprocess
import sys
import time

SUITE_TIMEOUT = 1500


def suites(program):
    listing = subprocess.run([program, "--gtest_list_tests"], check=True, capture_output=True, text=True).stdout
    # Suite lines start in the first column ("Name." or "Prefix/Name/0."),
    # possibly followed by a comment on the type parameter.
    return [line.split()[0] for line in listing.splitlines() if line and not line[0].isspace()]


def run_suite(program, suite):
    begin = time.monotonic()
    try:
        done = subprocess.run([program, "--gtest_filter=" + suite + "*"], capture_output=True, text=True,
                              errors="replace", timeout=SUITE_TIMEOUT)
        status, output = done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired as expired:
        status = "timeout"
        output = expired.stdout or ""
        if isinstance(output, bytes):
            output = output.decode(errors="replace")
    return suite, status, output, time.monotonic() - begin


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    names = suites(program)
    failed = []
    times = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for suite, status, output, took in pool.map(lambda s: run_suite(program, s), names):
            times.append((took, suite))
            if status != 0:
                failed.append(suite)
                print(f"---- {suite} failed ({status}):\n{output}", flush=True)
    print(f"{len(names) - len(failed)} of {len(names)} suites passed")
    print("-- slowest suites:")
    for took, suite in sorted(times, reverse=True)[:20]:
        print(f"{took:9.2f} s  {suite}")
    if failed:
        print("Failed suites: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
