// A first-turn file is the first thing a player opens of a new game, and it
// arrives by mail: any bytes must be played or refused with a reason, and
// the game id it carries may name only a folder inside the games folder.
//
// Input: the bytes of a turn file (stream header and body); the seeds are
// first-turn files of the shipped scenarios.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_game_folder.h"
#include "fuzz_target.h"
#include "session/battle_session.h"
#include "session/game.h"

namespace fuzz_first_turn_file {

namespace {

constexpr const char* kInput = "turn.dvx";

}  // namespace

DVX_FUZZ_INITIALIZE(first_turn_file) {
  fuzz::EnterSessionScratchFolder("first_turn_file");
  return 0;
}

DVX_FUZZ_TARGET(first_turn_file, data, size) {
  fuzz::RemoveGamesFolder();
  if (!fuzz::WriteFile(kInput, data, size)) std::abort();
  {
    TBattleSession session(0);
    const bool firstTurn = session.LoadTurnFile(kInput);
    // A first turn is reported only when it was played and stored.
    if (firstTurn && !session.GetFailure().empty()) std::abort();
  }
  fuzz::CheckWrittenFiles(kInput);
  TGame::DestroyInstance();
  return 0;
}

}  // namespace fuzz_first_turn_file
