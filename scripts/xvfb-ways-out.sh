#!/bin/sh
# The ways out of the screens before a battle, of the first language choice
# and of the designer, in a real window under Xvfb (a 1024 x 768 screen, the
# program's own first window on the 2D display, as a first run makes it),
# with X input only, in one run of the program:
#
# 1. The first run's language screen: Escape asks, Return takes English and
#    the intro screen follows (the settings then hold English).
# 2. Hot Seat, the set-up, the race choice: Escape asks, its first answer
#    leads back to the set-up; again to the deployment (key 1): Escape asks
#    and leads back to the set-up. Back on the intro screen, Hot Seat offers
#    the game left, and continuing it opens the race choice again.
# 3. Single Player and the first mission, whose deployment Escape leaves for
#    the campaign menu.
# 4. The designer with a new map and a square painted: Escape asks about the
#    unsaved change; its Save and leave meets a full disk and says so; the
#    window's close over that message waits for its OK, then asks about the
#    unsaved change, and Stay stays. Escape again, and leaving without
#    saving leads to the intro screen.
# 5. A second run started on the folder while the first still runs: it is
#    turned away in a message box of its own (it has no main window), which
#    Return closes; the second run then ends with a failure status and the
#    first runs on.
# 6. With no map to play on, the set-up's Continue clicked in the window
#    opens a box: a click on its OK closes it, and Return the next one.
# 7. A hang-up over a third box ends the run as a termination signal does.
#
# Each question is a frame that differs from the screen under it, and each
# way leads to the screen the log names. Every check that fails is told.
# Usage: scripts/xvfb-ways-out.sh [BUILD_DIR] [SHOTS_DIR]
set -eu
cd "$(dirname "$0")/.."
root="$PWD"

