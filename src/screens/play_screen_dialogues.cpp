// Picking a scenario: a playable one starts at once, one in progress or won
// asks first, a locked one does nothing. The level loads on this thread
// before the next frame, so the wait message is drawn at once beforehand.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "screens/play_screen.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/single_player_mode.h"
#include "ui/button.h"
#include "ui/commands/command_functors.h"
#include "ui/dialogue_panel.h"
#include "ui/text_widgets.h"

namespace {

TScreenPosition At(float x, float y) { return TScreenPosition(x, y, "CentrePosX", "CentrePosY"); }

std::unique_ptr<TWidget> Frame() {
  return std::make_unique<TDialoguePanel>(std::string(), At(-200.0f, -150.0f), At(200.0f, 150.0f), "ResizeBox");
}

}  // namespace

int32_t TPlayScreen::SelectLevel(std::string scenarioFolder) {
  const std::string status = GetLevelStatus(scenarioFolder);
  if (status == kStart) {
    HandOver(scenarioFolder, "the start of ", &TSinglePlayerMode::LoadLevel);
  } else if (status == kContinue) {
    ShowContinueDialogue(scenarioFolder);
  } else if (status == kFinished) {
    ShowFinishedDialogue(scenarioFolder);
  } else if (!dialogueOpen_) {
    TellLocked(scenarioFolder);
  }
  return 0;
}

void TPlayScreen::TellLocked(const std::string& scenarioFolder) {
  GetStringTable()->EnsureSection("Interface");
  const std::string text = ReplaceAll(GetStringTable()->TranslateIn("Interface", "@1904"), "%s",
                                      MissionTitle(scenarioFolder));
  TScreenManager::Instance()->ShowChoiceDialogue(text, {{"OK", std::function<void()>()}});
}

void TPlayScreen::ShowContinueDialogue(std::string scenarioFolder) {
  ShowConfirmation(scenarioFolder, "@1902", "@338");
}

void TPlayScreen::ShowFinishedDialogue(std::string scenarioFolder) {
  ShowConfirmation(scenarioFolder, "@1903", "@380");
}

void TPlayScreen::ShowConfirmation(const std::string& scenarioFolder, const char* question, const char* firstLabel) {
  struct TChoice {
    float y;
    const char* label;
    void (TPlayScreen::*action)();
  };
  const TChoice choices[] = {{-100.0f, firstLabel, &TPlayScreen::ContinueSelectedLevel},
                             {-50.0f, "@339", &TPlayScreen::RestartSelectedLevel},
                             {0.0f, "@340", &TPlayScreen::CloseDialogue}};
  RemoveChildByName(kConfirmationName);
  GetStringTable()->EnsureSection("Interface");
  auto dialogue = std::make_unique<TNode>(kConfirmationName);
  dialogue->AddChild(Frame());
  // The question names the mission it asks about.
  const std::string asked =
      ReplaceAll(GetStringTable()->TranslateIn("Interface", question), "%s", MissionTitle(scenarioFolder));
  dialogue->AddChild(std::make_unique<TText>(std::string(), At(0.0f, -130.0f), asked, true, "^2"));
  for (const TChoice& choice : choices) {
    dialogue->AddChild(std::make_unique<TButton>(std::string(), At(0.0f, choice.y), "LongCentre_Button",
                                                 MakeCallbackCommand(this, choice.action), std::string()));
    dialogue->AddChild(std::make_unique<TText>(std::string(), At(0.0f, choice.y + 4.0f), choice.label, true, "^3"));
  }
  AddChild(std::move(dialogue));
  dialogueOpen_ = true;
  // Both dialogues: the click that opened one must not also press a button
  // that lies under it (a won game's Restart deletes its files).
  openGuard_ = true;
  closePending_ = false;
  selectedLevel_ = scenarioFolder;
}

void TPlayScreen::HandOver(const std::string& scenarioFolder, const char* what, TLevelLoad load) {
  TSinglePlayerMode* mode = SinglePlayerMode(what + scenarioFolder);
  if (mode == nullptr) return;
  ShowWaitMessage();
  // Refused (the mode tells why): the menu is usable again.
  if (!(mode->*load)(scenarioFolder)) {
    RemoveChildByName(kWaitName);
    if (dialogueOpen_) closePending_ = true;
  }
}

void TPlayScreen::ContinueSelectedLevel() {
  if (openGuard_) return;
  HandOver(std::string(selectedLevel_), "the return to ", &TSinglePlayerMode::ContinueLevel);
}

void TPlayScreen::RestartSelectedLevel() {
  if (openGuard_) return;
  HandOver(std::string(selectedLevel_), "the restart of ", &TSinglePlayerMode::LoadLevel);
}

void TPlayScreen::CloseDialogue() {
  if (openGuard_) return;
  closePending_ = true;
}

void TPlayScreen::ShowWaitMessage() {
  GetStringTable()->EnsureSection("Interface");
  auto wait = std::make_unique<TNode>(kWaitName);
  wait->AddChild(Frame());
  wait->AddChild(std::make_unique<TText>(std::string(), At(0.0f, -10.0f), "@344", true, "^1"));
  AddChild(std::move(wait));
  TGame::Instance()->Render();
}
