# The road of scripts/xvfb-hotseat-game.sh inside the X server's session.
# Sourced; hotseat_road WORK SHOTS [both|first] plays it and returns the
# number of failed checks (0: all held).
#
# Places on the window are given as the interface sections give them: from
# the middle of the window (CentrePos) or from its bottom (RelPos). A button
# that lies off the screen is a failed check; its keyboard accelerator then
# stands in for the click, so that the rest of the road is still seen.

. "$root/scripts/x-window.sh"
frames="$root/scripts/hotseat-frames.py"
failures=0

fail() {
  echo "CHECK FAILED: $*"
  failures=$((failures + 1))
}

note() { echo "-- $*"; }

# The window's place and size: X Y W H.
window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  X=$X Y=$Y W=$WIDTH H=$HEIGHT
}

on_screen() { [ "$1" -ge 0 ] && [ "$1" -lt 1024 ] && [ "$2" -ge 0 ] && [ "$2" -lt 768 ]; }

# click_screen X Y [BUTTON]
click_screen() {
  xdotool mousemove "$1" "$2"
  sleep 0.05
  xdotool click "${3:-1}"
  sleep 0.1
}

# press WX WY KEY WHAT: a click on the window's place, or the key when the
# place lies off the screen (a failed check).
press() {
  sx=$((X + $1))
  sy=$((Y + $2))
  if on_screen "$sx" "$sy"; then
    click_screen "$sx" "$sy"
  else
    fail "$4 lies off the screen (at $sx,$sy of 1024x768): the key $3 stands in"
    xdotool key "$3"
    sleep 0.15
  fi
}

park_mouse() {
  # Over the game panel's frame, where no button and no map is.
  sx=$((X + W / 2 - 318))
  sy=$((Y + H - 118))
  on_screen "$sx" "$sy" || { sx=$((X + W / 2)); sy=767; }
  xdotool mousemove "$sx" "$sy"
}

shown() { grep -c "^Screen shown: $1\$" "$log" 2>/dev/null || true; }

# wait_shown NAME BEFORE [TENTHS]: until the screen has been shown more
# often than BEFORE; false after TENTHS tenths of a second (default 100).
wait_shown() {
  for _ in $(seq 1 "${3:-100}"); do
    [ "$(shown "$1")" -gt "$2" ] && { sleep 0.25; return 0; }
    running "$pid" || return 1
    sleep 0.1
  done
  return 1
}

# The map of the game screen on the screen: below the strip at the top of
# the window and above its panel.
map_box() {
  bx0=$X; [ "$bx0" -ge 0 ] || bx0=0
  by0=$((Y + 30)); [ "$by0" -ge 0 ] || by0=0
  bx1=$((X + W)); [ "$bx1" -le 1024 ] || bx1=1024
  by1=$((Y + H - 122)); [ "$by1" -le 768 ] || by1=768
  echo "$bx0 $by0 $bx1 $by1"
}

# look NAME: grabs the screen into NAME.png and reads the map; sets
# reds blues orders, and leaves the units in NAME.txt.
look() {
  # shellcheck disable=SC2046
  /usr/bin/python3 "$frames" look "$shots/$1.png" $(map_box) > "$shots/$1.txt"
  set -- $(head -n 1 "$shots/$1.txt")
  reds=$2 blues=$4 orders=$6
}

game_folder() { echo "$work/Games/00000001"; }

# The status file written last, and its turn.
latest_status() { ls -t "$(game_folder)"/status_G00000001_T*.dvx 2>/dev/null | head -n 1; }
status_turn() { basename "$1" .dvx | sed 's/.*_T//'; }

# alive SIDE FILE: the units of side 1 or 2 alive when the status file was
# written: a score is the cost of the enemy units that died, and every unit
# of this road costs the same.
unit_cost=4
deployed_units=4
opening_turns=4
alive() {
  other=$((3 - $1))
  score=$(sed -n "s/^score$other = *//p" "$2" 2>/dev/null | head -n 1)
  echo $((deployed_units - ${score:-0} / unit_cost))
}

start_program() {
  cd "$work"
  ./dvx > "$shots/dvx-$1.out" 2>&1 &
  pid=$!
  cd "$root"
  find_window
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  window_geometry
  note "window at $X,$Y, $W x $H"
}

