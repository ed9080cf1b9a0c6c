/*
 * Derives a movement graph and two point lists from a loaded map by probing it with walker shapes
 * and the graph's own route costing. BuildNodeFiles drives it: it loads the world and the start
 * areas, lets TNodeGraphBuilder fill a graph, summarises it, and writes the files once the summary
 * passes. Build works in stages that rely on the ones before: door nodes, lattice nodes, short
 * links, bridges between parts, then nodes for start places not yet reached. FiringPoints,
 * ObjectivePoints and Summarise ask the graph for reachable nodes, so they need it finished. The
 * builder holds the world by reference, so the world has to outlive it.
 */
#include "ai/node_graph_builder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <utility>

#include "ai/movement_class.h"
#include "ai/node_graph.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "display/bounding_box.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "world/map.h"
#include "world/sides.h"
#include "world/terrain_object.h"
#include "world/volume.h"

namespace {

// The route search's access word that every door admits.
const char* const kStepAccess = "any";
// How far around a door or field its nodes are looked for.
constexpr float kDoorReach = 1.6f;
// Two nodes of one doorway stand at least this far apart unless a door or
// field stands between them.
constexpr float kDoorwayGap = 1.5f;
// The start areas hold one list per side; more is no area file.
constexpr int32_t kMaxAreaLists = 32;

// Left squared to spare the root, so callers compare it with a squared limit: a reach of 6 is
// tested against 36.
float SquaredDistance(const TVector3& a, const TVector3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// One movement class with a cost above kSamePlace is enough; a cost equal to kSamePlace counts as
// closed, and so does an empty list.
bool IsOpenForAny(const std::vector<float>& costs) {
  return std::any_of(costs.begin(), costs.end(), [](float cost) { return cost > TNodeGraph::kSamePlace; });
}

// Locked doors and force fields open and close during a battle: the nodes
// on their two sides are linked even while no route passes, so that the
// opponent's requeue finds a link to cost once they open.
bool IsLockedPassage(const TTerrainObject& object) {
  // Matched by substring, so a type name with a prefix or suffix around these words counts too.
  // The match is case-sensitive.
  const std::string& name = object.GetTypeName();
  return name.find("mil_door_red") != std::string::npos || name.find("field_") != std::string::npos;
}

bool IsPassage(const TTerrainObject& object) { return object.IsDoor() || IsLockedPassage(object); }

// Union-find over node indices.
class TParts {
 public:
  // Each index starts as its own parent, so every node is a part of one until joined.
  explicit TParts(int32_t count) : parent_(static_cast<std::size_t>(count)) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int32_t Find(int32_t i) {
    while (parent_[static_cast<std::size_t>(i)] != i) {
      // Halves the path while climbing by pointing each visited index at its grandparent. With
      // parents 3→2→1→0, Find(3) first sets 3→1, moves to 1, then reaches the root 0; later
      // searches from 3 are one step shorter.
      parent_[static_cast<std::size_t>(i)] = parent_[static_cast<std::size_t>(parent_[static_cast<std::size_t>(i)])];
      i = parent_[static_cast<std::size_t>(i)];
    }
    return i;
  }
  // Links root to root, not the two indices themselves, so everything already joined to a moves
  // along. Joining two members of one part only points the root at itself again.
  void Join(int32_t a, int32_t b) { parent_[static_cast<std::size_t>(Find(a))] = Find(b); }
  int32_t Count() {
    int32_t count = 0;
    // Only a root is its own Find, so counting roots counts parts; no nodes gives 0.
    for (std::size_t i = 0; i < parent_.size(); ++i) count += Find(static_cast<int32_t>(i)) == static_cast<int32_t>(i);
    return count;
  }

 private:
  std::vector<int32_t> parent_;
};

// Direction is ignored: a connection open for the class from either end puts both nodes in one
// part. Links closed for the class, such as those waiting on a locked door, join nothing.
TParts PartsOf(const TNodeGraph& graph, int32_t movementClass) {
  TParts parts(graph.NodeCount());
  for (int32_t i = 0; i < graph.NodeCount(); ++i) {
    const TAINode& node = *graph.Node(i);
    for (int32_t c = 0; c < node.ConnectionCount(); ++c) {
      if (node.Connection(c)->IsOpenFor(movementClass)) parts.Join(i, node.ConnectionTarget(c));
    }
  }
  return parts;
}

}  // namespace

TNodeGraphBuilder::TNodeGraphBuilder(TWorld& world, std::vector<std::vector<TVector3>> startAreas)
    : world_(world), startAreas_(std::move(startAreas)) {}

// --- places ------------------------------------------------------------------------------

bool TNodeGraphBuilder::IsWalkable(const TVector3& point, int32_t movementClass) const {
  // The shape is built on the address of this copy, so the copy has to live as long as the shape
  // is used.
  TVector3 place = point;
  TCompoundVolume shape;
  BuildClassShape(shape, &place, movementClass);
  return world_.GetMap().IsPlaceFreeFor(point, shape, kStepAccess);
}

bool TNodeGraphBuilder::IsNearNode(const TNodeGraph& graph, const TVector3& point, float distance) const {
  for (int32_t i = 0; i < graph.NodeCount(); ++i) {
    // Strictly nearer: a node at exactly the given distance does not count as near.
    if (SquaredDistance(graph.NodePosition(i), point) < distance * distance) return true;
  }
  return false;
}

bool TNodeGraphBuilder::NearestWalkable(const TVector3& point, float reach, TVector3& found) const {
  const TMap& map = world_.GetMap();
  // Rounding the span up makes the square of whole coordinates cover the full circle; the distance
  // test below then trims the corners. A reach of 2 around (2, 2) scans 25 points and keeps 13.
  const auto span = static_cast<int32_t>(std::ceil(reach));
  const auto cx = static_cast<int32_t>(std::lround(point.x));
  const auto cy = static_cast<int32_t>(std::lround(point.y));
  std::vector<std::pair<float, TVector3>> candidates;
  for (int32_t y = cy - span; y <= cy + span; ++y) {
    for (int32_t x = cx - span; x <= cx + span; ++x) {
      if (!map.IsInside(x, y)) continue;
      const TVector3 candidate(static_cast<float>(x), static_cast<float>(y), 0.0f);
      // Height is left out on both sides, so the reach is measured flat.
      const float squared = SquaredDistance(candidate, TVector3(point.x, point.y, 0.0f));
      if (squared <= reach * reach) candidates.emplace_back(squared, candidate);
    }
  }
  // Equal distances keep the row-by-row order, so the build is the same on
  // every run.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The walkability test runs only now, nearest first, so the search stops at the first place that
  // passes. When none does, found keeps its old value.
  for (const auto& [squared, candidate] : candidates) {
    if (IsWalkable(candidate, kSmallWalker)) {
      found = candidate;
      return true;
    }
  }
  return false;
}

// A passable door gets one node in its doorway; a locked door or a field,
// which stops the walker, one on each side.
void TNodeGraphBuilder::PlaceDoorNodes(TNodeGraph& graph) const {
  const TMap& map = world_.GetMap();
  // One shape serves every step test below. It was built on the address of stepPlace, which is why
  // that variable is rewritten before each test.
  TVector3 stepPlace;
  TCompoundVolume stepShape;
  BuildClassShape(stepShape, &stepPlace, kSmallWalker);
  for (const auto& tile : map.Tiles()) {
    const auto* object = dynamic_cast<const TTerrainObject*>(tile.get());
    if (object == nullptr || !IsPassage(*object)) continue;
    const TVector3& at = object->Position();
    std::vector<std::pair<float, TVector3>> candidates;
    for (int32_t y = static_cast<int32_t>(std::floor(at.y - kDoorReach)); y <= at.y + kDoorReach; ++y) {
      for (int32_t x = static_cast<int32_t>(std::floor(at.x - kDoorReach)); x <= at.x + kDoorReach; ++x) {
        const TVector3 candidate(static_cast<float>(x), static_cast<float>(y), 0.0f);
        const float squared = SquaredDistance(candidate, TVector3(at.x, at.y, 0.0f));
        // For a door at whole coordinates the limit of 1.6 squared, 2.56, admits its own square
        // and all eight neighbours (squared distances 0, 1 and 2), but nothing two squares away.
        if (squared <= kDoorReach * kDoorReach && map.IsInside(x, y)) candidates.emplace_back(squared, candidate);
      }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TVector3> accepted;
    for (const auto& entry : candidates) {
      const TVector3& candidate = entry.second;
      if (!IsWalkable(candidate, kSmallWalker)) continue;
      // A candidate has to be apart from every place accepted so far, by distance or by a barrier.
      // Opposite sides of a door square are 2 apart and pass at once (4 against 2.25); diagonal
      // neighbours, about 1.41 apart, pass only if no step leads from one to the other.
      const bool apart = std::all_of(accepted.begin(), accepted.end(), [&](const TVector3& other) {
        if (SquaredDistance(other, candidate) >= kDoorwayGap * kDoorwayGap) return true;
        stepPlace = other;
        return !map.CanStep(other, candidate, stepShape, kStepAccess, nullptr);
      });
      if (apart) accepted.push_back(candidate);
    }
    // The limit of 1 is strict, so two accepted places one square apart across a barrier both
    // become nodes, while a place that already holds a node is skipped.
    for (const TVector3& place : accepted) {
      // Two doors of a pair share their doorway's nodes.
      if (!IsNearNode(graph, place, 1.0f)) graph.AddNode(place);
    }
  }
}

void TNodeGraphBuilder::PlaceLatticeNodes(TNodeGraph& graph) const {
  const TMap& map = world_.GetMap();
  // Lattice points sit in the middle of their cells: with a spacing of 4 they fall at 2, 6, 10 and
  // so on. Searching half a spacing around each lets a blocked point slide to a free square
  // nearby.
  const float half = kNodeSpacing / 2.0f;
  for (float y = half; y < static_cast<float>(map.GetHeight()); y += kNodeSpacing) {
    for (float x = half; x < static_cast<float>(map.GetWidth()); x += kNodeSpacing) {
      TVector3 place;
      if (!NearestWalkable(TVector3(x, y, 0.0f), half, place)) continue;
      // Checked against door nodes and earlier lattice nodes alike, so a lattice place gives way
      // to a doorway node less than kMergeDistance off.
      if (!IsNearNode(graph, place, kMergeDistance)) graph.AddNode(place);
    }
  }
}

// --- links -------------------------------------------------------------------------------

std::vector<float> TNodeGraphBuilder::LinkCosts(const TVector3& from, const TVector3& to) const {
  // Costs the link in a throwaway graph of two nodes, so a rejected link leaves no trace in the
  // real one. The result holds one cost per movement class.
  TNodeGraph pair;
  pair.AddNode(from);
  pair.AddNode(to);
  pair.Connect(0, 1);
  pair.ComputeConnectionCosts(0, 0, world_);
  return pair.Node(0)->ConnectionCosts(0);
}

bool TNodeGraphBuilder::Link(TNodeGraph& graph, int32_t a, int32_t b) const {
  TAINode* first = graph.Node(a);
  // Refusing an existing link keeps links unique, as LinkNode meets each pair from both ends, and
  // also spares a second route search.
  if (first == nullptr || first->HasConnectionTo(b)) return false;
  const TVector3 from = graph.NodePosition(a);
  const TVector3 to = graph.NodePosition(b);
  std::vector<float> costs = LinkCosts(from, to);
  if (!IsOpenForAny(costs)) {
    // A link through a locked door or field waits, costed closed, for the
    // passage to open.
    bool locked = false;
    std::vector<TGameObject*> near;
    const TVector3 middle((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f, 0.0f);
    // The circle is centred between the ends and reaches half a square past them: from (2, 2) to
    // (6, 2) it is centred on (4, 2) with radius 2.5. A locked object anywhere in it is enough.
    world_.GetMap().CollectWithinRadius(near, middle, from.DistanceTo(to) / 2.0f + 0.5f);
    for (TGameObject* object : near) {
      const auto* terrain = dynamic_cast<const TTerrainObject*>(object);
      locked = locked || (terrain != nullptr && IsLockedPassage(*terrain));
    }
    if (!locked) return false;
  }
  // Costs are worked out once, from a to b, and stored in both directions. A true result means
  // that a link was made, not that every class can use it.
  graph.Connect(a, b);
  graph.Node(a)->SetCostsOfConnectionTo(b, costs);
  graph.Node(b)->SetCostsOfConnectionTo(a, costs);
  return true;
}

int32_t TNodeGraphBuilder::LinkNode(TNodeGraph& graph, int32_t node, float radius) const {
  int32_t made = 0;
  const TVector3 at = graph.NodePosition(node);
  for (int32_t other = 0; other < graph.NodeCount(); ++other) {
    // The limit is strict. With kLinkRadius, lattice neighbours 4 apart (16 against 36) and
    // diagonals (32) qualify, while the next but one in a row (64) does not.
    if (other == node || SquaredDistance(graph.NodePosition(other), at) >= radius * radius) continue;
    made += Link(graph, node, other) ? 1 : 0;
  }
  return made;
}

// Parts that the lattice links leave apart (a doorway narrower than the
// lattice, a long way round a pit) are joined by their nearest pairs that a
// route links, nearest first.
void TNodeGraphBuilder::BridgeParts(TNodeGraph& graph) const {
  struct TPair {
    float squared;
    int32_t a;
    int32_t b;
  };
  // Starting b after a lists each unordered pair once and keeps a node from being paired with
  // itself.
  std::vector<TPair> pairs;
  for (int32_t a = 0; a < graph.NodeCount(); ++a) {
    for (int32_t b = a + 1; b < graph.NodeCount(); ++b) {
      const float squared = SquaredDistance(graph.NodePosition(a), graph.NodePosition(b));
      if (squared < kBridgeRadius * kBridgeRadius) pairs.push_back({squared, a, b});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const TPair& x, const TPair& y) { return x.squared < y.squared; });
  // Parts are judged for the small walker, so two areas joined only by a closed passage still
  // count as apart and may get a bridge elsewhere.
  TParts parts = PartsOf(graph, kSmallWalker);
  for (const TPair& pair : pairs) {
    // Joining as it goes means each bridge merges two parts; once they are one, the remaining
    // pairs between them cost no route search.
    if (parts.Find(pair.a) == parts.Find(pair.b)) continue;
    // Link also succeeds for a locked passage or for another class alone. Only a link the small
    // walker can use joins the parts, so otherwise longer pairs are still tried.
    if (Link(graph, pair.a, pair.b) && graph.Node(pair.a)->CostTo(pair.b, kSmallWalker) > TNodeGraph::kSamePlace) {
      parts.Join(pair.a, pair.b);
    }
  }
}

// A start place from which no node is reached gets a node of its own.
void TNodeGraphBuilder::CoverStartPlaces(TNodeGraph& graph) const {
  for (const std::vector<TVector3>& area : startAreas_) {
    for (const TVector3& place : area) {
      // Asked of the graph as it grows, so a node added for one start place can also serve the
      // places after it.
      if (graph.NearestReachableNode(place, kSmallWalker, world_) >= 0) continue;
      TVector3 spot;
      // With nothing walkable within 1, the place is left alone here and Summarise counts it as
      // uncovered.
      if (!NearestWalkable(place, 1.0f, spot)) continue;
      const int32_t node = graph.AddNode(spot);
      // The wider radius is tried only when the short one makes no link at all. A node that stays
      // unlinked forms a part of its own, which BuildNodeFiles then refuses.
      if (LinkNode(graph, node, kLinkRadius) == 0) LinkNode(graph, node, kBridgeRadius);
    }
  }
}

void TNodeGraphBuilder::Build(TNodeGraph& graph) {
  graph.DeleteAll();
  // Doors go first because lattice nodes keep clear of nodes already placed, never the reverse.
  // All of these nodes must exist before linking, since LinkNode only sees nodes already in the
  // graph.
  PlaceDoorNodes(graph);
  PlaceLatticeNodes(graph);
  for (int32_t node = 0; node < graph.NodeCount(); ++node) LinkNode(graph, node, kLinkRadius);
  BridgeParts(graph);
  CoverStartPlaces(graph);
}

// --- point lists ---------------------------------------------------------------------------

int32_t TNodeGraphBuilder::CoverAround(const TVector3& point) const {
  const TMap& map = world_.GetMap();
  // Counts the four straight neighbours a small walker cannot stand on, so the result runs from 0
  // to 4; diagonals do not count.
  int32_t blocked = 0;
  constexpr int32_t kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& side : kSides) {
    const int32_t x = static_cast<int32_t>(point.x) + side[0];
    const int32_t y = static_cast<int32_t>(point.y) + side[1];
    // The map's edge hides nobody.
    if (!map.IsInside(x, y)) continue;
    blocked += IsWalkable(TVector3(static_cast<float>(x), static_cast<float>(y), 0.0f), kSmallWalker) ? 0 : 1;
  }
  return blocked;
}

std::vector<TVector3> TNodeGraphBuilder::FiringPoints(const TNodeGraph& graph) const {
  std::vector<TVector3> points;
  const TMap& map = world_.GetMap();
  const auto step = static_cast<int32_t>(kFiringSpacing);
  for (int32_t y0 = 0; y0 < map.GetHeight(); y0 += step) {
    for (int32_t x0 = 0; x0 < map.GetWidth(); x0 += step) {
      // The last square of a row or column is cut at the map's edge: a width of 20 gives 0–7, 8–15
      // and 16–19, with middles at 3.5, 11.5 and 17.5.
      const int32_t x1 = std::min(x0 + step, map.GetWidth());
      const int32_t y1 = std::min(y0 + step, map.GetHeight());
      const TVector3 middle(static_cast<float>(x0 + x1 - 1) / 2.0f, static_cast<float>(y0 + y1 - 1) / 2.0f, 0.0f);
      // The place with the most cover short of a dead end, then the one
      // nearest the square's middle; the first of equals in row order.
      int32_t bestCover = -1;
      float bestSquared = 0.0f;
      TVector3 best;
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          const TVector3 place(static_cast<float>(x), static_cast<float>(y), 0.0f);
          // Places have to hold a medium walker, while cover and reach of a node are judged for a
          // small one.
          if (!IsWalkable(place, kMediumWalker)) continue;
          const int32_t cover = CoverAround(place);
          const float squared = SquaredDistance(place, middle);
          // More cover beats a shorter distance: cover 2 at a corner wins over cover 1 in the
          // middle. Three or four blocked sides are left out.
          if (cover > 2 || cover < bestCover || (cover == bestCover && squared >= bestSquared)) continue;
          bestCover = cover;
          bestSquared = squared;
          best = place;
        }
      }
      // Only the winner is tested for a reachable node; if it has none, the square gives no point
      // and no runner-up is tried.
      if (bestCover >= 0 && graph.NearestReachableNode(best, kSmallWalker, world_) >= 0) points.push_back(best);
    }
  }
  return points;
}

