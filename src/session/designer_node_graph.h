// What the map designer needs of the computer opponent's movement node graph:
// the graph lives with the computer sides, above the session, so the
// designer knows it only through this interface. The program's entry
// installs the maker; without one (the server, tools, tests of the rules)
// the designer works without a graph and leaves ".nde" files alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/vector3.h"

class TWorld;

class TDesignerNodeGraph {
 public:
  virtual ~TDesignerNodeGraph() = default;

  // --- files -----------------------------------------------------------------
  // Replaces the graph with the file's; a missing or damaged file leaves the
  // graph empty and gives false.
  virtual bool Load(const std::string& fileName) = 0;
  // False (the previous file kept) when the file cannot be written.
  virtual bool Save(const std::string& fileName) const = 0;

  // --- nodes -------------------------------------------------------------------
  virtual int32_t NodeCount() const = 0;
  // (0, 0, 0) for an index outside the graph.
  virtual TVector3 NodePosition(int32_t index) const = 0;
  // The node at the point (within the graph's same-place tolerance); -1 when
  // none is there.
  virtual int32_t NodeAt(const TVector3& point) const = 0;
  // Appends a node without connections; returns its index.
  virtual int32_t AddNode(const TVector3& position) = 0;
  // Deletes the node and every connection to it; the later nodes move down
  // by one. False for an index outside the graph.
  virtual bool RemoveNode(int32_t index) = 0;
  // Links the two nodes both ways; false for an index outside the graph, the
  // same node twice or nodes already linked.
  virtual bool Connect(int32_t a, int32_t b) = 0;
  virtual int32_t ConnectionCount(int32_t node) const = 0;
  // -1 for an index outside the graph or the node's connections.
  virtual int32_t ConnectionTarget(int32_t node, int32_t connection) const = 0;

  // --- connection costs -----------------------------------------------------------
  // Queues the nodes near the point for their costs, at the front.
  virtual void QueueNodesNear(const TVector3& point) = 0;
  virtual int32_t PendingCount() const = 0;
  // Works out the costs of a few queued nodes in the world.
  virtual void ProcessPendingNodes(TWorld& world) = 0;

  // --- what the designer shows --------------------------------------------------
  // The movement class whose open connections are shown.
  virtual int32_t GetShownClass() const = 0;
  virtual void SetShownClass(int32_t movementClass) = 0;
  // Builds what is missing of the "MovementPoint" markers and "NodeConnection"
  // bars and draws them with the "ANodePath" markers of the last route.
  virtual void RefreshVisuals() = 0;
  // The first call keeps the point as a route's start; the next marks the
  // route over the graph from there to the point for the unit type. True
  // when a route of more than one point was found.
  virtual bool TryRoutePoint(const TVector3& point, const std::string& unitTypeName, TWorld& world) = 0;
  virtual bool HasRouteStart() const = 0;
  virtual void ClearPathVisuals() = 0;
  virtual int32_t NodeVisualCount() const = 0;
  virtual int32_t ConnectionVisualCount() const = 0;
  virtual int32_t PathVisualCount() const = 0;
};

using TDesignerNodeGraphMaker = std::function<std::unique_ptr<TDesignerNodeGraph>()>;

// Takes the maker; an empty one removes it.
void InstallDesignerNodeGraphMaker(TDesignerNodeGraphMaker maker);
// A new empty graph; null when no maker is installed.
std::unique_ptr<TDesignerNodeGraph> MakeDesignerNodeGraph();
