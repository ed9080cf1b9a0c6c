// The player's settings: sound, the display (its type, full screen or a
// window, the full-screen size, the texture resolution) and the mail server.
// Sound and the mail server change at once; the display's mode, size and
// textures when the player applies them; its type at the next start. All of
// them are on disk as soon as the player applies them or leaves the screen,
// so that a later crash loses none.
#pragma once

#include <string_view>

#include "screens/screen.h"

class TSettingsScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TSettingsScreen";
  static const char* const kScreenName;
  static const char* const kMailServerBox;

  TSettingsScreen();
  // Ends an editing of the mail server still under way, then saves.
  ~TSettingsScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }

  // Every setting on disk; false, told in the log and the message stream,
  // when the settings could not be written.
  static bool SaveSettings();
};
