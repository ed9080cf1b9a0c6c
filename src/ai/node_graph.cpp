/*
 * Keeps a graph of map points whose links store one route length per movement class, and answers
 * route questions from it. Nodes are named by index, so removing one renumbers links and queue,
 * and every change to the nodes bumps a generation that voids remembered lookups. Costs come from
 * a fine search over the map: nodes wait in a queue, a few per call have their links measured, and
 * the results are copied to the links coming back. A route between two points first picks a node
 * for each end by fine search, then searches the graph by the stored costs.
 */
#include "ai/node_graph.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "ai/ai_stream.h"
#include "ai/movement_class.h"
#include "ai/node_graph_measure.h"
#include "app/data_stream.h"
#include "sim/world.h"
#include "units/path_search.h"
#include "world/finite_values.h"
#include "world/map.h"
#include "world/volume.h"

namespace {

// Stream versions from which the pending list and the hub flags are stored.
constexpr float kPendingListAbove = 2.2299f;
// Both limits are compared with a strict greater-than. A stream of version 2.25 therefore brings a
// pending list but no hub bytes, and its nodes keep the default of not being hubs.
constexpr float kHubFlagAbove = 2.2599f;

// A connection's search may wander this much beyond the straight distance.
constexpr float kCostRangeFactor = 1.33f;
// For two nodes 10 apart the search may go up to 1.33 * 10 + 3 = 16.3. The fixed part leaves room
// for a detour between nodes that are very close.
constexpr float kCostRangeSlack = 3.0f;
// The map test of the class shapes admits every door.
const char* const kAnyAccess = "any";

}  // namespace

// --- TNodeConnection -----------------------------------------------------------

bool TNodeConnection::IsOpenFor(int32_t movementClass) const {
  // Unknown costs read as 0 through Cost, so a link that has not been measured yet counts as
  // closed. A measured route no longer than 0.0001 counts as closed too.
  return Cost(movementClass) > TNodeGraph::kSamePlace;
}

// Each class asks about one smaller class only, yet a closed link cascades: a class that is
// skipped gets 0 stored, which blocks the next. If the small flyer cannot pass, the large flyer
// and small walker are blocked, then the medium walker, then the large one. This needs the costs
// filled in class order; with none known, everything but the tiny flyer is blocked.
bool TNodeConnection::IsBlockedFor(int32_t movementClass) const {
  switch (movementClass) {
    case kTinyFlyer:
      return false;
    case kSmallFlyer:
      return !IsOpenFor(kTinyFlyer);
    case kLargeFlyer:
    case kSmallWalker:
      return !IsOpenFor(kSmallFlyer);
    case kMediumWalker:
      return !IsOpenFor(kSmallWalker);
    case kLargeWalker:
      return !IsOpenFor(kMediumWalker);
    default:
      return true;
  }
}

float TNodeConnection::Cost(int32_t movementClass) const {
  if (movementClass < 0 || static_cast<std::size_t>(movementClass) >= costs_.size()) return 0.0f;
  return costs_[static_cast<std::size_t>(movementClass)];
}

// The point appended is the position stored in the link, not one looked up from the target node.
void TNodeConnection::AppendIfOpen(int32_t movementClass, std::vector<TVector3>& points) const {
  if (IsOpenFor(movementClass)) points.push_back(position_);
}

// --- TAINode ---------------------------------------------------------------------

void TAINode::AddConnection(int32_t target, const TVector3& position) {
  // connections_ and targets_ must stay parallel, entry for entry, because ConnectionIndexTo
  // searches the one and its callers index the other.
  connections_.push_back(std::make_unique<TNodeConnection>(target, position));
  targets_.push_back(target);
}

bool TAINode::HasConnectionTo(int32_t target) const { return ConnectionIndexTo(target) >= 0; }

int32_t TAINode::ConnectionIndexTo(int32_t target) const {
  const auto found = std::find(targets_.begin(), targets_.end(), target);
  return found != targets_.end() ? static_cast<int32_t>(found - targets_.begin()) : -1;
}

