// The designer's points of the four kinds and its use of the movement node
// graph: adding, removing and linking nodes, their costs, and the route
// preview.
#include <utility>

#include "app/files.h"
#include "app/log.h"
#include "session/battle_session.h"
#include "session/designer_node_graph.h"
#include "session/map_designer_mode.h"
#include "sim/world.h"
#include "world/sides.h"

namespace {

// Points above the ground and the deployment squares.
constexpr float kPointDepth = 1.0f;
// The route preview shows the way a foot soldier walks.
constexpr const char* kRoutePreviewUnitType = "Grunt";

bool IsKind(int32_t kind) { return kind >= 0 && kind < TMapDesignerMode::kPointKindCount; }

// Two positions name the same point when they round to the same tile.
bool SamePlace(const TVector3& a, const TVector3& b) { return RoundVector(a) == RoundVector(b); }

}  // namespace

// --- points ------------------------------------------------------------------------------

int32_t TMapDesignerMode::CountMapPoints(int32_t kind) const {
  return IsKind(kind) ? static_cast<int32_t>(points_[static_cast<std::size_t>(kind)].size()) : 0;
}

const TVector3* TMapDesignerMode::GetMapPoint(int32_t kind, int32_t index) const {
  if (index < 0 || index >= CountMapPoints(kind)) return nullptr;
  return points_[static_cast<std::size_t>(kind)][static_cast<std::size_t>(index)]->position.get();
}

TVisual* TMapDesignerMode::GetMapPointVisual(int32_t kind, int32_t index) const {
  if (index < 0 || index >= CountMapPoints(kind)) return nullptr;
  return points_[static_cast<std::size_t>(kind)][static_cast<std::size_t>(index)]->visual.get();
}

void TMapDesignerMode::AppendMapPoint(int32_t kind, const TVector3& position) {
  auto point = std::make_unique<TMapPoint>();
  point->position = std::make_unique<TVector3>(position);
  point->visual.reset(
      BuildMapInterfaceVisual(kPointKindNames[static_cast<std::size_t>(kind)], *point->position, kPointDepth));
  points_[static_cast<std::size_t>(kind)].push_back(std::move(point));
}

bool TMapDesignerMode::AddMapPoint(int32_t kind, const TVector3& position) {
  if (!IsKind(kind)) return false;
  for (const auto& point : points_[static_cast<std::size_t>(kind)]) {
    if (SamePlace(*point->position, position)) return false;
  }
  AppendMapPoint(kind, position);
  return true;
}

bool TMapDesignerMode::RemoveMapPointAt(int32_t kind, const TVector3& position) {
  if (!IsKind(kind)) return false;
  auto& list = points_[static_cast<std::size_t>(kind)];
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (SamePlace(*(*it)->position, position)) {
      list.erase(it);
      return true;
    }
  }
  return false;
}

void TMapDesignerMode::ClearMapPoints() {
  for (auto& kind : points_) kind.clear();
}

// --- the movement node graph ----------------------------------------------------------------

bool TMapDesignerMode::OpenNodeGraph() {
  nodeGraphAsked_ = true;
  nodeGraph_ = MakeDesignerNodeGraph();
  if (nodeGraph_ == nullptr) return true;
  const std::string fileName = MapFilePath(".nde");
  const bool read = !FileExists(fileName) || nodeGraph_->Load(fileName);
  // The graph as its file holds it (or none) is no unsaved work.
  savedGraph_ = GraphFingerprint();
  if (read) return true;
  Report("The node graph " + ShownPath(fileName) + " is damaged and was not read.");
  unreadFiles_.insert(fileName);
  return false;
}

TDesignerNodeGraph* TMapDesignerMode::GetNodeGraph() {
  if (!nodeGraphAsked_) OpenNodeGraph();
  return nodeGraph_.get();
}

int32_t TMapDesignerMode::AddNodeAt(const TVector3& point) {
  TDesignerNodeGraph* graph = GetNodeGraph();
  if (graph == nullptr || graph->NodeAt(point) >= 0) return -1;
  return graph->AddNode(point);
}

bool TMapDesignerMode::RemoveNodeAt(const TVector3& point) {
  TDesignerNodeGraph* graph = GetNodeGraph();
  const int32_t node = graph != nullptr ? graph->NodeAt(point) : -1;
  if (node < 0) return false;
  // The indices behind the removed node move down: a picked start is
  // dropped rather than left naming another node.
  linkStart_ = -1;
  graph->ClearPathVisuals();
  return graph->RemoveNode(node);
}

bool TMapDesignerMode::LinkNodeAt(const TVector3& point) {
  TDesignerNodeGraph* graph = GetNodeGraph();
  const int32_t node = graph != nullptr ? graph->NodeAt(point) : -1;
  if (node < 0 || linkStart_ < 0) {
    linkStart_ = node;
    return false;
  }
  const int32_t start = linkStart_;
  linkStart_ = -1;
  if (!graph->Connect(start, node)) return false;
  graph->QueueNodesNear(graph->NodePosition(start));
  graph->QueueNodesNear(point);
  return true;
}

void TMapDesignerMode::ComputeNodeCostsAt(const TVector3& point) {
  TDesignerNodeGraph* graph = GetNodeGraph();
  if (graph == nullptr) return;
  graph->QueueNodesNear(point);
  graph->ProcessPendingNodes(session_->GetWorld());
}

bool TMapDesignerMode::TryRoutePoint(const TVector3& point) {
  TDesignerNodeGraph* graph = GetNodeGraph();
  return graph != nullptr && graph->TryRoutePoint(point, kRoutePreviewUnitType, session_->GetWorld());
}

void TMapDesignerMode::RefreshNodeVisuals() {
  if (TDesignerNodeGraph* graph = GetNodeGraph()) graph->RefreshVisuals();
}
