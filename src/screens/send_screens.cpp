#include "screens/send_screens.h"

#include <functional>
#include <memory>
#include <optional>

#include "app/log.h"
#include "app/message_stream.h"
#include "app/text_utils.h"
#include "screens/leave_questions.h"
#include "screens/screen_manager.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/orders_file.h"
#include "session/turn_files.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "ui/text_widgets.h"
#include "world/game_mode_number.h"

const char* const TSendScreen::kScreenName = "Send Screen";
const char* const TSendOrdersScreen::kScreenName = "Send Orders Screen";
const char* const TSendOrdersScreen::kCancelGroup = "CancelGroup";
const char* const TSendOrdersScreen::kDoneGroup = "DoneGroup";

namespace {

// The question before a second set of orders for a turn, and its answers.
constexpr const char* kSentBeforeQuestion = "@2790";
constexpr const char* kSentBeforeUntoldQuestion = "@2791";
constexpr const char* kSendSecondSet = "@2792";
// Saved over a mailed set, the file no longer holds what was mailed.
constexpr const char* kSaveOverSentQuestion = "@2796";
constexpr const char* kSaveOverSentUntoldQuestion = "@2797";
constexpr const char* kSaveSecondSet = "@2798";
// The mark beside the orders does not read: a set may have gone, or not.
constexpr const char* kUnreadMarkQuestion = "@3232";
constexpr const char* kCancelLabel = "@340";
// The screen's opening words for orders that give the battle up.
constexpr const char* kConcedingParagraph = "@3001";
constexpr const char* kParagraph = "Paragraph";

// Told to the player in the screen's message box, and kept in the log.
void Tell(const std::string& text) {
  WriteLogLines(text);
  TMessageStream::Instance()->Write(text);
}

// Asked before orders go beside a mark that does not read: it cannot tell
// that a set went, only that one may have.
std::string UnreadMarkQuestion(const std::string& ordersFile, int32_t turn) {
  const std::string question = ReplaceAll(InterfaceQuestion(kUnreadMarkQuestion), "%t", IntToString(turn));
  // The path last: the folders above the game's may hold a "%" of their own.
  return ReplaceAll(question, "%m", FullShownPath(OrdersSentMarkName(ordersFile)));
}

// Asked before a second set for a turn goes, or is saved over the first.
std::string SentBeforeQuestion(const TOrdersSentMark& sent, int32_t turn, bool send) {
  const bool told = sent.when && !sent.address.empty();
  const char* asked = send ? (told ? kSentBeforeQuestion : kSentBeforeUntoldQuestion)
                           : (told ? kSaveOverSentQuestion : kSaveOverSentUntoldQuestion);
  std::string question = ReplaceAll(InterfaceQuestion(asked), "%t", IntToString(turn));
  if (sent.when) question = ReplaceAll(question, "%w", SentTimeText(*sent.when));
  // The address last: it may hold a "%" of its own.
  return ReplaceAll(question, "%a", sent.address);
}

}  // namespace

// --- both screens ------------------------------------------------------------------

TSendRequestScreen::TSendRequestScreen(const std::string& screenName) : TScreen(screenName, kLoadLater) {}

int TSendRequestScreen::SetMessage(const std::string& text) {
  TGameRecord* record = TGame::Instance()->GetGameRecord();
  if (record == nullptr) {
    WriteLog("No game record takes the message of \"" + GetScreenName() + "\"\n");
    return 0;
  }
  record->SetMessage(text);
  return 0;
}

void TSendRequestScreen::Leave(const std::string& screenName) {
  TMessageStream::Instance()->DetachView();
  TScreenManager::Instance()->RequestScreen(screenName);
}

// --- the challenge ----------------------------------------------------------------

TSendScreen::TSendScreen() : TSendRequestScreen(kScreenName) { LoadOwnSection(); }

TSendScreen::~TSendScreen() = default;

void TSendScreen::Think() {
  TScreen::Think();
  if (IsCancelRequested()) {
    Leave("Scenario Screen");
    return;
  }
  if (!IsSendRequested()) return;
  ClearSendRequest();
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  if (record == nullptr) {
    Tell("There is no challenge to send.\n");
    return;
  }
  // A session of its own: the challenge belongs to no game yet. It goes
  // whatever the answer; a failed mail leaves the player here to try again.
  const auto session = std::make_unique<TBattleSession>(0);
  if (session->ChallengeSend(*record)) Leave("Sent Ok Screen");
}

