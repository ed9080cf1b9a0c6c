#!/usr/bin/python3
"""Labels the parts of the game screen on a picture the program took of it.

Each part is a group of the game screen's elements, found by their IDs in
the "[Game Screen]" section of Configs/Interface.cfg, sized by the 2D
display's interface pictures (Configs/interfaceVisual2D.cfg), and placed as
the program places them on a screen of the picture's size. A part gets a
numbered frame, and a legend under the picture says what it is for.

Usage: label-game-screen.py SCREENSHOT DATA_DIR OUTPUT
"""

import re
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
MARK = (255, 210, 63)
INK = (20, 20, 20)
PAPER = (240, 240, 240)

# The game screen draws its help line at this place in its own code
# (src/screens/game_screen.cpp), not from the interface file.
HELP_LINE = ("CentrePosX", -312, "RelPosY", -140, 420, 16)

# (what the part is for, the IDs of its elements); "help line" is the line
# above the panel. The lines of text have their numbers beside them, where
# nothing is written; the buttons on their corners.
BESIDE = {"InfoStrip", "help line"}
PARTS = [
    ("Map, turn, time; the selected unit, its health, ammunition", ["InfoStrip"]),
    ("Help line: what a left and a right click would do", ["help line"]),
    ("Results: play the turn back (R); Orders (O); Test them (T)", ["Results", "Orders", "TestOrders"]),
    ("Turns: the first, back one, on one, the received one", ["FirstTurn", "LastTurn"]),
    ("Playback: pause, 1/4, 1/2, full speed (P)", ["Pause", "Play"]),
    ("What a right click attacks: target, terrain, opportunity", ["FireDirect", "FireOp"]),
    ("Show what the unit sees; walls and smoke; features", ["Vision", "Features"]),
    ("Send: finish the turn and send the orders (S)", ["SendOrders"]),
    ("The unit's orders: Hold (H), Undo (U), and its own", ["Hold", "WarpOff"]),
    ("Zoom out, in (- +, the wheel)", ["ZoomOut", "ZoomIn"]),
    ("On sighting an enemy: go on, halt, fall back", ["SightContinue", "SightRetreat"]),
    ("Combat: hold fire, fire at will, pursue, retreat", ["CombatHoldFire", "CombatRetreat"]),
    ("Menu: leave the battle or concede (Esc)", ["GameMenu"]),
]


def section_lines(path, name):
    lines = []
    inside = False
    with open(path, encoding="cp1252") as text:
        for line in text:
            line = line.strip()
            if line.startswith("["):
                inside = line == "[" + name + "]"
                continue
            if inside and line and not line.startswith("#"):
                lines.append(line)
    return lines


def picture_sizes(path):
    """Width, height and anchor of each interface picture's first sprite."""
    sizes = {}
    name = None
    with open(path, encoding="cp1252") as text:
        for line in text:
            line = line.strip()
            if line.startswith("["):
                name = line[1:-1]
                continue
            fields = [f.strip() for f in line.split("|")]
            if name and name not in sizes and fields[0] == "DirectDrawSprite" and len(fields) > 4:
                width, height = (int(v) for v in fields[2].split(","))
                anchor_x, anchor_y = (float(v) for v in fields[4].split(","))
                sizes[name] = (width, height, anchor_x, anchor_y)
    return sizes


def resolve(mode, value, extent):
    if mode.startswith("CentrePos"):
        return extent // 2 + value
    if mode.startswith("RelPos"):
        return extent + value if value < 0 else value
    return value


def point(field, width, height):
    """The pixel of a position field "CentrePosX = -256, RelPosY = -112"."""
    axes = dict(re.findall(r"(\w+Pos[XY])\s*=\s*(-?[\d.]+)", field))
    x = y = 0
    for mode, value in axes.items():
        if mode.endswith("X"):
            x = resolve(mode, float(value), width)
        else:
            y = resolve(mode, float(value), height)
    return x, y


def element_boxes(interface, visuals, width, height):
    """The box of every element with an ID of the game screen."""
    sizes = picture_sizes(visuals)
    boxes = {}
    for line in section_lines(interface, "Game Screen"):
        fields = [f.strip() for f in line.split("|")]
        ids = [f.split("=", 1)[1].strip() for f in fields if f.startswith("ID =")]
        if not ids or len(fields) < 3:
            continue
        x, y = point(fields[1], width, height)
        if fields[0] == "Dialogue Panel":
            right, bottom = point(fields[2], width, height)
            boxes[ids[0]] = (x, y, right, bottom)
        elif fields[2] in sizes:
            w, h, ax, ay = sizes[fields[2]]
            left, top = x - w * ax, y - h * ay
            boxes[ids[0]] = (left, top, left + w, top + h)
    x_mode, x, y_mode, y, w, h = HELP_LINE
    left, top = resolve(x_mode, x, width), resolve(y_mode, y, height)
    boxes["help line"] = (left, top, left + w, top + h)
    return boxes


def union(boxes):
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    shot, data, output = sys.argv[1:]
    screen = Image.open(shot).convert("RGB")
    width, height = screen.size
    boxes = element_boxes(f"{data}/Configs/Interface.cfg", f"{data}/Configs/interfaceVisual2D.cfg", width, height)
    missing = [name for _, names in PARTS for name in names if name not in boxes]
    if missing:
        sys.exit("the game screen has no element " + ", ".join(missing))

    font = ImageFont.truetype(FONT, 13)
    bold = ImageFont.truetype(BOLD, 11)
    rows = (len(PARTS) + 1) // 2
    line = 20
    picture = Image.new("RGB", (width, height + rows * line + 16), PAPER)
    picture.paste(screen, (0, 0))
    draw = ImageDraw.Draw(picture)

    def badge(x, y, number):
        draw.ellipse((x - 8, y - 8, x + 8, y + 8), fill=MARK, outline=INK)
        draw.text((x, y), str(number), font=bold, fill=INK, anchor="mm")

    for number, (_, names) in enumerate(PARTS, 1):
        left, top, right, bottom = union([boxes[name] for name in names])
        draw.rectangle((left - 2, top - 2, right + 1, bottom + 1), outline=MARK, width=2)
        if set(names) <= BESIDE:
            badge(max(left - 12, 10), (top + bottom) // 2, number)
        else:
            badge(max(left - 2, 10), max(top - 2, 10), number)

    for index, (text, _) in enumerate(PARTS):
        column, row = divmod(index, rows)
        x = 24 + column * (width // 2)
        y = height + 8 + row * line + line // 2
        badge(x, y, index + 1)
        draw.text((x + 16, y), text, font=font, fill=INK, anchor="lm")
    picture.save(output, optimize=True)


if __name__ == "__main__":
    main()
