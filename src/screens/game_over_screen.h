// The screen that tells a player the battle is over: who won, why, and both
// scores, all from its interface section. Its button reads where it leads:
// back to the menu the battle was chosen from, or, at a machine where another
// player is still to be told, on to that player's seat.
#pragma once

#include <string_view>

#include "screens/screen.h"

class TGameOverScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TGameOverScreen";
  static const char* const kScreenName;
  // The button that leaves the screen, and the text it reads when the seat
  // is handed on.
  static const char* const kLeaveButton;
  static const char* const kHandOnLabel;

  TGameOverScreen();

  std::string_view GetTypeName() const override { return kTypeName; }

 private:
  void LabelLeaveButton(const char* label);
};
