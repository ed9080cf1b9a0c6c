#include "screens/game_over_screen.h"

#include <cstddef>

#include "app/string_table.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/screen_host.h"
#include "ui/text_widgets.h"
#include "world/game_mode_number.h"

const char* const TGameOverScreen::kScreenName = TScreenHost::kGameOverScreen;
const char* const TGameOverScreen::kLeaveButton = "MainMenu";
const char* const TGameOverScreen::kHandOnLabel = "@3000";

namespace {

// Where the button leads, by the mode the battle was played in: the menu
// the battle was chosen from, else the main menu.
const char* LeaveLabelOf(const TGameMode* mode) {
  if (mode == nullptr) return "@655";
  if (mode->HasSeatToTellOfEnd()) return TGameOverScreen::kHandOnLabel;
  switch (mode->GetModeNumber()) {
    case kTutorialMode:
      return "@2840";
    case kSinglePlayerMode:
      return "@329";
    default:
      return "@655";
  }
}

}  // namespace

TGameOverScreen::TGameOverScreen() : TScreen(kScreenName, kLoadLater) {
  LoadOwnSection();
  LabelLeaveButton(LeaveLabelOf(TGame::Instance()->GetCurrentMode()));
}

// The button's label is the text that follows it in the section.
void TGameOverScreen::LabelLeaveButton(const char* label) {
  for (std::size_t i = 0; i + 1 < ChildCount(); ++i) {
    if (ChildAt(i)->GetName() != kLeaveButton) continue;
    TStringTable* table = GetStringTable();
    table->EnsureSection("Interface");
    if (auto* text = dynamic_cast<TText*>(ChildAt(i + 1))) text->SetText(table->TranslateIn("Interface", label));
    return;
  }
}