std::vector<TVector3> TNodeGraphBuilder::ObjectivePoints(const TNodeGraph& graph) const {
  std::vector<TVector3> points;
  // Snaps a wish to a walkable place within 2 and drops it when no node is reachable from there.
  // Exact comparison finds duplicates because NearestWalkable returns whole coordinates.
  const auto add = [&](const TVector3& near) {
    TVector3 place;
    if (!NearestWalkable(near, 2.0f, place)) return;
    if (graph.NearestReachableNode(place, kSmallWalker, world_) < 0) return;
    const bool known = std::any_of(points.begin(), points.end(), [&](const TVector3& p) { return p == place; });
    if (!known) points.push_back(place);
  };
  for (const auto& tile : world_.GetMap().Tiles()) {
    const auto* object = dynamic_cast<const TTerrainObject*>(tile.get());
    if (object != nullptr && !object->TypeActionField().empty()) add(object->Position());
  }
  for (const std::vector<TVector3>& area : startAreas_) {
    // Skipping an empty area also avoids dividing by a count of zero below.
    if (area.empty()) continue;
    TVector3 sum;
    for (const TVector3& place : area) sum = TVector3(sum.x + place.x, sum.y + place.y, 0.0f);
    const auto count = static_cast<float>(area.size());
    // The mean is rounded to a square: (2, 2), (3, 2) and (5, 3) sum to (10, 7), which gives (3,
    // 2). It may lie outside an irregular area, and add then looks for a walkable place around it.
    add(TVector3(std::round(sum.x / count), std::round(sum.y / count), 0.0f));
  }
  return points;
}

