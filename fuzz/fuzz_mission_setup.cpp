// What a single-player mission is set up from comes from files a player may
// have damaged or crafted: the map's deployment areas (".ara"), which the
// node-graph builder lays its start places from, and the scenario's
// configuration, whose "Description" becomes the game's "[GameStart]" text.
// Areas that read hold boxes of bounded squares, and refused ones leave
// none; a description gives, at each level its force points list, a set-up
// of the same lines, each one line, and at any other level none.
//
// Input: one byte choosing the part (the areas, the description as text,
// the description in a ".dat" stream), then the body or the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/node_graph_builder.h"
#include "app/data_stream.h"
#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"
#include "session/single_player_mode.h"
#include "sim/world_events.h"

namespace fuzz_mission_setup {

namespace {

void CheckAreas(TDataStream& stream) {
  std::vector<std::vector<TVector3>> areas;
  const bool read = ReadStartAreas(stream, areas);
  if (!read && !areas.empty()) std::abort();
  int64_t squares = 0;
  for (const std::vector<TVector3>& area : areas) squares += static_cast<int64_t>(area.size());
  if (squares > TDeploymentEvent::kMaxSquares) std::abort();
}

void CheckDescription(const std::string& text) {
  for (int32_t level = 0; level <= 4; ++level) {
    const std::string setup = MissionGameStartText(text, level);
    // A level outside 1 to 3, or one the force points list nothing for, is
    // refused with no set-up at all.
    if (setup.empty()) continue;
    if (level < 1 || level > 3) std::abort();
    if (setup.rfind("[GameStart]\n", 0) != 0 || setup.back() != '\n') std::abort();
    // Ten lines and the title's when there is one; a value never breaks a
    // line.
    const std::size_t breaks = static_cast<std::size_t>(std::count(setup.begin(), setup.end(), '\n'));
    if (breaks != 10 && breaks != 11) std::abort();
  }
}

}  // namespace

DVX_FUZZ_INITIALIZE(mission_setup) {
  setenv("DVX_HEADLESS", "1", 1);
  fuzz::EnterScratchFolder("mission_setup");
  return 0;
}

DVX_FUZZ_TARGET(mission_setup, data, size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      TDataStream stream;
      stream.Body().assign(data + 1, data + size);
      CheckAreas(stream);
      break;
    }
    case 1:
      CheckDescription(text);
      break;
    default: {
      // A ".dat" scenario: a data stream whose first string is the text.
      TDataStream stream;
      stream.Body().assign(data + 1, data + size);
      if (!stream.SaveToFile("scenario.dat")) std::abort();
      CheckDescription(ReadScenarioText("scenario.dat"));
      break;
    }
  }
  return 0;
}

}  // namespace fuzz_mission_setup