# A program that does not end within five seconds of being told is a
# failed check, and is ended.
stop_program() {
  running "$pid" || return 0
  kill -TERM "$pid"
  for _ in $(seq 1 25); do
    running "$pid" || { wait "$pid" || true; return 0; }
    sleep 0.2
  done
  fail "the program did not end when told to"
  kill -KILL "$pid"
  wait "$pid" || true
}

# From the intro screen (the language chosen first when the program asks)
# to the set-up screen.
front_end_to_hot_seat() {
  for _ in $(seq 1 100); do
    [ "$(shown "Intro Screen")" -gt "$intros" ] && break
    if [ "$(shown "Language Selection")" -gt "$languages" ]; then
      languages=$(shown "Language Selection")
      press $((W / 2)) $((H / 2 + 136)) Return "the language screen's Confirm"
    fi
    sleep 0.2
  done
  wait_shown "Intro Screen" "$intros" || { fail "the intro screen never showed"; return 1; }
  intros=$(shown "Intro Screen")
  press $((W / 2 + 156)) $((H / 2 + 14)) h "the intro screen's Hot Seat"
}

# deploy RACE_X RACE_KEY SLOT_X SLOT_KEY COLOUR COUNT WHO
deploy() {
  before=$(shown "Deployment Screen")
  press $((W / 2 + $1)) $((H / 2 + 162)) "$2" "the race button of $7"
  wait_shown "Deployment Screen" "$before" || { fail "$7: no deployment screen"; return 1; }
  press $((W / 2 + $3 + 10)) $((H - 102)) "$4" "the unit slot $4 of $7"
  park_mouse
  sleep 0.3
  deployed=$(grep -c "^Unit deployed: " "$log" || true)
  target=$((deployed + $6))
  taken=""
  # shellcheck disable=SC2046
  /usr/bin/python3 "$frames" squares "$shots/deploy-$5.png" $(map_box) "$5" 36 > "$shots/deploy-$5.txt"
  while read -r px py; do
    [ "$deployed" -lt "$target" ] || break
    near=0
    for spot in $taken; do
      dx=$((${spot%,*} - px)); dy=$((${spot#*,} - py))
      [ $((dx * dx + 4 * dy * dy)) -lt 12000 ] && near=1
    done
    [ "$near" -eq 0 ] || continue
    click_screen "$px" "$py"
    sleep 0.3
    now=$(grep -c "^Unit deployed: " "$log" || true)
    if [ "$now" -gt "$deployed" ]; then
      deployed=$now
      taken="$taken $px,$py"
    fi
  done < "$shots/deploy-$5.txt"
  [ "$deployed" -ge "$target" ] || fail "$7: $((target - deployed)) of $6 units found no square that took them"
  press $((W / 2 + 250)) $((H - 16)) d "the deployment screen's send button"
}

# The orders of one seat on the game screen: each own unit selected by a
# click on its body; a right click on the nearest enemy in view attacks it
# (after a left click half the way there when it stands afar).
# Otherwise the first side closes in by a left click on the ground towards
# the other side's area, and the second side stands. In the opening turns
# (OPENING 1) both sides draw back instead, the first side far, out of
# sight: their areas lie in sight of each other, and a fight from the
# first turn on is over in four.
give_orders() {
  units="$shots/$1.txt"
  own=$2
  opening=$3
  grep "^unit $own " "$units" | while read -r _ _ ux uy; do
    click_screen "$ux" $((uy - 22))
    enemy=""
    [ "$opening" = 1 ] || enemy=$(grep "^unit " "$units" | grep -v "^unit $own " | while read -r _ _ ex ey; do
      echo "$(((ex - ux) * (ex - ux) + (ey - uy) * (ey - uy))) $ex $ey"
    done | sort -n | head -n 1)
    if [ -n "$enemy" ]; then
      set -- $enemy
      # An enemy afar: first half the way to it, then the attack.
      if [ "$1" -gt 40000 ]; then
        click_screen $(((ux + $2) / 2)) $(((uy + $3) / 2))
        echo move >> "$shots/orders.count"
      fi
      click_screen "$2" $(($3 - 18)) 3
      echo attack >> "$shots/orders.count"
      continue
    fi
    # The other side's area lies down and to the left of the first side's
    # (the map's y grows that way): a step of a tile there is (-32, +16).
    if [ "$own" = red ]; then
      if [ "$opening" = 1 ]; then step=-128; else step=224; fi
    else
      [ "$opening" = 1 ] || continue
      step=-64
    fi
    gx=$((ux - step)); gy=$((uy + step / 2))
    set -- $(map_box)
    [ "$gx" -ge $(($1 + 10)) ] || gx=$(($1 + 10))
    [ "$gx" -le $(($3 - 10)) ] || gx=$(($3 - 10))
    [ "$gy" -ge $(($2 + 10)) ] || gy=$(($2 + 10))
    [ "$gy" -le $(($4 - 10)) ] || gy=$(($4 - 10))
    click_screen "$gx" "$gy"
    echo move >> "$shots/orders.count"
  done
}

# await_own_force NAME SIDE COUNT: the turn plays by itself, and the view
# opens on the seat's own force: at the first turn, as its landing places
# them, at least COUNT units of the side's colour come into view within a
# few seconds, without a key or a click.
await_own_force() {
  for try in $(seq 1 12); do
    look "$1-landing"
    if [ "$2" = red ]; then seen=$reds; else seen=$blues; fi
    [ "$seen" -ge "$3" ] && { note "$1: $seen own units in view after $try looks"; return 0; }
    sleep 0.3
  done
  fail "$1: the first turn's playback shows $seen of the seat's own units, not $3 (it did not play, or the view is elsewhere)"
}

# playback_moves NAME: a second after the frame NAME.png, another of the
# same playback: the turn plays by itself, so where a unit walks the two
# differ.
playback_moves() {
  sleep 1
  /usr/bin/python3 "$frames" grab "$shots/$1-later.png" > /dev/null
  # shellcheck disable=SC2046
  set -- "$1" $(/usr/bin/python3 "$frames" moved "$shots/$1.png" "$shots/$1-later.png" $(map_box)) - - - -
  note "$1: a second on, $3 pixels of the map changed, $5 of them on units"
  [ "$5" != - ] && [ "$5" -ge 40 ] || fail "$1: the playback stands still ($3 pixels changed, $5 on units, a second apart)"
}

processed() { grep -c "^Processed Turn\$" "$log" 2>/dev/null || true; }
last_screen() { grep "^Screen shown: " "$log" | tail -n 1 | sed 's/^Screen shown: //'; }
# Whether a splash screen was shown after the last computed turn was loaded.
splash_after_exchange() {
  awk '/^Processed Turn$/ { at = NR } /^Screen shown: Splash Screen$/ { splash = NR } END { exit !(splash > at) }' "$log"
}

# wait_for_seat SEAT: until the splash screen that hands the game to the
# seat stands: for the first seat, once the turn has been computed (the
# splash screen is also shown while it is computed). Notes what was seen.
wait_for_seat() {
  for _ in $(seq 1 300); do
    if [ "$(last_screen)" = "Splash Screen" ] && [ "$(shown "Splash Screen")" -gt "$splashes" ]; then
      if [ "$1" = 2 ] || { [ "$(processed)" -gt "$exchanges" ] && splash_after_exchange; }; then
        sleep 0.3
        splashes=$(shown "Splash Screen")
        exchanges=$(processed)
        return 0
      fi
    fi
    running "$pid" || return 1
    sleep 0.1
  done
  return 1
}

# play GAME CLOSE_AFTER: both seats turn after turn until the game over
# screen (or, with CLOSE_AFTER, until that many turns are sent: the game
# is then left where it stands). Sets over=1 when the game ended.
play() {
  game=$1
  close_after=${2:-0}
  sent=0
  over=0
  while [ "$sent" -lt 18 ]; do
    for seat in 1 2; do
      if [ "$seat" = 1 ]; then own=red other=blue; else own=blue other=red; fi
      wait_for_seat "$seat" || { fail "game $game: seat $seat never got its splash screen"; return 1; }
      status=$(latest_status)
      turn=$(status_turn "$status")
      start="$(game_folder)/status_G00000001_T$((turn > 1 ? turn - 1 : 1)).dvx"
      alive_red=$(alive 1 "$start")
      alive_blue=$(alive 2 "$start")
      name="g$game-t$turn-seat$seat"
      # The splash screen that hands the game to the seat, kept once a seat.
      [ -e "$shots/splash-seat$seat.png" ] || /usr/bin/python3 "$frames" grab "$shots/splash-seat$seat.png" > /dev/null
      games=$(shown "Game Screen")
      press $((W / 2)) $((H / 2 + 132)) Return "the splash screen's Continue"
      park_mouse
      wait_shown "Game Screen" "$games" 100 || { fail "$name: no game screen"; return 1; }
      [ "$turn" -ne 1 ] || await_own_force "$name" "$own" $((deployed_units - 1))
      look "$name-playback"
      if [ "$own" = red ]; then mine=$reds; theirs=$blues; alive_mine=$alive_red; alive_theirs=$alive_blue
      else mine=$blues; theirs=$reds; alive_mine=$alive_blue; alive_theirs=$alive_red; fi
      note "$name: playback starts with $reds red and $blues blue marks; alive at the turn's start: $alive_red and $alive_blue"
      # The view opens on the seat's own units, so each of them alive shows
      # one ring: one more is a unit drawn twice, or a fallen one drawn
      # standing. A wall the unit stands behind may hide one ring, never
      # two. The other side's units may stand out of sight, never more.
      [ "$mine" -le "$alive_mine" ] && [ "$mine" -ge $((alive_mine - 1)) ] ||
        fail "$name: at the start of the playback $mine $own marks show for the seat's own $alive_mine units alive"
      [ "$theirs" -le "$alive_theirs" ] ||
        fail "$name: at the start of the playback $theirs $other marks show for $alive_theirs units of the other side alive"
      [ "$seat" = 1 ] || [ "$orders" -eq 0 ] ||
        fail "$name: the second seat's playback shows $orders pixels of order lines (the first seat's orders)"
      # The opening orders of the first turn walk every unit in the second.
      [ "$turn" -ne 2 ] || playback_moves "$name-playback"
      overs=$(shown "Game Over Screen")
      press $((W / 2 - 132)) $((H - 102)) o "the game screen's Orders"
      park_mouse
      sleep 0.4
      # A battle that is over shows no Orders button; its key tells the end.
      wait_shown "Game Over Screen" "$overs" 3 || xdotool key o
      if wait_shown "Game Over Screen" "$overs" 3; then
        over=1
        look "g$game-gameover"
        return 0
      fi
      if [ "$seat" = 2 ]; then
        look "$name-orders"
        [ "$orders" -eq 0 ] ||
          fail "$name: the second seat's orders start with $orders pixels of order lines drawn (the first seat's orders)"
      fi
      # The view follows no unit: the tab key brings the next own unit to
      # its middle, so that the force and the enemies near it are in view.
      xdotool key Tab
      sleep 0.3
      look "$name-units"
      give_orders "$name-units" "$own" $((turn <= opening_turns ? 1 : 0))
      park_mouse
      # Whether order lines are seen at all: the first seat's own, just given.
      if [ "$seat" = 1 ] && [ "$turn" -le 2 ]; then
        look "$name-given"
        [ "$orders" -gt 0 ] || fail "$name: no order line is drawn for the orders just given"
      fi
      press $((W / 2 + 256)) $((H - 74)) s "the game screen's Send"
      # It asks first: "Finish turn" stands 35 above the middle.
      sleep 0.4
      press $((W / 2)) $((H / 2 - 23)) Return "the finish question's Finish turn"
      # What stands while the turn is computed, kept once.
      [ "$seat" = 1 ] || [ -e "$shots/wait-screen.png" ] || /usr/bin/python3 "$frames" grab "$shots/wait-screen.png" > /dev/null
    done
    sent=$((sent + 1))
    [ "$close_after" -eq 0 ] || [ "$sent" -lt "$close_after" ] || return 0
  done
  fail "game $game: no game over screen after $sent turns"
}

# The winner by the last status file (1 or 2; d for a draw).
winner_of_status() { sed -n 's/^winner = *//p' "$(latest_status)" | head -n 1; }

# frame_names_winner SHOT WINNER: whether the window, grabbed into SHOT,
# names the winner on its game over screen; the screen is named in the log
# before its first frame is drawn, so on a busy machine a few grabs a second
# apart are read.
frame_names_winner() {
  for _ in 1 2 3 4 5; do
    /usr/bin/python3 "$frames" grab "$1" > /dev/null
    /usr/bin/python3 "$frames" winner "$1" "$X" "$Y" "$W" "$H" "$2" && return 0
    sleep 1
  done
  return 1
}

check_game_over() {
  status=$(latest_status)
  grep -q "^gameover = t" "$status" || fail "game $1: the last status ($status) says the game goes on"
  winner=$(winner_of_status)
  note "game $1: over at turn $(status_turn "$status"), winner $winner; $(grep -c . "$shots/orders.count" 2>/dev/null || echo 0) orders"
  frame_names_winner "$shots/g$1-gameover.png" "$winner" && return 0
  fail "game $1: the game over screen does not name the winner (player $winner)"
}

# answer_y N K: the middle of answer K's button (from 0) of a question of N
# answers, as the question places them: the box 80 + 40 N + 10 high about
# the middle, the answers 40 apart under its text.
answer_y() { echo $((H / 2 - (90 + 40 * $1) / 2 + 80 + 40 * $2 + 12)); }

# tell_second_seat GAME WHAT: the first seat has read the game over screen;
# its button hands the game on: the second seat's splash screen, then (after
# the playback of the last turn, or at once after a concession) the second
# seat's own game over screen, which names the same winner.
tell_second_seat() {
  handed=$(shown "Splash Screen")
  press $((W / 2)) $((H / 2 + 132)) Return "the game over screen's Continue"
  wait_shown "Splash Screen" "$handed" 50 || { fail "$2: the game over screen handed the game to no one"; return 1; }
  games=$(shown "Game Screen")
  overs=$(shown "Game Over Screen")
  press $((W / 2)) $((H / 2 + 132)) Return "the second seat's splash screen's Continue"
  park_mouse
  wait_shown "Game Screen" "$games" 100 || { fail "$2: no game screen for the second seat"; return 1; }
  if ! wait_shown "Game Over Screen" "$overs" 5; then
    # The battle is over: the panel has no Orders button, and its key tells the end.
    xdotool key o
    park_mouse
    wait_shown "Game Over Screen" "$overs" 30 || { fail "$2: the second seat was not told the end"; return 1; }
  fi
  frame_names_winner "$shots/g$1-gameover-seat2.png" "$(winner_of_status)" ||
    fail "$2: the second seat's game over screen does not name the winner (player $(winner_of_status))"
  splashes=$(shown "Splash Screen")
}

# concede_at_seat GAME: the first seat's splash screen stands; it opens the
# battle, gives it up from the menu, and reads at once that the second
# player won; the second seat is told the same.
concede_at_seat() {
  games=$(shown "Game Screen")
  press $((W / 2)) $((H / 2 + 132)) Return "the splash screen's Continue"
  park_mouse
  wait_shown "Game Screen" "$games" 100 || { fail "game $1: no game screen to concede on"; return 1; }
  overs=$(shown "Game Over Screen")
  xdotool key Escape
  sleep 0.4
  press $((W / 2)) "$(answer_y 3 1)" Return "the battle menu's Concede"
  sleep 0.4
  press $((W / 2)) "$(answer_y 2 0)" Return "the question's Concede"
  wait_shown "Game Over Screen" "$overs" 100 || { fail "game $1: the concession showed no game over screen"; return 1; }
  [ "$(last_screen)" = "Game Over Screen" ] || fail "game $1: the concession went on to $(last_screen)"
  grep -q "^winner = 2" "$(latest_status)" || fail "game $1: the concession of the first seat did not make player 2 the winner"
  frame_names_winner "$shots/g$1-conceded.png" 2 ||
    fail "game $1: the game over screen after the concession does not name player 2 the winner"
  tell_second_seat "$1" "game $1 conceded"
}

# close_window: the window manager's close of the program's window, as its
# close button sends it (WM_DELETE_WINDOW).
close_window() {
  /usr/bin/python3 "$root/scripts/x-close-window.py" "$window" || fail "the window took no close message"
  sleep 0.6
}

# close_with_orders_given GAME: the first seat's splash screen stands; it
# opens the orders, gives them and closes the window. The close asks what
# the battle's menu asks of leaving; "Back to the battle" keeps the orders
# on the map; closed again, "Leave the battle" ends the program, which
# keeps the game as it stood at the start of the turn (the caller takes
# it up again).
close_with_orders_given() {
  games=$(shown "Game Screen")
  press $((W / 2)) $((H / 2 + 132)) Return "the splash screen's Continue"
  park_mouse
  wait_shown "Game Screen" "$games" 100 || { fail "game $1: no game screen to close"; return 1; }
  press $((W / 2 - 132)) $((H - 102)) o "the game screen's Orders"
  park_mouse
  sleep 0.4
  xdotool key Tab
  sleep 0.3
  look "g$1-close-units"
  turn=$(status_turn "$(latest_status)")
  give_orders "g$1-close-units" red $((turn <= opening_turns ? 1 : 0))
  park_mouse
  sleep 0.3
  look "g$1-close-given"
  [ "$orders" -gt 0 ] || fail "game $1: no order line is drawn for the orders given before the close"
  close_window
  running "$pid" || { fail "game $1: the close with orders given ended the program without a question"; return 1; }
  question=$(/usr/bin/python3 "$frames" text "$shots/g$1-close-question.png" $((X + W / 2 - 260)) $((Y + H / 2 - 95)) \
    $((X + W / 2 + 260)) $((Y + H / 2 + 95)) | tr -d ' \n' | tr '[:upper:]' '[:lower:]')
  note "game $1: the close asked: $question"
  case "$question" in
    *notyetsent*) ;;
    *) fail "game $1: the close did not ask whether to leave the battle with its orders (read: $question)" ;;
  esac
  press $((W / 2)) "$(answer_y 2 1)" Escape "the close question's Back to the battle"
  park_mouse
  sleep 0.4
  running "$pid" || { fail "game $1: Back to the battle ended the program"; return 1; }
  look "g$1-close-stayed"
  [ "$orders" -gt 0 ] || fail "game $1: after Back to the battle no order line is drawn: the orders were not kept"
  close_window
  /usr/bin/python3 "$frames" grab "$shots/g$1-close-again.png" > /dev/null
  press $((W / 2)) "$(answer_y 2 0)" Return "the close question's Leave the battle"
  for _ in $(seq 1 50); do
    running "$pid" || break
    sleep 0.2
  done
  if running "$pid"; then
    fail "game $1: Leave the battle did not end the program"
    stop_program
    return 0
  fi
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "game $1: the program closed by Leave the battle ended with status $status"
}

# set_up_and_deploy GAME: on the set-up screen the Foundry and a limit of
# 15 turns, the other choices as they stand (wipe-out, 20 points); then the
# marines land on the blue squares and the greys on the green ones.
set_up_and_deploy() {
  press $((W / 2 - 51)) $((H / 2 - 61)) Return "the set-up's Foundry"
  press $((W / 2 - 51)) $((H / 2 + 59)) Return "the set-up's 15 turns"
  races=$(shown "Choose Race Screen")
  press $((W / 2 - 90)) $((H / 2 + 160)) Return "the set-up's Continue"
  wait_shown "Choose Race Screen" "$races" || { fail "$1: no race choice"; return 1; }
  mids=$(shown "MidDeploySplash Screen")
  deploy -210 1 -90 1 blue "$deployed_units" "side 1" || return 1
  wait_shown "MidDeploySplash Screen" "$mids" || fail "$1: no splash screen between the deployments"
  races=$(shown "Choose Race Screen")
  press $((W / 2)) $((H / 2 + 132)) Return "the splash screen's Continue before the second deployment"
  wait_shown "Choose Race Screen" "$races" || { fail "$1: no race choice for side 2"; return 1; }
  deploy 70 3 120 2 green "$deployed_units" "side 2"
}

# hotseat_road WORK SHOTS [both|first|second]
hotseat_road() {
  work=$1
  shots=$2
  road_games=${3:-both}
  log="$work/VorhelmDocs/DVX.log"
  intros=0 languages=0 splashes=0 exchanges=0
  rm -f "$shots/orders.count"

  start_program 1
  front_end_to_hot_seat || { stop_program; return 1; }
  wait_shown "Scenario Screen" 0 || { fail "no set-up screen"; stop_program; return 1; }
  if [ "$road_games" != second ]; then
    hotseat_first_game || return "$failures"
    [ "$road_games" = first ] && return "$failures"
  fi
  hotseat_second_game
}

# The first game, from the set-up screen to its end; with "first" the
# program is stopped after it.
hotseat_first_game() {
  note "game 1: from the intro screen to its end"
  set_up_and_deploy "game 1" || { stop_program; return 1; }
  play 1 || { stop_program; return 1; }
  check_game_over 1
  tell_second_seat 1 "game 1"
  first_turns=$(status_turn "$(latest_status)")
  [ "$first_turns" -gt 6 ] || fail "game 1 ended at turn $first_turns: fewer than six turns of orders"
  # A new game's set-up comes from the game over screen's Main Menu.
  intros=$(shown "Intro Screen")
  scenarios=$(shown "Scenario Screen")
  press $((W / 2)) $((H / 2 + 132)) Return "the game over screen's Main Menu"
  front_end_to_hot_seat || { stop_program; return 1; }
  wait_shown "Scenario Screen" "$scenarios" || { fail "game 1: no set-up screen after the Main Menu"; stop_program; return 1; }
  if [ "$road_games" = first ]; then
    stop_program
    return 0
  fi
}

# The second game, from the set-up screen: closed by the window's close
# button after its third turn, continued in a new run, and conceded.
hotseat_second_game() {
  note "game 2: closed by the window's close button after its third turn, with orders given"
  set_up_and_deploy "game 2" || { stop_program; return 1; }
  play 2 3 || { stop_program; return 1; }
  # The third turn computed, the first seat's splash screen up: its orders
  # given, then the window closed.
  wait_for_seat 1 || fail "game 2: the third turn was not computed"
  closed_at=$(status_turn "$(latest_status)")
  close_with_orders_given 2 || { stop_program; return 1; }

  note "game 2: continued from the front end"
  mv "$log" "$shots/DVX-1.log"
  intros=0 languages=0 splashes=0 exchanges=0
  start_program 2
  front_end_to_hot_seat || { stop_program; return 1; }
  # "Hot Seat" with an unfinished game asks first: continue it, start anew
  # or go back. The first answer takes the game up at the first seat's
  # splash screen of the turn it was closed at, as the close's question
  # told: the game as it stood at the start of that turn.
  sleep 1
  /usr/bin/python3 "$frames" grab "$shots/g2-continue-question.png" > /dev/null
  if [ "$(shown "Scenario Screen")" -gt 0 ]; then
    fail "game 2: \"Hot Seat\" went to a new set-up; no continuation of the game closed at turn $closed_at was offered"
    stop_program
    return "$failures"
  fi
  press $((W / 2)) $((H / 2 - 15)) Return "the question's Continue the saved game"
  exchanges=-1
  wait_for_seat 1 || { fail "game 2: the continued game shows no splash screen"; stop_program; return 1; }
  # The first seat's splash screen stands: play goes on from there.
  splashes=$((splashes - 1))
  exchanges=-1
  resumed_at=$(status_turn "$(latest_status)")
  [ "$resumed_at" = "$closed_at" ] || fail "game 2 was closed at turn $closed_at and continued at turn $resumed_at"
  # Two turns more show the continued game plays on (the first game has
  # shown one played to its end).
  play 2 2 || { stop_program; return 1; }
  wait_for_seat 1 || fail "game 2: the second turn after the continuation was not computed"
  went_on_to=$(status_turn "$(latest_status)")
  [ "$went_on_to" -eq $((closed_at + 2)) ] ||
    fail "game 2 was continued at turn $closed_at and went on to turn $went_on_to, not $((closed_at + 2))"
  note "game 2: continued at turn $closed_at, went on to turn $went_on_to"
  concede_at_seat 2
  stop_program
  return "$failures"
}
