#!/usr/bin/python3
"""Plays CI's real-window roads side by side, each on an X server of its own.

A road spends most of its time waiting: for an X server, for the program's
window, for frames to settle between clicks. One after another, two cores
stood idle for most of the roads' quarter hour. A few at a time they share
the cores; the longest start first so that none is left alone at the end.

Each road's log is printed whole, with its time and status, when it ends;
the run fails when any road failed, and names those that did.

usage: scripts/run-roads.py BUILD [JOBS]   (JOBS: roads at a time, default 3)
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import time

# An hour at most: a road that hangs fails instead of holding CI to its limit.
ROAD_TIMEOUT = 3600

# The OpenGL device's tests (skipped headless) on an X server's software OpenGL.
OPENGL_COMPARISONS = """. scripts/x-window.sh
run_in_xvfb 1280x1024x24 sh -c '
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  exec "$1" --gtest_filter="OpenGLDeviceTest.*"
' sh "$0/tests/dvx_whole_tests"
"""


def roads(build):
    """(title, command) of each road, the longest first. Two roads that need
    the same fixed port run in one command, one after the other."""
    def both_displays(script):
        return ["sh", "-c", f"{script} \"$0\" DIRECTDRAW_2D && {script} \"$0\" DD8_3D", build]

    # The 3D display draws through software OpenGL here: a game's worth of
    # frames costs minutes of a core. It plays the first game to its end,
    # and the 2D display also the second, closed and continued.
    return [
        ("a hot-seat game played to its end by clicks on the 3D display",
         ["scripts/xvfb-hotseat-game.sh", build, "DD8_3D", "first"]),
        ("hot-seat games played to their end by clicks on the 2D display, one closed and continued",
         ["scripts/xvfb-hotseat-game.sh", build, "DIRECTDRAW_2D"]),
        ("every mode after another in one run (a game given up, lesson 1, a mission's two turns, "
         "a designed map played)",
         ["scripts/xvfb-any-order.sh", build]),
        ("a game by e-mail: the server run by hand, two players landing, mailing or saving orders "
         "and playing two turns back, and Resend Orders, in real windows",
         ["scripts/xvfb-email-game.sh", build]),
        ("a map made, edited and saved in the designer on each display", both_displays("scripts/xvfb-designer.sh")),
        ("Escape on the language screen, the race choice, the deployments and the designer",
         ["scripts/xvfb-ways-out.sh", build]),
        ("sound, display type and mail server chosen on the settings screen on each display",
         both_displays("scripts/xvfb-settings.sh")),
        # Both displays' runs listen on the mail port 25: one after the other.
        ("a challenge set up and mailed through the front end on each display",
         both_displays("scripts/xvfb-challenge.sh")),
        ("the first tutorial lesson started from the intro screen on each display",
         both_displays("scripts/xvfb-tutorial.sh")),
        ("a campaign mission chosen and started from the campaign menu on each display",
         both_displays("scripts/xvfb-campaign.sh")),
        ("a force landed by clicks on a campaign mission, with a refused click read from the frame",
         ["scripts/xvfb-landing.sh", build]),
        ("a hot-seat game started and a unit deployed on each display", both_displays("scripts/xvfb-deploy.sh")),
        ("a unit out of rounds and an attack that did not fire told", ["scripts/xvfb-rounds.sh", build]),
        ("a unit selected and moved by mouse clicks", ["scripts/xvfb-mouse-orders.sh", build]),
        ("the battle world on each display", ["scripts/xvfb-battle.sh", build]),
        ("an account typed into the intro screen on each display", both_displays("scripts/xvfb-intro.sh")),
        ("OpenGL device against the software device (test scene, glyph text, the battle frame)",
         ["sh", "-c", OPENGL_COMPARISONS, build]),
        ("a real window opened, its size checked, closed and its log read", ["scripts/xvfb-smoke.sh", build]),
    ]


def play(title, command, logs):
    """Plays one road, its output into a file: (status, seconds, log)."""
    begin = time.monotonic()
    with tempfile.TemporaryFile("w+", dir=logs, errors="replace") as log:
        try:
            status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                    timeout=ROAD_TIMEOUT).returncode
        except subprocess.TimeoutExpired:
            status = "timeout"
        log.seek(0)
        return status, time.monotonic() - begin, log.read()


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    failed = []
    times = []
    with tempfile.TemporaryDirectory() as logs, concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        playing = {pool.submit(play, title, command, logs): title for title, command in roads(build)}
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
