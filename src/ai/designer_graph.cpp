/*
 * Answers lookups on the designer's graph, turning a missing node into -1 or a count of 0, and
 * installs a maker that builds a new graph on each call.
 */
#include "ai/designer_graph.h"

#include <memory>

int32_t TDesignerGraph::NodeAt(const TVector3& point) const {
  // The graph answers node 0 for a point without a node as well.
  const int32_t index = graph_.FindNodeAt(point);
  // Comparing positions tells a real hit on node 0 from the fallback.
  const TAINode* node = graph_.Node(index);
  return node != nullptr && node->Position().IsWithin(point, TNodeGraph::kSamePlace) ? index : -1;
}

int32_t TDesignerGraph::ConnectionCount(int32_t node) const {
  const TAINode* found = graph_.Node(node);
  return found != nullptr ? found->ConnectionCount() : 0;
}

int32_t TDesignerGraph::ConnectionTarget(int32_t node, int32_t connection) const {
  const TAINode* found = graph_.Node(node);
  return found != nullptr ? found->ConnectionTarget(connection) : -1;
}

void InstallDesignerGraph() {
  InstallDesignerNodeGraphMaker([] { return std::make_unique<TDesignerGraph>(); });
}
