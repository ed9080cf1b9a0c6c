#!/bin/sh
# Plays the settings screen in a real window under Xvfb, with X input events
# only, in two runs of the program on one copy of the data set.
# First run, on the display type given: an account typed into the intro
# screen, "Settings", sound off, the other display type, the mail server set
# to an SMTP server on a free loopback port ("127.0.0.1:PORT"), "Back"; then
# a challenge issued and sent. The mail must reach that server, and its
# attached request is read back by a reader that knows nothing of the game's
# code.
# Second run: it must start on the other display type with sound off; there
# "Settings", sound on, the first display type again, "Back".
# The user settings must say so after each run.
# usage: scripts/xvfb-settings.sh [BUILD_FOLDER] [DISPLAY_TYPE] [SCREENSHOT.png]
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build="${1:-build}"
display_type="${2:-DIRECTDRAW_2D}"
shot="${3:-}"
case "$display_type" in
  DIRECTDRAW_2D) other_type=DD8_3D; first_switch="390 110"; back_switch="240 110" ;;
  DD8_3D) other_type=DIRECTDRAW_2D; first_switch="240 110"; back_switch="390 110" ;;
  *) echo "unknown display type $display_type"; exit 2 ;;
esac
. scripts/program-copy.sh
program_copy "$build" 640 480 "$display_type"
rm -f "$work/player.dat"
printf '  SoundOn = Yes\n' >>"$work/Configs/UserData.cfg"

# The mail server lives as long as its standard input, a pipe held open here;
# it listens on a port the system picks and prints it.
mkdir "$work/mails"
mkfifo "$work/hold"
/usr/bin/python3 tests/support/smtp_capture_server.py "$work/mails" <"$work/hold" >"$work/smtp-port" \
  2>"$work/smtp-errors" &
server=$!
exec 3>"$work/hold"
for _ in $(seq 1 50); do
  [ -s "$work/smtp-port" ] && break
  kill -0 $server 2>/dev/null || break
  sleep 0.1
done
port=$(head -n 1 "$work/smtp-port" 2>/dev/null || true)
if [ -z "$port" ]; then
  echo "the SMTP server could not listen on loopback:"; cat "$work/smtp-errors"; exit 1
fi

setting() { sed -n "s/^ *$1 = //p" "$work/Configs/UserData.cfg" | tail -n 1; }
expect_setting() {
  value=$(setting "$1")
  [ "$value" = "$2" ] || { echo "$3: $1 is \"$value\", not \"$2\":"; cat "$work/Configs/UserData.cfg"; exit 1; }
}
expect_log() {
  grep -q "^$1" "$work/VorhelmDocs/DVX.log" || { echo "$2:"; cat "$work/VorhelmDocs/DVX.log"; exit 1; }
}
display_log_line() {
  if [ "$1" = DD8_3D ]; then echo "Initialising Direct8 3D"; else echo "Initialising DirectDraw"; fi
}

# The window is 640 x 480: the settings screen's sound switches stand 170
# above the middle (on 90 left, off 60 right of it), the display type's 140
# above, the mail server box 13 above and 90 left, "Back" 152 below and 90
# right; the main menu's "Settings" 206 below and 156 left of the middle.
run_in_xvfb 1024x768x24 sh -c '
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  cd "$1"
  ./dvx &
  pid=$!
  . "$2/scripts/x-window.sh"
  log=VorhelmDocs/DVX.log
  find_window
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
  click 130 135
  xdotool type --delay 30 "Ann Lee"
  xdotool key Tab
  xdotool type --delay 30 "ann@example.net"
  xdotool key Tab
  xdotool type --delay 30 "s3cret"
  xdotool key Tab
  sleep 0.3
  click 164 456
  wait_for_screen "Settings Screen"
  click 390 80
  click $4
  click 300 236
  xdotool type --delay 30 "127.0.0.1:$3"
  click 410 403
  wait_for_screen "Intro Screen" 
  sleep 0.5
  # The challenge, as a player issues it: "Issue Challenge", an opponent by
  # name, "Start", "Continue", a message and "Send".
  click 478 97
  click 312 258
  xdotool type --delay 30 "Bo Brown"
  click 230 400
  click 230 400
  click 95 195
  xdotool type --delay 30 "Good game"
  click 180 372
  wait_for_screen "Sent Ok Screen"
  sleep 1
  kill -TERM $pid
  wait $pid
' sh "$work" "$root" "$port" "$first_switch"

exec 3>&-
wait $server || true

log="$work/VorhelmDocs/DVX.log"
expect_log "$(display_log_line "$display_type")" "the first run did not start on $display_type"
for screen in "Intro Screen" "Settings Screen" "Start Screen" "Scenario Screen" "Send Screen" "Sent Ok Screen"; do
  grep -q "^Screen shown: $screen$" "$log" || { echo "\"$screen\" was never shown:"; cat "$log"; exit 1; }
done
[ -f "$work/mails/1.eml" ] || { echo "no mail reached 127.0.0.1:$port:"; cat "$log"; exit 1; }
request=$(/usr/bin/python3 "$root/tests/support/read_request_mail.py" "$work/mails/1.eml")
for line in "actionReq	start" "opponentName	Bo Brown" "playerName	Ann Lee" "playerEmail	ann@example.net" \
  "message	Good game"; do
  printf '%s\n' "$request" | grep -qxF "$line" || { echo "the request lacks \"$line\":"; echo "$request"; exit 1; }
done
expect_setting SoundOn No "after the first run"
expect_setting SMTPServer "127.0.0.1:$port" "after the first run"
expect_setting DisplayType "$other_type" "after the first run"

# The second run starts on what the first chose, and goes back.
mv "$log" "$work/first-run.log"
run_in_xvfb 1024x768x24 sh -c '
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  [ -n "$4" ] && export DVX_SCREENSHOT="$4"
  cd "$1"
  ./dvx &
  pid=$!
  . "$2/scripts/x-window.sh"
  log=VorhelmDocs/DVX.log
  find_window
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
  click 164 456
  wait_for_screen "Settings Screen"
  click 240 80
  click $3
  sleep 0.5
  # The last frame shown, the settings screen, is the screenshot.
  [ -n "$4" ] && { kill -TERM $pid; wait $pid; exit 0; }
  click 410 403
  wait_for_screen "Intro Screen"
  sleep 0.5
  kill -TERM $pid
  wait $pid
' sh "$work" "$root" "$back_switch" "$shot"

expect_log "$(display_log_line "$other_type")" "the second run did not start on $other_type"
grep -q "^Screen shown: Settings Screen$" "$log" || { echo "the second run showed no settings:"; cat "$log"; exit 1; }
expect_setting SoundOn Yes "after the second run"
expect_setting DisplayType "$display_type" "after the second run"
expect_setting SMTPServer "127.0.0.1:$port" "after the second run"
echo "Xvfb settings run on $display_type: ok"
