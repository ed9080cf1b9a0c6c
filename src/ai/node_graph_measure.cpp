/*
 * Answers the route search's questions from a node graph: which points follow a point, and what a
 * step costs. Neighbours expands a node and keeps its open links; Distance, typically asked next
 * about those same points, answers from them and falls back to a graph lookup otherwise. Both
 * first drop what they remember if the graph's generation has changed.
 */
#include "ai/node_graph_measure.h"

#include "ai/node_graph.h"

// --- TNodeGraphMeasure ---------------------------------------------------------------

TNodeGraphMeasure::TNodeGraphMeasure(const TNodeGraph& graph, int32_t movementClass)
    : graph_(graph), movementClass_(movementClass), generation_(graph.Generation()) {}

// Nothing is refused here because Neighbours already offers only connections open for the class.
bool TNodeGraphMeasure::IsStepAllowed(const TVector3& /*from*/, const TVector3& /*to*/, const TVector3& /*goal*/) {
  return true;
}

void TNodeGraphMeasure::ForgetIfNodesChanged() {
  if (graph_.Generation() == generation_) return;
  generation_ = graph_.Generation();
  owner_ = -1;
  links_.clear();
  // A node of -1 marks a slot as unused, so the remembered points can stay.
  lastNodes_[0] = lastNodes_[1] = -1;
}

const TNodeGraphMeasure::TOpenLink* TNodeGraphMeasure::FindLink(const TVector3& point) const {
  for (const TOpenLink& link : links_) {
    if (link.position == point) return &link;
  }
  return nullptr;
}

int32_t TNodeGraphMeasure::NodeAt(const TVector3& point) {
  // Equal points have the same node: the lookup reads nothing but the point.
  if (owner_ >= 0 && ownerPoint_ == point) return owner_;
  if (const TOpenLink* link = FindLink(point)) return link->node;
  for (int i = 0; i < 2; ++i) {
    if (lastNodes_[i] >= 0 && lastPoints_[i] == point) return lastNodes_[i];
  }
  const int32_t node = graph_.FindNodeAt(point);
  // The two slots are overwritten in turn, so the older answer goes first.
  lastPoints_[next_] = point;
  lastNodes_[next_] = node;
  next_ = 1 - next_;
  return node;
}

float TNodeGraphMeasure::LinkCost(const TOpenLink& link) const {
  const TAINode* owner = graph_.Node(owner_);
  const TNodeConnection* connection = owner != nullptr ? owner->Connection(link.link) : nullptr;
  // A link added to the node since it was expanded may be the first to the
  // node now; the costs themselves are always read afresh.
  if (connection == nullptr || connection->Target() != link.node) {
    return graph_.ConnectionCost(owner_, link.node, movementClass_);
  }
  return connection->Cost(movementClass_);
}

float TNodeGraphMeasure::Distance(const TPathNode& node, const TVector3& point) {
  ForgetIfNodesChanged();
  if (owner_ >= 0 && node.position == ownerPoint_) {
    if (const TOpenLink* link = FindLink(point)) return LinkCost(*link);
  }
  const int32_t from = NodeAt(node.position);
  return graph_.ConnectionCost(from, NodeAt(point), movementClass_);
}

void TNodeGraphMeasure::Neighbours(const TVector3& point, std::vector<TVector3>& out) {
  ForgetIfNodesChanged();
  // Looked up before the old links are cleared, since the point is often one of them.
  const int32_t owner = NodeAt(point);
  owner_ = -1;
  links_.clear();
  const TAINode* node = graph_.Node(owner);
  if (node == nullptr) return;
  for (int32_t c = 0; c < node->ConnectionCount(); ++c) {
    const TNodeConnection& connection = *node->Connection(c);
    if (!connection.IsOpenFor(movementClass_)) continue;
    // Appends to out without clearing it.
    out.push_back(connection.Position());
    const int32_t here = graph_.NodeAtConnection(connection);
    links_.push_back({connection.Position(), here, node->ConnectionIndexTo(here)});
  }
  // Set only once the links are complete; until then -1 keeps NodeAt and Distance from using a
  // stale owner.
  owner_ = owner;
  ownerPoint_ = point;
}

float TNodeGraphMeasure::PointPenalty(const TVector3& /*point*/) { return 0.0f; }
