# The road of scripts/xvfb-email-game.sh inside the X server's session.
# Sourced; email_game_road WORK SHOTS plays it and returns the number of
# failed checks (0: all held). The window helpers (press, park_mouse, look,
# deploy, give_orders ...) are the hot-seat road's.

. "$root/scripts/hotseat-road.sh"

game=pb
road_start=$(date +%s)
# Each step says when it began, in seconds from the road's start.
note() { echo "-- [$(($(date +%s) - road_start)) s] $*"; }
reader="$root/tests/support/read_request_mail.py"

# start_player PLAYER [ARGUMENTS]: the player's copy of the program in its
# window; each run has a log of its own (the one before is kept in the
# frames' folder).
run_count=0
start_player() {
  who=$1
  shift
  copy="$base/$who"
  log="$copy/VorhelmDocs/DVX.log"
  [ ! -f "$log" ] || mv "$log" "$shots/$who-before-run$run_count.log"
  run_count=$((run_count + 1))
  note "run $run_count: $who: dvx $*"
  cd "$copy"
  ./dvx "$@" > "$shots/run$run_count-$who.out" 2>&1 &
  pid=$!
  cd "$root"
  find_window
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  window_geometry
}

# The screen's text as tesseract reads it from a frame of the whole screen.
read_frame() {
  /usr/bin/python3 "$frames" grab "$shots/$1.png" > /dev/null
  OMP_THREAD_LIMIT=1 tesseract "$shots/$1.png" - 2>/dev/null | tr '\n' ' ' | tr -s ' '
}

# The text tesseract reads in the middle of the window, where a message box
# stands, lower case and without blanks (its word gaps are not always read).
read_box() {
  /usr/bin/python3 "$frames" text "$shots/$1.png" $((X + W / 2 - 200)) $((Y + H / 2 - 64)) $((X + W / 2 + 200)) \
    $((Y + H / 2 + 86)) | tr -d ' \n' | tr '[:upper:]' '[:lower:]'
}

# read_in TEXT WORDS: whether the words are read in a text of read_box.
read_in() { printf '%s' "$1" | grep -qF "$(printf '%s' "$2" | tr -d ' ' | tr '[:upper:]' '[:lower:]')"; }

wait_intro() {
  for _ in $(seq 1 100); do
    [ "$(shown "Intro Screen")" -gt 0 ] && { sleep 0.3; return 0; }
    if [ "$(shown "Language Selection")" -gt 0 ] && [ "${language_done:-}" != "$run_count" ]; then
      language_done=$run_count
      sleep 0.3
      press $((W / 2)) $((H / 2 + 136)) Return "the language screen's Confirm"
    fi
    running "$pid" || return 1
    sleep 0.2
  done
  return 1
}

# set_account PLAYER NAME ADDRESS: the first run of the player's copy: the
# account typed into the intro screen's boxes and saved.
set_account() {
  start_player "$1"
  wait_intro || { fail "$1: the intro screen never showed"; stop_program; return 1; }
  press $((W / 2 - 160)) $((H / 2 - 100)) Tab "$1: the intro screen's name box"
  xdotool type --delay 20 "$2"
  xdotool key Tab
  xdotool type --delay 20 "$3"
  xdotool key Tab
  xdotool type --delay 20 "s3cret"
  xdotool key Tab
  sleep 0.2
  press $((W / 2 - 222)) $((H / 2 + 20)) Return "$1: the intro screen's Save"
  sleep 0.5
  stop_program
  [ -s "$base/$1/player.dat" ] || fail "$1: no account was saved"
}

