#!/usr/bin/env python3
"""Prints the text that tesseract reads in a screenshot of the program's
window: the frame is read as it is and once more enlarged three times as
grey levels of its brightest channel, where small coloured letters on the
map read better.

Usage: frame-text.py FILE.png"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importlib import import_module

read_png = import_module("check-battle-frame").read_png


def enlarged_grey(rows, width, height, channels, scale):
    """A binary PGM of the brightest channel of each pixel, each pixel
    repeated scale times across and down, dark letters on white."""
    out = bytearray()
    for row in rows:
        line = bytearray()
        for x in range(width):
            at = x * channels
            line += bytes([255 - max(row[at], row[at + 1], row[at + 2])]) * scale
        out += bytes(line) * scale
    return b"P5 %d %d 255\n" % (width * scale, height * scale) + bytes(out)


def tesseract(path):
    done = subprocess.run(["tesseract", path, "-", "--psm", "11"], capture_output=True, check=False)
    return done.stdout.decode("utf-8", "replace")


def main():
    path = sys.argv[1]
    width, height, channels, rows = read_png(path)
    text = tesseract(path)
    with tempfile.NamedTemporaryFile(suffix=".pgm", delete=False) as grey:
        grey.write(enlarged_grey(rows, width, height, channels, 3))
    try:
        text += "\n" + tesseract(grey.name)
    finally:
        os.unlink(grey.name)
    print(text)


if __name__ == "__main__":
    main()
