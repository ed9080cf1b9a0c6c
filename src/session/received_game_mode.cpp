#include "session/received_game_mode.h"

#include <utility>

#include "app/log.h"
#include "app/message_box.h"
#include "display/visual_preload.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/screen_host.h"
#include "sim/clock.h"
#include "sim/game_record.h"

TReceivedGameMode::TReceivedGameMode(std::string fileName)
    : session_(std::make_unique<TBattleSession>(0)), fileName_(std::move(fileName)) {}

TReceivedGameMode::~TReceivedGameMode() = default;

void TReceivedGameMode::Enter() {
  if (fileName_.empty()) {
    // Entered without a file: the first stored game is rebuilt, and the
    // rebuild chooses the screen.
    session_->RebuildGames();
    ReportFailure();
    requestedScreen_ = session_->GetRequestedScreen();
    return;
  }
  opening_ = true;
  const bool firstTurn = session_->LoadTurnFile(fileName_);
  opening_ = false;
  if (!session_->GetFailure().empty() || TGame::Instance()->IsQuitting()) return;
  requestedScreen_ = firstTurn ? "Choose Race Screen" : "Game Screen";
  RequestScreenFromHost(requestedScreen_);
  session_->CreateTerrainVisuals();
}

void TReceivedGameMode::Update() {
  Render();
  if (TScreenHost* host = GetScreenHost()) host->Think();
  TTurnClock& clock = session_->GetTurnClock();
  clock.Advance(pace_.NextStep());
  const bool paused = session_->Tick();
  // The game screen closes a played-back turn; on any other screen the mode
  // does, so that the turn's state is stored and its orders phase opens.
  if (paused && !IsGameScreenShown() && !session_->IsTurnCommitted() && !session_->GetName().empty() &&
      session_->GetFailure().empty()) {
    session_->PlayClientTurn();
    ReportFailure();
  } else if (paused && IsGameScreenShown() && !session_->IsTurnCommitted() && session_->IsPlaybackAtItsEnd() &&
             !session_->GetName().empty() && session_->GetFailure().empty()) {
    // A turn watched to its end is played here, orders or not: the state
    // it ends in is what the next turn's file starts from.
    session_->StoreTurnEnd();
    ReportFailure();
  }
}

bool TReceivedGameMode::ReportFailure() {
  const std::string& failure = session_->GetFailure();
  if (failure.empty()) return false;
  if (failure == reported_) return true;
  reported_ = failure;
  // A refused file leaves the run nothing to play: the player hears why, and
  // the program ends with a failure status.
  if (!session_->IsFailureShown()) ShowMessageText(failure);
  TGame::Instance()->RequestQuit(1);
  return true;
}

void TReceivedGameMode::OnSessionFailure(const std::string& reason) {
  if (!opening_) TGameMode::OnSessionFailure(reason);
}

int TReceivedGameMode::GetLocalPlayer() const { return session_->GetGameRecord().GetPlayerNumber(); }

std::string TReceivedGameMode::GetFailure() const { return session_->GetFailure(); }