float TAINode::CostTo(int32_t target, int32_t movementClass) const {
  const int32_t index = ConnectionIndexTo(target);
  return index >= 0 ? connections_[static_cast<std::size_t>(index)]->Cost(movementClass) : 0.0f;
}

// The node keeps ownership. The links are held by pointer, so a link obtained here stays valid
// while further ones are added, but not after ForgetNode drops it.
TNodeConnection* TAINode::Connection(int32_t index) const {
  if (index < 0 || index >= ConnectionCount()) return nullptr;
  return connections_[static_cast<std::size_t>(index)].get();
}

int32_t TAINode::ConnectionTarget(int32_t index) const {
  const TNodeConnection* connection = Connection(index);
  return connection != nullptr ? connection->Target() : -1;
}

const std::vector<float>& TAINode::ConnectionCosts(int32_t index) const {
  // A shared empty list gives the reference something lasting to refer to when the index is
  // outside the connections.
  static const std::vector<float> kNone;
  const TNodeConnection* connection = Connection(index);
  return connection != nullptr ? connection->Costs() : kNone;
}

void TAINode::SetCostsOfConnectionTo(int32_t target, const std::vector<float>& costs) {
  const int32_t index = ConnectionIndexTo(target);
  if (index >= 0) connections_[static_cast<std::size_t>(index)]->SetCosts(costs);
}

// Expects the node to have left the graph already and is to be called on each remaining one. With
// node 3 removed, a link to 3 goes, a link to 5 becomes 4 and a link to 2 stays. The target list
// is rebuilt from the links left, in their order, so the two stay parallel.
void TAINode::ForgetNode(int32_t removed) {
  std::erase_if(connections_, [removed](const auto& connection) { return connection->Target() == removed; });
  targets_.clear();
  for (const auto& connection : connections_) {
    if (connection->Target() > removed) connection->SetTarget(connection->Target() - 1);
    targets_.push_back(connection->Target());
  }
}

void TAINode::CollectOpenNeighbours(int32_t movementClass, std::vector<TVector3>& points) const {
  for (const auto& connection : connections_) connection->AppendIfOpen(movementClass, points);
}

bool TAINode::IsDeadEndFor(int32_t movementClass) const {
  if (connections_.empty()) return false;
  // A negative class turns into a huge unsigned number here, so every cost list counts as too
  // short and the answer is false.
  const auto known = static_cast<std::size_t>(movementClass);
  return std::none_of(connections_.begin(), connections_.end(), [&](const auto& connection) {
    // A link with unknown costs speaks against a dead end, since it may still prove open. A node
    // waiting for its costs is thus not passed over as a start node.
    return connection->Costs().size() <= known || connection->IsOpenFor(movementClass);
  });
}

// --- TNodeGraph: nodes -------------------------------------------------------------

TNodeGraph::TNodeGraph() = default;

TNodeGraph::~TNodeGraph() = default;

TAINode* TNodeGraph::Node(int32_t index) const {
  return IsNodeIndex(index) ? nodes_[static_cast<std::size_t>(index)].get() : nullptr;
}

TVector3 TNodeGraph::NodePosition(int32_t index) const {
  const TAINode* node = Node(index);
  return node != nullptr ? node->Position() : TVector3();
}

int32_t TNodeGraph::AddNode(const TVector3& position) {
  nodes_.push_back(std::make_unique<TAINode>(position));
  // The node must be in nodes_ before it is filed, because FileNode reads its position from there.
  // The new index is the highest, so appending it keeps each cell's list ascending.
  NodesChanged();
  FileNode(NodeCount() - 1);
  return NodeCount() - 1;
}

// Cells equal under the defaulted comparison must hash alike. That holds for 0.0 and -0.0 too, as
// std::hash gives equal doubles equal values.
std::size_t TNodeGraph::TCellHash::operator()(const TCell& cell) const {
  const std::hash<double> hash;
  std::size_t h = hash(cell.x);
  h = h * 1000003U ^ hash(cell.y);
  return h * 1000003U ^ hash(cell.z);
}

