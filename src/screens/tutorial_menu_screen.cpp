#include "screens/tutorial_menu_screen.h"

#include <cstdint>
#include <string>

#include "app/log.h"
#include "app/string_table.h"
#include "session/lesson_record.h"
#include "session/tutorial_script.h"
#include "ui/text_widgets.h"
#include "session/game.h"
#include "session/game_mode.h"

const char* const TTutorialMenuScreen::kScreenName = "Tutorial Menu";

TTutorialMenuScreen::TTutorialMenuScreen() : TScreen(kScreenName, kLoadLater) {
  LoadOwnSection();
  MarkFinishedLessons();
}

// Each lesson's label is the text that follows its button in the section.
void TTutorialMenuScreen::MarkFinishedLessons() {
  const std::string mark = " (" + GetStringTable()->TranslateIn("Interface", "@1905") + ")";
  for (int32_t lesson = tutorial_script::kFirstTutorial; lesson <= tutorial_script::kLastTutorial; ++lesson) {
    if (!lesson_record::IsFinished(lesson)) continue;
    const std::string button = "Tutorial" + std::to_string(lesson);
    for (std::size_t i = 0; i + 1 < ChildCount(); ++i) {
      if (ChildAt(i)->GetName() != button) continue;
      if (auto* label = dynamic_cast<TText*>(ChildAt(i + 1))) label->SetText(label->GetText() + mark);
      break;
    }
  }
}

void TTutorialMenuScreen::OnShown() {
  // Only now: the battle the screen before showed is gone with that screen.
  TGame* game = TGame::Instance();
  TGameMode* mode = game->GetCurrentMode();
  if (mode == nullptr || mode->GetModeNumber() != kTutorialMode) {
    // Another mode's state is not the tutorial's to throw away.
    WriteLog("The tutorial menu was opened in game mode " + std::to_string(game->GetModeNumber()) +
             "; nothing was reset\n");
    return;
  }
  mode->Reset();
}
