// A square map covered with the outpost's powered field line: the block
//
//     P-C-RfffffR.
//     ..|.......|.
//     ..L-------J.
//     ............
//
// (P a power control, C a power cell, R a relay post, f a force field, each
// on floor; - | L J conduits) repeated over every row, and a game on it set
// up to its deployment turn, as the game server would have it. The fields
// the relays raise between the blocks cross the conduits that feed the next
// block's relays.
//
// Everything is written in the current folder, a copy of the data set.
#pragma once

#include <cstdint>
#include <string>

namespace powered_field {

// The files of the deployment turn: the gamestate and both orders files,
// each side landing three grunts on the last floor row of its block rows.
struct TDeploymentTurn {
  std::string gamestate;
  std::string orders1;
  std::string orders2;
};

// What covers the map: the block, or plain floor (the measure a turn on the
// block is held to).
enum class ECover { kPowerLines, kFloor };

// Writes Map/<name>.map and Map/<name>.ara (side x side cells, side a
// multiple of 4 from 12 on), creates the game <name> on that map in
// "<name>_T0" and writes the orders files there. False, with the reason,
// when a step fails.
bool PrepareDeploymentTurn(const std::string& name, int32_t side, ECover cover, TDeploymentTurn& turn,
                           std::string& error);

}  // namespace powered_field