# land RACE_X RACE_KEY SLOT_X SLOT_KEY COLOUR WHO: the race chosen and units
# of the slot placed on the squares of the colour; from the fourth on, the
# deployment's Send is tried after each, until the force points left buy
# nothing more and it leads on.
land() {
  press $((W / 2 + $1)) $((H / 2 + 162)) "$2" "the race button of $6"
  wait_shown "Deployment Screen" 0 || { fail "$6: no deployment screen"; return 1; }
  press $((W / 2 + $3 + 10)) $((H - 102)) "$4" "the unit slot $4 of $6"
  park_mouse
  sleep 0.3
  # shellcheck disable=SC2046
  /usr/bin/python3 "$frames" squares "$shots/$6-deploy.png" $(map_box) "$5" 30 > "$shots/$6-deploy.txt"
  deployed=0
  taken=""
  while read -r px py; do
    near=0
    for spot in $taken; do
      dx=$((${spot%,*} - px)); dy=$((${spot#*,} - py))
      [ $((dx * dx + 4 * dy * dy)) -lt 4000 ] && near=1
    done
    [ "$near" -eq 0 ] || continue
    click_screen "$px" "$py"
    sleep 0.3
    now=$(grep -c "^Unit deployed: " "$log" || true)
    [ "$now" -gt "$deployed" ] || continue
    deployed=$now
    taken="$taken $px,$py"
    [ "$deployed" -ge 4 ] || continue
    if [ "$deployed" -eq 4 ]; then
      park_mouse
      /usr/bin/python3 "$frames" grab "$shots/$6-landed.png" > /dev/null
    fi
    press $((W / 2 + 250)) $((H - 16)) d "the deployment screen's send button of $6"
    wait_shown "Send Orders Screen" 0 6 && break
  done < "$shots/$6-deploy.txt"
  note "$6: $deployed units landed"
}

# The first turn: the race, the units landed, the orders sent or saved.
# first_turn PLAYER FILE RACE_X RACE_KEY SLOT_X SLOT_KEY COLOUR HOW [MESSAGE]
first_turn() {
  start_player "$1" "$2"
  wait_shown "Choose Race Screen" 0 || { fail "$1: $2 shows no race choice"; stop_program; return 1; }
  land "$3" "$4" "$5" "$6" "$7" "$1" || { stop_program; return 1; }
  finish_orders "$1" "$8" "first turn" "${9:-}"
}

# answer_y ANSWERS N [TEXT]: the height of a question's answer N (from 0)
# of that many (the buttons stand 40 apart under the text, 80 high unless
# given, the box centred).
answer_y() {
  text_height=${3:-80}
  echo $((H / 2 - (text_height + 10 + 40 * $1) / 2 + text_height + 40 * $2 + 12))
}
# The question of leaving a game by e-mail, which tells which orders are
# kept, stands on seven lines: 80 and four lines of 20.
mail_leave_text=160

# later_on_offer PLAYER SHOT WHAT: the intro screen offers the game to be
# continued (read from the frame SHOT); its Later is pressed.
later_on_offer() {
  sleep 0.5
  text=$(read_box "$1-$2-offer")
  note "$1: the intro screen reads: $text"
  read_in "$text" "Continue it now" || fail "$1: $3 is not offered on the intro screen"
  press $((W / 2)) "$(answer_y 2 1)" Escape "$1: the offer's Later"
  sleep 0.3
}

# leave_first_turn PLAYER FILE: the first turn opened and left on the race
# choice before any orders (Escape, "Leave the battle", then "Later" on the
# intro screen's offer), the program ended; nothing of the turn is played.
leave_first_turn() {
  start_player "$1" "$2"
  wait_shown "Choose Race Screen" 0 || { fail "$1: $2 shows no race choice"; stop_program; return 1; }
  xdotool key Escape
  sleep 0.5
  /usr/bin/python3 "$frames" grab "$shots/$1-leave-question.png" > /dev/null
  press $((W / 2)) "$(answer_y 2 0 "$mail_leave_text")" Return "$1: the question's Leave the battle"
  wait_shown "Intro Screen" 0 || { fail "$1: leaving the race choice did not lead to the intro screen"; stop_program; return 1; }
  later_on_offer "$1" left "the game left"
  stop_program
  [ ! -e "$base/$1/Games/$game/Orders/orders1_G${game}_T1.dvx" ] || fail "$1: orders were written for a turn left"
}

# The message of the player's mail read back with Python's email parser, as
# a mail reader shows it: MAIL TEXT.
check_mail_message() {
  body=$(PYTHONIOENCODING=utf-8 /usr/bin/python3 "$reader" "$1" | sed -n 's/^@body	//p')
  [ "$body" = "$2" ] || fail "the mail's message reads \"$body\", not \"$2\""
}

# type_slowly TEXT: a character at a time, each given time to arrive, on a
# German keyboard map, whose keys bear the umlauts: xdotool types a letter
# the map lacks by binding it to a spare key for the moment and undoing it
# at once, and a letter whose key is undone before the window reads it
# never arrives (on a busy machine, one umlaut in a few).
type_slowly() {
  setxkbmap de
  printf '%s' "$1" | /usr/bin/python3 -c 'import sys; [print(c) for c in sys.stdin.read()]' | while IFS= read -r c; do
    xdotool type --delay 20 -- "${c:- }"
    sleep 0.3
  done
  setxkbmap us
}

# finish_orders PLAYER mail|save WHAT [MESSAGE]: on the Send Orders screen,
# the message (else a greeting) typed and the orders mailed or saved.
finish_orders() {
  wait_shown "Send Orders Screen" 0 || { fail "$1 ($3): no Send Orders screen"; stop_program; return 1; }
  press $((W / 2 - 200)) $((H / 2 - 44)) Tab "$1 ($3): the message box"
  type_slowly "${4:-Greetings from $1}"
  if [ "$2" = mail ]; then
    press $((W / 2 - 140)) $((H / 2 + 126)) Return "$1 ($3): Send"
    wait_shown "Sent Orders Ok Screen" 0 || fail "$1 ($3): the orders mail did not go"
  else
    press $((W / 2)) $((H / 2 + 126)) Return "$1 ($3): Save"
    sleep 0.5
  fi
  /usr/bin/python3 "$frames" grab "$shots/$1-$3-sent.png" > /dev/null
  stop_program
}

# check_status_message TURN PLAYER TEXT: the status text the server wrote
# for the turn carries the player's message, for the mail of the other
# player's results.
check_status_message() {
  status="$base/server/T$1/status_G${game}_T$1.dvx"
  grep -qxF "message$2 = $3" "$status" ||
    fail "the status text of turn $1 lacks player $2's message \"$3\": $(cat "$status" 2>/dev/null)"
}

mail_count() { ls "$base/mails"/*.eml 2>/dev/null | wc -l; }

# orders_for_server PLAYER TURN mail|save: the orders file of the player
# for the turn into the server's folder, from the mail the SMTP server
# stored or from the player's games folder.
orders_for_server() {
  name="orders$(echo "$1" | tr -d p)_G${game}_T$2.dvx"
  if [ "$3" = mail ]; then
    mail=$(ls -t "$base/mails"/*.eml 2>/dev/null | head -n 1)
    /usr/bin/python3 - "$mail" "$name" "$base/server/$name" <<'PY' || fail "$1: the mail of turn $2 carries no $name"
import email, email.policy, sys
message = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.default)
files = [part for part in message.walk() if part.get_filename() == sys.argv[2]]
if len(files) != 1:
    sys.exit(1)
open(sys.argv[3], "wb").write(files[0].get_payload(decode=True))
PY
  else
    cp "$base/$1/Games/$game/Orders/$name" "$base/server/$name" 2>/dev/null ||
      fail "$1: no saved orders file $name in the games folder"
  fi
}

server_turn() {
  turn=$1
  cd "$base/server"
  mkdir -p "T$turn"
  if ! ./dvx --server "T$((turn - 1))/gamestate_G${game}_T$((turn - 1)).dvx" "orders1_G${game}_T$turn.dvx" \
    "orders2_G${game}_T$turn.dvx" "T$turn" > "$shots/server-T$turn.out" 2>&1; then
    fail "the server did not compute turn $turn: $(cat "$shots/server-T$turn.out")"
  fi
  cd "$root"
}

# send_second_set PLAYER TURN: on the Send Orders screen of a turn whose
# orders were mailed before, Send asks first, telling that they were sent;
# Escape mails nothing; Send again and the question's Yes mails the second
# set, whose subject says that it replaces the first.
send_second_set() {
  before=$(mail_count)
  wait_shown "Send Orders Screen" 0 || { fail "$1 (turn $2 again): no Send Orders screen"; stop_program; return 1; }
  press $((W / 2 - 140)) $((H / 2 + 126)) Return "$1 (turn $2 again): Send"
  sleep 0.8
  # The question's first line (the turn and "were already sent on") stands
  # above what read_box reads; the address the first set went to does not.
  text=$(read_box "$1-T$2-second-set")
  note "$1 turn $2 again: the question reads: $text"
  words="to orders@vorhelm.example.net. Send a second set?"
  read_in "$text" "$words" || fail "$1 turn $2 again: \"$words\" is not read in the question"
  xdotool key Escape
  sleep 0.8
  [ "$(mail_count)" -eq "$before" ] || fail "$1 turn $2 again: Escape on the question mailed the orders"
  [ "$(shown "Sent Orders Ok Screen")" -eq 0 ] || fail "$1 turn $2 again: Escape on the question sent the orders"
  press $((W / 2 - 140)) $((H / 2 + 126)) Return "$1 (turn $2 again): Send once more"
  sleep 0.8
  press $((W / 2)) "$(answer_y 2 0)" Return "$1 turn $2 again: the question's Yes"
  wait_shown "Sent Orders Ok Screen" 0 || fail "$1 (turn $2 again): the second set did not go"
  stop_program
  [ "$(mail_count)" -gt "$before" ] || { fail "the second set did not reach the SMTP server"; return 1; }
  mail=$(ls -t "$base/mails"/*.eml | head -n 1)
  /usr/bin/python3 "$reader" "$mail" > "$shots/second-set.txt" || fail "the second set's mail does not read"
  subject="@subject	Drannoc Vorhelm game $game, turn $(($2 + 1)): orders of player $(echo "$1" | tr -d p), replacing the orders sent before"
  grep -qxF "$subject" "$shots/second-set.txt" || fail "the second set's mail lacks \"$subject\": $(cat "$shots/second-set.txt")"
}

# play_turn PLAYER TURN mail|save|none|again: the turn's file opened, played
# back and, unless none, orders given and mailed or saved; again: the
# orders of the turn were mailed, and a second set is sent.
play_turn() {
  start_player "$1" "$base/server/T$2/results$(echo "$1" | tr -d p)_G${game}_T$2.dvx"
  wait_shown "Game Screen" 0 || { fail "$1: turn $2 shows no game screen"; stop_program; return 1; }
  park_mouse
  # The turn plays back, kept as it ends; then the orders, where the tab key
  # brings the player's next unit to the middle of the view.
  sleep 6
  /usr/bin/python3 "$frames" grab "$shots/$1-T$2-playback.png" > /dev/null
  press $((W / 2 - 132)) $((H - 102)) o "$1 turn $2: the game screen's Orders"
  park_mouse
  sleep 0.4
  xdotool key Tab
  sleep 0.3
  if [ "$1" = p1 ]; then own=red mine=reds; else own=blue mine=blues; fi
  look "$1-T$2-units"
  note "$1 turn $2: after the playback $reds red and $blues blue marks in the orders' view"
  [ "$(eval echo "\$$mine")" -gt 0 ] || fail "$1 turn $2: none of the player's units shows"
  if [ "$3" = none ]; then
    stop_program
    return 0
  fi
  give_orders "$1-T$2-units" "$own" 0
  park_mouse
  press $((W / 2 + 256)) $((H - 74)) s "$1 turn $2: the game screen's Send"
  if [ "$3" = again ]; then
    send_second_set "$1" "$2"
    return
  fi
  finish_orders "$1" "$3" "turn $2"
}

# Turn Requests -> Resend Orders for the game, named as its start file
# named it; the mail read back from the SMTP server's store.
resend_orders() {
  before=$(mail_count)
  start_player "$1"
  wait_intro || { fail "$1: the intro screen never showed"; stop_program; return 1; }
  # The game waits for the orders of its next turn: a plain start offers it.
  later_on_offer "$1" start "the game waiting for orders at a plain start"
  press $((W / 2 + 156)) $((H / 2 - 67)) g "$1: the intro screen's Turn Requests"
  wait_shown "Game Manager" 0 || { fail "$1: no Turn Requests screen"; stop_program; return 1; }
  press $((W / 2 - 60)) $((H / 2 - 68)) Tab "$1: the game box"
  xdotool type --delay 20 "$game"
  press $((W / 2)) $((H / 2 + 10)) r "$1: Resend Orders"
  # The orders were saved, never mailed: they are sent, not sent again.
  wait_shown "Sent Orders Ok Screen" 0 || fail "$1: the resend did not go: $(read_frame resend-failed)"
  [ "$(shown "Orders Resent Screen")" -eq 0 ] || fail "$1: orders that never went are told as sent again"
  /usr/bin/python3 "$frames" grab "$shots/resend.png" > /dev/null
  stop_program
  [ "$(mail_count)" -gt "$before" ] || { fail "the resent mail did not reach the SMTP server"; return 1; }
  mail=$(ls -t "$base/mails"/*.eml | head -n 1)
  /usr/bin/python3 "$reader" "$mail" > "$shots/resend.txt" || fail "the resent mail does not read"
  for line in "@filename	orders1_G${game}_T$2.dvx" "@subject	Drannoc Vorhelm game $game, turn $2: orders of player 1" \
    "@type	multipart/mixed" "@body	Greetings from p1" "actionReq	orders" "game_id	$game"; do
    grep -qxF "$line" "$shots/resend.txt" || fail "the resent mail lacks \"$line\": $(cat "$shots/resend.txt")"
  done
}

# concede_question PLAYER TURN SCREEN_COUNT: the battle's menu (Escape),
# Concede and the question's Concede; the Send Orders screen follows (shown
# SCREEN_COUNT times before).
concede_question() {
  xdotool key Escape
  sleep 0.8
  press $((W / 2)) "$(answer_y 3 1 "$mail_leave_text")" Return "$1 turn $2: the menu's Concede"
  sleep 0.8
  press $((W / 2)) "$(answer_y 2 0)" Return "$1 turn $2: the question's Concede"
  wait_shown "Send Orders Screen" "$3"
}

# concede_from_playback PLAYER TURN: the turn's file opened again and,
# while it plays back, the battle's menu (Escape), Concede and the
# question's Concede: the Send Orders screen follows and says the orders
# give the battle up; its Cancel takes the concession back to the battle.
# Conceded again, Send mails the concession at once, with nothing asked, as
# the orders of the next turn.
concede_from_playback() {
  before=$(mail_count)
  start_player "$1" "$base/server/T$2/results$(echo "$1" | tr -d p)_G${game}_T$2.dvx"
  wait_shown "Game Screen" 0 || { fail "$1: turn $2 shows no game screen"; stop_program; return 1; }
  park_mouse
  sleep 2
  concede_question "$1" "$2" 0 || { fail "$1 turn $2: the concession led to no Send Orders screen"; stop_program; return 1; }
  text=$(/usr/bin/python3 "$frames" text "$shots/$1-T$2-conceding-orders.png" $((X + W / 2 - 240)) $((Y + H / 2 - 144)) \
    $((X + W / 2 + 240)) $((Y + H / 2 - 80)) | tr -d ' \n' | tr '[:upper:]' '[:lower:]')
  read_in "$text" "These orders give the battle up" || fail "$1 turn $2: the Send Orders screen does not say the orders concede: $text"
  press $((W / 2 + 140)) $((H / 2 + 126)) Return "$1 turn $2 conceded: Cancel"
  wait_shown "Game Screen" 1 || { fail "$1 turn $2: Cancel did not lead back to the battle"; stop_program; return 1; }
  /usr/bin/python3 "$frames" grab "$shots/$1-T$2-concession-withdrawn.png" > /dev/null
  park_mouse
  sleep 0.5
  xdotool key Escape
  sleep 0.8
  # The question is taller than read_box reads: its text from the box's top.
  text=$(/usr/bin/python3 "$frames" text "$shots/$1-T$2-menu.png" $((X + W / 2 - 200)) $((Y + H / 2 - 150)) \
    $((X + W / 2 + 200)) $((Y + H / 2 + 20)) | tr -d ' \n' | tr '[:upper:]' '[:lower:]')
  note "$1 turn $2: the battle's menu reads: $text"
  read_in "$text" "also those whose mail did not go" || fail "$1 turn $2: the menu does not tell which orders are kept"
  press $((W / 2)) "$(answer_y 3 1 "$mail_leave_text")" Return "$1 turn $2: the menu's Concede"
  sleep 0.8
  /usr/bin/python3 "$frames" grab "$shots/$1-T$2-concede-question.png" > /dev/null
  press $((W / 2)) "$(answer_y 2 0)" Return "$1 turn $2: the question's Concede"
  wait_shown "Send Orders Screen" 1 || { fail "$1 turn $2: the concession led to no Send Orders screen"; stop_program; return 1; }
  press $((W / 2 - 140)) $((H / 2 + 126)) Return "$1 turn $2 conceded: Send"
  wait_shown "Sent Orders Ok Screen" 0 ||
    fail "$1 turn $2: the concession did not go at once: $(read_box "$1-T$2-concession-send")"
  /usr/bin/python3 "$frames" grab "$shots/$1-T$2-conceded.png" > /dev/null
  stop_program
  [ "$(mail_count)" -gt "$before" ] || { fail "$1 turn $2: the concession did not reach the SMTP server"; return 1; }
  mail=$(ls -t "$base/mails"/*.eml | head -n 1)
  /usr/bin/python3 "$reader" "$mail" > "$shots/concession.txt" || fail "the concession's mail does not read"
  for line in "@filename	orders$(echo "$1" | tr -d p)_G${game}_T$(($2 + 1)).dvx" "turn	$(($2 + 1))" \
    "conceded	true"; do
    grep -qxF "$line" "$shots/concession.txt" || fail "the concession's mail lacks \"$line\": $(cat "$shots/concession.txt")"
  done
}

# The games folder of the player's copy, each file with its checksum.
games_digest() { (cd "$base/$1" && find Games -type f | sort | xargs md5sum 2>/dev/null); }

# wait_logged TEXT...: until the program's log has a line holding one of
# the texts.
wait_logged() {
  patterns=""
  for text in "$@"; do patterns="$patterns$text
"; done
  for _ in $(seq 1 100); do
    printf '%s' "$patterns" | grep -qF -f - "$log" 2>/dev/null && return 0
    running "$pid" || return 1
    sleep 0.1
  done
  return 1
}

# refused PLAYER FILE WORDS...: the file opened with `dvx FILE`, as a file
# manager opens it, is refused in the window: the program stays open on the
# intro screen with the reason over it, each of the words read from the
# frame (its log line names the file by its path, or by its name alone
# where the reason names the game); OK takes the reason away and leaves the player on the intro screen;
# the games folder is left as it was.
refused() {
  who=$1
  file=$2
  shift 2
  what="$who, $(basename "$file")"
  name="refused-$(basename "$file" .dvx)-$who"
  before=$(games_digest "$who")
  start_player "$who" "$file"
  if ! wait_intro || ! wait_logged "The file $file " "The file $(basename "$file") "; then
    fail "$what: not refused on the intro screen (the program $(running "$pid" && echo runs || echo ended))"
    stop_program
    return 1
  fi
  sleep 0.5
  text=$(read_box "$name")
  note "$what: the message box reads: $text"
  for words in "$@"; do
    read_in "$text" "$words" || fail "$what: \"$words\" is not read in the window"
  done
  running "$pid" || fail "$what: the program ended before the reason was read"
  xdotool key Return
  sleep 0.5
  text=$(read_box "$name-ok")
  for words in "$@"; do
    if read_in "$text" "$words"; then fail "$what: \"$words\" is still read after OK"; fi
  done
  running "$pid" && [ "$(last_screen)" = "Intro Screen" ] ||
    fail "$what: after OK the player is not on the intro screen (last shown: $(last_screen))"
  stop_program
  [ "$before" = "$(games_digest "$who")" ] || fail "$what: the games folder changed"
}

email_game_road() {
  base=$1
  shots=$2

  note "the game server creates the game"
  cp "$root/data/Scenarios/GameStart WipeOut.cfg" "$base/server/start_$game.cfg"
  mkdir -p "$base/server/T0"
  (cd "$base/server" && ./dvx --server "start_$game.cfg" T0) > "$shots/server-T0.out" 2>&1 ||
    { fail "the server did not create the game: $(cat "$shots/server-T0.out")"; return "$failures"; }

  note "the players' accounts"
  set_account p1 "Ann Lee" "ann@example.org" || return "$failures"
  set_account p2 "Bo Brown" "bo@example.org" || return "$failures"

  note "turn 0: the first turn left before its orders, then opened again"
  leave_first_turn p1 "$base/server/T0/results1_G${game}_T0.dvx"

  note "turn 0: the landings"
  # A message beyond ASCII reads the same in a mail reader.
  greeting="Grüße aus Köln, p1"
  first_turn p1 "$base/server/T0/results1_G${game}_T0.dvx" -210 1 -90 1 blue mail "$greeting" || return "$failures"
  orders_for_server p1 1 mail
  check_mail_message "$(ls -t "$base/mails"/*.eml | head -n 1)" "$greeting"
  first_turn p2 "$base/server/T0/results2_G${game}_T0.dvx" -70 2 -90 1 green save || return "$failures"
  orders_for_server p2 1 save
  server_turn 1
  # What each player wrote to the other leaves the server with the turn.
  check_status_message 1 1 "$greeting"
  check_status_message 1 2 "Greetings from p2"

  note "turn 1"
  play_turn p1 1 save || return "$failures"
  orders_for_server p1 2 save
  play_turn p2 1 mail || return "$failures"
  note "turn 1 answered twice: p2 opens the turn again and sends other orders"
  play_turn p2 1 again || return "$failures"
  orders_for_server p2 2 mail
  server_turn 2

  note "turn 2 played back"
  play_turn p1 2 none
  play_turn p2 2 none

  note "files the program refuses"
  # A turn file cut short on its way, as a mail program may leave it.
  damaged="$base/damaged_G${game}_T2.dvx"
  head -c 400 "$base/server/T2/results1_G${game}_T2.dvx" > "$damaged"
  refused p1 "$base/server/T1/results1_G${game}_T1.dvx" "was already played on this machine" \
    "The newest turn of the game $game here is turn 2"
  refused p1 "$damaged" "is damaged: it does not read as a game file"
  refused p1 "$base/server/T2/results2_G${game}_T2.dvx" "was not opened" "this turn is for the other player"
  refused p1 "$base/server/orders1_G${game}_T1.dvx" "was not opened" "is an orders file"

  note "Resend Orders"
  resend_orders p1 2

  note "turn 2 conceded by p2 from its playback; the server ends the game with turn 3"
  concede_from_playback p2 2 || return "$failures"
  orders_for_server p2 3 mail
  play_turn p1 2 save || return "$failures"
  orders_for_server p1 3 save
  server_turn 3
  status3="$base/server/T3/status_G${game}_T3.dvx"
  grep -qx "gameover = t" "$status3" && grep -qx "winner = 1" "$status3" ||
    fail "turn 3 did not end the game with player 1 the winner: $(cat "$status3" 2>/dev/null)"
  return "$failures"
}
