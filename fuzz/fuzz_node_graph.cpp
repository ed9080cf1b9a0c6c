// Node graphs come with maps (".nde") and with the mission data of a
// single-player battle ("Node.dat"): any file must either be refused or give
// a graph whose route queries stay within it and that saves again. The input
// is the whole file, read through TNodeGraph::Load.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ai/movement_class.h"
#include "ai/node_graph.h"
#include "app/data_stream.h"
#include "fuzz_target.h"
#include "platform/file_system.h"
#include "units/path_search.h"
#include "fuzz_scratch_folder.h"

namespace fuzz_node_graph {

DVX_FUZZ_INITIALIZE(node_graph) {
  // Refused versions are logged into the working folder.
  fuzz::EnterScratchFolder("node_graph");
  std::atexit([] { std::remove("input.nde"); });
  return 0;
}

DVX_FUZZ_TARGET(node_graph, data, size) {
  if (!platform::WriteWholeFile("input.nde", data, size)) std::abort();
  TNodeGraph graph;
  if (!graph.Load("input.nde")) {
    if (graph.NodeCount() != 0 || !graph.PendingNodes().empty()) std::abort();
    return 0;
  }

  // A graph that loaded is whole and within the bounds: its connections
  // lead to its own nodes.
  const int32_t count = graph.NodeCount();
  if (count > TNodeGraph::kMaxNodes || graph.PendingNodes().size() > static_cast<std::size_t>(count)) std::abort();
  for (int32_t i = 0; i < count && i < 32; ++i) {
    const TAINode& node = *graph.Node(i);
    for (int32_t c = 0; c < node.ConnectionCount(); ++c) {
      if (graph.Node(node.ConnectionTarget(c)) == nullptr) std::abort();
    }
    std::vector<TVector3> reachable;
    graph.CollectReachable(i, i % kMovementClassCount, reachable);
    graph.FindNodeAt(graph.NodePosition(i));
  }
  if (count > 1) {
    std::vector<TVector3> route;
    graph.FindRoute(0, count - 1, kSmallWalker, route);
  }
  TDataStream copy;
  graph.WriteBody(copy);
  copy.Rewind();
  TNodeGraph again;
  if (!again.ReadBody(copy) || again.NodeCount() != count) std::abort();
  return 0;
}

}  // namespace fuzz_node_graph