void TSendScreen::SaveChallenge() {
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  if (record == nullptr) {
    Tell("There is no challenge to save.\n");
    return;
  }
  if (TBattleSession* shown = TGame::Instance()->GetSession()) {
    shown->ChallengeSave(*record);
    return;
  }
  TBattleSession(0).ChallengeSave(*record);
}

// --- the orders -------------------------------------------------------------------

TSendOrdersScreen::TSendOrdersScreen() : TSendRequestScreen(kScreenName) {
  LoadOwnSection();
  if (TWidget* done = FindByName(kDoneGroup)) done->Hide();
  // A concession goes out with these orders: the player reads so before
  // anything is sent, and what Cancel does about it.
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  if (record == nullptr || !record->IsConceded()) return;
  if (auto* paragraph = dynamic_cast<TText*>(FindByName(kParagraph))) {
    paragraph->SetText(InterfaceQuestion(kConcedingParagraph));
  }
}

TSendOrdersScreen::~TSendOrdersScreen() = default;

void TSendOrdersScreen::Think() {
  TScreen::Think();
  if (IsCancelRequested() && !ordersDone_) {
    // Nothing is written when the player turns back in the same frame, and
    // a concession that brought him here is withdrawn: the battle goes on,
    // and the orders he gives next carry none.
    if (TGameRecord* record = TGame::Instance()->GetGameRecord()) record->SetConceded(false);
    TMessageStream::Instance()->DetachView();
    TScreenManager::Instance()->RequestPreviousScreen();
    return;
  }
  if (!IsSendRequested() && !saveRequested_) return;
  const bool send = IsSendRequested();
  ClearSendRequest();
  saveRequested_ = false;
  TBattleSession* session = TGame::Instance()->GetSession();
  if (session == nullptr) {
    Tell("There are no orders to send: no game is open.\n");
    return;
  }
  const bool agreed = send ? secondSendAgreed_ : secondSaveAgreed_;
  if (!agreed && AskBeforeSecondSet(*session, send)) return;
  if (!session->FinishOrders(send)) return;
  ordersDone_ = true;
  ShowOrdersDone();
  // Mailed orders whose mark could not be written are no plain send: the
  // player stays to read what was told of it.
  if (send && !session->WereOrdersMailedUnmarked()) Leave("Sent Orders Ok Screen");
}

bool TSendOrdersScreen::AskBeforeSecondSet(const TBattleSession& session, bool send) {
  // Only a game by mail mails the orders; the mark is read as it stands on
  // disk now, since another window may have mailed them meanwhile.
  if (TGame::Instance()->GetModeNumber() != kReceivedGameMode) return false;
  const std::optional<TOrdersSentMark> sent = ReadOrdersSentMark(session.OrdersFileName());
  if (!sent) return false;
  // A set saved in place of the mailed one was never mailed: saving over
  // it loses nothing that went. Mailing it again still replaces that set.
  if (!send && !sent->fileMailed) return false;
  // A mark that does not read cannot tell that a set went: the player is
  // asked as one who may have sent one, not told that he did.
  const int32_t turn = session.GetTurnClock().GetTurn();
  const std::string question =
      sent->readable ? SentBeforeQuestion(*sent, turn, send) : UnreadMarkQuestion(session.OrdersFileName(), turn);
  // Escape answers as the last answer does: nothing is written.
  TScreenManager::Instance()->ShowChoiceDialogue(question, {{send ? kSendSecondSet : kSaveSecondSet,
                                                             [this, send] {
                                                               if (send) {
                                                                 secondSendAgreed_ = true;
                                                                 Send();
                                                               } else {
                                                                 secondSaveAgreed_ = true;
                                                                 SaveOrders();
                                                               }
                                                             }},
                                                            {kCancelLabel, std::function<void()>()}});
  return true;
}

void TSendOrdersScreen::ShowOrdersDone() {
  if (TWidget* cancel = FindByName(kCancelGroup)) cancel->Hide();
  if (TWidget* done = FindByName(kDoneGroup)) done->Show();
}
