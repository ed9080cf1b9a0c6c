#!/usr/bin/python3
"""Plays CI's real-window roads side by side, each on an X server of its own.

A road spends most of its time waiting: for an X server, for the program's
window, for frames to settle between clicks. One after another, two cores
stood idle for most of the roads' quarter hour. A few at a time they share
the cores; the longest start first so that none is left alone at the end.

Each road's log is printed whole, with its time and status, when it ends;
the run fails when any road failed, and names those that did. A road that
runs past a few times its usual time is ended, with every process it
started, and named with the last line its log reached: a road that hangs
fails in minutes instead of holding CI to its own limit.

usage: scripts/run-roads.py BUILD [JOBS]   (JOBS: roads at a time, default 4)
       scripts/run-roads.py --self-test    (a road that hangs is ended and named)
"""
import concurrent.futures
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

# A road's limit is this many times its usual time on two quiet cores: a
# busy machine took half as long again.
LIMIT_FACTOR = 4
# Seconds a road's processes have to end after they are told to, before they
# are killed.
ENDING_GRACE = 10
# The roads playing now: told to end when this runner is (CI plays the roads
# beside another step and ends them when that step fails).
PLAYING = set()
# Held while a road starts; ENDING, once set, starts no more.
STARTING = threading.Lock()
ENDING = False

# The OpenGL device's tests (skipped headless) on an X server's software OpenGL.
OPENGL_COMPARISONS = """. scripts/x-window.sh
run_in_xvfb 1280x1024x24 sh -c '
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  exec "$1" --gtest_filter="OpenGLDeviceTest.*"
' sh "$0/tests/dvx_whole_tests"
"""


def roads(build):
    """(title, usual seconds, command) of each road, the longest first. The
    usual time is rounded up from a run beside other work, at least a
    minute: the road's limit is a few times it. Two roads that need
    the same fixed port run in one command, one after the other."""
    def both_displays(script):
        return ["sh", "-c", f"{script} \"$0\" DIRECTDRAW_2D && {script} \"$0\" DD8_3D", build]

    # The 3D display draws through software OpenGL here: a game's worth of
    # frames costs minutes of a core. It plays the first game to its end,
    # and the 2D display also the second, closed and continued.
    return [
        ("a hot-seat game played to its end by clicks on the 3D display, and a new one set up", 240,
         ["scripts/xvfb-hotseat-game.sh", build, "DD8_3D", "first"]),
        ("a hot-seat game played to its end by clicks on the 2D display, and a new one set up", 240,
         ["scripts/xvfb-hotseat-game.sh", build, "DIRECTDRAW_2D", "first"]),
        ("a game by e-mail: the server run by hand, two players landing, mailing or saving orders "
         "and playing two turns back, and Resend Orders, in real windows", 240,
         ["scripts/xvfb-email-game.sh", build]),
        ("every mode after another in one run (a game given up, lesson 1, a mission's two turns, "
         "a designed map played)", 180,
         ["scripts/xvfb-any-order.sh", build]),
        ("a hot-seat game on the 2D display closed after its third turn, continued and conceded", 180,
         ["scripts/xvfb-hotseat-game.sh", build, "DIRECTDRAW_2D", "second"]),
        ("a map made, edited and saved in the designer on each display", 60, both_displays("scripts/xvfb-designer.sh")),
        ("Escape on the language screen, the race choice, the deployments and the designer", 60,
         ["scripts/xvfb-ways-out.sh", build]),
        ("sound, display type and mail server chosen on the settings screen on each display", 60,
         both_displays("scripts/xvfb-settings.sh")),
        # Both displays' runs listen on the mail port 25: one after the other.
        ("a challenge set up and mailed through the front end on each display", 60,
         both_displays("scripts/xvfb-challenge.sh")),
        ("the first tutorial lesson started from the intro screen on each display", 60,
         both_displays("scripts/xvfb-tutorial.sh")),
        ("a campaign mission chosen and started from the campaign menu on each display", 60,
         both_displays("scripts/xvfb-campaign.sh")),
        ("a force landed by clicks on a campaign mission, with a refused click read from the frame", 60,
         ["scripts/xvfb-landing.sh", build]),
        ("a hot-seat game started and a unit deployed on each display", 60, both_displays("scripts/xvfb-deploy.sh")),
        ("a unit out of rounds and an attack that did not fire told", 60, ["scripts/xvfb-rounds.sh", build]),
        ("a unit selected and moved by mouse clicks", 60, ["scripts/xvfb-mouse-orders.sh", build]),
        ("the battle world on each display", 60, ["scripts/xvfb-battle.sh", build]),
        ("an account typed into the intro screen on each display", 60, both_displays("scripts/xvfb-intro.sh")),
        ("OpenGL device against the software device (test scene, glyph text, the battle frame)", 60,
         ["sh", "-c", OPENGL_COMPARISONS, build]),
        ("a real window opened, its size checked, closed and its log read", 60, ["scripts/xvfb-smoke.sh", build]),
    ]


