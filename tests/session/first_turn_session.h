// A side's session of the scripted infantry game on its first turn, loaded
// from the server's first results file in the current folder: the marines'
// (side 0) or the greys' (side 1).
#pragma once

#include <memory>
#include <string>

#include "rebuild_game.h"
#include "session/battle_session.h"
#include "sim/game_record.h"

namespace first_turn_session {

// Null, with the reason, when the game could not be made or loaded.
inline std::unique_ptr<TBattleSession> LoadSide(int side, const std::string& race, std::string& error) {
  if (!server_game::NewGame(rebuild_game::kBattle, error)) return nullptr;
  auto session = std::make_unique<TBattleSession>(side);
  if (!session->LoadTurnFile(rebuild_game::Results(side, 0))) {
    error = session->GetFailure();
    return nullptr;
  }
  session->GetGameRecord().SetRace(race);
  return session;
}

inline std::unique_ptr<TBattleSession> LoadMarines(std::string& error) { return LoadSide(0, "marn", error); }
inline std::unique_ptr<TBattleSession> LoadGreys(std::string& error) { return LoadSide(1, "grey", error); }

}  // namespace first_turn_session
