// The movement node graph as the map designer works on it: the graph, its
// markers and the route preview behind the session's narrow interface.
#pragma once

#include "ai/node_graph.h"
#include "ai/node_graph_visuals.h"
#include "session/designer_node_graph.h"

// Splits the designer's interface between two members: nodes, connections, files and the shown
// class go to graph_, while markers and the route preview go to visuals_. None of the editing
// calls here refreshes the markers, so RefreshVisuals is left to the caller.
class TDesignerGraph : public TDesignerNodeGraph {
 public:
  TDesignerGraph() : visuals_(graph_) {}

  bool Load(const std::string& fileName) override { return graph_.Load(fileName); }
  bool Save(const std::string& fileName) const override { return graph_.Save(fileName); }

  int32_t NodeCount() const override { return graph_.NodeCount(); }
  TVector3 NodePosition(int32_t index) const override { return graph_.NodePosition(index); }
  int32_t NodeAt(const TVector3& point) const override;
  int32_t AddNode(const TVector3& position) override { return graph_.AddNode(position); }
  bool RemoveNode(int32_t index) override { return graph_.RemoveNode(index); }
  bool Connect(int32_t a, int32_t b) override { return graph_.Connect(a, b); }
  int32_t ConnectionCount(int32_t node) const override;
  int32_t ConnectionTarget(int32_t node, int32_t connection) const override;

  // The flag is fixed at true here, whereas the AI's own scan of sightings passes true just for
  // red doors and force fields. The call only queues; ProcessPendingNodes, which needs the world,
  // works through the queue.
  void QueueNodesNear(const TVector3& point) override { graph_.QueueNodesNear(point, true); }
  int32_t PendingCount() const override { return static_cast<int32_t>(graph_.PendingNodes().size()); }
  void ProcessPendingNodes(TWorld& world) override { graph_.ProcessPendingNodes(world); }

  int32_t GetShownClass() const override { return graph_.GetShownClass(); }
  void SetShownClass(int32_t movementClass) override { graph_.SetShownClass(movementClass); }
  void RefreshVisuals() override { visuals_.RefreshVisuals(); }
  bool TryRoutePoint(const TVector3& point, const std::string& unitTypeName, TWorld& world) override {
    return visuals_.TryRoutePoint(point, unitTypeName, world);
  }
  bool HasRouteStart() const override { return visuals_.HasPathStart(); }
  void ClearPathVisuals() override { visuals_.ClearPathVisuals(); }
  int32_t NodeVisualCount() const override { return visuals_.NodeVisualCount(); }
  int32_t ConnectionVisualCount() const override { return visuals_.ConnectionVisualCount(); }
  int32_t PathVisualCount() const override { return visuals_.PathVisualCount(); }

 private:
  // Must stay declared before visuals_, whose constructor is handed this graph: members are built
  // in declaration order and destroyed in reverse, so the graph exists for the whole life of
  // visuals_.
  TNodeGraph graph_;
  TNodeGraphVisuals visuals_;
};

// Gives the map designer this graph.
void InstallDesignerGraph();
