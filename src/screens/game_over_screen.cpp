#include "screens/game_over_screen.h"

#include <cstddef>

#include "app/string_table.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/screen_host.h"
#include "ui/text_widgets.h"

const char* const TGameOverScreen::kScreenName = TScreenHost::kGameOverScreen;
const char* const TGameOverScreen::kLeaveButton = "MainMenu";
const char* const TGameOverScreen::kHandOnLabel = "@667";

TGameOverScreen::TGameOverScreen() : TScreen(kScreenName, kLoadLater) {
  LoadOwnSection();
  const TGameMode* mode = TGame::Instance()->GetCurrentMode();
  if (mode != nullptr && mode->HasSeatToTellOfEnd()) LabelHandOn();
}

// The button's label is the text that follows it in the section.
void TGameOverScreen::LabelHandOn() {
  for (std::size_t i = 0; i + 1 < ChildCount(); ++i) {
    if (ChildAt(i)->GetName() != kLeaveButton) continue;
    TStringTable* table = GetStringTable();
    table->EnsureSection("Interface");
    if (auto* label = dynamic_cast<TText*>(ChildAt(i + 1))) label->SetText(table->TranslateIn("Interface", kHandOnLabel));
    return;
  }
}
