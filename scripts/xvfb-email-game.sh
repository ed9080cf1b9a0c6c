#!/bin/sh
# Two people play a game by e-mail, each in a real window of the program
# under Xvfb (a 1024 x 768 screen, the program's own first window), with X
# input only, and the game server run by hand between their turns:
#
# 1. `dvx --server` creates the game "pb" from its start file.
# 2. Each player, in a copy of the program of their own, first types the
#    account into the intro screen, then opens the first-turn file with
#    `dvx FILE`, chooses the race, lands four units on the squares and
#    mails the orders to an SMTP server on loopback (player 1, with a
#    message beyond ASCII, read back from the mail with Python's email
#    parser as the same text) or saves them (player 2). Player 1 first
#    leaves the first turn on the race choice (the intro screen offers the
#    game), then opens the same file again and lands.
# 3. The server computes the turn from the orders mailed (taken from the
#    SMTP server's store) and saved, and its status text carries each
#    player's message for the other's mail; each player opens the new turn file,
#    watches it played back, gives orders by clicks and mails or saves
#    them; player 2 opens the turn again and sends other orders: Send
#    asks first (the orders were sent before), Escape mails nothing, Yes
#    mails the second set, whose subject says it replaces the first. The
#    server computes the second turn, and each player plays it back.
# 4. Files the program refuses, each opened with `dvx FILE` as a file
#    manager opens it (an old turn, a damaged file, the other side's file):
#    the reason is read from the message box over the intro screen
#    (tesseract), OK leaves the player on the intro screen, and the games
#    folder is left as it was; an orders file is named as one.
# 5. Turn Requests -> Resend Orders for "pb": the newest orders mail again,
#    read back from the SMTP server's store (its subject, message and the
#    attachment's name).
#
# Every check that fails is told, and the road goes on where it can.
# Usage: scripts/xvfb-email-game.sh [BUILD_DIR] [DISPLAY_TYPE]
# DVX_ROAD_SHOTS=folder keeps the frames there.
set -eu
cd "$(dirname "$0")/.."
root="$PWD"

if [ "${1:-}" = "--in-x" ]; then
  shift
  unset DVX_HEADLESS SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  . scripts/email-game-road.sh
  [ -z "${DVX_ROAD_TRACE:-}" ] || set -x
  email_game_road "$@"
  exit $?
fi

build="$(cd "${1:-build}" && pwd)"
display_type="${2:-DIRECTDRAW_2D}"
. scripts/x-window.sh
work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -z "$server_pid" ] || { exec 3>&-; wait "$server_pid" 2>/dev/null || true; }
  [ -n "${DVX_KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
shots="${DVX_ROAD_SHOTS:-$work/shots}"
mkdir -p "$shots"
shots="$(cd "$shots" && pwd)"

# The SMTP server on a free loopback port; it lives as long as its standard
# input, a pipe held open here.
mkdir "$work/mails"
mkfifo "$work/hold"
/usr/bin/python3 tests/support/smtp_capture_server.py "$work/mails" <"$work/hold" >"$work/smtp-port" \
  2>"$work/smtp-errors" &
server_pid=$!
exec 3>"$work/hold"
for _ in $(seq 1 50); do
  [ -s "$work/smtp-port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
port=$(head -n 1 "$work/smtp-port" 2>/dev/null || true)
[ -n "$port" ] || { echo "the SMTP server did not start:"; cat "$work/smtp-errors"; exit 1; }

# The game server's copy, and one copy of the program for each player:
# the shipped defaults as the first run copies them, the display type, and
# the SMTP server on loopback as the player's mail server.
for copy in server p1 p2; do
  mkdir "$work/$copy"
  cp -r data/. "$work/$copy/"
  cp "$build/dvx" "$work/$copy/dvx"
  sed -e "s/^\( *DisplayType *=\).*/\1 $display_type/" -e "s/^\( *SMTPServer *=\).*/\1 127.0.0.1:$port/" \
    data/Configs/General.cfg > "$work/$copy/Configs/UserData.cfg"
done

status=0
run_in_xvfb 1024x768x24 "$root/scripts/xvfb-email-game.sh" --in-x "$work" "$shots" || status=$?
if [ "$status" -ne 0 ]; then
  echo "Xvfb game by e-mail ($display_type): FAILED (frames in $shots)"
  exit 1
fi
echo "Xvfb game by e-mail ($display_type): ok"
