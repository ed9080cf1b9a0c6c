#!/bin/sh
# Issues a challenge in a real window under Xvfb, with X input events only:
# an account typed into the intro screen, "Issue Challenge", an opponent by
# name on the start screen, the scenario set-up, a message on the send
# screen and "Send". The user settings name 127.0.0.1 as the mail server, so
# the mail goes to an SMTP server on loopback port 25 (which needs the right
# to listen there); its attached request is read back by a reader that
# knows nothing of the game's code.
# usage: scripts/xvfb-challenge.sh [BUILD_FOLDER] [DISPLAY_TYPE] [SCREENSHOT.png]
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build="${1:-build}"
display_type="${2:-DIRECTDRAW_2D}"
shot="${3:-}"
# The program reaches its mail server on port 25 only, which only root may
# listen on; the same road runs headless on a free port in StartScreenTest.
if [ "$(id -u)" -ne 0 ]; then
  echo "Xvfb challenge run skipped: listening on port 25 needs root"
  exit 0
fi
. scripts/program-copy.sh
program_copy "$build" 640 480 "$display_type"
rm -f "$work/player.dat"
sed -i 's/SMTPServer = NotSet/SMTPServer = 127.0.0.1/' "$work/Configs/UserData.cfg"

# The mail server lives as long as its standard input, a pipe held open here.
mkdir "$work/mails"
mkfifo "$work/hold"
/usr/bin/python3 tests/support/smtp_capture_server.py "$work/mails" --port 25 <"$work/hold" >"$work/smtp-port" \
  2>"$work/smtp-errors" &
server=$!
exec 3>"$work/hold"
for _ in $(seq 1 50); do
  [ -s "$work/smtp-port" ] && break
  kill -0 $server 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/smtp-port" ]; then
  echo "the SMTP server could not listen on 127.0.0.1:25:"; cat "$work/smtp-errors"; exit 1
fi

run_in_xvfb 1024x768x24 sh -c '
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  [ -n "$2" ] && export DVX_SCREENSHOT="$2"
  cd "$1"
  ./dvx &
  pid=$!
  . "$3/scripts/x-window.sh"
  log=VorhelmDocs/DVX.log
  find_window
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
  # The account, box to box with tab, then "Issue Challenge".
  click 130 135
  xdotool type --delay 30 "Ann Lee"
  xdotool key Tab
  xdotool type --delay 30 "ann@example.net"
  xdotool key Tab
  xdotool type --delay 30 "s3cret"
  xdotool key Tab
  sleep 0.3
  click 478 97
  sleep 0.5
  # Start screen: the opponent by name (the choice it opens with) into its
  # box, which the section places 14 left of the middle and 14 below it;
  # then "Start", 90 left and 150 below.
  click 312 258
  xdotool type --delay 30 "Bo Brown"
  click 230 400
  sleep 0.5
  # Scenario set-up: "Continue" in the same place.
  click 230 400
  sleep 0.5
  # Send screen: the message box, then "Send".
  click 95 195
  xdotool type --delay 30 "Good game"
  click 180 372
  sleep 3
  kill -TERM $pid
  wait $pid
' sh "$work" "$shot" "$PWD"

exec 3>&-
wait $server || true

log="$work/VorhelmDocs/DVX.log"
for screen in "Intro Screen" "Start Screen" "Scenario Screen" "Send Screen" "Sent Ok Screen"; do
  grep -q "^Screen shown: $screen$" "$log" || { echo "\"$screen\" was never shown:"; cat "$log"; exit 1; }
done
[ -f "$work/mails/1.eml" ] || { echo "no mail reached the server:"; cat "$log"; exit 1; }
request=$(/usr/bin/python3 "$root/tests/support/read_request_mail.py" "$work/mails/1.eml")
for line in "actionReq	start" "opponentName	Bo Brown" "playerName	Ann Lee" "playerEmail	ann@example.net" \
  "message	Good game" "findOpponent	no" "matchType	league"; do
  printf '%s\n' "$request" | grep -qxF "$line" || { echo "the request lacks \"$line\":"; echo "$request"; exit 1; }
done
echo "Xvfb challenge run: ok"
