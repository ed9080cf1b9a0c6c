// dvx_nodetool: builds the computer opponent's movement node graph (".nde")
// and point lists (".pts") of maps that ship without hand-made ones, with
// the game's own route search over the map as the game loads it.
//
//   dvx_nodetool [--data FOLDER] MAP [MAP ...]
//
// MAP is a ".map" file named from the data folder ("Map/Foundry.map"); its
// ".ara" (the deployment areas) must lie beside it. The two files are
// written beside the map and read back. A map that does not load, or whose
// graph leaves a walker's parts apart or a start place without a node in
// reach, is refused with a message and a non-zero status.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/node_graph_builder.h"
#include "app/log.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: dvx_nodetool [--data FOLDER] MAP [MAP ...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataFolder = ".";
  std::vector<std::string> maps;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--data" && i + 1 < argc) {
      dataFolder = argv[++i];
    } else if (argument.rfind("--", 0) == 0) {
      return Usage();
    } else {
      maps.push_back(argument);
    }
  }
  if (maps.empty()) return Usage();
  // The rule tables are read from the data folder; the log goes to standard
  // error, so that nothing is written into the data set but the two files.
  SetLogDestination("");
  std::error_code error;
  std::filesystem::current_path(dataFolder, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot be entered\n", dataFolder.c_str());
    return 1;
  }
  int status = 0;
  for (const std::string& map : maps) {
    TNodeFilesReport report;
    const std::string refusal = BuildNodeFiles(map, report);
    const TNodeGraphSummary& summary = report.summary;
    if (!refusal.empty()) {
      std::fprintf(stderr, "%s: %s\n", map.c_str(), refusal.c_str());
      status = 1;
      continue;
    }
    std::printf("%s: %d nodes, %d links, %d walking part(s), %d start place(s) without a node; %d firing points, "
                "%d objective points\n",
                map.c_str(), summary.nodes, summary.links, summary.walkingParts, summary.uncoveredStartPlaces,
                report.firingPoints, report.objectivePoints);
  }
  return status;
}