double TNodeGraph::CellOf(float coordinate, float offset) {
  // Cells are 0.25 wide and the floor rounds downwards below zero as well: 1.3 falls in cell 5 and
  // -0.1 in cell -1. The sum is made in double so that a small offset is not lost on a large
  // coordinate.
  return std::floor((static_cast<double>(coordinate) + offset) * kCellsPerUnit);
}

void TNodeGraph::FileNode(int32_t index) {
  const TVector3& at = nodes_[static_cast<std::size_t>(index)]->Position();
  cells_[TCell{CellOf(at.x, 0.0f), CellOf(at.y, 0.0f), CellOf(at.z, 0.0f)}].push_back(index);
}

bool TNodeGraph::Connect(int32_t a, int32_t b) {
  TAINode* first = Node(a);
  TAINode* second = Node(b);
  if (first == nullptr || second == nullptr || a == b || first->HasConnectionTo(b)) return false;
  first->AddConnection(b, second->Position());
  // The way back may already exist, as a file can bring links in one direction only; a second one
  // would be hidden behind the first in lookups by target.
  if (!second->HasConnectionTo(a)) second->AddConnection(a, first->Position());
  return true;
}

bool TNodeGraph::RemoveNode(int32_t index) {
  if (!IsNodeIndex(index)) return false;
  nodes_.erase(nodes_.begin() + index);
  NodesChanged();
  // Runs after the erase, so every remaining node is visited once and the removed one not at all.
  for (const auto& node : nodes_) node->ForgetNode(index);
  // The queue is renumbered like the links: with node 3 removed, 5, 3, 1 becomes 4, 1. The removed
  // index has to go first, or it would come to stand for the node that moved into its place.
  std::erase(pendingNodes_, index);
  for (int32_t& pending : pendingNodes_) pending -= pending > index ? 1 : 0;
  // Every index behind the removed node has changed, so the cells are filled anew. Filing in
  // ascending order restores the order that FindNodeAt relies on.
  cells_.clear();
  for (int32_t i = 0; i < NodeCount(); ++i) FileNode(i);
  return true;
}

void TNodeGraph::DeleteAll() {
  nodes_.clear();
  NodesChanged();
  cells_.clear();
  pendingNodes_.clear();
}

int32_t TNodeGraph::FindNodeAt(const TVector3& point) const {
  // A node within the tolerance lies in the cell of the point's low or high
  // edge on each axis (edges at twice the tolerance, for the float rounding
  // of the exact test).
  constexpr float kReach = 2.0f * kSamePlace;
  // An x of 0.25 gives edges 0.2498 and 0.2502, hence cells 0 and 1, and both must be read. An x
  // of 0.3 gives cell 1 twice.
  const double xs[] = {CellOf(point.x, -kReach), CellOf(point.x, kReach)};
  const double ys[] = {CellOf(point.y, -kReach), CellOf(point.y, kReach)};
  const double zs[] = {CellOf(point.z, -kReach), CellOf(point.z, kReach)};
  // The node count serves as the mark for nothing found yet, being above every valid index.
  int32_t first = NodeCount();
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose the low or high edge for x, y and z, which covers the eight
    // corner cells.
    const TCell cell{xs[i & 1], ys[(i >> 1) & 1], zs[(i >> 2) & 1]};
    // The same cell twice on an axis is read once.
    if (((i & 1) != 0 && xs[1] == xs[0]) || ((i & 2) != 0 && ys[1] == ys[0]) || ((i & 4) != 0 && zs[1] == zs[0])) {
      continue;
    }
    const auto found = cells_.find(cell);
    if (found == cells_.end()) continue;
    for (const int32_t index : found->second) {
      // The list ascends, so from here on it cannot hold a lower index than the one already found.
      if (index >= first) break;
      if (nodes_[static_cast<std::size_t>(index)]->Position().IsWithin(point, kSamePlace)) first = index;
    }
  }
  return first < NodeCount() ? first : 0;
}