TNodeGraphSummary TNodeGraphBuilder::Summarise(const TNodeGraph& graph) const {
  TNodeGraphSummary summary;
  summary.nodes = graph.NodeCount();
  for (int32_t i = 0; i < graph.NodeCount(); ++i) summary.links += graph.Node(i)->ConnectionCount();
  // The loop met each link from both of its nodes: three nodes in a row have 1 + 2 + 1
  // connections, hence 2 links.
  summary.links /= 2;
  summary.walkingParts = CountConnectedParts(graph, kSmallWalker);
  for (const std::vector<TVector3>& area : startAreas_) {
    for (const TVector3& place : area) {
      summary.uncoveredStartPlaces += graph.NearestReachableNode(place, kSmallWalker, world_) < 0 ? 1 : 0;
    }
  }
  return summary;
}

// --- files ---------------------------------------------------------------------------------

int32_t CountConnectedParts(const TNodeGraph& graph, int32_t movementClass) {
  return PartsOf(graph, movementClass).Count();
}

bool ReadStartAreas(TDataStream& stream, std::vector<std::vector<TVector3>>& areas) {
  areas.clear();
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // The count is checked before anything is read by it; zero lists are accepted and give no areas.
  bool whole = !stream.HasFailed() && count >= 0 && count <= kMaxAreaLists;
  // Runs over all boxes of all sides, not per side, and is added to only after a box has yielded
  // its points.
  int64_t squares = 0;
  for (int32_t side = 0; whole && side < count; ++side) {
    TAreaList list;
    whole = list.Load(stream);
    for (std::size_t i = 0; whole && i < list.Count(); ++i) {
      std::vector<TVector3> points;
      // All boxes together lay no more squares than a deployment does.
      whole = TDeploymentEvent::AreaPoints(*list.At(i), points) &&
              (squares += static_cast<int64_t>(points.size())) <= TDeploymentEvent::kMaxSquares;
      for (TVector3& point : points) point = RoundVector(point);
      if (whole) areas.push_back(std::move(points));
    }
  }
  // A failure part way through drops the areas already gathered, so callers get all of them or
  // none.
  if (!whole || stream.HasFailed()) {
    areas.clear();
    return false;
  }
  return true;
}

