/*
 * Works out how each game by e-mail stands from its folder alone. ReadKeptTurn reads the head of
 * the last received turn, LookAtMailGame adds the orders file of the following turn, and the
 * listing keeps the games that still need the player.
 */
#include "session/mail_games.h"

#include "app/data_stream.h"
#include "app/files.h"
#include "session/battle_session.h"
#include "session/orders_file.h"
#include "session/turn_files.h"
#include "sim/game_record.h"

bool ReadKeptTurn(const std::string& keptFile, TKeptTurn& kept) {
  TDataStream stream;
  TGameRecord record;
  if (!stream.LoadFromFile(keptFile) || !record.Load(stream)) return false;
  // The turn number follows the game record in the stream, so the record must be loaded first.
  const auto turn = static_cast<int32_t>(stream.ReadInt());
  if (stream.HasFailed() || turn < 0 || record.GetPlayerNumber() < 0 || record.GetPlayerNumber() > 1) return false;
  // Filled in only after the checks above, so a failed read leaves kept untouched.
  kept.turn = turn;
  kept.player = record.GetPlayerNumber();
  kept.over = record.IsGameOver();
  kept.opponent = record.GetOpponentName();
  kept.map = record.GetMap();
  return true;
}

TMailGameState LookAtMailGame(const std::string& game) {
  TMailGameState state;
  state.game = game;
  if (!IsGameFolderName(game)) return state;
  const std::string folder = MakeGameFolderPath(game);
  const std::string kept = KeptTurnFilePath(folder, game);
  TKeptTurn turn;
  // The empty keptFile makes AwaitsOrders and HasUnsentOrders both false.
  if (!ReadKeptTurn(kept, turn)) return state;
  state.keptFile = kept;
  state.turn = turn.turn;
  state.player = turn.player;
  state.over = turn.over;
  // Orders carry the number of the next turn: after kept turn 4 the file for turn 5 is looked for.
  const std::string orders = OrdersFileName(folder + GetOrdersFolder(), state.player, game, state.turn + 1);
  if (FileExists(orders)) {
    state.ordersFile = orders;
    state.ordersTurn = state.turn + 1;
    state.ordersSent = WereOrdersSent(orders);
  }
  return state;
}

std::vector<TMailGameState> MailGamesWaitingForThePlayer() {
  std::vector<std::string> names;
  ListFolder(GetGamesFolder(), names);
  std::vector<TMailGameState> waiting;
  for (const std::string& name : names) {
    if (!IsGameFolderName(name) || !FolderExists(MakeGameFolderPath(name))) continue;
    TMailGameState state = LookAtMailGame(name);
    if (state.AwaitsOrders() || state.HasUnsentOrders()) waiting.push_back(std::move(state));
  }
  return waiting;
}
