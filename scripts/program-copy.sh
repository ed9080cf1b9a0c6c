# Sourced by the scripts that run the program on a copy of the data set:
# program_copy BUILD WIDTH HEIGHT DISPLAY_TYPE makes a temporary folder
# holding the data set and the program, with windowed user settings of that
# size and display type, removed when the script exits. The folder is in
# $work.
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
