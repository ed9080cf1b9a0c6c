#!/usr/bin/python3
"""Fails when a source file includes a header of a higher floor.

The floors, from the bottom, are the numbered list under "Floors" in the
README's Layout section: that list is the one place the order is written.
A file's floor is the folder under src/ it lives in (a file directly in src/
names itself, as main.cpp does). A file may include its own floor and those
below it; every folder and file under src/ must sit on some floor, so a new
one cannot slip past the check.

Usage: check-floors.py [--root DIR] [--self-test]
"""

import argparse
import pathlib
import re
import sys
import tempfile

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
FLOOR_LINE = re.compile(r"^\s*\d+\.\s+(.*)$")
FLOOR_NAME = re.compile(r"`([^`]+)`")


def read_floors(readme):
    """The rank of each floor member, read from the README's Layout section."""
    in_layout = False
    in_floors = False
    ranks = {}
    rank = 0
    for line in readme.read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            in_layout = line.strip() == "## Layout"
            in_floors = False
            continue
        if not in_layout:
            continue
        if line.startswith("Floors"):
            in_floors = True
            continue
        if not in_floors:
            continue
        match = FLOOR_LINE.match(line)
        if match is None:
            if ranks and line.strip() == "":
                break
            continue
        names = FLOOR_NAME.findall(match.group(1))
        if not names:
            raise SystemExit(f"{readme}: floor line without a `name`: {line.strip()}")
        for name in names:
            if name in ranks:
                raise SystemExit(f"{readme}: {name} stands on two floors")
            ranks[name] = rank
        rank += 1
    if not ranks:
        raise SystemExit(f"{readme}: no numbered floor list under 'Floors' in the Layout section")
    return ranks


def floor_member(relative):
    """The name that places a path under src/ on a floor."""
    return relative.parts[0]


def find_violations(root, ranks):
    """Upward includes and files on no floor, as printable lines."""
    src = root / "src"
    problems = []
    for path in sorted(src.rglob("*")):
        if not path.is_file() or path.suffix not in SOURCE_SUFFIXES:
            continue
        relative = path.relative_to(src)
        member = floor_member(relative)
        if member not in ranks:
            problems.append(f"src/{relative}: {member} stands on no floor")
            continue
        own = ranks[member]
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if match is None:
                continue
            target = match.group(1).split("/")[0]
            if "/" in match.group(1) and target in ranks and ranks[target] > own:
                problems.append(f"src/{relative}:{number}: {member} includes {match.group(1)} of a higher floor")
    return problems


def check(root):
    ranks = read_floors(root / "README.md")
    problems = find_violations(root, ranks)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the floors written in README.md's Layout")
        return 1
    print(f"floors hold: {len(ranks)} folders on {max(ranks.values()) + 1} floors")
    return 0


def self_test():
    """The check itself: a small tree with one downward and one upward include."""
    readme = "# T\n\n## Layout\n\nFloors, from the bottom:\n\n1. `low`\n2. `mid`, `side`\n3. `top`, `main.cpp`\n\n## Next\n"
    cases = [
        # (file, its text, expected problem count)
        ("low/a.h", '#include <vector>\n#include "low/b.h"\n', 0),
        ("mid/a.cpp", '#include "low/a.h"\n#include "side/s.h"\n', 0),
        ("main.cpp", '#include "top/t.h"\n#include "mid/a.h"\n', 0),
        ("low/c.cpp", '#include "mid/a.h"\n', 1),
        ("side/d.cpp", '  #  include <top/t.h>\n', 1),
        ("mid/e.cpp", '// #include "top/t.h" in a comment is not an include\n#include "top/t.h"\n', 1),
        ("stray/f.cpp", "int f();\n", 1),
    ]
    failures = 0
    for name, text, expected in cases:
        with tempfile.TemporaryDirectory() as scratch:
            root = pathlib.Path(scratch)
            (root / "README.md").write_text(readme, encoding="utf-8")
            path = root / "src" / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
            found = find_violations(root, read_floors(root / "README.md"))
            if len(found) != expected:
                print(f"self-test {name}: expected {expected} problem(s), found {found}")
                failures += 1
    ranks = read_floors_from_text(readme)
    if ranks != {"low": 0, "mid": 1, "side": 1, "top": 2, "main.cpp": 2}:
        print(f"self-test: floors read as {ranks}")
        failures += 1
    print("self-test " + ("failed" if failures else "passed"))
    return 1 if failures else 0


def read_floors_from_text(text):
    with tempfile.TemporaryDirectory() as scratch:
        readme = pathlib.Path(scratch) / "README.md"
        readme.write_text(text, encoding="utf-8")
        return read_floors(readme)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    parser.add_argument("--self-test", action="store_true")
    arguments = parser.parse_args()
    if arguments.self_test:
        return self_test()
    return check(arguments.root)


if __name__ == "__main__":
    sys.exit(main())