int32_t TNodeGraph::NodeAtConnection(const TNodeConnection& connection) const {
  // A link starts with generation 0 and the graph with 1, so the first call always looks the node
  // up. Any change to the nodes must go through NodesChanged, or the remembered index could name
  // the wrong node.
  if (connection.nodeHereGeneration_ != generation_) {
    connection.nodeHere_ = FindNodeAt(connection.Position());
    connection.nodeHereGeneration_ = generation_;
  }
  return connection.nodeHere_;
}

void TNodeGraph::CollectReachable(int32_t node, int32_t movementClass, std::vector<TVector3>& points) const {
  if (const TAINode* from = Node(node)) from->CollectOpenNeighbours(movementClass, points);
}

float TNodeGraph::ConnectionCost(int32_t node, int32_t other, int32_t movementClass) const {
  const TAINode* from = Node(node);
  return from != nullptr ? from->CostTo(other, movementClass) : 0.0f;
}

// --- TNodeGraph: files ----------------------------------------------------------------

bool TNodeGraph::Load(const std::string& fileName) {
  // Emptying the graph before the file is tested is what leaves it empty when the file is missing.
  DeleteAll();
  if (!TDataStream::IsFileReadable(fileName)) return false;
  TDataStream stream;
  return stream.Load(fileName) && ReadBody(stream);
}

bool TNodeGraph::Save(const std::string& fileName) const {
  TDataStream stream;
  WriteBody(stream);
  return stream.Save(fileName);
}

bool TNodeGraph::ReadNode(TDataStream& stream, int32_t nodeCount, int32_t& links) {
  const TVector3 position(stream);
  RequireFinite(stream, position);
  int32_t connectionCount = 0;
  if (!ReadAICount(stream, 4 + AIPointBytes(stream) + 4, connectionCount)) return false;
  // Compares with what is left of the allowance instead of adding to links, so a huge count cannot
  // overflow the sum.
  if (connectionCount > kMaxLinks - links) {
    stream.SetFailed();
    return false;
  }
  links += connectionCount;
  TAINode& node = *nodes_[static_cast<std::size_t>(AddNode(position))];
  for (int32_t c = 0; c < connectionCount; ++c) {
    const auto target = static_cast<int32_t>(stream.ReadInt());
    const TVector3 targetPosition(stream);
    // The route search walks to a connection's position.
    RequireFinite(stream, targetPosition);
    int32_t costCount = 0;
    if (!ReadAICount(stream, 4, costCount)) return false;
    // The target is tested against the announced node count, not the nodes read so far, because
    // links may lead forward to nodes that come later in the stream.
    if (target < 0 || target >= nodeCount || (costCount != 0 && costCount != kMovementClassCount)) {
      stream.SetFailed();
      return false;
    }
    std::vector<float> costs;
    for (int32_t k = 0; k < costCount; ++k) {
      costs.push_back(stream.ReadFloat());
      // Costs are lengths: one below nothing would make going round a loop
      // pay, and the route search would chase it.
      RequireFinite(stream, costs.back());
      // The loop goes on after a bad cost; the failed mark makes the return below give false and
      // ReadBody then drop the whole graph.
      if (costs.back() < 0.0f) stream.SetFailed();
    }
    node.AddConnection(target, targetPosition);
    // The costs go to the link just added by its index. Setting them by target would reach the
    // first link to that node, which is another one if the stream names a target twice.
    node.Connection(node.ConnectionCount() - 1)->SetCosts(std::move(costs));
  }
  if (stream.GetVersion() > kHubFlagAbove) node.SetHub(stream.ReadByte() != 0);
  return !stream.HasFailed();
}

