# Sourced by the scripts that run the program on a copy of the data set:
# program_copy BUILD WIDTH HEIGHT DISPLAY_TYPE makes a temporary folder
# holding the data set and the program, with windowed user settings of that
# size and display type, removed when the script exits. The folder is in
# $work.
# road_copy BUILD DISPLAY_TYPE makes the same folder for a road played as a
# player's first run meets the program: the shipped defaults copied as the
# user's settings, with the display type, so the window keeps the program's
# own size and place. DVX_KEEP_WORK keeps the folder; the road's frames go
# to $shots (DVX_ROAD_SHOTS, else the folder's "shots").
. scripts/x-window.sh

program_copy() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -r data/. "$work/"
  cp "$1/dvx" "$work/dvx"
  cat > "$work/Configs/UserData.cfg" <<CFG
# settings of a scripted run
[APP]
  FullScreen = NO
  WindowWidth = $2
  WindowHeight = $3
  WindowXPos = 10
  WindowYPos = 10
  SMTPServer = NotSet
  DisplayType = $4
CFG
}

road_copy() {
  work=$(mktemp -d)
  trap '[ -n "${DVX_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
  cp -r data/. "$work/"
  cp "$1/dvx" "$work/dvx"
  sed "s/^\( *DisplayType *=\).*/\1 $2/" data/Configs/General.cfg > "$work/Configs/UserData.cfg"
  shots="${DVX_ROAD_SHOTS:-$work/shots}"
  mkdir -p "$shots"
  shots="$(cd "$shots" && pwd)"
}