bool ReadStartAreas(const std::string& areaFile, std::vector<std::vector<TVector3>>& areas) {
  areas.clear();
  TDataStream stream;
  return stream.LoadFromFile(areaFile) && ReadStartAreas(stream, areas);
}

bool SavePointLists(const std::string& fileName, const std::vector<TVector3>& firingPoints,
                    const std::vector<TVector3>& objectivePoints) {
  TDataStream stream;
  for (const std::vector<TVector3>* list : {&firingPoints, &objectivePoints}) {
    // Each list is its count followed by its points, firing points first; the two zeros at the end
    // are the counts of empty lists.
    stream.WriteInt(static_cast<uint32_t>(list->size()));
    for (const TVector3& point : *list) point.Write(stream);
  }
  // The designer's other two kinds.
  stream.WriteInt(0);
  stream.WriteInt(0);
  return stream.SaveToFile(fileName);
}

namespace {

std::string Beside(const std::string& mapFile, const std::string& extension) {
  const std::size_t dot = mapFile.rfind('.');
  const std::size_t slash = mapFile.find_last_of("/\\");
  // A dot counts only after the last slash: "maps/arena.map" becomes "maps/arena.nde", while
  // "maps.v2/arena" keeps its folder name and just gains the extension.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? mapFile.substr(0, dot) : mapFile) + extension;
}

}  // namespace

