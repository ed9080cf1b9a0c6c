#include "session/saved_files.h"

#include <string>

#include "app/text_utils.h"
#include "session/battle_session.h"
#include "session/turn_files.h"
#include "session/turn_requester.h"

namespace {

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsGameId(std::string_view text) { return IsGameFolderName(std::string(text)); }

// The text without its ending; false when it does not end so.
bool CutEnd(std::string_view& text, std::string_view end) {
  if (!text.ends_with(end)) return false;
  text.remove_suffix(end.size());
  return true;
}

// A name of the kind ("results"), the player's digits if any, then "_g":
// what follows is the rest.
bool CutKind(std::string_view name, std::string_view kind, std::string_view& rest) {
  if (!name.starts_with(kind)) return false;
  name.remove_prefix(kind.size());
  const std::size_t digitsEnd = name.find_first_not_of("0123456789");
  if (digitsEnd == std::string_view::npos) return false;
  name.remove_prefix(digitsEnd);
  if (!name.starts_with("_g")) return false;
  rest = name.substr(2);
  return true;
}

// "<game>_t<turn>" and the ending: the tail of every turn file's name.
bool IsGameAndTurn(std::string_view text, std::string_view ending) {
  if (!CutEnd(text, ending)) return false;
  const std::size_t turn = text.rfind("_t");
  return turn != std::string_view::npos && IsGameId(text.substr(0, turn)) && IsDigits(text.substr(turn + 2));
}

// The requests saved to be sent by hand, and mailed.
bool IsRequest(std::string_view name) {
  for (const char* request :
       {TBattleSession::kChallengeFile, TTurnRequester::kLastTurnFile, TTurnRequester::kAllTurnsFile}) {
    if (name == LowerCase(request)) return true;
  }
  return false;
}

// A games folder: the requests, and the stored turn files a game is rebuilt
// from (game_rebuild.h).
bool IsGamesFolderFile(std::string_view name) {
  return IsRequest(name) || (name.starts_with("dvx_g") && IsGameAndTurn(name.substr(5), ".dvx"));
}

// A game's folder (see the header).
bool IsGameFolderFile(std::string_view name) {
  // A computation stages its files under the name + ".part".
  CutEnd(name, ".part");
  if (name == "ai.dat" || name == "node.dat" || name == "marker.dat") return true;
  std::string_view rest;
  for (const std::string_view kind : {"results", "gamestate", "status", "events"}) {
    if (CutKind(name, kind, rest) && IsGameAndTurn(rest, ".dvx")) return true;
  }
  if (CutKind(name, "events", rest) && IsGameId(rest)) return true;
  std::string_view game = name;
  if (game.starts_with("received_g") && CutEnd(game, ".dvx")) return IsGameId(game.substr(10));
  game = name;
  return game.starts_with("start_") && CutEnd(game, ".dvx") && IsGameId(game.substr(6));
}

// A game's Orders folder: the orders and the marks of orders mailed.
bool IsOrdersFile(std::string_view name) {
  std::string_view rest;
  return CutKind(name, "orders", rest) && (IsGameAndTurn(rest, ".dvx") || IsGameAndTurn(rest, ".sent"));
}

// The designer's map files, staged or not, and a set's list (map_file_set.h).
bool IsMapFile(std::string_view name) {
  CutEnd(name, ".part");
  for (const std::string_view extension : {".map", ".ara", ".pts", ".vsn", ".nde", ".saving"}) {
    if (name.size() > extension.size() && name.ends_with(extension)) return true;
  }
  return false;
}

bool IsConfigsFile(std::string_view name) {
  // The settings, and the art generation's 2D definitions and map-view index.
  return name == "userdata.cfg" || name == "mapviewdata.cfg" || name.ends_with("visual2d.cfg");
}

// "<kind><digits><ending>": the art generation numbers the files of a kind.
bool IsNumbered(std::string_view name, std::string_view kind, std::string_view ending) {
  if (!name.starts_with(kind) || !CutEnd(name, ending)) return false;
  return IsDigits(name.substr(kind.size()));
}

// What the art generation writes in Art (display/arttools): the map view's
// sheets, the doubled effect images and each floor texture's tile sheets
// ("<texture>_2D_<n>.tga").
bool IsArtFile(std::string_view name) {
  if (IsNumbered(name, "mapview", ".tga") || IsNumbered(name, "effects_", ".tga")) return true;
  const std::size_t sheet = name.rfind("_2d_");
  return sheet != std::string_view::npos && sheet > 0 && IsNumbered(name.substr(sheet), "_2d_", ".tga");
}

std::vector<std::string> FolderNames(std::string_view folder) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t end = folder.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = folder.size();
    const std::string_view name = folder.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(LowerCase(std::string(name)));
    start = end + 1;
  }
  return names;
}

}  // namespace

const std::vector<TSavedFolder>& FoldersWithSaves() {
  // Games/<game>/Orders and Tutorial/<game>/Orders;
  // SinglePlayer/Campaign<n>/Scenario<n>/Level<n>/<game>/Orders.
  static const std::vector<TSavedFolder> folders = {{".", 0},          {"Configs", 0},  {"VorhelmDocs", 0},
                                                    {"Map", 0},        {"Art", 0},      {"Games", 2},
                                                    {"Tutorial", 2},   {"SinglePlayer", 5}};
  return folders;
}

bool IsSavedFileName(std::string_view folder, std::string_view fileName) {
  const std::vector<std::string> folders = FolderNames(folder);
  const std::string name = LowerCase(std::string(fileName));
  const std::size_t depth = folders.size();
  if (depth == 0) return name == "player.dat";
  const std::string& top = folders.front();
  if (depth == 1 && top == "configs") return IsConfigsFile(name);
  if (depth == 1 && top == "vorhelmdocs") return name == "referral.dat" || name == "bounty.dat";
  if (depth == 1 && top == "map") return IsMapFile(name);
  if (depth == 1 && top == "art") return IsArtFile(name);
  // The games folder of the hot-seat and mail games, that of the lessons,
  // and a mission's level folder (the games folder of its game).
  std::size_t games = 0;
  if (top == "games" || top == "tutorial") {
    games = 1;
  } else if (top == "singleplayer") {
    games = 4;
  } else {
    return false;
  }
  if (depth == games) return IsGamesFolderFile(name);
  if (depth == games + 1) {
    // The games folder's Mailed folder holds the requests mailed.
    return IsGameFolderFile(name) || (top == "games" && folders[1] == "mailed" && IsRequest(name));
  }
  return depth == games + 2 && folders.back() == "orders" && IsOrdersFile(name);
}
