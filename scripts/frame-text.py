#!/usr/bin/python3
"""Prints the text that tesseract reads in a part of a screenshot of the
program's window, enlarged three times as grey levels of each pixel's
brightest channel, where small coloured letters on the map read better.
The part is given by its rows and columns (by default the top 160 rows,
where the information strip and the warnings under it stand).

Usage: frame-text.py FILE.png [TOP BOTTOM [LEFT RIGHT]]"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importlib import import_module

read_png = import_module("check-battle-frame").read_png


def enlarged_grey(rows, left, right, channels, scale):
    """A binary PGM of the brightest channel of each pixel of the columns,
    each pixel repeated scale times across and down, dark letters on
    white."""
    out = bytearray()
    for row in rows:
        line = bytearray()
        for x in range(left, right):
            at = x * channels
            line += bytes([255 - max(row[at], row[at + 1], row[at + 2])]) * scale
        out += bytes(line) * scale
    return b"P5 %d %d 255\n" % ((right - left) * scale, len(rows) * scale) + bytes(out)


def tesseract(path):
    # One thread: on a busy machine tesseract's threads wait on each other for minutes.
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    done = subprocess.run(["tesseract", path, "-", "--psm", "11"], capture_output=True, check=False, env=env)
    return done.stdout.decode("utf-8", "replace")


def main():
    path = sys.argv[1]
    width, height, channels, rows = read_png(path)
    top = int(sys.argv[2]) if len(sys.argv) > 3 else 0
    bottom = min(height, int(sys.argv[3]) if len(sys.argv) > 3 else 160)
    left = int(sys.argv[4]) if len(sys.argv) > 5 else 0
    right = min(width, int(sys.argv[5]) if len(sys.argv) > 5 else width)
    with tempfile.NamedTemporaryFile(suffix=".pgm", delete=False) as grey:
        grey.write(enlarged_grey(rows[top:bottom], left, right, channels, 3))
    try:
        print(tesseract(grey.name))
    finally:
        os.unlink(grey.name)


if __name__ == "__main__":
    main()