def group_runs(group):
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False


def end_group(road):
    """Ends whatever the road started and left running (all of it, when the
    road ran past its limit): told first, then killed."""
    try:
        os.killpg(road.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    ending = time.monotonic() + ENDING_GRACE
    while time.monotonic() < ending:
        if road.poll() is not None and not group_runs(road.pid):
            return
        time.sleep(0.2)
    try:
        os.killpg(road.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    road.wait()


def last_line(log):
    lines = [line for line in log.splitlines() if line.strip()]
    return lines[-1] if lines else "(nothing)"


def play(title, usual, command, logs):
    """Plays one road, its output into a file: (status, seconds, log). The
    road runs in a process group of its own, so that a road over its limit
    is ended whole: its X server and the program with it."""
    limit = LIMIT_FACTOR * usual
    begin = time.monotonic()
    with tempfile.TemporaryFile("w+", dir=logs, errors="replace") as log:
        with STARTING:
            if ENDING:
                return "ended", 0.0, ""
            road = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                    start_new_session=True)
            PLAYING.add(road)
        try:
            status = road.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            status = None
        finally:
            end_group(road)
            PLAYING.discard(road)
        log.seek(0)
        text = log.read()
        if status is None:
            status = "timeout"
            text += (f"-- the road ran past its limit of {limit} s ({LIMIT_FACTOR} x its usual {usual} s) and was "
                     f"ended: {title}\n-- the last step its log reached: {last_line(text)}\n")
        return status, time.monotonic() - begin, text


def end_all(signum, _frame):
    """Told to end: ends every road playing, with all it started (each runs
    in a session of its own, which a signal to this runner does not reach)."""
    global ENDING
    with STARTING:
        ENDING = True
    for ending in (signal.SIGTERM, signal.SIGKILL):
        for road in list(PLAYING):
            try:
                os.killpg(road.pid, ending)
            except ProcessLookupError:
                pass
        time.sleep(2)
    os._exit(128 + signum)


def gone(pid):
    """Whether the process has ended (a zombie has)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def self_test():
    """A made-up road that hangs after two steps, with a process of its own
    that ignores being told to end: the road must fail at its limit, name
    itself and its last step, and leave nothing running."""
    with tempfile.TemporaryDirectory() as logs:
        left = os.path.join(logs, "left")
        hangs = ["sh", "-c", f'(trap "" TERM; exec sleep 600) & echo $! > {left}; '
                 'echo "step 1: the window is up"; echo "step 2: waiting for the program"; '
                 'echo; sleep 600']
        status, took, log = play("a road that hangs", 1, hangs, logs)
        with open(left) as pid:
            leftover = int(pid.read())
    failures = []
    if status != "timeout":
        failures.append(f"the road ended with {status}, not its limit")
    if took > LIMIT_FACTOR + ENDING_GRACE + 5:
        failures.append(f"the road took {took:.0f} s, past its limit of {LIMIT_FACTOR} s and the grace to end")
    told = f"limit of {LIMIT_FACTOR} s ({LIMIT_FACTOR} x its usual 1 s) and was ended: a road that hangs\n"
    if told not in log or "the last step its log reached: step 2: waiting for the program\n" not in log:
        failures.append("the log does not name the road and its last step:\n" + log)
    for _ in range(50):
        if gone(leftover):
            break
        time.sleep(0.1)
    else:
        failures.append(f"the road's own process {leftover} still runs")
        os.kill(leftover, signal.SIGKILL)
    for failure in failures:
        print(f"run-roads self-test: {failure}", file=sys.stderr)
    if not failures:
        print("run-roads self-test: a road that hangs is ended at its limit and named")
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    signal.signal(signal.SIGTERM, end_all)
    failed = []
    times = []
    with tempfile.TemporaryDirectory() as logs, concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        playing = {pool.submit(play, title, usual, command, logs): title for title, usual, command in roads(build)}
        for done in concurrent.futures.as_completed(playing):
            title = playing[done]
            status, took, log = done.result()
            verdict = "passed" if status == 0 else f"FAILED ({status})"
            print(f"== road: {title}\n{log}-- road {verdict} in {took:.0f} s: {title}", flush=True)
            times.append((took, title))
            if status != 0:
                failed.append(title)
    print("-- time of each road:")
    for took, title in sorted(times, reverse=True):
        print(f"{took:7.0f} s  {title}")
    print(f"{len(times) - len(failed)} of {len(times)} roads passed")
    for title in failed:
        print(f"Failed road: {title}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
