#include "screens/leave_questions.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "screens/scenario_screen.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "screens/send_screens.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "session/map_designer_mode.h"
#include "session/tutorial_mode.h"
#include "sim/game_record.h"
#include "ui/edit_box.h"
#include "units/order_list.h"
#include "world/game_mode_number.h"

namespace {

// Interface texts of the questions and their answers.
constexpr const char* kHotSeatQuestion = "@1780";
// The same question once the seat has placed units: the game's files keep
// what was sent, never a landing under way.
constexpr const char* kHotSeatLandingQuestion = "@2830";
constexpr const char* kBackToSetUp = "@1781";
constexpr const char* kStay = "@1782";
constexpr const char* kMissionQuestion = "@1783";
constexpr const char* kBackToCampaigns = "@1784";
constexpr const char* kHandOverQuestion = "@2793";
// The hand-over after the battle's end: nothing is sent any more, and a
// game that is over is not offered again.
constexpr const char* kEndedHandOverQuestion = "@3002";
constexpr const char* kLeaveGame = "@2794";
// The battle menu's question and answers.
constexpr const char* kBattleQuestion = "@385";
constexpr const char* kMailBattleQuestion = "@2800";
constexpr const char* kLeaveBattle = "@386";
constexpr const char* kBackToBattle = "@388";

constexpr const char* kSetUpScreen = "Scenario Screen";
// The designer form's question, its answer that leaves, and its name field.
constexpr const char* kDesignerFormQuestion = "@2841";
constexpr const char* kBackToMainMenu = "@1788";
constexpr const char* kDesignerNameField = "DesignerName";

// A question and its answers, as the screen manager puts them.
struct TQuestion {
  std::string text;
  std::vector<TScreenHost::TChoice> choices;
};

TQuestion LeaveQuestion(const char* question, const char* leave, const std::function<void()>& leaving,
                        const char* stay) {
  return {InterfaceQuestion(question), {{leave, leaving}, {stay, std::function<void()>()}}};
}

void Ask(const char* question, const char* leave, const std::function<void()>& leaving, const char* stay) {
  TQuestion asked = LeaveQuestion(question, leave, leaving, stay);
  TScreenManager::Instance()->ShowChoiceDialogue(asked.text, std::move(asked.choices));
}

// The question before a battle begins in the current mode, with the way its
// leaving answer goes back.
struct TBeforeBattleQuestion {
  const char* question;
  const char* leave;
  std::function<void()> leaving;
  const char* stay;
};

bool HasUnsentOrders(const TBattleSession* session) {
  return session != nullptr && !session->HaveOrdersBeenSent() && !session->GetOrderList().CollectOrders().empty();
}

TBeforeBattleQuestion BeforeBattleQuestion() {
  TGame* game = TGame::Instance();
  switch (game->GetModeNumber()) {
    case kHotSeatMode:
      // The set-up is made in a fresh hot-seat mode: its commands bind to
      // that mode's sessions, not to those of the game left.
      // The set-up shows the choices of the game that stays, which Hot Seat
      // continues, not its defaults.
      return {HasUnsentOrders(game->GetSession()) ? kHotSeatLandingQuestion : kHotSeatQuestion, kBackToSetUp,
              [] {
                if (const TGameRecord* left = TGame::Instance()->GetGameRecord()) {
                  TScenarioScreen::ShowChoicesOfLeftGame(*left);
                }
                TGame::Instance()->SwitchModeWithScreen(kHotSeatMode, kSetUpScreen);
              },
              kStay};
    case kSinglePlayerMode:
      return {kMissionQuestion, kBackToCampaigns, [] { TGame::Instance()->InitialScreen(); }, kStay};
    default:
      return {BattleLeaveQuestion(), kLeaveBattle, [] { TGame::Instance()->InitialScreen(); }, kBackToBattle};
  }
}

}  // namespace

const char* BattleLeaveQuestion() {
  return TGame::Instance()->GetModeNumber() == kReceivedGameMode ? kMailBattleQuestion : kBattleQuestion;
}

std::string InterfaceQuestion(const char* reference) {
  GetStringTable()->EnsureSection("Interface");
  return GetStringTable()->TranslateIn("Interface", reference);
}

void AskToLeaveBeforeBattle() {
  if (TScreenManager::Instance()->IsQuestionShown()) return;
  if (auto* tutorial = dynamic_cast<TTutorialMode*>(TGame::Instance()->GetCurrentMode())) {
    tutorial->AskToLeave();
    return;
  }
  const TBeforeBattleQuestion question = BeforeBattleQuestion();
  Ask(question.question, question.leave, question.leaving, question.stay);
}