if [ "${1:-}" = "--in-x" ]; then
  work="$2"
  shots="$3"
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  . "$root/scripts/x-window.sh"
  frames="$root/scripts/hotseat-frames.py"
  log="$work/VorhelmDocs/DVX.log"
  failures=0
  fail() {
    echo "CHECK FAILED: $*"
    failures=$((failures + 1))
  }
  shown() { grep -c "^Screen shown: $1\$" "$log" 2>/dev/null || true; }
  # wait_shown NAME BEFORE: until the screen has been shown more often than
  # BEFORE (ten seconds at most).
  wait_shown() {
    for _ in $(seq 1 100); do
      [ "$(shown "$1")" -gt "$2" ] && { sleep 0.4; return 0; }
      running "$pid" || return 1
      sleep 0.1
    done
    return 1
  }
  # leads NAME WHAT: the screen was shown once more than before the step.
  leads() {
    wait_shown "$1" "$before" || fail "$2 did not lead to the screen \"$1\""
  }
  grab() {
    sleep 0.4
    /usr/bin/python3 "$frames" grab "$shots/$1.png"
  }
  # asked QUESTION SCREEN: the question's frame is not the screen's frame.
  asked() {
    /usr/bin/python3 - "$shots/$1.png" "$shots/$2.png" "$frames" <<'PY' || fail "no question over $2 (frame $1.png)"
import importlib.util, sys
spec = importlib.util.spec_from_file_location("frames", sys.argv[3])
frames = importlib.util.module_from_spec(spec)
spec.loader.exec_module(frames)
_, _, question = frames.read_png(sys.argv[1])
_, _, screen = frames.read_png(sys.argv[2])
changed = sum(1 for a, b in zip(question, screen) for x, y in zip(a, b) if x != y)
# The question's box is several thousand pixels of the frame.
sys.exit(0 if changed > 3000 else 1)
PY
  }
  # Places on the window from its middle, in screen coordinates.
  click_mid() {
    xdotool mousemove $((X + W / 2 + $1)) $((Y + H / 2 + $2))
    sleep 0.1
    xdotool click 1
    sleep 0.2
  }
  # box_text NAME: grabs the frame and prints what tesseract reads in the
  # middle of the window, where a message or question stands, lower case
  # without spaces.
  box_text() {
    sleep 0.4
    /usr/bin/python3 "$frames" text "$shots/$1.png" $((X + W / 2 - 240)) $((Y + H / 2 - 140)) $((X + W / 2 + 240)) \
      $((Y + H / 2 + 140)) | tr -d ' \n' | tr '[:upper:]' '[:lower:]'
  }
  # The window manager's close of the program's window (WM_DELETE_WINDOW).
  close_window() {
    /usr/bin/python3 "$root/scripts/x-close-window.py" "$window" || fail "the window took no close message"
    sleep 0.6
  }
  # The first answer of a question of N answers (the buttons stand 40 apart
  # under the 80 of the text, the box centred).
  first_answer() { click_mid 0 $((-(80 + 40 * $1 + 10) / 2 + 80 + 10)); }

  cd "$work"
  ./dvx > "$shots/dvx.out" 2>&1 &
  pid=$!
  cd "$root"
  find_window
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  eval "$(xdotool getwindowgeometry --shell "$window")"
  X=$X Y=$Y W=$WIDTH H=$HEIGHT
  echo "-- window at $X,$Y, $W x $H"

  # 1. The first run's language choice.
  wait_shown "Language Selection" 0 || fail "the first run did not open on the language screen"
  grab 01-language
  xdotool key Escape
  grab 02-language-question
  asked 02-language-question 01-language
  before=$(shown "Intro Screen")
  xdotool key Return
  leads "Intro Screen" "Return on the language question"
  grab 03-intro-in-english
  grep -q "Language *= *ENG" "$work/Configs/UserData.cfg" 2>/dev/null || fail "the settings do not hold English"

  # 2. Hot Seat: the race choice and the deployment lead back to the set-up.
  before=$(shown "Scenario Screen")
  click_mid 156 14
  leads "Scenario Screen" "Hot Seat"
  for step in race deployment; do
    before=$(shown "Choose Race Screen")
    click_mid -90 154
    leads "Choose Race Screen" "the set-up's Continue"
    screen=04-race
    if [ "$step" = deployment ]; then
      before=$(shown "Deployment Screen")
      xdotool key 1
      leads "Deployment Screen" "the race key 1"
      screen=07-deployment
    fi
    grab "$screen"
    xdotool key Escape
    grab "$screen-question"
    asked "$screen-question" "$screen"
    before=$(shown "Scenario Screen")
    first_answer 2
    leads "Scenario Screen" "the first answer over the $step"
    grab "$screen-leads-to-setup"
  done
  [ -f "$work/Games/00000001/results1_G00000001_T0.dvx" ] || fail "the hot-seat game left was not kept"
  before=$(shown "Intro Screen")
  xdotool key Escape
  leads "Intro Screen" "Escape on the set-up"
  click_mid 156 14
  grab 10-hot-seat-offers-the-game
  asked 10-hot-seat-offers-the-game 03-intro-in-english
  before=$(shown "Choose Race Screen")
  first_answer 3
  leads "Choose Race Screen" "continuing the game left"
  grab 11-race-choice-continued
  xdotool key Escape
  before=$(shown "Scenario Screen")
  first_answer 2
  leads "Scenario Screen" "the first answer over the continued race choice"
  before=$(shown "Intro Screen")
  xdotool key Escape
  leads "Intro Screen" "Escape on the set-up"

  # 3. A mission's deployment leads back to the campaign menu.
  before=$(shown "Play")
  click_mid 160 137
  leads "Play" "Single Player"
  before=$(shown "Deployment Screen")
  click_mid -312 -132
  leads "Deployment Screen" "the first mission"
  sleep 1
  grab 12-mission-deployment
  xdotool key Escape
  grab 13-mission-question
  asked 13-mission-question 12-mission-deployment
  before=$(shown "Play")
  first_answer 2
  leads "Play" "the first answer over the mission's deployment"
  grab 14-mission-leads-to-campaign-menu
  before=$(shown "Intro Screen")
  xdotool key Escape
  leads "Intro Screen" "Escape on the campaign menu"

  # 4. The designer: a new map, a square painted, Escape.
  before=$(shown "Map Designer Start")
  click_mid 160 37
  leads "Map Designer Start" "Map Designer"
  # A name for the new map, then "Create Map".
  click_mid 0 -72
  xdotool type --delay 60 exits
  xdotool key Tab
  sleep 0.3
  before=$(shown "Map Designer")
  click_mid -70 126
  leads "Map Designer" "Create Map"
  click_mid 0 0
  grab 15-designer
  # Save and leave meets a full disk (the program may write no byte more):
  # the message says so. The window's close over the message leaves it
  # standing; once it is answered the close asks about the unsaved change,
  # and its last answer stays in the designer.
  xdotool key Escape
  sleep 0.3
  prlimit --pid "$pid" --fsize=0:unlimited || fail "the program's files could not be limited"
  first_answer 3
  message=$(box_text 15a-save-refused)
  echo "-- the save told: $message"
  case "$message" in *couldnotbesaved*) ;; *) fail "the save on a full disk told no failure (read: $message)" ;; esac
  close_window
  closed=$(box_text 15b-closed-over-message)
  running "$pid" || fail "the close over the message ended the program"
  [ "$closed" = "$message" ] || fail "the close over the message changed it (read: $closed)"
  prlimit --pid "$pid" --fsize=unlimited:unlimited || fail "the program's files could not be freed"
  xdotool key Return
  question=$(box_text 15c-close-asks)
  echo "-- the close asked: $question"
  case "$question" in *notsaved*) ;; *) fail "the close kept over the message asked nothing once it was answered (read: $question)" ;; esac
  xdotool key Escape
  grab 15d-close-stayed
  running "$pid" || fail "the close question's last answer ended the program"
  asked 15c-close-asks 15d-close-stayed
  xdotool key Escape
  grab 16-designer-question
  asked 16-designer-question 15-designer
  before=$(shown "Intro Screen")
  # The second of three answers: leave without saving.
  click_mid 0 $((-(80 + 120 + 10) / 2 + 80 + 40 + 10))
  leads "Intro Screen" "leaving the designer without saving"
  grab 17-designer-leads-to-intro
  [ ! -f "$work/Map/exits.map" ] || fail "the designer saved a map that the player left unsaved"

  # 5. A second run is turned away where the player sees it.
  cd "$work"
  ./dvx > "$shots/second.out" 2>&1 &
  second=$!
  cd "$root"
  box=""
  for _ in $(seq 1 50); do
    box=$(xdotool search --onlyvisible --name "^Drannoc Vorhelm\$" 2>/dev/null | head -n 1)
    [ -n "$box" ] && break
    running "$second" || break
    sleep 0.2
  done
  if [ -z "$box" ]; then
    fail "the second run showed no message box (it said: $(cat "$shots/second.out"))"
  else
    title=$(xwininfo -id "$box" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
    echo "-- the second run's box: \"$title\""
    [ "$title" = "Drannoc Vorhelm" ] || fail "the second run's box is titled \"$title\""
    grab 18-second-run-turned-away
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    # XTEST input to the focused box; the box is gone by the key's release.
    xdotool key Return 2>/dev/null || true
  fi
  for _ in $(seq 1 50); do running "$second" || break; sleep 0.1; done
  if running "$second"; then
    fail "the second run did not end when its box was closed"
    kill -TERM "$second" 2>/dev/null || true
  fi
  status=0
  wait "$second" || status=$?
  [ "$status" -eq 1 ] || fail "the second run ended with status $status, not 1"
  grep -q "is in use by another run of the program (process $pid)" "$log" || fail "the log does not tell the second run's refusal"

  # 6. No map to play on: the set-up's Continue, clicked in the window,
  #    opens a box over it, which the window must not hold the pointer and
  #    the keyboard from.
  # The second run's box took the keyboard; without a window manager
  # nothing gives it back to the window, which waits inactive until then.
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  mkdir -p "$work/MapAside"
  mv "$work"/Map/*.map "$work/MapAside/"
  echo "# no map" > "$work/Configs/maps.cfg"
  before=$(shown "Scenario Screen")
  click_mid 156 14
  # The hot-seat game left: the second of three answers, a new game.
  click_mid 0 $((-(80 + 120 + 10) / 2 + 80 + 40 + 10))
  leads "Scenario Screen" "a new hot-seat game"
  # no_map_box: clicks Continue and prints the box's window once it is up.
  no_map_box() {
    click_mid -90 160
    for _ in $(seq 1 50); do
      xdotool search --onlyvisible --name "^Drannoc Vorhelm\$" 2>/dev/null | head -n 1 | grep . && return 0
      sleep 0.2
    done
    return 1
  }
  box_gone() {
    for _ in $(seq 1 50); do
      xdotool search --onlyvisible --name "^Drannoc Vorhelm\$" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
    return 1
  }
  if box=$(no_map_box); then
    grab 19-no-map-box
    geometry=$(xdotool getwindowgeometry --shell "$box")
    bx=$(echo "$geometry" | sed -n 's/^X=//p')
    by=$(echo "$geometry" | sed -n 's/^Y=//p')
    bh=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
    # Its one button, OK, at its lower left corner.
    xdotool mousemove $((bx + 16)) $((by + bh - 14)) click 1
    box_gone || fail "a click on the box's OK did not close it"
  else
    fail "Continue with no map to play on showed no box"
  fi
  if box=$(no_map_box); then
    xdotool key Return
    box_gone || fail "Return did not close the box"
  else
    fail "Continue after the box was closed showed no box"
  fi
  grab 20-box-closed

  # 7. A hang-up over a third box ends the run as a termination signal does:
  #    the log is closed and the folder's lock given back.
  running "$pid" || fail "the program ended before the road did"
  no_map_box > /dev/null || fail "the third Continue showed no box"
  kill -HUP "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the hang-up ended the run with status $status"
  [ "$(tail -n 2 "$log" | head -n 1)" = "Application Finished" ] || fail "the hang-up did not close the log"
  [ ! -e "$work/.dvx-player.lock" ] || fail "the hang-up left the folder's lock"
  exit "$failures"
fi

build="$(cd "${1:-build}" && pwd)"
. scripts/x-window.sh
work=$(mktemp -d)
trap '[ -n "${DVX_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
cp -r data/. "$work/"
cp "$build/dvx" "$work/dvx"
# No user settings: a first run, which asks for the language and opens the
# window the shipped defaults give (1024 x 768 on the 2D display).
rm -f "$work/Configs/UserData.cfg"
shots="${2:-$work/shots}"
mkdir -p "$shots"
shots="$(cd "$shots" && pwd)"

status=0
run_in_xvfb 1024x768x24 "$root/scripts/xvfb-ways-out.sh" --in-x "$work" "$shots" || status=$?
if [ "$status" -ne 0 ]; then
  echo "Xvfb ways out: FAILED ($status checks; frames in $shots)"
  echo "log:"; cat "$work/VorhelmDocs/DVX.log" 2>/dev/null | tail -n 40
  exit 1
fi
echo "Xvfb ways out: ok"
