#include "screens/leave_questions.h"

#include <functional>

#include "app/string_table.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/tutorial_mode.h"
#include "world/game_mode_number.h"

namespace {

// Interface texts of the questions and their answers.
constexpr const char* kHotSeatQuestion = "@1780";
constexpr const char* kBackToSetUp = "@1781";
constexpr const char* kStay = "@1782";
constexpr const char* kMissionQuestion = "@1783";
constexpr const char* kBackToCampaigns = "@1784";
constexpr const char* kHandOverQuestion = "@2786";
constexpr const char* kLeaveGame = "@2787";
// The battle menu's question and answers.
constexpr const char* kBattleQuestion = "@385";
constexpr const char* kLeaveBattle = "@386";
constexpr const char* kBackToBattle = "@388";

constexpr const char* kSetUpScreen = "Scenario Screen";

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

void AskToLeaveHandOver() {
  if (TScreenManager::Instance()->IsQuestionShown()) return;
  Ask(kHandOverQuestion, kLeaveGame, [] { TGame::Instance()->InitialScreen(); }, kStay);
}