namespace {

// The lesson's question when the window closes: nothing is left to go back
// to, and the lesson starts afresh when chosen again.
constexpr const char* kCloseLessonQuestion = "@2795";
constexpr const char* kLeaveLesson = "@1652";
constexpr const char* kBackToLesson = "@1653";
// The questions of a close over a battle or a landing: the same news of
// what is kept as the questions that lead back to a menu, which the close
// does not, and the answer that closes.
constexpr const char* kCloseBattleQuestion = "@3340";
constexpr const char* kCloseMailBattleQuestion = "@3341";
constexpr const char* kCloseHotSeatLandingQuestion = "@3342";
constexpr const char* kCloseMissionQuestion = "@3343";
constexpr const char* kCloseGame = "@3344";
// The designer's question over unsaved changes and its answers.
constexpr const char* kUnsavedQuestion = "@1790";
constexpr const char* kSaveAndLeave = "@1791";
constexpr const char* kLeaveUnsaved = "@1792";

// What a close would throw away.
enum class TLoss { kNothing, kLesson, kDesign, kLanding, kOrders };

TLoss CloseLoss() {
  TGame* game = TGame::Instance();
  TGameMode* mode = game->GetCurrentMode();
  if (const auto* tutorial = dynamic_cast<const TTutorialMode*>(mode); tutorial != nullptr && tutorial->IsInLesson()) {
    return TLoss::kLesson;
  }
  if (auto* designer = dynamic_cast<TMapDesignerMode*>(mode)) {
    return designer->HasUnsavedWork() ? TLoss::kDesign : TLoss::kNothing;
  }
  // The computer's orders while it plans its turn are nobody's to lose.
  if (const auto* local = dynamic_cast<const THotSeatMode*>(mode); local != nullptr && !local->IsSeatPlayedHere()) {
    return TLoss::kNothing;
  }
  if (!HasUnsentOrders(game->GetSession())) return TLoss::kNothing;
  const TScreen& screen = TScreenManager::Instance()->GetCurrentScreen();
  if (dynamic_cast<const TDeploymentScreen*>(&screen) != nullptr) return TLoss::kLanding;
  if (dynamic_cast<const TGameScreen*>(&screen) != nullptr || dynamic_cast<const TSendOrdersScreen*>(&screen) != nullptr) {
    return TLoss::kOrders;
  }
  return TLoss::kNothing;
}

// The close's form of a question that leaves to a menu.
const char* CloseForm(const char* leaveQuestion) {
  static const std::pair<const char*, const char*> kForms[] = {
      {kBattleQuestion, kCloseBattleQuestion},
      {kMailBattleQuestion, kCloseMailBattleQuestion},
      {kHotSeatLandingQuestion, kCloseHotSeatLandingQuestion},
      {kMissionQuestion, kCloseMissionQuestion},
  };
  for (const auto& [leave, close] : kForms) {
    if (std::string(leave) == leaveQuestion) return close;
  }
  return kCloseBattleQuestion;
}

TQuestion CloseQuestion(TLoss loss, const std::function<void()>& close) {
  switch (loss) {
    case TLoss::kLesson:
      return LeaveQuestion(kCloseLessonQuestion, kLeaveLesson, close, kBackToLesson);
    case TLoss::kDesign: {
      auto* designer = dynamic_cast<TMapDesignerMode*>(TGame::Instance()->GetCurrentMode());
      return {InterfaceQuestion(kUnsavedQuestion) + "\n" + designer->GetDesignerName(),
              {{kSaveAndLeave, [designer, close] { designer->SaveFromScreen(close); }},
               {kLeaveUnsaved, close},
               {kStay, std::function<void()>()}}};
    }
    case TLoss::kLanding: {
      // The way back the question offers elsewhere is no way out of the
      // program: its answer closes it, as the question says.
      const TBeforeBattleQuestion question = BeforeBattleQuestion();
      return LeaveQuestion(CloseForm(question.question), kCloseGame, close, question.stay);
    }
    case TLoss::kOrders:
      // The battle menu's question of leaving, without its concession.
      return LeaveQuestion(CloseForm(BattleLeaveQuestion()), kCloseGame, close, kBackToBattle);
    case TLoss::kNothing:
      break;
  }
  return {};
}

}  // namespace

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
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  const bool over = record != nullptr && record->IsGameOver();
  Ask(over ? kEndedHandOverQuestion : kHandOverQuestion, kLeaveGame, [] { TGame::Instance()->InitialScreen(); }, kStay);
}

bool AskBeforeClosing(const std::function<void()>& close) {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return false;
  const TLoss loss = CloseLoss();
  if (loss == TLoss::kNothing) return false;
  TScreenManager* screens = TScreenManager::Instance();
  TQuestion question = CloseQuestion(loss, close);
  if (!screens->IsDialogueShown() && screens->GetQuestionText().empty()) {
    screens->ShowChoiceDialogue(question.text, std::move(question.choices));
    return true;
  }
  // A question that asks this already takes the close's answer. Over any
  // other box the close waits for the player's answer, then asks as it
  // would have asked, or closes when nothing is left to lose.
  if (screens->GetQuestionText() != question.text) {
    screens->RunAfterDialogue([close] {
      if (!AskBeforeClosing(close)) close();
    });
  }
  return true;
}
