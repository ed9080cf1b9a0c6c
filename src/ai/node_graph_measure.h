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
  // The search measures each neighbour of the node it expands, and then
  // expands a neighbour: the node of the last two points asked is kept.
  int32_t NodeAt(const TVector3& point);

  const TNodeGraph& graph_;
  int32_t movementClass_;
  TVector3 lastPoints_[2];
  int32_t lastNodes_[2] = {-1, -1};
  int32_t next_ = 0;
};