bool TNodeGraph::ReadBody(TDataStream& stream) {
  DeleteAll();
  int32_t nodeCount = 0;
  bool whole = ReadAICount(stream, AIPointBytes(stream) + 4, nodeCount) && nodeCount <= kMaxNodes;
  int32_t links = 0;
  for (int32_t i = 0; whole && i < nodeCount; ++i) whole = ReadNode(stream, nodeCount, links);
  if (whole && stream.GetVersion() > kPendingListAbove) {
    int32_t pendingCount = 0;
    // The queue holds each node once at most.
    whole = ReadAICount(stream, 4, pendingCount) && pendingCount <= nodeCount;
    for (int32_t i = 0; whole && i < pendingCount; ++i) {
      const auto index = static_cast<int32_t>(stream.ReadInt());
      whole = !stream.HasFailed() && IsNodeIndex(index);
      // A bad index is stored as well, but the loop then ends and the failure branch below clears
      // the queue with the rest.
      pendingNodes_.push_back(index);
    }
  }
  if (!whole || stream.HasFailed()) {
    stream.SetFailed();
    DeleteAll();
    return false;
  }
  return true;
}

// Must match ReadNode and ReadBody field by field. The hub bytes and the queue are written
// whatever the stream's version, so they read back only under a version above 2.2599.
void TNodeGraph::WriteBody(TDataStream& stream) const {
  stream.WriteInt(static_cast<uint32_t>(NodeCount()));
  for (const auto& node : nodes_) {
    node->Position().Write(stream);
    stream.WriteInt(static_cast<uint32_t>(node->ConnectionCount()));
    for (int32_t c = 0; c < node->ConnectionCount(); ++c) {
      const TNodeConnection& connection = *node->Connection(c);
      stream.WriteInt(static_cast<uint32_t>(connection.Target()));
      connection.Position().Write(stream);
      stream.WriteInt(static_cast<uint32_t>(connection.Costs().size()));
      for (const float cost : connection.Costs()) stream.WriteFloat(cost);
    }
    stream.WriteByte(node->IsHub() ? 1 : 0);
  }
  stream.WriteInt(static_cast<uint32_t>(pendingNodes_.size()));
  for (const int32_t index : pendingNodes_) stream.WriteInt(static_cast<uint32_t>(index));
}

// --- TNodeGraph: routes -------------------------------------------------------------------

float TNodeGraph::FineRouteLength(TWorld& world, const TVector3& from, const TVector3& to, int32_t movementClass,
                                  float range) const {
  // The shape's members follow this variable, so it has to outlive the search.
  TVector3 shapePosition = from;
  TCompoundVolume shape;
  BuildClassShape(shape, &shapePosition, movementClass);
  TRoutePointMeasure measure(world, &shape, 0, 0, -1, kAnyAccess);
  TPathSearch search;
  search.ShareScratch(searchScratch_);
  search.SetCostLimit(range);
  search.Run(from, to, measure);
  const TVector3* last = search.LastPoint();
  // A search can end somewhere short of the goal, so its last point decides. The -1 keeps failure
  // apart from a true length of 0, which occurs when both points coincide.
  if (last == nullptr || !last->IsWithin(to, kSamePlace)) return -1.0f;
  return search.Length();
}

int32_t TNodeGraph::NearestReachableNode(const TVector3& point, int32_t movementClass, TWorld& world) const {
  struct TCandidate {
    int32_t index;
    float squaredDistance;
  };
  std::vector<TCandidate> candidates;
  for (int32_t i = 0; i < NodeCount(); ++i) {
    const TVector3& at = nodes_[static_cast<std::size_t>(i)]->Position();
    const float dx = at.x - point.x;
    const float dy = at.y - point.y;
    const float dz = at.z - point.z;
    const float squared = dx * dx + dy * dy + dz * dz;
    if (squared < kCandidateRadius * kCandidateRadius) candidates.push_back({i, squared});
  }
  const auto nearer = [](const TCandidate& a, const TCandidate& b) {
    return a.squaredDistance < b.squaredDistance || (a.squaredDistance == b.squaredDistance && a.index < b.index);
  };
  // Only the nearest 64 are put in order, nearest first, with the lower index first among equals.
  // The early stop in the loop below depends on this order.
  const std::size_t tried = std::min(candidates.size(), kMaxStartCandidates);
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(tried), candidates.end(),
                    nearer);
  candidates.resize(tried);

  // A node whose every link is closed to the class is taken only when no
  // other is reachable: a unit that starts from it finds no route anywhere
  // and would stand where it is for the rest of the mission.
  int32_t best = -1;
  float bestLength = 0.0f;
  int32_t deadEnd = -1;
  float deadEndLength = 0.0f;
  for (const TCandidate& candidate : candidates) {
    // Nothing farther in a straight line can be nearer by route.
    if (best >= 0 && bestLength * bestLength < candidate.squaredDistance) break;
    const float length = FineRouteLength(world, point, NodePosition(candidate.index), movementClass, kStartSearchRange);
    if (length < 0.0f) continue;
    if (nodes_[static_cast<std::size_t>(candidate.index)]->IsDeadEndFor(movementClass)) {
      if (deadEnd < 0 || length < deadEndLength) {
        deadEnd = candidate.index;
        deadEndLength = length;
      }
      continue;
    }
    if (best < 0 || length < bestLength) {
      best = candidate.index;
      bestLength = length;
    }
  }
  return best >= 0 ? best : deadEnd;
}

