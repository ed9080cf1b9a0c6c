#!/usr/bin/python3
"""GCC's check of the test files that CI's normal build does not build.

The sanitizer build compiles every test file with clang through its
precompiled header; the normal build compiles with GCC only the tests it
runs. This check compiles the other test files with GCC, each alone and
without a precompiled header, for their faults only (the build folder's
dvx_test_sources_check target, whose commands write no object), so that a
file that compiles only under clang or only through that header fails.

The whole check costs a GCC build of the tests, more than CI can spare on
two cores, so CI runs it in the scheduler's idle class beside its other steps, in
the time they leave the cores idle, and ends it at its last step: the files
changed most recently are checked first, and the check tells how many it
reached. `cmake --build BUILD --target dvx_test_sources_check` checks them
all.

usage: scripts/check-test-sources.py BUILD [JOBS]
       Ended by SIGTERM, it stops, prints what it found and how far it got.
       Exits 1 when a file failed, 0 otherwise.
       scripts/check-test-sources.py --self-test
"""
import json
import os
import pathlib
import shlex
import signal
import subprocess
import sys
import tempfile
import threading
import time

TARGET_FOLDER = "dvx_test_sources_check.dir"


def checked_commands(build):
    """(source, command, folder) of each file the check target compiles."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as listing:
        entries = json.load(listing)
    return [(e["file"], e["command"], e["directory"]) for e in entries
            if TARGET_FOLDER in e.get("output", e["command"])]


def recently_changed_first(sources, root):
    """The sources, those changed in the most recent commits first; the rest
    (and all of them without a history) in name order."""
    try:
        log = subprocess.run(["git", "-C", root, "log", "--format=", "--name-only"],
                             capture_output=True, text=True, check=True, timeout=120).stdout
    except (OSError, subprocess.SubprocessError):
        log = ""
    rank = {}
    for line in log.splitlines():
        path = os.path.normpath(os.path.join(root, line.strip())) if line.strip() else None
        if path is not None and path not in rank:
            rank[path] = len(rank)
    return sorted(sources, key=lambda s: (rank.get(os.path.normpath(s[0]), len(rank)), s[0]))


class Check:
    def __init__(self, commands, jobs):
        self.waiting = list(commands)
        self.jobs = max(1, jobs)
        self.running = []  # (source, process, output file)
        self.passed = 0
        self.failures = []  # (source, output)
        self.ended = False

    def end(self, *_):
        self.ended = True

    def collect(self, finished):
        source, process, output = finished
        output.seek(0)
        text = output.read().decode("utf-8", "replace")
        output.close()
        if process.returncode == 0 and not text.strip():
            self.passed += 1
        else:
            self.failures.append((source, text or f"exit status {process.returncode}"))

    def run(self):
        while not self.ended and (self.waiting or self.running):
            while not self.ended and self.waiting and len(self.running) < self.jobs:
                source, command, folder = self.waiting.pop(0)
                output = tempfile.TemporaryFile()
                # A process group of its own, so that the compiler driver's
                # children end with it; not a session of its own, which the
                # scheduler would weigh as much as all of CI's other work
                # whatever the priority.
                process = subprocess.Popen(shlex.split(command), cwd=folder, stdout=output,
                                           stderr=subprocess.STDOUT, process_group=0)
                self.running.append((source, process, output))
            for entry in list(self.running):
                if entry[1].poll() is not None:
                    self.running.remove(entry)
                    self.collect(entry)
            time.sleep(0.1)
        # Ended early: the files still compiling are neither passed nor failed.
        for source, process, output in self.running:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
            output.close()
            self.waiting.insert(0, (source, None, None))
        return len(self.waiting)


def main(build, jobs):
    root = str(pathlib.Path(__file__).resolve().parent.parent)
    commands = recently_changed_first(checked_commands(build), root)
    if not commands:
        print(f"no test files to check in {build} (configured with -DDVX_WHOLE_TESTS_ONLY=ON?)")
        return 1
    check = Check(commands, jobs)
    signal.signal(signal.SIGTERM, check.end)
    left = check.run()
    for source, text in check.failures:
        print(f"== {os.path.relpath(source, root)} does not compile alone under GCC:\n{text}")
    reached = check.passed + len(check.failures)
    print(f"GCC compiled {reached} of {len(commands)} test files alone, the most recently changed first: "
          f"{check.passed} passed, {len(check.failures)} failed"
          + (f"; {left} not reached in the time the other steps left" if left else ""))
    return 1 if check.failures else 0


def self_test():
    """A failing file is named with its compiler's words, a warning counts as
    a failure, and an early end tells how far the check got."""
    with tempfile.TemporaryDirectory() as folder:
        def entry(name, command):
            return {"directory": folder, "file": os.path.join(folder, name), "command": command,
                    "output": f"tests/CMakeFiles/{TARGET_FOLDER}/{name}.o"}
        entries = [entry("good.cpp", "true"), entry("bad.cpp", "sh -c 'echo no such header; exit 1'"),
                   entry("warned.cpp", "sh -c 'echo warning: unused'"),
                   {"directory": folder, "file": "other.cpp", "command": "false", "output": "other.o"}]
        with open(os.path.join(folder, "compile_commands.json"), "w", encoding="utf-8") as out:
            json.dump(entries, out)
        check = Check(checked_commands(folder), 2)
        left = check.run()
        failed = sorted(os.path.basename(s) for s, _ in check.failures)
        if left != 0 or check.passed != 1 or failed != ["bad.cpp", "warned.cpp"]:
            print(f"self-test: expected one pass and two failures, got {check.passed} and {failed}")
            return 1
        if "no such header" not in dict((os.path.basename(s), t) for s, t in check.failures)["bad.cpp"]:
            print("self-test: the failure lost the compiler's words")
            return 1
        slow = Check([("slow.cpp", "sleep 30", folder), ("later.cpp", "true", folder)], 1)
        threading.Timer(0.5, slow.end).start()
        began = time.monotonic()
        if slow.run() != 2 or slow.passed != 0 or time.monotonic() - began > 10:
            print("self-test: an ended check still ran its files")
            return 1
    print("self-test: failures named, warnings fail, an ended check tells what it left")
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else os.cpu_count() or 1))
