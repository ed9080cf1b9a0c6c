#include "ai/ai_player.h"

#include "ai/ai_stream.h"
#include "ai/node_graph.h"
#include "ai/patrol_route.h"
#include "ai/sighting_memory.h"
#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "display/bounding_box.h"
#include "session/turn_files.h"
#include "world/finite_values.h"

namespace {

// Streams above this hold the sighting memory after the groups.
constexpr float kMemoryAbove = 2.249f;
// A group is at least its name's length and its member count.
constexpr std::size_t kLeastGroupBytes = 8;

// One list of the ".pts" file: a count the bytes left can hold and no more
// than the limit, then that many finite points.
bool ReadPointList(TDataStream& stream, std::vector<std::unique_ptr<TVector3>>& points) {
  int32_t count = 0;
  if (!ReadAICount(stream, AIPointBytes(stream), count) || count > TAIPlayer::kMaxPoints) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto point = std::make_unique<TVector3>(stream);
    if (stream.HasFailed() || !IsFinite(*point)) return false;
    points.push_back(std::move(point));
  }
  return true;
}

}  // namespace

// --- the mission ---------------------------------------------------------------------------

void TAIPlayer::LoadMission(const std::string& scenarioFile, const std::string& folder) {
  Clear();
  LoadScenarioConfig(scenarioFile);
  LoadPatrolRoutes();
  LoadGroups();
  folder_ = folder;
  started_ = 0;
  setUpPending_ = 1;
  // Nothing of an earlier mission is known in this one.
  sightingMemory_->Clear();
  endGame_ = false;
  const std::string map = MissionMap();
  const std::string graphFile = MapFilePath(map, ".nde");
  if (graphFile.empty() || !nodeGraph_->Load(graphFile)) {
    nodeGraph_->DeleteAll();
    const std::string why =
        graphFile.empty()         ? "the map is not one of the game's"
        : IsPathAbsent(graphFile) ? ShownPath(graphFile) + " is missing"
        : TDataStream::IsFileReadable(graphFile)
            ? ShownPath(graphFile) + " is damaged or holds more than " + IntToString(TNodeGraph::kMaxNodes) + " nodes"
            : ShownPath(graphFile) + " cannot be read";
    WriteLog("AI: the mission map \"" + map + "\" has no node graph (" + why +
             "); the computer moves without one.\n");
  }
  LoadPointLists(MapFilePath(map, ".pts"));
  LoadEnemyDeployment(MapFilePath(map, ".ara"));
}

void TAIPlayer::LoadScenarioConfig(const std::string& path) {
  config_.reset();
  sectionLines_.clear();
  if (ContainsText(path, ".cfg")) {
    auto config = std::make_unique<TConfigParser>();
    if (!config->LoadFile(path)) WriteLog("AI: the scenario " + ShownPath(path) + " could not be read.\n");
    config_ = std::move(config);
    return;
  }
  if (!ContainsText(path, ".dat")) return;
  // A packed scenario: a data stream whose body begins with the text.
  TDataStream stream;
  if (!stream.LoadFromFile(path)) return;
  std::string text = stream.ReadString();
  if (stream.HasFailed()) {
    WriteLog("AI: the scenario " + ShownPath(path) + " holds no configuration text.\n");
    text.clear();
  }
  SetScenarioText(text);
}

void TAIPlayer::SetScenarioText(const std::string& configText) {
  config_ = std::make_unique<TConfigParser>(configText);
  sectionLines_.clear();
}

