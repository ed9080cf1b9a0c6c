// The games by e-mail kept on this machine, and how each stands as its
// folder tells: the last turn file received (kept as received_G<game>.dvx),
// and whether the orders of the turn after it were written and mailed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TMailGameState {
  std::string game;
  // The kept turn file; empty when the folder holds none (no game by
  // e-mail, or one whose first turn never played here).
  std::string keptFile;
  int32_t turn = -1;
  int32_t player = -1;
  // The kept turn ended the game: no orders follow it. How it ended, as the
  // game-over screen says it, when the game was just left.
  bool over = false;
  std::string result;
  // The orders file of the turn after the kept one, when it was written
  // (saved, or written for a mail); its turn.
  std::string ordersFile;
  int32_t ordersTurn = -1;
  bool ordersSent = false;

  // Its orders are still to be given: the player takes the game up from
  // its kept file.
  bool AwaitsOrders() const { return !keptFile.empty() && !over && ordersFile.empty(); }
  // Its orders were written but never went to the game server.
  bool HasUnsentOrders() const { return !keptFile.empty() && !over && !ordersFile.empty() && !ordersSent; }
};

// What a kept turn file (received_G<game>.dvx) says of the newest turn this
// machine received: its number, the player it is for, whether it ended the
// game, and whom and where that game is played against.
struct TKeptTurn {
  int32_t turn = -1;
  int32_t player = -1;
  bool over = false;
  std::string opponent;
  std::string map;
};
// False when the file is not there or does not read as a turn file's head.
bool ReadKeptTurn(const std::string& keptFile, TKeptTurn& kept);

// The state of the game kept in the folder of that name under the games
// folder.
TMailGameState LookAtMailGame(const std::string& game);

// Every game by e-mail under the games folder whose player has something
// to do here: orders to give, or orders to send. In the listing's order.
std::vector<TMailGameState> MailGamesWaitingForThePlayer();