std::string BuildNodeFiles(const std::string& mapFile, TNodeFilesReport& report) {
  report = TNodeFilesReport();
  if (!FileExists(mapFile)) return "cannot be read";
  TWorld world;
  if (!world.HasRules()) return "the rule tables of the data folder do not read";
  if (!world.LoadMapFile(mapFile)) return "is not a map that loads";
  std::vector<std::vector<TVector3>> startAreas;
  const std::string areaFile = Beside(mapFile, ".ara");
  if (!ReadStartAreas(areaFile, startAreas)) return "its deployment areas " + ShownPath(areaFile) + " do not read";

  TNodeGraphBuilder builder(world, startAreas);
  TNodeGraph graph;
  builder.Build(graph);
  // Filled in before the checks below, so the caller can see the figures of a refused map too.
  report.summary = builder.Summarise(graph);
  const std::vector<TVector3> firing = builder.FiringPoints(graph);
  const std::vector<TVector3> objectives = builder.ObjectivePoints(graph);
  report.firingPoints = static_cast<int32_t>(firing.size());
  report.objectivePoints = static_cast<int32_t>(objectives.size());
  // Tested before the parts, because an empty graph has 0 parts and would otherwise be refused
  // with the message about crossing between them.
  if (report.summary.nodes == 0) return "has no place a walker can stand";
  if (report.summary.walkingParts != 1) return "its graph leaves parts a walker cannot cross between";
  if (report.summary.uncoveredStartPlaces != 0) return "a start place has no node within reach";

  // Every check on the graph has passed by here, so a refused graph does not touch files from an
  // earlier run.
  const std::string nodeFile = Beside(mapFile, ".nde");
  const std::string pointFile = Beside(mapFile, ".pts");
  if (!graph.Save(nodeFile)) return ShownPath(nodeFile) + " cannot be written";
  if (!SavePointLists(pointFile, firing, objectives)) return ShownPath(pointFile) + " cannot be written";
  TNodeGraph check;
  if (!check.Load(nodeFile) || check.NodeCount() != graph.NodeCount())
    return ShownPath(nodeFile) + " does not read back";
  TDataStream points;
  if (!points.LoadFromFile(pointFile)) return ShownPath(pointFile) + " does not read back";
  return std::string();
}
