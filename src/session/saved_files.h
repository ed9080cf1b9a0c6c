// The files the program saves, by the folders it saves them in: what the
// sweep at each start (game.cpp) may take a killed save's leftover for. A
// save writes "<file>.tmp<process>.<count>" beside its file and renames it
// over the file; a run killed in between leaves the temporary. Only the
// temporary of a file named here is the program's own: a player's file of
// that form ("Budget.tmp424242.7") is not, and stays.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A folder the program saves in (a game path from the program's folder)
// and how many folder levels below it its files lie.
struct TSavedFolder {
  const char* path;
  int32_t depth;
};

// The account, the settings and the documents; the designer's maps and
// their save lists; the art the art generation writes; the games folder
// with its mailed files, a game's turn files and orders; the lessons'
// games; a mission level's game folder and its orders.
const std::vector<TSavedFolder>& FoldersWithSaves();

// Whether the program saves a file of the name in the folder. The folder is
// a game path from the program's folder, its names between "/" or "\"
// ("Games/duel/Orders"; "." is the program's folder); the name is a file's
// own, without a temporary's tail. Names are compared ignoring case, as the
// program finds its files. What each folder holds:
// - the program's folder: the account, player.dat;
// - Configs: the settings (UserData.cfg) and what the art generation writes
//   (<set>Visual2D.cfg, MapViewData.cfg);
// - VorhelmDocs: referral.dat and bounty.dat;
// - Map: a designed map's files (.map, .ara, .pts, .vsn, .nde), each also
//   as the ".part" a set is saved under, and the set's list (.saving);
// - Art: what the art generation writes there, the map view's sheets
//   (mapView<n>.tga), the doubled effect images (Effects_<n>.tga) and the
//   floor textures' tile sheets (<texture>_2D_<n>.tga);
// - a games folder (Games, the lessons' Tutorial, a mission's level
//   folder): the requests saved
//   for sending by hand ("DVX Game Request.dvx", "DVX Last Turn
//   Request.dvx", "DVX All Turns Request.dvx") and a rebuilt game's stored
//   turn files (DVX_G<game>_T<turn>.dvx); Games/Mailed the requests mailed;
// - a game's folder below it: the turn files (results<n>, gamestate[<n>],
//   status and events[<n>] "_G<game>_T<turn>.dvx", each also as a
//   computation's ".part"), the game's events (events[<n>]_G<game>), the
//   turn file received (received_G<game>.dvx), the set-up of a game played
//   here (start_<game>.dvx), the computer player's AI.dat and Node.dat and
//   the mark of a mission opened (marker.dat);
// - its Orders folder: the orders (orders<n>_G<game>_T<turn>.dvx) and the
//   mark of orders mailed (the same name ending in ".sent").
bool IsSavedFileName(std::string_view folder, std::string_view name);