int32_t TNodeGraph::NodeIndexForUnitType(const TVector3& point, const std::string& unitTypeName,
                                         TWorld& world) const {
  return NearestReachableNode(point, MovementClassForUnitType(unitTypeName), world);
}

bool TNodeGraph::FindRoute(int32_t fromIndex, int32_t toIndex, int32_t movementClass,
                           std::vector<TVector3>& route) const {
  if (!IsNodeIndex(fromIndex) || !IsNodeIndex(toIndex)) return false;
  TNodeGraphMeasure measure(*this, movementClass);
  TPathSearch search;
  search.ShareScratch(searchScratch_);
  search.Run(NodePosition(fromIndex), NodePosition(toIndex), measure);
  // The points found are appended even if the search stops short of the goal, so a caller must
  // look at the result before using the route.
  route.insert(route.end(), search.Points().begin(), search.Points().end());
  const TVector3* last = search.LastPoint();
  return last != nullptr && last->IsWithin(NodePosition(toIndex), kSamePlace);
}

bool TNodeGraph::FindRouteBetween(const TVector3& a, const TVector3& b, const std::string& unitTypeName,
                                  TWorld& world, std::vector<TVector3>& route) const {
  const int32_t from = NodeIndexForUnitType(a, unitTypeName, world);
  const int32_t to = NodeIndexForUnitType(b, unitTypeName, world);
  // When either end has no node the route is left untouched. Otherwise it runs from node to node
  // and does not add the given points themselves.
  if (from < 0 || to < 0) return false;
  return FindRoute(from, to, MovementClassForUnitType(unitTypeName), route);
}

// --- TNodeGraph: connection costs -------------------------------------------------------------

void TNodeGraph::QueueNodesNear(const TVector3& point, bool urgent) {
  for (int32_t i = 0; i < NodeCount(); ++i) {
    const TVector3& at = nodes_[static_cast<std::size_t>(i)]->Position();
    const float dx = at.x - point.x;
    const float dy = at.y - point.y;
    const float dz = at.z - point.z;
    if (dx * dx + dy * dy + dz * dz >= kRequeueRadius * kRequeueRadius) continue;
    const auto queued = std::find(pendingNodes_.begin(), pendingNodes_.end(), i);
    if (queued == pendingNodes_.end()) {
      if (urgent) {
        // Urgent nodes go to the front one at a time, so those of one call end up in reverse:
        // nodes 2 and 5 are queued as 5, 2.
        pendingNodes_.insert(pendingNodes_.begin(), i);
      } else {
        pendingNodes_.push_back(i);
      }
    } else if (urgent) {
      // Taking the old entry out first keeps each node in the queue once, and the insert would
      // invalidate the iterator. A queued node that is not urgent simply keeps its place.
      pendingNodes_.erase(queued);
      pendingNodes_.insert(pendingNodes_.begin(), i);
    }
  }
}

