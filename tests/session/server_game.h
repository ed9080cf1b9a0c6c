// A scripted server game run in the test's copy of the data set: a new game
// in folder "T0", then each turn n from the orders the scripted battle gives
// each player on the files it received, into folder "Tn".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/version_info.h"
#include "session/sample_orders.h"
#include "session/server_battle.h"
#include "sim/game_record.h"

namespace server_game {

namespace fs = std::filesystem;

// The scripted battle most server tests play.
inline const char* const kInfantry = "infantry";

// A file's bytes whole.
inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The set-up text of a scripted battle, inside the data set or the fixtures.
inline fs::path SetupSource(const std::string& battle) {
  if (battle == "armour") return fs::path(DVX_TEST_FIXTURES) / "server" / "start_armour.cfg";
  return fs::path(DVX_DATA_DIR) / "Scenarios" / "GameStart WipeOut.cfg";
}

// The battle's set-up text with its line `line` written as `written`; empty
// when it has no such line.
inline std::string SetUpWith(const std::string& battle, const std::string& line, const std::string& written) {
  std::ifstream in(SetupSource(battle));
  std::string setup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = setup.find(line + "\n");
  if (at == std::string::npos) return std::string();
  return setup.replace(at, line.size(), written);
}

// The infantry battle's shipped set-up (its lines end in LF) with the line
// `line` written as `written`; empty when it has no such line.
inline std::string ShippedSetUpWith(const std::string& line, const std::string& written) {
  return SetUpWith(kInfantry, line, written);
}

inline std::string Folder(int32_t turn) { return "T" + std::to_string(turn); }

inline std::string FileOf(const std::string& battle, const std::string& kind, int32_t turn) {
  return Folder(turn) + "/" + kind + "_G" + battle + "_T" + std::to_string(turn) + ".dvx";
}

// The turn files player p (0 or 1) has received before turn `turn`.
inline std::vector<std::string> ReceivedFiles(const std::string& battle, int32_t player, int32_t turn) {
  std::vector<std::string> files;
  for (int32_t t = 0; t < turn; ++t) files.push_back(FileOf(battle, "results" + std::to_string(player + 1), t));
  return files;
}

inline std::string OrdersFile(int32_t player, int32_t turn) {
  return "orders" + std::to_string(player + 1) + "_T" + std::to_string(turn) + ".dvx";
}

// With a turn limit, the set-up's own limit is replaced by it.
inline bool NewGame(const std::string& battle, std::string& error, int32_t turnLimit = 0) {
  fs::create_directories(Folder(0));
  const std::string setup = "start_" + battle + ".cfg";
  fs::copy_file(SetupSource(battle), setup, fs::copy_options::overwrite_existing);
  if (turnLimit > 0) {
    std::ifstream in(setup);
    std::string text;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("turnLimit", 0) != 0) text += line + "\n";
    }
    in.close();
    std::ofstream(setup, std::ios::trunc) << text << "turnLimit = " << turnLimit << "\n";
  }
  TServerBattle server;
  if (server.ProcessFile({setup, Folder(0)})) return true;
  error = server.GetError();
  return false;
}

inline bool WriteOrders(const std::string& battle, int32_t turn, std::string& error) {
  for (int32_t player = 0; player < 2; ++player) {
    if (!WriteSampleOrders(battle, ReceivedFiles(battle, player, turn), OrdersFile(player, turn), error)) return false;
  }
  return true;
}

// What a test looks at in the server battle that has just computed a turn.
using TTurnObserver = std::function<void(int32_t turn, const TServerBattle& server)>;

// Orders from the scripted battle, then the turn computed.
inline bool PlayTurn(const std::string& battle, int32_t turn, std::string& error, const TTurnObserver& observe = {}) {
  if (!WriteOrders(battle, turn, error)) return false;
  fs::create_directories(Folder(turn));
  TServerBattle server;
  server.SetRefuseDroppedOrders(true);
  if (server.ProcessFile({FileOf(battle, "gamestate", turn - 1), OrdersFile(0, turn), OrdersFile(1, turn), Folder(turn)})) {
    if (observe) observe(turn, server);
    return true;
  }
  error = server.GetError();
  return false;
}

// A new game and turns 1 to `turns`.
inline void PlayGame(const std::string& battle, int32_t turns, const TTurnObserver& observe = {}) {
  std::string error;
  ASSERT_TRUE(NewGame(battle, error)) << error;
  for (int32_t turn = 1; turn <= turns; ++turn) {
    ASSERT_TRUE(PlayTurn(battle, turn, error, observe)) << "turn " << turn << ": " << error;
  }
}

// The head of a turn file written from the battle's results file of player
// 1 for turn 0, with the game id changed and the tag given after the turn
// number, saved under `output`.
inline bool WriteTurnFileHead(const std::string& battle, const std::string& output, const std::string& gameId,
                              const std::string& tag) {
  TDataStream source;
  if (!source.LoadFromFile(FileOf(battle, "results1", 0))) return false;
  TGameRecord record;
  if (!record.Load(source)) return false;
  record.SetGameId(gameId);
  TDataStream head(kVersionTag);
  if (!record.Save(head)) return false;
  head.WriteInt(0);
  head.WriteString(tag);
  return head.SaveToFile(output);
}

// The orders file with its request text and game record changed and
// `trailing` zero bytes after its orders, saved under `output`.
inline bool ForgeOrders(const std::string& input, const std::string& output,
                        const std::function<void(std::string&)>& changeRequest,
                        const std::function<void(TGameRecord&)>& changeRecord, std::size_t trailing = 0) {
  TDataStream orders;
  if (!orders.LoadFromFile(input)) return false;
  std::string request = orders.ReadString();
  TGameRecord record;
  if (!record.Load(orders)) return false;
  TDataStream forged(orders.GetVersionTag());
  changeRequest(request);
  forged.WriteString(request);
  changeRecord(record);
  if (!record.Save(forged)) return false;
  forged.WriteBytes(orders.Body().data() + orders.GetPosition(), orders.Remaining());
  const std::vector<uint8_t> zeros(trailing, 0);
  if (trailing > 0) forged.WriteBytes(zeros.data(), zeros.size());
  return forged.SaveToFile(output);
}

// The orders file with its game record changed, saved under `output`.
inline bool ForgeRecord(const std::string& input, const std::string& output,
                        const std::function<void(TGameRecord&)>& change) {
  return ForgeOrders(input, output, [](std::string&) {}, change);
}

// The gamestate with player 1's record changed (when `change` is given), and
// its battle name replaced when `name` is given, saved under `output`.
inline bool ForgeGameState(const std::string& input, const std::string& output,
                           const std::function<void(TGameRecord&)>& change, const std::string* name = nullptr) {
  TDataStream state;
  if (!state.LoadFromFile(input)) return false;
  TDataStream forged(state.GetVersionTag());
  const uint32_t count = state.ReadInt();
  forged.WriteInt(count);
  for (uint32_t i = 0; i < count; ++i) {
    TGameRecord record;
    if (!record.Load(state)) return false;
    if (i == 0 && change) change(record);
    if (!record.Save(forged)) return false;
  }
  const std::string battle = state.ReadString();
  forged.WriteString(name != nullptr ? *name : battle);
  forged.WriteBytes(state.Body().data() + state.GetPosition(), state.Remaining());
  return !state.HasFailed() && forged.SaveToFile(output);
}

}  // namespace server_game