void TAIPlayer::LoadPatrolRoutes() {
  for (const std::vector<std::string>& fields : SectionLines("Patrol Routes")) {
    if (fields[0] != "Route") continue;
    // The id and the type stand in fields 1 and 2; a shorter line names no
    // route.
    if (fields.size() < 3) {
      ReportAIScriptError("Not enough fields in: %s", fields);
      continue;
    }
    ParseIdField(fields[1], fields);
    const std::string kind = GetFieldValue(fields[2], "type");
    // A mistyped kind would leave the patrollers parked at the last point
    // without a word; the route is still walked, as a plain one.
    if (!TPatrolRoute::IsKnownKind(kind)) ReportAIScriptError("Unknown Route Type: %s", fields);
    auto route = std::make_unique<TPatrolRoute>(GetFieldValue(fields[1], "id"), kind);
    for (std::size_t i = 3; i < fields.size(); ++i) {
      ParsePositionField(fields[i], fields);
      // A mistyped number reads as 0, but no unit can walk to infinity.
      const TVector3 point = ParseVector3(fields[i]);
      if (IsFinite(point)) route->AddPoint(point);
    }
    routes_.push_back(std::move(route));
  }
}

void TAIPlayer::LoadGroups() {
  for (const std::vector<std::string>& fields : SectionLines("Groups")) {
    if (fields[0] != "Group" || fields.size() < 2) continue;
    auto group = std::make_unique<TAIGroup>(GetFieldValue(fields[1], "id"));
    // A member named twice is commanded once.
    std::size_t refused = 0;
    for (std::size_t i = 2; i < fields.size(); ++i) {
      if (!group->AddMember(GetFieldValue(fields[i], "id")) && group->GetMemberCount() == TAIGroup::kMaxMembers) {
        ++refused;
      }
    }
    if (refused > 0) {
      WriteLog("AI: the group \"" + group->Name() + "\" has more than " + IntToString(TAIGroup::kMaxMembers) +
               " members; " + IntToString(static_cast<int64_t>(refused)) + " are left out.\n");
    }
    groups_.push_back(std::move(group));
  }
}

void TAIPlayer::Clear() {
  routes_.clear();
  records_.clear();
  groups_.clear();
  groupIndex_.Reset();
  recordIndex_.Reset();
  firingPoints_.clear();
}

// --- the saved state -------------------------------------------------------------------------

bool TAIPlayer::LoadState() {
  Clear();
  TDataStream stream;
  const std::string stateFile = folder_ + kStateFile;
  const bool whole = stream.LoadFromFile(stateFile) && ReadStateBody(stream, stream.GetVersion());
  if (!whole) {
    // A mission being continued has started; it goes on with what the
    // scenario declares, and the units are taken on afresh.
    WriteLog("AI: " + ShownPath(stateFile) + " could not be read; the computer starts afresh.\n");
    LoadPatrolRoutes();
    LoadGroups();
    started_ = 1;
  }
  const std::string map = MissionMap();
  if (!nodeGraph_->Load(folder_ + kNodeFile)) {
    const std::string graphFile = MapFilePath(map, ".nde");
    if (graphFile.empty() || !nodeGraph_->Load(graphFile)) nodeGraph_->DeleteAll();
    WriteLog("AI: " + ShownPath(folder_ + kNodeFile) + " could not be read; the map's node graph is used.\n");
  }
  LoadPointLists(MapFilePath(map, ".pts"));
  LoadEnemyDeployment(MapFilePath(map, ".ara"));
  return whole;
}

bool TAIPlayer::SaveState() const {
  TDataStream stream(kVersionTag);
  WriteStateBody(stream);
  bool saved = true;
  if (!stream.SaveToFile(folder_ + kStateFile)) {
    WriteLog("AI: " + ShownPath(folder_ + kStateFile) + " could not be written.\n");
    saved = false;
  }
  if (!nodeGraph_->Save(folder_ + kNodeFile)) {
    WriteLog("AI: " + ShownPath(folder_ + kNodeFile) + " could not be written.\n");
    saved = false;
  }
  return saved;
}

bool TAIPlayer::ReadStateBody(TDataStream& stream, float version) {
  Clear();
  sightingMemory_->Clear();
  started_ = stream.ReadByte();
  bool whole = !stream.HasFailed();
  whole = whole && ReadAIUnitRecords(stream, records_);
  whole = whole && ReadPatrolRoutes(stream, routes_);
  whole = whole && ReadAIList(stream, kLeastGroupBytes, groups_, TAIGroup::Read, "groups");
  if (whole && version > kMemoryAbove) whole = sightingMemory_->Read(stream);
  if (whole) return true;
  Clear();
  sightingMemory_->Clear();
  started_ = 0;
  stream.SetFailed();
  LogDamagedAIState("saved state's parts");
  return false;
}

