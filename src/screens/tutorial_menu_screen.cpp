#include "screens/tutorial_menu_screen.h"

#include <string>

#include "app/log.h"
#include "session/game.h"
#include "session/game_mode.h"

const char* const TTutorialMenuScreen::kScreenName = "Tutorial Menu";

TTutorialMenuScreen::TTutorialMenuScreen() : TScreen(kScreenName, kLoadLater) { LoadOwnSection(); }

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
