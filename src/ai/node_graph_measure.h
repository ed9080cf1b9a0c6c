// The route search's measure over the computer opponent's coarse movement
// node graph: the graph lives with the computer sides, so its measure does
// too, and the route search knows it only as a measure.
#pragma once

#include <cstdint>
#include <vector>

#include "app/vector3.h"
#include "units/path_search.h"

class TNodeGraph;

// The computer opponent's movement node graph, for one movement class. A
// point that matches no node counts as the graph's first node.
class TNodeGraphMeasure : public TPathMeasure {
 public:
  TNodeGraphMeasure(const TNodeGraph& graph, int32_t movementClass);

  bool IsStepAllowed(const TVector3& from, const TVector3& to, const TVector3& goal) override;
  // The connection's cost for the class; 0 when the nodes are not directly
  // connected.
  float Distance(const TPathNode& node, const TVector3& point) override;
  void Neighbours(const TVector3& point, std::vector<TVector3>& out) override;
  float PointPenalty(const TVector3& point) override;

 private:
  // An open connection of the node last expanded: where it leads, the node
  // there, and the expanded node's first link to that node (-1: none).
  struct TOpenLink {
    TVector3 position;
    int32_t node;
    int32_t link;
  };

  // The search asks about the node it expands, its neighbours (the open
  // links) and the goal, over and over: those answers are kept, for as long
  // as the graph's nodes stay the same.
  int32_t NodeAt(const TVector3& point);
  const TOpenLink* FindLink(const TVector3& point) const;
  // The expanded node's cost to the link's node, read now.
  float LinkCost(const TOpenLink& link) const;
  void ForgetIfNodesChanged();

  const TNodeGraph& graph_;
  int32_t movementClass_;
  uint64_t generation_ = 0;
  // The node last expanded (-1: none) and its open links.
  TVector3 ownerPoint_;
  int32_t owner_ = -1;
  std::vector<TOpenLink> links_;
  // The last two other points asked.
  TVector3 lastPoints_[2];
  int32_t lastNodes_[2] = {-1, -1};
  int32_t next_ = 0;
};
