/*
 * Turns a file of a game turn into a played-out simulator state. The record is loaded first, then
 * the turn number and tag, for a first turn the map header, and then the events, which are finally
 * played back. All of these reads share one stream and each picks up where the last one stopped,
 * so their order is the layout of the file. A failed step ends the load at once, and what earlier
 * steps put into the record and the world stays there.
 */
#include "session/turn_file_reader.h"

#include "app/data_stream.h"
#include "app/files.h"
#include "session/turn_files.h"
#include "sim/clock.h"
#include "sim/event_factory.h"
#include "sim/event_list.h"
#include "sim/game_record.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "world/deploy_tile.h"
#include "world/map.h"

namespace {

// The clock is given the turn before the simulator starts, and runs only after that. The loop then
// moves it on by one client step at a time until Tick returns true.
void PlayBack(TTurnSimulator& sim, int32_t turn) {
  TTurnClock& clock = sim.GetClock();
  clock.SetTurn(turn);
  sim.Start(TTurnSimulator::kPlayback);
  clock.Start();
  while (!sim.Tick()) clock.Advance(TTurnSimulator::kClientStep);
}

}  // namespace

bool ReadFirstTurnMap(TDataStream& stream, TWorld& world, std::string& gameDataText) {
  constexpr float kGameDataTextAbove = 2.3099f;
  constexpr float kTerrainSetNamedFrom = 2.0799f;
  gameDataText.clear();
  if (stream.GetVersion() > kGameDataTextAbove) gameDataText = stream.ReadString();
  std::string terrainSet = stream.ReadString();
  // The string is read in every version, since skipping it would put the width and height at the
  // wrong place in the stream; an older file's string is merely replaced.
  if (stream.GetVersion() < kTerrainSetNamedFrom) terrainSet = "city";
  const auto width = static_cast<int32_t>(stream.ReadInt());
  const auto height = static_cast<int32_t>(stream.ReadInt());
  // Tested before the world is touched, so a header refused here leaves the map as it was.
  if (stream.HasFailed() || width < TMap::kMinSize || width > TMap::kMaxSize || height < TMap::kMinSize ||
      height > TMap::kMaxSize) {
    return false;
  }
  if (terrainSet != world.GetMap().GetTerrainSet() && !world.SetTerrainSet(terrainSet)) return false;
  world.ResizeMap(width, height);
  return true;
}

bool LoadTurnFile(TTurnSimulator& sim, TGameRecord& record, const std::string& path, TTurnFileHead& head,
                  std::string& error) {
  TDataStream stream;
  if (!stream.LoadFromFile(path)) {
    error = UnloadableFileText(path, stream);
    return false;
  }
  if (!record.Load(stream)) {
    error = ShownPath(path) + ": the game record does not read";
    return false;
  }
  head.turn = static_cast<int32_t>(stream.ReadInt());
  head.tag = stream.ReadString();
  std::string eventsTag = head.tag;
  if (head.tag == "General Information") {
    std::string gameDataText;
    if (!ReadFirstTurnMap(stream, sim.GetWorld(), gameDataText)) {
      error = ShownPath(path) + ": the map header does not read";
      return false;
    }
    // A first turn has a second tag after its map header. A later turn's first tag is already the
    // events tag, so one check below serves both.
    eventsTag = stream.ReadString();
  }
  if (stream.HasFailed() || eventsTag != "Events" || head.turn < 0 || head.turn > 100000) {
    error = ShownPath(path) + ": not a turn file";
    return false;
  }
  TEventFactoryContext context;
  context.world = &sim.GetWorld();
  context.reactionManager = &sim.GetReactions();
  context.specialEffects = &sim.GetEffects();
  context.gameRecord = &record;
  if (!sim.GetEvents().LoadTurn(stream, context)) {
    error = ShownPath(path) + ": the events do not read";
    return false;
  }
  // The deployment squares are the client's own objects, numbered by its
  // world; once a turn has been computed they are gone, and their ids must
  // not shadow the units the turn's events show.
  if (head.turn >= 1) sim.GetWorld().GetDeployTiles().DeleteAll();
  PlayBack(sim, head.turn);
  return true;
}
