#include "ai/node_graph_measure.h"

#include "ai/node_graph.h"

// --- TNodeGraphMeasure ---------------------------------------------------------------

TNodeGraphMeasure::TNodeGraphMeasure(const TNodeGraph& graph, int32_t movementClass)
    : graph_(graph), movementClass_(movementClass) {}

bool TNodeGraphMeasure::IsStepAllowed(const TVector3& /*from*/, const TVector3& /*to*/, const TVector3& /*goal*/) {
  return true;
}

int32_t TNodeGraphMeasure::NodeAt(const TVector3& point) {
  for (int i = 0; i < 2; ++i) {
    if (lastNodes_[i] >= 0 && lastPoints_[i] == point) return lastNodes_[i];
  }
  const int32_t node = graph_.FindNodeAt(point);
  lastPoints_[next_] = point;
  lastNodes_[next_] = node;
  next_ = 1 - next_;
  return node;
}

float TNodeGraphMeasure::Distance(const TPathNode& node, const TVector3& point) {
  const int32_t from = NodeAt(node.position);
  return graph_.ConnectionCost(from, graph_.FindNodeAt(point), movementClass_);
}

void TNodeGraphMeasure::Neighbours(const TVector3& point, std::vector<TVector3>& out) {
  graph_.CollectReachable(NodeAt(point), movementClass_, out);
}

float TNodeGraphMeasure::PointPenalty(const TVector3& /*point*/) { return 0.0f; }
