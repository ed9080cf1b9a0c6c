#include "ai/node_graph_measure.h"

#include "ai/node_graph.h"

// --- TNodeGraphMeasure ---------------------------------------------------------------

TNodeGraphMeasure::TNodeGraphMeasure(const TNodeGraph& graph, int32_t movementClass)
    : graph_(graph), movementClass_(movementClass) {}

bool TNodeGraphMeasure::IsStepAllowed(const TVector3& /*from*/, const TVector3& /*to*/, const TVector3& /*goal*/) {
  return true;
}

float TNodeGraphMeasure::Distance(const TPathNode& node, const TVector3& point) {
  return graph_.ConnectionCost(graph_.FindNodeAt(node.position), graph_.FindNodeAt(point), movementClass_);
}

void TNodeGraphMeasure::Neighbours(const TVector3& point, std::vector<TVector3>& out) {
  graph_.CollectReachable(graph_.FindNodeAt(point), movementClass_, out);
}

float TNodeGraphMeasure::PointPenalty(const TVector3& /*point*/) { return 0.0f; }