void TAIPlayer::WriteStateBody(TDataStream& stream) const {
  stream.WriteByte(started_);
  WriteAIUnitRecords(stream, records_);
  WritePatrolRoutes(stream, routes_);
  stream.WriteInt(static_cast<uint32_t>(groups_.size()));
  for (const auto& group : groups_) group->Save(stream);
  if (stream.GetVersion() > kMemoryAbove) sightingMemory_->Write(stream);
}

bool TAIPlayer::LoadPointLists(const std::string& path) {
  firingPoints_.clear();
  TDataStream stream;
  if (path.empty() || !stream.LoadFromFile(path)) {
    WriteLog("AI: the map's points " + ShownPath(path) + " could not be read; there are none.\n");
    return false;
  }
  if (ReadPointLists(stream)) return true;
  WriteLog("AI: the map's points " + ShownPath(path) + " are damaged; there are none.\n");
  return false;
}

namespace {

// A box's middle and its corners a square inside it (its middle on an axis
// too narrow for that).
void AppendLookPlaces(const TBoundingBox& box, std::vector<TVector3>& places) {
  TVector3 centre;
  box.Centre(centre);
  places.push_back(centre);
  const auto inside = [](float low, float high, float middle, bool upper) {
    if (high - low < 2.0f) return middle;
    return upper ? high - 1.0f : low + 1.0f;
  };
  const TVector3& low = box.Min();
  const TVector3& high = box.Max();
  for (const bool upperX : {false, true}) {
    for (const bool upperY : {false, true}) {
      places.emplace_back(inside(low.x, high.x, centre.x, upperX), inside(low.y, high.y, centre.y, upperY), centre.z);
    }
  }
}

}  // namespace

void TAIPlayer::LoadEnemyDeployment(const std::string& path) {
  enemyDeployment_.reset();
  enemyDeploymentPlaces_.clear();
  unseenDeployment_.clear();
  TDataStream stream;
  if (path.empty() || !stream.LoadFromFile(path)) return;
  const auto lists = static_cast<int32_t>(stream.ReadInt());
  TAreaList enemyAreas;
  if (stream.HasFailed() || lists < 1 || !enemyAreas.Load(stream) || enemyAreas.Count() == 0) return;
  TVector3 sum;
  for (std::size_t i = 0; i < enemyAreas.Count(); ++i) {
    TVector3 centre;
    enemyAreas.At(i)->Centre(centre);
    sum.Add(centre);
  }
  sum.Scale(1.0f / static_cast<float>(enemyAreas.Count()));
  if (!IsFinite(sum)) return;
  enemyDeployment_ = sum;
  enemyDeploymentPlaces_.push_back(sum);
  for (std::size_t i = 0; i < enemyAreas.Count() && enemyDeploymentPlaces_.size() < kMaxDeploymentPlaces; ++i) {
    AppendLookPlaces(*enemyAreas.At(i), enemyDeploymentPlaces_);
  }
  std::erase_if(enemyDeploymentPlaces_, [](const TVector3& place) { return !IsFinite(place); });
  if (enemyDeploymentPlaces_.size() > kMaxDeploymentPlaces) enemyDeploymentPlaces_.resize(kMaxDeploymentPlaces);
}

bool TAIPlayer::ReadPointLists(TDataStream& stream) {
  firingPoints_.clear();
  // The second list has no use in the attack plans; a damaged one still
  // marks the whole file as damaged.
  std::vector<std::unique_ptr<TVector3>> unusedPoints;
  if (ReadPointList(stream, firingPoints_) && ReadPointList(stream, unusedPoints)) return true;
  firingPoints_.clear();
  stream.SetFailed();
  return false;
}
