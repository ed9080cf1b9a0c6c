#!/bin/sh
# A player lands a force by clicks in a real window under Xvfb (a 1024 x 768
# screen, the program's own first window, the 2D display), with X input only:
# from the intro screen "Single Player", the easy level and the first mission
# of the second campaign, whose deployment screen shows the machines' blue
# squares. A click on the map off the blue squares is refused, and the
# reason the panel gives is read from the frame; then clicks on the blue
# squares land units until the points are spent, and "Send" goes on to the
# battle. The log must show every landing the screen took and no landing the
# turn left out.
# Usage: scripts/xvfb-landing.sh [BUILD_DIR] [DISPLAY_TYPE]
# DVX_ROAD_SHOTS=folder keeps the frames there.
set -eu
cd "$(dirname "$0")/.."
root="$PWD"

if [ "${1:-}" = "--in-x" ]; then
  shift
  work="$1"
  shots="$2"
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  . scripts/x-window.sh
  frames="$root/scripts/hotseat-frames.py"
  log="$work/VorhelmDocs/DVX.log"
  cd "$work"
  ./dvx > "$shots/dvx.out" 2>&1 &
  pid=$!
  cd "$root"
  find_window
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  eval "$(xdotool getwindowgeometry --shell "$window")"
  X=$X Y=$Y W=$WIDTH H=$HEIGHT
  echo "-- window at $X,$Y, $W x $H"
  mx=$((X + W / 2))
  my=$((Y + H / 2))
  click() {
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool click 1
    sleep 0.3
  }
  # "Single Player", 156 right of and 129 below the middle; on the play
  # screen the easy switch (130 left of and 205 above the middle) and the
  # second campaign's first mission (320 left of and 50 below it).
  click $((mx + 156)) $((my + 129))
  wait_for_screen "Play"
  sleep 0.5
  click $((mx - 130)) $((my - 205))
  click $((mx - 320)) $((my + 50))
  wait_for_screen "Deployment Screen" 75
  sleep 1
  # The mission's briefing stands over the map until its "Continue".
  click "$mx" $((my + 100))
  sleep 0.5
  # The map shown above the deployment panel.
  box="$X $((Y + 20)) $((X + W)) $((Y + H - 190))"
  # shellcheck disable=SC2086
  /usr/bin/python3 "$frames" squares "$shots/deployment.png" $box blue 44 > "$shots/squares.txt" || true
  echo "-- $(wc -l < "$shots/squares.txt") blue squares found"
  # A point of the map well away from every blue square.
  far=$(/usr/bin/python3 - "$shots/squares.txt" $box <<'PY'
import sys
points = [tuple(map(int, line.split())) for line in open(sys.argv[1]) if line.strip()]
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
best = None
for y in range(y0 + 40, y1 - 20, 16):
    for x in range(x0 + 40, x1 - 40, 16):
        d = min(((x - px) ** 2 + (y - py) ** 2 for px, py in points), default=10 ** 9)
        if best is None or d > best[0]:
            best = (d, x, y)
print(best[1], best[2])
PY
)
  set -- $far
  xdotool mousemove "$1" "$2"
  sleep 0.4
  xdotool click 1
  sleep 0.6
  /usr/bin/python3 "$frames" grab "$shots/refused.png" > /dev/null
  # The panel's line, 300 left of the middle and 22 above the bottom.
  /usr/bin/python3 "$root/scripts/landing-frames.py" line "$shots/refused.png" $((X + W / 2 - 306)) $((Y + H - 28)) \
    $((X + W / 2 + 230)) $((Y + H - 4)) "$shots/refused-line.png"
  # One line of text; one thread, as the machine may be busy.
  OMP_THREAD_LIMIT=1 tesseract "$shots/refused-line.png" "$shots/refused-line" --psm 7 > /dev/null 2>&1 || true
  echo "-- the panel reads: $(tr '\n' ' ' < "$shots/refused-line.txt" 2>/dev/null)"
  # The force: a click on each blue square in turn until no point is left.
  while read -r sx sy; do
    click "$sx" "$sy" < /dev/null
  done < "$shots/squares.txt"
  /usr/bin/python3 "$frames" grab "$shots/landed.png" > /dev/null
  # "Send", 250 right of the middle and 26 above the bottom.
  click $((mx + 250)) $((Y + H - 20))
  sleep 3
  /usr/bin/python3 "$frames" grab "$shots/sent.png" > /dev/null
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  exit 0
fi

build="$(cd "${1:-build}" && pwd)"
display_type="${2:-DIRECTDRAW_2D}"
. scripts/program-copy.sh
road_copy "$build" "$display_type"
log="$work/VorhelmDocs/DVX.log"

run_in_xvfb 1024x768x24 "$root/scripts/xvfb-landing.sh" --in-x "$work" "$shots"

failures=0
fail() {
  echo "CHECK FAILED: $*"
  failures=$((failures + 1))
}
grep -q "^Screen shown: Deployment Screen$" "$log" || fail "the deployment screen was never shown"
grep -Eqi "not ?your square" "$shots/refused-line.txt" 2>/dev/null ||
  fail "the refused click's reason was not read from the frame: \"$(cat "$shots/refused-line.txt" 2>/dev/null)\""
landed=$(grep -c "^Unit deployed: " "$log" || true)
[ "$landed" -ge 2 ] || fail "only $landed units were landed by clicks"
grep "^Unit deployed: " "$log" || true
if grep -q "were left out of the turn\|Landing refused: .* deploys" "$log"; then
  grep "left out of the turn\|Landing refused" "$log"
  fail "a landing the screen took was refused"
fi
grep -q "^Screen shown: Game Screen$" "$log" || fail "the send did not go on to the battle"
if [ "$failures" -ne 0 ]; then
  echo "Xvfb landing road ($display_type): FAILED (frames in $shots)"
  cat "$log"
  exit 1
fi
echo "Xvfb landing road ($display_type): ok ($landed units landed by clicks)"
