// A hot-seat game lives in its game folder: the results of each computed
// turn and the orders each side has stored. Taking it up again after the
// program was closed rebuilds both sides from the last results, exactly as
// the turn exchange does after computing them; giving it up sends the
// concession with the orders and lets the server code end the game.
#include <cstdint>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "session/hot_seat_mode.h"
#include "session/server_battle.h"
#include "session/session_mute.h"
#include "session/turn_files.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "units/order_list.h"
#include "world/sides.h"

namespace {

// The turn of a results file of the game ("results1_G<id>_T<turn>.dvx"),
// -1 for any other name.
int32_t ResultsTurn(const std::string& name, const std::string& prefix) {
  const std::string extension = ".dvx";
  if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      LowerCase(name.substr(name.size() - extension.size())) != extension) {
    return -1;
  }
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return static_cast<int32_t>(std::stol(digits));
}

std::string ResultsName(int32_t side, const std::string& gameId, int32_t turn) {
  return "results" + IntToString(side + 1) + "_G" + gameId + "_T" + IntToString(turn) + ".dvx";
}

}  // namespace

int32_t THotSeatMode::StoredTurn() const {
  const std::string folder = GameFolderPath(kGameId);
  std::vector<std::string> names;
  ListFolder(folder, names);
  const std::string prefix = "results1_G" + std::string(kGameId) + "_T";
  int32_t last = -1;
  for (const std::string& name : names) {
    const int32_t turn = ResultsTurn(name, prefix);
    // Both sides must be able to take the turn up.
    if (turn > last && FileExists(folder + ResultsName(1, kGameId, turn))) last = turn;
  }
  return last;
}

bool THotSeatMode::HasGameInProgress() const {
  // A turn cut short before its last rename is finished (or cleared) first.
  RecoverStagedFilesOfIdleFolder(GameFolderPath(kGameId));
  const int32_t turn = StoredTurn();
  if (turn < 0) return false;
  TDataStream stream;
  TGameRecord record;
  // Results that do not read still stand for a game: what becomes of it is
  // the players' to decide.
  if (!stream.LoadFromFile(GameFolderPath(kGameId) + ResultsName(0, kGameId, turn)) || !record.Load(stream)) {
    return true;
  }
  return !record.IsGameOver();
}

bool THotSeatMode::ContinueSavedGame() {
  failure_.clear();
  const std::string folder = GameFolderPath(kGameId);
  RecoverStagedFilesOfIdleFolder(folder);
  const int32_t turn = StoredTurn();
  if (turn < 0) return Fail("there is no game to continue in " + ShownPath(folder));
  DestroySessions();
  CreateSessions();
  // The server battle stands where the exchange of that turn left it.
  server_->SetName(kGameId);
  server_->GetTurnClock().SetTurn(turn + 1);
  const bool loaded = LoadResults(folder, server_->TurnFileSuffix());
  SetCurrentSide(0);
  opponentMoving_ = false;
  concedePending_ = false;
  if (!loaded) {
    // The files stay as they are: the players choose what becomes of them.
    ResetAfterFailure();
    return false;
  }
  // The first side's stored orders for the next turn hand the seat on, as
  // their sending did; the second side's alone mean nothing without them.
  if (FileExists(folder + "Orders\\orders1" + GetSideSession(0).TurnFileNameFor(turn + 1))) {
    opponentMoving_ = true;
    SetCurrentSide(1);
  }
  AfterTurnChange();
  // The time the program stood closed is not the first frame's.
  TClockRegistry::Instance()->Reset();
  pace_.Restart();
  if (turn == 0) {
    RequestScreen(opponentMoving_ ? "MidDeploySplash Screen" : "Choose Race Screen");
  } else {
    RequestScreen("Splash Screen");
  }
  return true;
}

void THotSeatMode::CarryOutConcession() {
  concedePending_ = false;
  const int32_t conceding = TSides::Instance()->GetCurrentSide();
  GetSideSession(conceding).GetGameRecord().SetConceded(true);
  // The sides still to move this turn send no orders: the conceding side
  // only the concession, a second side that has not moved nothing. Orders
  // given and not sent are not carried out; the battle ends as it stands.
  for (int32_t side = conceding; side < GetSessionCount(); ++side) {
    SetCurrentSide(side);
    TBattleSession& session = GetSideSession(side);
    // A turn still playing back, or one the player went back to, is run to
    // its end first, as turning to the orders does: the orders belong to
    // the turn after the one received, and a stored turn shown again would
    // give them that turn's number.
    session.StandOnOrdersTurn();
    session.GetOrderList().Clear();
    if (!session.FinishOrders(true) || !CurrentOrdersStored()) {
      SetCurrentSide(conceding);
      Fail("the orders of side " + IntToString(side + 1) + " could not be stored: " + session.GetFailure());
      return;
    }
  }
  TSessionMute mute;
  ExchangeTurn(kGameId, conceding);
  opponentMoving_ = false;
  AfterTurnChange();
}
