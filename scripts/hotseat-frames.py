#!/usr/bin/python3
"""Frames of a hot-seat game in a real window, read for what a player sees.

  hotseat-frames.py grab OUT.png
      writes the whole screen of the X server in $DISPLAY as a PNG (through
      the X library itself, so that no screenshot program is needed).
  hotseat-frames.py look OUT.png X0 Y0 X1 Y1
      grabs the screen as above and reads the box (the map of the game
      screen): "red R blue B orders O" (the units by the rings at their
      feet, red for side 1 and blue for side 2, and the pixels of order
      lines), then a line "unit SIDE X Y" for each unit.
  hotseat-frames.py squares OUT.png X0 Y0 X1 Y1 blue|green SPACING
      grabs the screen and prints points well inside the deployment squares
      of that colour, at least SPACING pixels apart, one "X Y" a line, the
      middle of the area first.
  hotseat-frames.py winner FRAME.png WX WY WW WH N
      whether the game over screen of the window at WX,WY (WW x WH) in the
      saved frame names player N the winner (the last glyph of its result
      line: a narrow 1 or a wide 2) and gives a reason.
  hotseat-frames.py ring OUT.png X0 Y0 X1 Y1
      grabs the screen and prints "X Y", the middle of the ring with which
      a lesson marks a map point in the box; nothing when none shows.
  hotseat-frames.py text OUT.png X0 Y0 X1 Y1
      grabs the screen as above and prints the text tesseract reads in
      the box (as frame-text.py reads it, without reading the PNG again).
  hotseat-frames.py marks FRAME.png X0 Y0 X1 Y1
      prints each patch of side colour in a saved frame:
      "SIDE X Y PIXELS WIDTH HEIGHT".
  hotseat-frames.py orders FRAME.png X0 Y0 X1 Y1
      prints the number of pixels of order lines in a saved frame.
  hotseat-frames.py moved BEFORE.png AFTER.png X0 Y0 X1 Y1
      compares two saved frames inside the box: "changed C atunits U",
      the pixels that differ and how many of them lie on a unit of either
      frame (its body above the ring at its feet).
"""
import ctypes
import ctypes.util
import struct
import sys
import zlib


# --- PNG ------------------------------------------------------------------

def write_png(path, width, height, rgb_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgb_rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 1)))
        out.write(chunk(b"IEND", b""))


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, header = 8, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: unexpected PNG layout")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + (left + previous[i]) // 2) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                up = previous[i]
                corner = previous[i - channels] if i >= channels else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + guess) & 0xFF
        rows.append(line)
        previous = line
    if channels == 4:
        rows = [bytearray(b for i, b in enumerate(row) if i % 4 != 3) for row in rows]
    return width, height, rows


