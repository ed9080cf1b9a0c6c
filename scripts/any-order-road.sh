# The road of scripts/xvfb-any-order.sh inside the X server's session, on
# the helpers of scripts/hotseat-road.sh. Sourced; any_order_road WORK SHOTS
# plays it and returns the number of failed checks (0: all held).

grab() { /usr/bin/python3 "$frames" grab "$shots/$1.png" > /dev/null; }

# note_button HEIGHT WHAT: the button of a note of a lesson or a mission.
# A lesson's note moves off what it talks about: its button is found in a
# frame; a note not found there (a mission's) has its button in the middle
# of the window, at that height from the middle. A note shows some frames
# after its screen, later on a loaded machine: the frames are looked at for
# a few seconds before the middle is taken, or the road answers a note not
# yet drawn and the lesson refuses the next step until it is.
note_button() {
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
    note_at=$(/usr/bin/python3 "$frames" note "$shots/note.png" "$X" "$Y" $((X + W)) $((Y + H)))
    [ -z "$note_at" ] || break
    sleep 0.2
  done
  if [ -n "$note_at" ]; then
    # shellcheck disable=SC2086
    click_screen $note_at
  else
    press $((W / 2)) $((H / 2 + $1)) Return "$2"
  fi
  sleep 0.5
}

# place_units COLOUR COUNT WHO: clicks the deployment squares of the colour
# one after another until COUNT more units are deployed; a square the
# screen refuses is passed over, and so is a point on the square of a unit
# placed (a click on a unit takes it back). Units may stand on neighbouring
# squares: the Foundry's landing row takes a force only side by side.
place_units() {
  deployed=$(grep -c "^Unit deployed: " "$log" || true)
  target=$((deployed + $2))
  taken=""
  # shellcheck disable=SC2046
  /usr/bin/python3 "$frames" squares "$shots/squares-$3.png" $(map_box) "$1" 24 > "$shots/squares-$3.txt"
  while read -r px py; do
    [ "$deployed" -lt "$target" ] || break
    near=0
    for spot in $taken; do
      dx=$((${spot%,*} - px)); dy=$((${spot#*,} - py))
      [ $((dx * dx + 4 * dy * dy)) -lt 1000 ] && near=1
    done
    [ "$near" -eq 0 ] || continue
    click_screen "$px" "$py"
    sleep 0.2
    now=$(grep -c "^Unit deployed: " "$log" || true)
    if [ "$now" -gt "$deployed" ]; then
      deployed=$now
      taken="$taken $px,$py"
    fi
  done < "$shots/squares-$3.txt"
  [ "$deployed" -ge "$target" ] || fail "$3: $((target - deployed)) of $2 units found no square that took them"
}

no_turn_failure() {
  ! grep -q "could not be computed" "$log" || fail "$1: $(grep "could not be computed" "$log" | head -n 1)"
}

# ring NAME: the middle of the ring with which the lesson marks a map
# point, "X Y"; empty when none shows.
ring() {
  # shellcheck disable=SC2046
  /usr/bin/python3 "$frames" ring "$shots/$1.png" $(map_box)
}

# place_on_rings COUNT: a unit on each square the lesson rings, one after
# another.
place_on_rings() {
  for n in $(seq 1 "$1"); do
    before=$(grep -c "^Unit deployed: " "$log" || true)
    at=$(ring "lesson-ring-$n")
    [ -n "$at" ] || { fail "the lesson rings no square for its unit $n"; return 1; }
    # shellcheck disable=SC2086
    click_screen $at
    park_mouse
    sleep 0.4
    [ "$(grep -c "^Unit deployed: " "$log" || true)" -gt "$before" ] ||
      { fail "the lesson's ringed square $at took no unit"; return 1; }
  done
}

# 0. The first run's language screen: Escape asks, Return takes English.
language_escape() {
  note "the first run's language screen left with Escape"
  wait_shown "Language Selection" 0 150 || { fail "the first run did not open on the language screen"; return 1; }
  grab language
  xdotool key Escape
  sleep 0.4
  grab language-question
  differs language-question language || fail "Escape on the language screen asked nothing"
  xdotool key Return
  wait_shown "Intro Screen" 0 || { fail "the language question's Return led to no intro screen"; return 1; }
  grep -q "Language *= *ENG" "$work/Configs/UserData.cfg" 2>/dev/null || fail "the language screen's Escape did not keep English"
}

# differs A B: the frames A and B differ by a question's box or more.
differs() {
  /usr/bin/python3 - "$shots/$1.png" "$shots/$2.png" "$frames" <<'PY'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("frames", sys.argv[3])
frames = importlib.util.module_from_spec(spec)
spec.loader.exec_module(frames)
_, _, a = frames.read_png(sys.argv[1])
_, _, b = frames.read_png(sys.argv[2])
sys.exit(0 if sum(1 for p, q in zip(a, b) for x, y in zip(p, q) if x != y) > 3000 else 1)
PY
}

# escape_to_set_up SCREEN: Escape on the screen asks; the question's first
# answer leads back to the hot-seat set-up.
escape_to_set_up() {
  grab "escape-$1"
  xdotool key Escape
  sleep 0.4
  grab "escape-$1-question"
  differs "escape-$1-question" "escape-$1" || fail "Escape on the $1 asked nothing"
  scenarios=$(shown "Scenario Screen")
  press $((W / 2)) "$(answer_y 2 0)" Return "the $1 question's first answer"
  wait_shown "Scenario Screen" "$scenarios" || { fail "Escape on the $1 did not lead back to the set-up"; return 1; }
}

# Abbey on the set-up, then its Continue: the race choice.
abbey_race_choice() {
  # "Abbey" is the first map after the random one: 110 right of it.
  press $((W / 2 + 59)) $((H / 2 - 91)) Return "the set-up's Abbey"
  races=$(shown "Choose Race Screen")
  press $((W / 2 - 90)) $((H / 2 + 160)) Return "the set-up's Continue"
  wait_shown "Choose Race Screen" "$races" 150 || { fail "Abbey: no race choice"; return 1; }
}

# place_until_sent COLOUR RACEKEY SLOTKEY WHO: the race, the slot, then
# units on the colour's squares one by one until the deployment's Send is
# taken (the screen refuses it while points are left to spend).
place_until_sent() {
  deployments=$(shown "Deployment Screen")
  xdotool key "$2"
  wait_shown "Deployment Screen" "$deployments" || { fail "$4: no deployment screen"; return 1; }
  xdotool key "$3"
  park_mouse
  sleep 0.3
  deployed=$(grep -c "^Unit deployed: " "$log" || true)
  taken=""
  # shellcheck disable=SC2046
  /usr/bin/python3 "$frames" squares "$shots/squares-$1.png" $(map_box) "$1" 24 > "$shots/squares-$1.txt"
  while read -r px py; do
    near=0
    for spot in $taken; do
      dx=$((${spot%,*} - px)); dy=$((${spot#*,} - py))
      [ $((dx * dx + 4 * dy * dy)) -lt 1000 ] && near=1
    done
    [ "$near" -eq 0 ] || continue
    click_screen "$px" "$py"
    park_mouse
    sleep 0.3
    now=$(grep -c "^Unit deployed: " "$log" || true)
    [ "$now" -gt "$deployed" ] || continue
    deployed=$now
    taken="$taken $px,$py"
    screens=$(grep -c "^Screen shown: " "$log" || true)
    xdotool key d
    sleep 0.5
    [ "$(grep -c "^Screen shown: " "$log" || true)" -gt "$screens" ] && return 0
  done < "$shots/squares-$1.txt"
  fail "$4: the deployment was never sent"
  return 1
}

# 1. A hot-seat game given up while its first turn plays back.
conceded_game() {
  note "hot-seat: given up by the first seat while its first turn plays back"
  front_end_to_hot_seat || return 1
  wait_shown "Scenario Screen" 0 || { fail "no set-up screen"; return 1; }
  set_up_and_deploy "the conceded game" || return 1
  wait_for_seat 1 || { fail "the conceded game: the first seat never got its splash screen"; return 1; }
  games=$(shown "Game Screen")
  press $((W / 2)) $((H / 2 + 132)) Return "the splash screen's Continue"
  park_mouse
  wait_shown "Game Screen" "$games" || { fail "the conceded game: no game screen"; return 1; }
  xdotool key Escape
  sleep 0.4
  grab concede-menu
  press $((W / 2)) "$(answer_y 3 1)" Return "the battle menu's Concede"
  sleep 0.4
  grab concede-question
  press $((W / 2)) "$(answer_y 2 0)" Return "the question's Concede"
  told_of_concession
}

# The concession ends the battle at once: no seat changes hands and nothing
# plays back; the first seat reads at once that the second player won, and
# hands the seat on; the second seat comes to its screen and is told the
# same; its Main Menu leaves the game.
told_of_concession() {
  wait_shown "Game Over Screen" 0 50 || { fail "the conceded game: no game over screen for the conceding seat"; return 1; }
  no_turn_failure "the conceded game"
  [ "$(shown "Splash Screen")" -eq "$splashes" ] || fail "the conceded game: a splash screen came before the game over screen"
  look g1-gameover
  check_game_over 1
  [ "$(winner_of_status)" = 2 ] || fail "the conceded game: the winner is $(winner_of_status), not the second player"
  tell_second_seat 1 "the conceded game" || return 1
  intros=$(shown "Intro Screen")
  press $((W / 2)) $((H / 2 + 132)) Return "the game over screen's Main Menu"
  wait_shown "Intro Screen" "$intros" || fail "the game over screen's Main Menu led to no intro screen"
}

# 2. Lesson 1 to its end.
lesson_one() {
  note "tutorial: lesson 1 to its end"
  menus=$(shown "Tutorial Menu")
  press $((W / 2 + 156)) $((H / 2 - 16)) t "the intro screen's Tutorial"
  wait_shown "Tutorial Menu" "$menus" || { fail "no tutorial menu"; return 1; }
  menus=$(shown "Tutorial Menu")
  grab tutorial-menu
  races=$(shown "Choose Race Screen")
  xdotool key 1
  wait_shown "Choose Race Screen" "$races" 150 || { fail "the tutorial menu did not answer its key 1"; return 1; }
  sleep 0.5
  note_button -76 "the lesson's first note"
  deployments=$(shown "Deployment Screen")
  press $((W / 2 - 210)) $((H / 2 + 157)) 1 "the lesson's Marines button"
  wait_shown "Deployment Screen" "$deployments" || { fail "the lesson: no deployment screen"; return 1; }
  sleep 0.5
  note_button -76 "the lesson's note on the deployment screen"
  press $((W / 2 - 80)) $((H - 102)) 1 "the lesson's unit slot 1"
  park_mouse
  sleep 0.4
  place_on_rings 2 || return 1
  games=$(shown "Game Screen")
  press $((W / 2 + 250)) $((H - 16)) d "the lesson's deployment send button"
  wait_shown "Game Screen" "$games" 150 || { fail "the lesson: no game screen"; return 1; }
  sleep 1
  note_button -76 "the lesson's note on the game screen"
  press $((W / 2 - 132)) $((H - 102)) o "the lesson's Orders"
  park_mouse
  sleep 0.5
  # The ring stands at the grunt to select, then where it is to go.
  at=$(ring lesson-select)
  [ -n "$at" ] || { fail "the lesson rings no marine on its orders"; return 1; }
  set -- $at
  click_screen "$1" $(($2 - 20))
  park_mouse
  sleep 0.5
  at=$(ring lesson-move)
  [ -n "$at" ] || { fail "the lesson rings no point to move to"; return 1; }
  # shellcheck disable=SC2086
  click_screen $at
  park_mouse
  sleep 0.5
  note_button -76 "the lesson's note after the move"
  press $((W / 2 + 256)) $((H - 74)) s "the lesson's Send"
  # The opponent moves, the turn is computed and played back, then the
  # last notes: each is closed until the lesson returns to its menu.
  for _ in $(seq 1 40); do
    [ "$(shown "Tutorial Menu")" -gt "$menus" ] && break
    sleep 1
    [ "$(last_screen)" = "Game Screen" ] && note_button -76 "the lesson's closing notes"
  done
  grab lesson-end
  [ "$(shown "Tutorial Menu")" -gt "$menus" ] || { fail "lesson 1 did not return to the tutorial menu"; return 1; }
  ! grep -q "^Tutorial 1, direction" "$log" || fail "the lesson's directions held: $(grep "^Tutorial 1, direction" "$log" | head -n 1)"
  intros=$(shown "Intro Screen")
  press $((W / 2)) $((H / 2 + 153)) Escape "the tutorial menu's Main Menu"
  wait_shown "Intro Screen" "$intros" || fail "the tutorial menu's Main Menu led to no intro screen"
}

# mission_playback_plays TURN: no key is pressed; the turn plays by
# itself, the first one on the force it lands, the second with the units
# walking as they were ordered.
mission_playback_plays() {
  park_mouse
  if [ "$1" = 1 ]; then
    await_own_force "mission-t1" red 5
  else
    look "mission-t$1-playback"
    playback_moves "mission-t$1-playback"
  fi
}

# mission_walk_orders: each unit of the player's in view ordered back from
# where it landed, so that the next turn shows them walking.
mission_walk_orders() {
  xdotool key Tab
  sleep 0.3
  look mission-t1-units
  give_orders mission-t1-units red 1
  park_mouse
}

# 3. The first mission deployed, two turns played, left with Escape.
mission_two_turns() {
  note "single player: the first mission, two turns, left"
  menus=$(shown "Play")
  press $((W / 2 + 156)) $((H / 2 + 134)) p "the intro screen's Single Player"
  wait_shown "Play" "$menus" || { fail "no campaign menu"; return 1; }
  menus=$(shown "Play")
  deployments=$(shown "Deployment Screen")
  press $((W / 2 - 312)) $((H / 2 - 132)) Return "the first mission's button"
  wait_shown "Deployment Screen" "$deployments" 300 || { fail "the mission: no deployment screen"; return 1; }
  sleep 0.5
  grab mission-deployment
  note_button 102 "the mission's note"
  # Grunts, four points each, until the forty points of the level are
  # spent: the deployment goes only then.
  press $((W / 2 - 80)) $((H - 102)) 1 "the mission's unit slot 1"
  park_mouse
  sleep 0.4
  place_units blue 10 mission
  turns=$(processed)
  games=$(shown "Game Screen")
  press $((W / 2 + 250)) $((H - 16)) d "the mission's deployment send button"
  wait_shown "Game Screen" "$games" 900 || { fail "the mission: no game screen after the landing"; return 1; }
  for turn in 1 2; do
    [ "$(last_screen)" = "Game Screen" ] || fail "the mission: turn $turn shows $(last_screen), not the game screen"
    mission_playback_plays "$turn"
    # To its end: the force landed in the first turn stands on the map by
    # then, and the view is on it.
    sleep 10
    look "mission-t$turn"
    [ "$reds" -gt 0 ] || fail "the mission: no unit of the player's is seen at the end of turn $turn's playback"
    press $((W / 2 - 132)) $((H - 102)) o "the mission's Orders"
    sleep 0.4
    [ "$turn" != 1 ] || mission_walk_orders
    before=$(processed)
    press $((W / 2 + 256)) $((H - 74)) s "the mission's Send"
    sleep 0.4
    grab "mission-finish-$turn"
    # Against the computer a sent turn is asked for once more.
    press $((W / 2)) $((H / 2 - 35)) Return "the question's Finish turn"
    park_mouse
    for _ in $(seq 1 900); do
      [ "$(processed)" -gt "$before" ] && break
      running "$pid" || break
      sleep 0.1
    done
    [ "$(processed)" -gt "$before" ] || { fail "the mission: turn $turn was not computed"; return 1; }
    wait_shown "Game Screen" 0 || true
  done
  [ "$(processed)" -ge $((turns + 3)) ] || fail "the mission: $(($(processed) - turns)) turns computed, not 3"
  no_turn_failure "the mission"
  xdotool key Escape
  sleep 0.4
  menus=$(shown "Play")
  press $((W / 2)) "$(answer_y 3 0)" Return "the battle menu's Leave"
  wait_shown "Play" "$menus" || { fail "leaving the mission led to no campaign menu"; return 1; }
  intros=$(shown "Intro Screen")
  xdotool key Escape
  wait_shown "Intro Screen" "$intros" || fail "Escape on the campaign menu led to no intro screen"
}

# 4. The map "Abbey" made with a deployment box for each side, saved.
designer_map() {
  note "designer: the map Abbey saved"
  starts=$(shown "Map Designer Start")
  press $((W / 2 + 156)) $((H / 2 + 34)) m "the intro screen's Map Designer"
  wait_shown "Map Designer Start" "$starts" || { fail "no designer start screen"; return 1; }
  press $((W / 2 - 44)) $((H / 2 - 73)) Tab "the map's name field"
  xdotool type --delay 60 Abbey
  xdotool key Tab
  sleep 0.2
  designers=$(shown "Map Designer")
  press $((W / 2 - 70)) $((H / 2 + 127)) Return "Create Map"
  wait_shown "Map Designer" "$designers" || { fail "no designer screen"; return 1; }
  for side in 0 1; do
    if [ "$side" = 0 ]; then bx=$((X + W / 2 - 220)); else bx=$((X + W / 2 + 140)); fi
    by=$((Y + H / 2 - 60))
    xdotool keydown d
    sleep 0.2
    xdotool mousemove "$bx" "$by" mousedown 1
    sleep 0.2
    xdotool mousemove $((bx + 120)) $((by + 100))
    sleep 0.2
    xdotool mouseup 1
    sleep 0.2
    xdotool keyup d
    sleep 0.2
    xdotool key t
    sleep 0.2
  done
  grab designer-boxes
  press $((W / 2 + 124)) $((H - 33)) Return "the designer's Save"
  for _ in $(seq 1 20); do grep -q "^Map saved: Abbey$" "$log" && break; sleep 0.2; done
  grep -q "^Map saved: Abbey$" "$log" || fail "the designer: the map Abbey was not saved"
  xdotool key Return
  sleep 0.3
  for side in 0 1; do
    grep -q "^Deployment box of side $side: " "$log" || fail "the designer: no deployment box of side $side"
  done
  intros=$(shown "Intro Screen")
  press $((W / 2 + 252)) $((H - 33)) Escape "the designer's Main Menu"
  wait_shown "Intro Screen" "$intros" || fail "the designer's Main Menu led to no intro screen"
}

# 5. Hot seat on the saved map: Escape on its race choice and on its
# deployment each lead back to the set-up; then both sides deploy on it and
# its first turn is computed.
hot_seat_on_abbey() {
  note "hot-seat: a game on Abbey, the race choice and the deployment left with Escape first"
  scenarios=$(shown "Scenario Screen")
  press $((W / 2 + 156)) $((H / 2 + 9)) h "the intro screen's Hot Seat"
  wait_shown "Scenario Screen" "$scenarios" || { fail "Hot Seat led to no set-up screen"; return 1; }
  abbey_race_choice || return 1
  escape_to_set_up "race choice" || return 1
  abbey_race_choice || return 1
  deployments=$(shown "Deployment Screen")
  xdotool key 1
  wait_shown "Deployment Screen" "$deployments" || { fail "Abbey: the race key led to no deployment"; return 1; }
  escape_to_set_up "deployment screen" || return 1
  abbey_race_choice || return 1
  # A local game writes the set-up it starts from into its own folder.
  find "$work/Games" -name "start_*.dvx" -exec grep -q "Map.Abbey" {} + 2>/dev/null ||
    fail "Abbey: the game was not set up on the map Abbey"
  mids=$(shown "MidDeploySplash Screen")
  place_until_sent blue 1 1 "side 1 on Abbey" || return 1
  wait_shown "MidDeploySplash Screen" "$mids" || { fail "Abbey: no splash screen between the deployments"; return 1; }
  races=$(shown "Choose Race Screen")
  press $((W / 2)) $((H / 2 + 132)) Return "the splash screen's Continue before the second deployment"
  wait_shown "Choose Race Screen" "$races" || { fail "Abbey: no race choice for side 2"; return 1; }
  place_until_sent green 3 2 "side 2 on Abbey" || return 1
  wait_for_seat 1 || fail "Abbey: the first turn was not computed"
  [ -f "$(game_folder)/results1_G00000001_T1.dvx" ] || fail "Abbey: no results of the first turn"
  no_turn_failure "the game on Abbey"
}

any_order_road() {
  work=$1
  shots=$2
  log="$work/VorhelmDocs/DVX.log"
  intros=0 languages=0 splashes=0 exchanges=0
  start_program 1
  language_escape || true
  conceded_game || true
  lesson_one || true
  mission_two_turns || true
  designer_map || true
  hot_seat_on_abbey || true
  grab last
  running "$pid" || fail "the program ended before the road did"
  stop_program
  return "$failures"
}
