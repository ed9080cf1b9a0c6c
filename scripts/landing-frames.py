#!/usr/bin/python3
"""Reads a line of text from a grabbed frame for scripts/xvfb-landing.sh: the
box of the frame is cut out, its light text made dark on white and scaled up
three times, and written as a PNG that tesseract reads.

Usage: landing-frames.py line FRAME.png X0 Y0 X1 Y1 OUT.png"""
import importlib.util
import os
import sys

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("hotseat_frames", os.path.join(_here, "hotseat-frames.py"))
frames = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(frames)

SCALE = 3


def cut_line(frame, box):
    width, height, rows = frame
    x0, y0, x1, y1 = box
    x0, y0, x1, y1 = max(0, x0), max(0, y0), min(width, x1), min(height, y1)
    out = []
    for y in range(y0, y1):
        row = bytearray()
        for x in range(x0, x1):
            r, g, b = rows[y][3 * x:3 * x + 3]
            # The panel's text is light on a dark panel.
            value = 0 if r + g + b >= 330 else 255
            row += bytes([value, value, value]) * SCALE
        for _ in range(SCALE):
            out.append(bytes(row))
    return (x1 - x0) * SCALE, (y1 - y0) * SCALE, out


def main(argv):
    if len(argv) == 8 and argv[1] == "line":
        frame = frames.read_png(argv[2])
        width, height, rows = cut_line(frame, tuple(int(v) for v in argv[3:7]))
        frames.write_png(argv[7], width, height, rows)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