# --- the X screen ---------------------------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def grab(path):
    """Writes the X screen to the file; its size and rows, or None."""
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    x = ctypes.CDLL(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XDestroyImage = None
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        print("grab: no X display")
        return None
    screen = x.XDefaultScreen(display)
    width, height = x.XDisplayWidth(display, screen), x.XDisplayHeight(display, screen)
    all_planes, z_pixmap = 0xFFFFFFFF, 2
    image = x.XGetImage(display, x.XDefaultRootWindow(display), 0, 0, width, height, all_planes, z_pixmap)
    if not image:
        print("grab: the X server gave no image")
        return None
    img = image.contents
    if img.bits_per_pixel != 32:
        print(f"grab: {img.bits_per_pixel} bits a pixel are not read")
        return None
    stride = img.bytes_per_line
    data = ctypes.string_at(img.data, stride * height)
    rows = []
    for y in range(height):
        line = data[y * stride:y * stride + width * 4]
        row = bytearray(width * 3)
        # X8R8G8B8 in the server's little-endian order: B, G, R, X.
        row[0::3] = line[2::4]
        row[1::3] = line[1::4]
        row[2::3] = line[0::4]
        rows.append(row)
    x.XCloseDisplay(display)
    write_png(path, width, height, rows)
    return width, height, rows


# --- reading the frame ----------------------------------------------------

def side_of(r, g, b):
    """'red' or 'blue' for a pixel of a side mark, else None. The marks are
    painted saturated red and the second side's drawn with red and blue
    exchanged; light darkens them, so the test is on the share of the other
    channels (the red of an ammunition dump holds three times as much
    green)."""
    if r >= 100 and 5 * g <= r and 4 * b <= r:
        return "red"
    if b >= 100 and 5 * g <= b and 4 * r <= b:
        return "blue"
    return None


def clusters(points, reach):
    """Groups of points (x, y) closer than reach to some other member."""
    cell = {}
    for p in points:
        cell.setdefault((p[0] // reach, p[1] // reach), []).append(p)
    seen, groups = set(), []
    for p in points:
        if p in seen:
            continue
        seen.add(p)
        group, todo = [], [p]
        while todo:
            q = todo.pop()
            group.append(q)
            cx, cy = q[0] // reach, q[1] // reach
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    for n in cell.get((cx + dx, cy + dy), ()):
                        if n not in seen and abs(n[0] - q[0]) <= reach and abs(n[1] - q[1]) <= reach:
                            seen.add(n)
                            todo.append(n)
        groups.append(group)
    return groups


# A mark is a group of at least this many pixels; the parts of one unit
# (patches on its body, the ring at its feet) lie within this reach.
MIN_PIXELS = 6
REACH = 2


def read_map(frame, box):
    """The side marks inside the box, each (side, x, y, pixels, width,
    height), and the number of pixels of order lines there. One pass over
    the channels of each row: the frames are large for Python."""
    width, height, rows = frame
    x0, y0, x1, y1 = box
    x0, y0, x1, y1 = max(0, x0), max(0, y0), min(width, x1), min(height, y1)
    found = {"red": [], "blue": [], "bar": []}
    orders = 0
    for y in range(y0, y1):
        row = rows[y]
        reds, greens, blues = row[3 * x0:3 * x1:3], row[3 * x0 + 1:3 * x1:3], row[3 * x0 + 2:3 * x1:3]
        for x, (r, g, b) in enumerate(zip(reds, greens, blues), x0):
            if (g >= 247 or 94 <= g <= 110) and is_order_marker(r, g, b):
                orders += 1
            elif g >= 60 and 5 * r <= g and 5 * b <= g:
                # The green of the health bars over the units.
                found["bar"].append((x, y))
            elif g <= 60 and r < 245 and b < 245:
                # (The flat colours of the shots' lines are no marks.)
                side = side_of(r, g, b)
                if side:
                    found[side].append((x, y))
    marks = []
    for side, points in found.items():
        for group in clusters(points, REACH):
            if len(group) >= MIN_PIXELS:
                xs = [p[0] for p in group]
                ys = [p[1] for p in group]
                marks.append((side, sum(xs) // len(xs), sum(ys) // len(ys), len(group),
                              max(xs) - min(xs) + 1, max(ys) - min(ys) + 1))
    return marks, orders


# The flat colours the orders of the selected unit are drawn in: the way of
# a move and the wedge of an attack.
ORDER_COLOURS = ((51, 255, 51), (255, 102, 51))


def is_order_marker(r, g, b):
    return any(abs(r - c[0]) <= 8 and abs(g - c[1]) <= 8 and abs(b - c[2]) <= 8 for c in ORDER_COLOURS)


def is_ring(mark):
    """The ring at a unit's feet, or what a unit standing in front leaves of
    it: a patch as tall as a ring (the patches on the bodies are flat and
    small)."""
    _, _, _, pixels, w, h = mark
    return h >= 13 and w >= 14 and pixels >= 60


def is_health_bar(mark):
    """The health bar over a living unit: a thin line (its green part
    shortens as the unit is hurt)."""
    _, _, _, _, w, h = mark
    return mark[0] == "bar" and w >= 4 and 2 <= h <= 5 and w >= 2 * h


# Where a unit's ring stands from the middle of its health bar's full
# length: straight below, as far down as a unit is tall.
BAR_HALF = 16
RING_BELOW = (40, 100)


def join_split_rings(rings):
    """A shot's flash, or a unit standing in front, drawn over a ring's
    middle leaves its two ends as two narrow patches side by side at about
    one height (the unit's armour may join one of them): one ring. Two rings
    that close would overlap and run together into one wide patch."""
    rings = sorted(rings, key=lambda m: (m[0], m[2], m[1]))
    joined = []
    for ring in rings:
        if joined:
            last = joined[-1]
            if (last[0] == ring[0] and abs(last[2] - ring[2]) <= 8 and abs(last[1] - ring[1]) <= 40
                    and last[4] <= 30 and ring[4] <= 30):
                left = min(last[1] - last[4] // 2, ring[1] - ring[4] // 2)
                right = max(last[1] + last[4] // 2, ring[1] + ring[4] // 2)
                joined[-1] = (ring[0], (left + right) // 2, (last[2] + ring[2]) // 2, last[3] + ring[3],
                              min(right - left + 1, 45), max(last[5], ring[5]))
                continue
        joined.append(ring)
    return joined


def bar_start(bar):
    """Where a health bar's full length is centred: the bar shortens from the
    right, so its left end is where it starts."""
    return bar[1] - bar[4] // 2 + BAR_HALF, bar[2]


def ring_beneath(bx, by, x, y):
    """Whether a ring at (x, y) lies where the bar at (bx, by) has its unit's."""
    return abs(x - bx) <= 30 and RING_BELOW[0] <= y - by <= RING_BELOW[1]


def unit_marks(marks):
    """One (side, x, y) a unit: the rings; the rings of units standing close
    run together into one patch, wider and taller than a ring (44 x 18).
    A unit whose ring lies hidden (under smoke, behind a fallen unit) is
    found by its health bar over the patches of its side's colour."""
    units = []
    bars = [bar_start(bar) for bar in marks if is_health_bar(bar)]
    for mark in join_split_rings([m for m in marks if m[0] != "bar" and is_ring(m)]):
        side, x, y, _, w, h = mark
        # A patch as tall as two rings is two units one behind the other
        # only when two bars stand over it: a walker's armour drawn just
        # under another's ring also makes it taller.
        over = sum(1 for bx, by in bars if ring_beneath(bx, by, x, y))
        units += [(side, x, y)] * max(1, round(w / 46), min(round(h / 18), max(1, over)))
    for bx, by in bars:

        def beneath(x, y):
            return ring_beneath(bx, by, x, y)

        if any(beneath(x, y) for _, x, y in units):
            continue
        patches = sorted((abs(m[1] - bx) + abs(m[2] - by), m) for m in marks
                         if m[0] != "bar" and abs(m[1] - bx) <= 30 and 10 <= m[2] - by <= RING_BELOW[1])
        if patches:
            side = patches[0][1][0]
            units.append((side, bx, by + (RING_BELOW[0] + RING_BELOW[1]) // 2))
    return units


def square_side(r, g, b):
    """'blue' or 'green' for a pixel of a deployment square (the first and
    the second side's), else None. The 3D display lights them darker than
    the 2D display paints them: the test is on how far the colour stands
    out of the grey floor."""
    if b >= 110 and b >= r + 60 and b >= g + 50:
        return "blue"
    if g >= 110 and g >= r + 60 and g >= b + 50:
        return "green"
    return None


def find_squares(frame, box, colour, spacing):
    """Points well inside the deployment squares of the colour, at least
    spacing pixels apart, nearest the middle of their area first."""
    width, height, rows = frame
    x0, y0, x1, y1 = box
    x0, y0, x1, y1 = max(0, x0), max(0, y0), min(width, x1), min(height, y1)

    # The squares are stippled over the floor (every other pixel), so a
    # point is well inside when nearly half the pixels of a box about it are
    # of the colour; a box on a square's edge reaches into the next square,
    # which a click there would take.
    hits = [[0] * (x1 - x0 + 1) for _ in range(y1 - y0 + 1)]
    for y in range(y0, y1):
        row, sums, above = rows[y], hits[y - y0 + 1], hits[y - y0]
        running = 0
        for x in range(x0, x1):
            running += square_side(row[3 * x], row[3 * x + 1], row[3 * x + 2]) == colour
            sums[x - x0 + 1] = above[x - x0 + 1] + running
    half_w, half_h = 14, 6
    points = []
    for y in range(y0 + half_h, y1 - half_h, 2):
        for x in range(x0 + half_w, x1 - half_w, 2):
            ax, ay, bx, by = x - half_w - x0, y - half_h - y0, x + half_w - x0, y + half_h - y0
            share = hits[by][bx] - hits[ay][bx] - hits[by][ax] + hits[ay][ax]
            if share * 20 >= (2 * half_w) * (2 * half_h) * 9:
                points.append((x, y))
    if not points:
        return []
    mx = sum(p[0] for p in points) / len(points)
    my = sum(p[1] for p in points) / len(points)
    points.sort(key=lambda p: (p[0] - mx) ** 2 + (p[1] - my) ** 2)
    chosen = []
    for p in points:
        if all((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 >= spacing * spacing for q in chosen):
            chosen.append(p)
    return chosen


# The bright rim of a lesson's ring round a map point.
RING_RIM = (255, 225, 60)


def find_ring(frame, box):
    _, _, rows = frame
    x0, y0, x1, y1 = box
    found = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if tuple(rows[y][3 * x:3 * x + 3]) == RING_RIM]
    if len(found) < 20:
        return None
    return sum(x for x, _ in found) // len(found), sum(y for _, y in found) // len(found)


# A lesson's note is a panel 472 wide about the window's middle, framed in
# gold; the game screen's strip and panel are framed alike but wider.
NOTE_HALF_WIDTH = 236
# A note moved aside keeps this far from the window's edge.
NOTE_SIDE_MARGIN = 8
# The middle of the note's button stands this far above the foot of the
# note's side.
NOTE_BUTTON_RISE = 15


def is_gold(pixel):
    r, g, b = pixel
    return r >= 150 and 100 <= g <= 190 and b <= 110 and r > g > b


def find_note_button(frame, box):
    """The middle of the button of the lesson's note on show, wherever the
    note stands: above the foot of the note's left side, a gold column with
    the dark of the panel inside it (a banner's slanted side or a wider
    panel's has none there), NOTE_HALF_WIDTH left of the middle of the note,
    which stands in the middle of the window or, where it would cover what
    it talks about, NOTE_SIDE_MARGIN from either side. None when no note
    shows."""
    width, height, rows = frame
    x0, y0, x1, y1 = box
    y0, y1 = max(0, y0), min(height, y1)

    def gold(x, y):
        return is_gold(tuple(rows[y][3 * x:3 * x + 3]))

    def foot(side):
        if side - 4 < 0 or side + 6 >= width:
            return None
        best, run = None, []
        for y in range(y0, y1):
            if gold(side, y) and not gold(side - 4, y) and not gold(side + 6, y):
                run.append(y)
                continue
            if len(run) >= 30:
                best = run[-1]
            run = []
        if len(run) >= 30:
            best = run[-1]
        return best

    middle = (x0 + x1) // 2
    for side in (middle - NOTE_HALF_WIDTH, x0 + NOTE_SIDE_MARGIN, x1 - NOTE_SIDE_MARGIN - 2 * NOTE_HALF_WIDTH):
        best = foot(side)
        if best is not None:
            return (side + NOTE_HALF_WIDTH, best - NOTE_BUTTON_RISE)
    return None


def text_glyphs(frame, x0, x1, y0, y1):
    """The glyphs of a line of text on the dark dialogue panel: (left,
    right, top, bottom) of each run of columns holding bright pixels."""
    width, height, rows = frame

    def ink(x, y):
        r, g, b = rows[y][3 * x:3 * x + 3]
        return r + g + b >= 360

    columns = []
    for x in range(max(0, x0), min(width, x1)):
        ys = [y for y in range(max(0, y0), min(height, y1)) if ink(x, y)]
        columns.append((x, min(ys), max(ys)) if ys else None)
    glyphs, current = [], None
    for column in columns + [None]:
        if column is None:
            if current:
                glyphs.append(tuple(current))
            current = None
        elif current is None:
            current = [column[0], column[0], column[1], column[2]]
        else:
            current[1], current[2], current[3] = column[0], min(current[2], column[1]), max(current[3], column[2])
    return glyphs


def read_winner(frame, wx, wy, ww, wh):
    """The player the game over screen names the winner: the result line
    ends in the winner's name, "... 1" or "... 2". A 1 stands on an upright
    stroke, a column inked over nearly its whole height; a 2 is all curves
    and slants, inked at the top and the bottom of each column. None when
    the line holds no text."""
    width, height, rows = frame
    middle_x, middle_y = wx + ww // 2, wy + wh // 2
    glyphs = text_glyphs(frame, middle_x - 250, middle_x + 250, middle_y - 22, middle_y + 2)
    if len(glyphs) < 3:
        return None, glyphs
    left, right, top, bottom = glyphs[-1]
    tall = bottom - top + 1

    def inked(x, y):
        r, g, b = rows[y][3 * x:3 * x + 3]
        return r + g + b >= 360

    upright = max(sum(inked(x, y) for y in range(top, bottom + 1)) for x in range(left, right + 1))
    return ("1" if upright * 10 >= tall * 9 else "2"), glyphs


def reason_line_drawn(frame, wx, wy, ww, wh):
    middle_x, middle_y = wx + ww // 2, wy + wh // 2
    return len(text_glyphs(frame, middle_x - 250, middle_x + 250, middle_y + 38, middle_y + 58)) >= 3


def read_text(frame, box):
    """The text tesseract reads in the box of a grabbed frame."""
    import os
    import tempfile
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from importlib import import_module
    frame_text = import_module("frame-text")
    x0, y0, x1, y1 = box
    with tempfile.NamedTemporaryFile(suffix=".pgm", delete=False) as grey:
        grey.write(frame_text.enlarged_grey(frame[2][y0:y1], x0, x1, 3, 3))
    try:
        return frame_text.tesseract(grey.name)
    finally:
        os.unlink(grey.name)


# A unit's picture about the ring at its feet: as wide as the ring, and
# up to a unit's height above it.
UNIT_HALF_WIDTH = 30
UNIT_ABOVE_RING = 80
UNIT_BELOW_RING = 16


def moved(before, after, box):
    """(pixels that differ in the box, those of them on a unit's picture
    in either frame): a unit that walks changes pixels where it stood and
    where it stands; a frame drawn again unchanged changes none."""
    width, height, rows_a = before
    _, _, rows_b = after
    x0, y0, x1, y1 = box
    x0, y0, x1, y1 = max(0, x0), max(0, y0), min(width, x1), min(height, y1)
    units = unit_marks(read_map(before, box)[0]) + unit_marks(read_map(after, box)[0])
    changed = at_units = 0
    for y in range(y0, y1):
        row_a, row_b = rows_a[y], rows_b[y]
        if row_a[3 * x0:3 * x1] == row_b[3 * x0:3 * x1]:
            continue
        near = [ux for _, ux, uy in units if -UNIT_ABOVE_RING <= y - uy <= UNIT_BELOW_RING]
        for x in range(x0, x1):
            if row_a[3 * x:3 * x + 3] == row_b[3 * x:3 * x + 3]:
                continue
            changed += 1
            if any(abs(x - ux) <= UNIT_HALF_WIDTH for ux in near):
                at_units += 1
    return changed, at_units


def main(argv):
    if len(argv) == 8 and argv[1] == "moved":
        box = tuple(int(v) for v in argv[4:8])
        changed, at_units = moved(read_png(argv[2]), read_png(argv[3]), box)
        print("changed", changed, "atunits", at_units)
        return 0
    box = tuple(int(v) for v in argv[3:7]) if len(argv) >= 7 else None
    if len(argv) == 3 and argv[1] == "grab":
        return 0 if grab(argv[2]) else 1
    if len(argv) == 7 and argv[1] == "look":
        # One grab: a summary line "red R blue B orders O", then a line a
        # unit "unit SIDE X Y".
        frame = grab(argv[2])
        if not frame:
            return 1
        marks, orders = read_map(frame, box)
        units = unit_marks(marks)
        print("red", sum(1 for u in units if u[0] == "red"), "blue", sum(1 for u in units if u[0] == "blue"),
              "orders", orders)
        for side, x, y in units:
            print("unit", side, x, y)
        return 0
    if len(argv) == 8 and argv[1] == "winner":
        # winner FRAME.png WX WY WW WH EXPECTED: whether the game over
        # screen in the window names player EXPECTED the winner and gives a
        # reason.
        frame = read_png(argv[2])
        wx, wy, ww, wh = (int(v) for v in argv[3:7])
        named, glyphs = read_winner(frame, wx, wy, ww, wh)
        reason = reason_line_drawn(frame, wx, wy, ww, wh)
        print(f"the result line names player {named} ({len(glyphs)} glyphs); "
              f"the reason line is {'drawn' if reason else 'empty'}")
        return 0 if named == argv[7] and reason else 1
    if len(argv) == 9 and argv[1] == "squares":
        frame = grab(argv[2])
        if not frame:
            return 1
        for x, y in find_squares(frame, box, argv[7], int(argv[8])):
            print(x, y)
        return 0
    if len(argv) == 7 and argv[1] in ("ring", "note"):
        # The middle of the lesson's ring on the map, or of its note's
        # button; nothing when none shows.
        frame = grab(argv[2])
        if not frame:
            return 1
        found = (find_ring if argv[1] == "ring" else find_note_button)(frame, box)
        if found:
            print(*found)
        return 0
    if len(argv) == 7 and argv[1] == "text":
        frame = grab(argv[2])
        if not frame:
            return 1
        print(read_text(frame, box))
        return 0
    if len(argv) == 7 and argv[1] in ("marks", "orders"):
        marks, orders = read_map(read_png(argv[2]), box)
        if argv[1] == "marks":
            for mark in marks:
                print(*mark)
        else:
            print(orders)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
