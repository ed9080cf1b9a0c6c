// A player who has filled in his account: the program opens a game file
// from the mail only for him.
#pragma once

#include <filesystem>

#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/version_info.h"

namespace test_program {

// A complete account in the program folder's "player.dat".
inline bool WriteAccount(const std::filesystem::path& programFolder) {
  TPlayerData player;
  player.playerName = "Ann";
  player.emailAddress = "ann@example.org";
  player.password = "secret";
  TDataStream stream(kVersionTag);
  return player.Save(stream) && stream.SaveToFile((programFolder / "player.dat").string());
}

}  // namespace test_program
