# Shell functions of the scripts that open a battle in the program's window:
# the player's account and the window settings for one display. Sourced.

# player.dat in the folder: three strings, each a little-endian length and
# its bytes.
write_player_account() {
  python3 - "$1/player.dat" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as out:
    for text in (b"Ann", b"ann@example.org", b"secret"):
        out.write(struct.pack("<I", len(text)) + text)
PY
}

# Configs/UserData.cfg in the folder: a 1024 x 768 window on the display
# type given.
write_window_settings() {
  cat > "$1/Configs/UserData.cfg" <<CFG
# settings of the battle window run
[APP]
  FullScreen = NO
  WindowWidth = 1024
  WindowHeight = 768
  WindowXPos = 10
  WindowYPos = 10
  SMTPServer = NotSet
  DisplayType = $2
CFG
}
