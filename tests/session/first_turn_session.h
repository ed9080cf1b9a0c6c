// The marines' session of the scripted infantry game on its first turn,
// loaded from the server's first results file in the current folder.
#pragma once

#include <memory>
#include <string>

#include "rebuild_game.h"
#include "session/battle_session.h"
#include "session/game_record.h"

namespace first_turn_session {

// Null, with the reason, when the game could not be made or loaded.
inline std::unique_ptr<TBattleSession> LoadMarines(std::string& error) {
  if (!server_game::NewGame(rebuild_game::kBattle, error)) return nullptr;
  auto session = std::make_unique<TBattleSession>(0);
  if (!session->LoadTurnFile(rebuild_game::Results(0, 0))) {
    error = session->GetFailure();
    return nullptr;
  }
  session->GetGameRecord().SetRace("marn");
  return session;
}

}  // namespace first_turn_session
