// Builds a map's movement node graph and its two point lists from the map
// itself, with the game's own route search, for maps that ship without a
// hand-made graph: walkable points a few units apart, a node in every
// passable doorway and one on each side of every locked door and force
// field, every start place within reach of a node, nodes linked where a
// route between them exists, and the links' costs worked out by the graph's
// own cost computation.
//
// The point lists are the firing points the computer opponent weighs when
// it attacks (walkable places beside cover, spread over the map) and the
// places beside the map's switches and in the middle of each start area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/vector3.h"

class TDataStream;
class TNodeGraph;
class TWorld;

struct TNodeGraphSummary {
  int32_t nodes = 0;
  // Links, each counted once (the graph holds one connection each way).
  int32_t links = 0;
  // Connected parts for a small walker.
  int32_t walkingParts = 0;
  // Start places from which a small walker reaches no node.
  int32_t uncoveredStartPlaces = 0;
};

class TNodeGraphBuilder {
 public:
  // Lattice of the walking nodes.
  static constexpr float kNodeSpacing = 4.0f;
  // Nodes nearer than this may be linked (lattice diagonals included).
  static constexpr float kLinkRadius = 6.0f;
  // Parts that no lattice link joins are tried across this distance.
  static constexpr float kBridgeRadius = 12.0f;
  // A lattice node keeps this far from the nodes placed before it.
  static constexpr float kMergeDistance = 2.0f;
  // Firing points are picked one per square of this side.
  static constexpr float kFiringSpacing = 8.0f;

  // The world holds the map; each start area is the deploy squares of one
  // box of a side.
  TNodeGraphBuilder(TWorld& world, std::vector<std::vector<TVector3>> startAreas);

  // Replaces the graph's nodes with the built ones; every link's costs are
  // known, nothing is left pending.
  void Build(TNodeGraph& graph);
  // Walkable places beside cover, one per square of kFiringSpacing, each
  // with a node a small walker reaches.
  std::vector<TVector3> FiringPoints(const TNodeGraph& graph) const;
  // A walkable place beside every switch of the map, then the middle of
  // each start area.
  std::vector<TVector3> ObjectivePoints(const TNodeGraph& graph) const;
  // What the graph offers a walker of the map.
  TNodeGraphSummary Summarise(const TNodeGraph& graph) const;

 private:
  bool IsWalkable(const TVector3& point, int32_t movementClass) const;
  bool IsNearNode(const TNodeGraph& graph, const TVector3& point, float distance) const;
  // A walkable lattice point at most `reach` from the point, nearest first;
  // false when there is none.
  bool NearestWalkable(const TVector3& point, float reach, TVector3& found) const;
  void PlaceDoorNodes(TNodeGraph& graph) const;
  void PlaceLatticeNodes(TNodeGraph& graph) const;
  // The route lengths of a link per movement class, as the graph works
  // them out.
  std::vector<float> LinkCosts(const TVector3& from, const TVector3& to) const;
  // Links the node to every node within the radius that a route reaches;
  // the number of links made.
  int32_t LinkNode(TNodeGraph& graph, int32_t node, float radius) const;
  bool Link(TNodeGraph& graph, int32_t a, int32_t b) const;
  void BridgeParts(TNodeGraph& graph) const;
  void CoverStartPlaces(TNodeGraph& graph) const;
  // Places next to cover count more, up to a wall on three sides.
  int32_t CoverAround(const TVector3& point) const;

  TWorld& world_;
  std::vector<std::vector<TVector3>> startAreas_;
};

// The connected parts of the graph over the links open for the class.
int32_t CountConnectedParts(const TNodeGraph& graph, int32_t movementClass);
// The deploy squares of every box of every side of a ".ara" file, box by
// box, where the game lays them; false when the file does not read whole.
bool ReadStartAreas(const std::string& areaFile, std::vector<std::vector<TVector3>>& areas);
// The same from the file's stream; a list count beyond 32, a box that does
// not read or lies beyond the deployment's bounds, or more squares in all
// than a deployment lays, refuse the whole file (no areas).
bool ReadStartAreas(TDataStream& stream, std::vector<std::vector<TVector3>>& areas);
// What BuildNodeFiles made.
struct TNodeFilesReport {
  TNodeGraphSummary summary;
  int32_t firingPoints = 0;
  int32_t objectivePoints = 0;
};

// Builds the graph and the point lists of a ".map" file (named as the world
// loads it, from the folder that holds the rule tables) and writes them
// beside it as ".nde" and ".pts", each read back. Empty when done; else why
// the map is refused (a map that does not load, deployment areas that do not
// read, a graph that leaves a walker's parts apart or a start place without
// a node, a file that cannot be written), and nothing is written.
std::string BuildNodeFiles(const std::string& mapFile, TNodeFilesReport& report);
// A ".pts" file of the two lists. The map designer reads four kinds of
// points from the same file: the two lists are its first two kinds, and
// the other two are written empty.
bool SavePointLists(const std::string& fileName, const std::vector<TVector3>& firingPoints,
                    const std::vector<TVector3>& objectivePoints);