void TNodeGraph::ProcessPendingNodes(TWorld& world) {
  for (int32_t processed = 0; !pendingNodes_.empty() && processed < kPendingPerCall; ++processed) {
    const int32_t index = pendingNodes_.front();
    if (const TAINode* node = Node(index)) {
      // Queued because the map changed near it: the old costs are stale.
      for (int32_t c = 0; c < node->ConnectionCount(); ++c) {
        // ComputeConnectionCosts leaves a link alone if it has costs, so the list must be emptied
        // first.
        node->Connection(c)->SetCosts({});
        ComputeConnectionCosts(index, c, world);
      }
      // The links back get the fresh costs without a search of their own. If the neighbour is
      // queued too, its own turn measures the link again and the later result stands for both
      // directions.
      MakeSymmetric(index);
    }
    pendingNodes_.erase(pendingNodes_.begin());
  }
}

void TNodeGraph::ComputeConnectionCosts(int32_t node, int32_t connectionIndex, TWorld& world) {
  const TAINode* source = Node(node);
  TNodeConnection* connection = source != nullptr ? source->Connection(connectionIndex) : nullptr;
  if (connection == nullptr || !connection->Costs().empty()) return;

  const TVector3& from = source->Position();
  const TVector3& to = connection->Position();
  const float range = kCostRangeFactor * from.DistanceTo(to) + kCostRangeSlack;
  const TMap& map = world.GetMap();
  // The costs grow class by class, so that each blocking test reads the
  // smaller classes' results.
  for (int32_t c = 0; c < kMovementClassCount; ++c) {
    // A class that cannot pass still gets its 0, so that an entry's place in the list remains its
    // class number.
    float cost = 0.0f;
    if (!connection->IsBlockedFor(c)) {
      TVector3 place = from;
      TCompoundVolume shape;
      BuildClassShape(shape, &place, c);
      // Both ends must have room for the shape before the costly route search is tried.
      if (map.IsPlaceFreeFor(from, shape, kAnyAccess) && map.IsPlaceFreeFor(to, shape, kAnyAccess)) {
        // Turns the -1 of a failed search into 0, the value that means closed in a cost list.
        cost = std::max(FineRouteLength(world, from, to, c, range), 0.0f);
      }
    }
    std::vector<float> costs = connection->Costs();
    costs.push_back(cost);
    // Stored after each class rather than once at the end, because IsBlockedFor reads the smaller
    // classes from the link itself.
    connection->SetCosts(std::move(costs));
  }
}

void TNodeGraph::MakeSymmetric(int32_t node) {
  const TAINode* source = Node(node);
  if (source == nullptr) return;
  for (int32_t c = 0; c < source->ConnectionCount(); ++c) {
    if (TAINode* target = Node(source->ConnectionTarget(c))) {
      // Does nothing when the target has no link back. An empty cost list is copied like any other
      // and makes the link back unknown again.
      target->SetCostsOfConnectionTo(node, source->ConnectionCosts(c));
    }
  }
}

void TNodeGraph::AddHubAt(const TVector3& point, TWorld& world) {
  int32_t index = NearestReachableNode(point, kLargeWalker, world);
  // The large walker is tried first; the small walker serves where the large one reaches no node.
  // If both fail the index is -1, Node gives null and nothing changes.
  if (index < 0) index = NearestReachableNode(point, kSmallWalker, world);
  TAINode* node = Node(index);
  if (node == nullptr || node->IsHub()) return;
  node->SetHub(true);
  // Links from this index on are the new ones. A fourth hub not yet linked to the other three
  // gains three links here, and each of those hubs gains one back.
  const int32_t firstNew = node->ConnectionCount();
  for (int32_t j = 0; j < NodeCount(); ++j) {
    TAINode* other = nodes_[static_cast<std::size_t>(j)].get();
    if (j == index || !other->IsHub() || node->HasConnectionTo(j)) continue;
    node->AddConnection(j, other->Position());
    other->AddConnection(index, node->Position());
  }
  // The new links are measured at once instead of being queued, and MakeSymmetric then hands the
  // results to the other hubs.
  for (int32_t c = firstNew; c < node->ConnectionCount(); ++c) ComputeConnectionCosts(index, c, world);
  MakeSymmetric(index);
}
