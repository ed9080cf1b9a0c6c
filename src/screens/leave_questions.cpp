#include "screens/leave_questions.h"

#include <functional>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/tutorial_mode.h"
#include "ui/edit_box.h"
#include "world/game_mode_number.h"

namespace {

// Interface texts of the questions and their answers.
constexpr const char* kHotSeatQuestion = "@1780";
constexpr const char* kBackToSetUp = "@1781";
constexpr const char* kStay = "@1782";
constexpr const char* kMissionQuestion = "@1783";
constexpr const char* kBackToCampaigns = "@1784";
constexpr const char* kHandOverQuestion = "@2793";
constexpr const char* kLeaveGame = "@2794";
// The battle menu's question and answers.
constexpr const char* kBattleQuestion = "@385";
constexpr const char* kLeaveBattle = "@386";
constexpr const char* kBackToBattle = "@388";

constexpr const char* kSetUpScreen = "Scenario Screen";
// The designer form's question, its answer that leaves, and its name field.
constexpr const char* kDesignerFormQuestion = "@2841";
constexpr const char* kBackToMainMenu = "@1788";
constexpr const char* kDesignerNameField = "DesignerName";

void Ask(const char* question, const char* leave, const std::function<void()>& leaving, const char* stay) {
  TScreenManager::Instance()->ShowChoiceDialogue(InterfaceQuestion(question),
                                                 {{leave, leaving}, {stay, std::function<void()>()}});
}

}  // namespace

std::string InterfaceQuestion(const char* reference) {
  GetStringTable()->EnsureSection("Interface");
  return GetStringTable()->TranslateIn("Interface", reference);
}

void AskToLeaveBeforeBattle() {
  if (TScreenManager::Instance()->IsQuestionShown()) return;
  TGame* game = TGame::Instance();
  if (auto* tutorial = dynamic_cast<TTutorialMode*>(game->GetCurrentMode())) {
    tutorial->AskToLeave();
    return;
  }
  switch (game->GetModeNumber()) {
    case kHotSeatMode:
      // The set-up is made in a fresh hot-seat mode: its commands bind to
      // that mode's sessions, not to those of the game left.
      Ask(kHotSeatQuestion, kBackToSetUp,
          [] { TGame::Instance()->SwitchModeWithScreen(kHotSeatMode, kSetUpScreen); }, kStay);
      return;
    case kSinglePlayerMode:
      Ask(kMissionQuestion, kBackToCampaigns, [] { TGame::Instance()->InitialScreen(); }, kStay);
      return;
    default:
      Ask(kBattleQuestion, kLeaveBattle, [] { TGame::Instance()->InitialScreen(); }, kBackToBattle);
      return;
  }
}

void AskToLeaveDesignerForm() {
  TScreenManager* manager = TScreenManager::Instance();
  if (manager->IsQuestionShown()) return;
  const auto* field = dynamic_cast<const TEditBox*>(manager->GetCurrentScreen().FindByName(kDesignerNameField));
  const std::string name = field != nullptr ? TrimText(field->GetEditedText()) : std::string();
  if (name.empty()) {
    TGame::Instance()->ExitDesigner();
    return;
  }
  manager->ShowChoiceDialogue(ReplaceAll(InterfaceQuestion(kDesignerFormQuestion), "%s", name),
                              {{kBackToMainMenu, [] { TGame::Instance()->ExitDesigner(); }},
                               {kStay, std::function<void()>()}});
}

void AskToLeaveHandOver() {
  if (TScreenManager::Instance()->IsQuestionShown()) return;
  Ask(kHandOverQuestion, kLeaveGame, [] { TGame::Instance()->InitialScreen(); }, kStay);
}
