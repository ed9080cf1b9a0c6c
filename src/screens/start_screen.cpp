/*
 * Collects the choices for a challenge and hands them to the game record in one go. The setters
 * only store values in the screen; StartGame checks them and raises a flag, and the next Think
 * copies them through FillGameRecord and requests the following screen.
 */
#include "screens/start_screen.h"

#include "app/log.h"
#include "screens/message_dialogue.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "sim/game_record.h"

const char* const TStartScreen::kScreenName = "Start Screen";

TStartScreen::TStartScreen() : TScreen(kScreenName, kLoadLater) {
  // Whatever an earlier visit entered is gone.
  if (TGameRecord* record = TGame::Instance()->GetGameRecord()) record->SetDefaults();
  LoadOwnSection();
}

TStartScreen::~TStartScreen() = default;

void TStartScreen::Think() {
  TScreen::Think();
  if (cancelRequested_) TScreenManager::Instance()->RequestScreen("Intro Screen");
  if (!startRequested_) return;
  // Without a record no screen is requested, and as the flag stays set, each later frame tries and
  // logs again.
  if (!FillGameRecord()) return;
  if (opponent_ == kOpponentByEmail) {
    // FillGameRecord has just found the record, so it is used here without a check.
    TGame::Instance()->GetGameRecord()->SetTurns(kBasicChallengeTurns);
    TScreenManager::Instance()->RequestScreen("Basic Challenge Screen");
  } else {
    TScreenManager::Instance()->RequestScreen("Scenario Screen");
  }
}

// The entries are checked here and not again in Think. Only a missing address or name can fail, so
// two messages are enough.
void TStartScreen::StartGame() {
  if (IsComplete()) {
    startRequested_ = true;
    return;
  }
  // The player hears which entry the chosen opponent still needs.
  ShowInterfaceMessage(opponent_ == kOpponentByEmail ? "@1555" : "@1554",
                       CentredDialoguePositions({-200, -110, 200, 30, -180, -90, 180, -10, 0, -10, 0, -6}));
}

bool TStartScreen::IsComplete() const {
  if (opponent_ == kOpponentByName) return !opponentName_.empty();
  if (opponent_ == kOpponentByEmail) return !opponentEmail_.empty();
  // Numbers that mean no opponent choice also count as complete; FillGameRecord then writes no
  // opponent entry for them.
  return true;
}

int TStartScreen::SetAddress(int32_t choice) {
  address_ = choice;
  return 0;
}

int TStartScreen::SetOpponent(int32_t choice) {
  opponent_ = choice;
  return 0;
}

int TStartScreen::SetGameType(int32_t type) {
  gameType_ = type;
  return 0;
}

int TStartScreen::SetOpponentEmail(const std::string& text) {
  opponentEmail_ = text;
  return 0;
}

int TStartScreen::SetOpponentName(const std::string& text) {
  opponentName_ = text;
  return 0;
}

bool TStartScreen::FillGameRecord() const {
  TGame* game = TGame::Instance();
  TGameRecord* record = game->GetGameRecord();
  if (record == nullptr) {
    WriteLog("No game record takes the challenge of the start screen in game mode " +
             std::to_string(game->GetModeNumber()) + "\n");
    return false;
  }
  // Only the entry of the chosen kind is copied: a name typed before switching to an address stays
  // behind in the screen.
  if (opponent_ == kOpponentByEmail) {
    record->SetOpponentEmail(opponentEmail_);
  } else if (opponent_ == kOpponentByName) {
    record->SetOpponentName(opponentName_);
  } else if (opponent_ == kOpponentFoundByServer) {
    record->SetFindOpponent(true);
  }
  record->SetFromPlayerData(game->GetPlayerData());
  // The record keeps the address as its number, counted from 1.
  record->SetSpareNumber(address_ + 1);
  if (gameType_ == 0) {
    record->SetMatchType("league");
  } else if (gameType_ == 1) {
    record->SetMatchType("friendly");
  }
  record->FillFromPlayer();
  return true;
}
