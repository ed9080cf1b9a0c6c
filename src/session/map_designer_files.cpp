// The designer's files: the five files of one map in the map folder, read
// when a map is opened and written when it is saved. Every file may come
// from elsewhere, so counts are checked against the bytes that are left.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/log.h"
#include "app/save_failure.h"
#include "app/version_info.h"
#include "display/bounding_box.h"
#include "session/battle_session.h"
#include "session/designer_node_graph.h"
#include "session/map_designer_mode.h"
#include "session/map_file_set.h"
#include "session/turn_files.h"
#include "sim/world.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/sides.h"

namespace {

// Streams below this version put a component count before each point.
constexpr float kCountedPointsBelow = 1.059f;

std::size_t SavedPointBytes(const TDataStream& stream) {
  return stream.GetVersion() < kCountedPointsBelow ? 16 : 12;
}

bool IsFinite(const TVector3& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

}  // namespace

std::string TMapDesignerMode::MapFilePath(const std::string& extension) const {
  return GetMapPath() + mapName_ + extension;
}

bool TMapDesignerMode::ReadFile(const std::string& fileName, const std::string& what,
                                const std::function<bool(TDataStream&)>& read) {
  // A map without the file has none of what it holds.
  if (!FileExists(fileName)) return true;
  TDataStream stream;
  if (stream.LoadFromFile(fileName) && read(stream)) return true;
  Report(what + ShownPath(fileName) + " are damaged and were not read.");
  unreadFiles_.insert(fileName);
  return false;
}

// --- deployment boxes (".ara") -----------------------------------------------------------------

void TMapDesignerMode::WritePointLists(TDataStream& stream) const {
  stream.WriteInt(static_cast<uint32_t>(CountPointLists()));
  for (const auto& list : pointLists_) list->Save(stream);
}

bool TMapDesignerMode::ReadPointLists(TDataStream& stream) {
  ClearPointLists();
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // Every list holds at least its own 32-bit box count; no battle has more
  // sides than a side set holds.
  if (stream.HasFailed() || count < 0 || count > TSides::kMaxSides ||
      static_cast<std::size_t>(count) > stream.Remaining() / sizeof(int32_t)) {
    stream.SetFailed();
    return false;
  }
  std::vector<std::unique_ptr<TAreaList>> loaded;
  for (int32_t side = 0; side < count; ++side) {
    auto list = std::make_unique<TAreaList>();
    if (!list->Load(stream)) return false;
    loaded.push_back(std::move(list));
  }
  // A file of fewer lists than sides leaves the other sides without boxes,
  // but every side keeps a list to draw its boxes into.
  pointLists_ = std::move(loaded);
  PadPointLists();
  RebuildDeployTiles();
  return true;
}

bool TMapDesignerMode::LoadPointLists(const std::string& fileName) {
  ClearPointLists();
  return ReadFile(fileName, "The deployment areas ", [this](TDataStream& stream) { return ReadPointLists(stream); });
}

// --- points (".pts") ------------------------------------------------------------------------

void TMapDesignerMode::WritePoints(TDataStream& stream) const {
  for (const auto& kind : points_) {
    stream.WriteInt(static_cast<uint32_t>(kind.size()));
    for (const auto& point : kind) point->position->Write(stream);
  }
}

bool TMapDesignerMode::ReadPoints(TDataStream& stream) {
  ClearMapPoints();
  const int32_t kinds = stream.GetVersion() > kFourKindsAbove ? kPointKindCount : kOldPointKindCount;
  std::array<std::vector<TVector3>, kPointKindCount> read;
  for (int32_t kind = 0; kind < kinds; ++kind) {
    const auto count = static_cast<int32_t>(stream.ReadInt());
    if (stream.HasFailed() || count < 0 ||
        static_cast<std::size_t>(count) > stream.Remaining() / SavedPointBytes(stream)) {
      stream.SetFailed();
      return false;
    }
    for (int32_t i = 0; i < count; ++i) {
      const TVector3 point(stream);
      if (!IsFinite(point)) stream.SetFailed();
      read[static_cast<std::size_t>(kind)].push_back(point);
    }
  }
  if (stream.HasFailed()) return false;
  for (int32_t kind = 0; kind < kinds; ++kind) {
    for (const TVector3& point : read[static_cast<std::size_t>(kind)]) AppendMapPoint(kind, point);
  }
  return true;
}

bool TMapDesignerMode::LoadPoints(const std::string& fileName) {
  ClearMapPoints();
  return ReadFile(fileName, "The map points ", [this](TDataStream& stream) { return ReadPoints(stream); });
}

// --- areas (".vsn") -------------------------------------------------------------------------

bool TMapDesignerMode::LoadAreas(const std::string& fileName) {
  ResetAreas();
  return ReadFile(fileName, "The map areas ", [this](TDataStream& stream) { return areas_->Load(stream); });
}

// --- the whole set --------------------------------------------------------------------------

bool TMapDesignerMode::LoadMapSet(const std::string& name) {
  if (!SetDesignerName(name)) {
    Report("The map name \"" + name + "\" is not a plain file name.");
    return false;
  }
  TWorld& world = session_->GetWorld();
  unreadFiles_.clear();
  // A save cut short is finished, or its parts cleared, before the map reads.
  TMapFileSet::Recover(MapFilePath(""));
  if (!world.LoadMapFileKeepView(MapFilePath(".map"))) {
    Report("The map " + ShownPath(MapFilePath(".map")) + " could not be opened.");
    return false;
  }
  mapLoaded_ = true;
  bool whole = LoadPointLists(MapFilePath(".ara"));
  whole = LoadPoints(MapFilePath(".pts")) && whole;
  // The graph is read afresh from the opened map when it is next asked for.
  nodeGraph_.reset();
  nodeGraphAsked_ = false;
  linkStart_ = -1;
  whole = OpenNodeGraph() && whole;
  whole = LoadAreas(MapFilePath(".vsn")) && whole;
  return whole;
}

bool TMapDesignerMode::IsEmptiedFile(const std::string& extension) const {
  // A map whose last point, area or node was removed has no such file: an
  // old one left behind would bring them back when the map is next opened
  // or played. A file that could not be read is kept for whoever may mend it.
  const std::string path = MapFilePath(extension);
  return FileExists(path) && unreadFiles_.count(path) == 0;
}

bool TMapDesignerMode::SaveMap() {
  if (!IsPlainName(mapName_)) {
    Report("The map name \"" + mapName_ + "\" is not a plain file name.");
    return false;
  }
  CreateFolder(GetMapPath());
  TMapFileSet::Recover(MapFilePath(""));
  TMapFileSet set(MapFilePath(""));
  std::vector<std::string> failed;
  const auto written = [&](bool ok, const std::string& extension) {
    if (!ok) failed.push_back(ShownPath(MapFilePath(extension)));
  };
  const auto save = [&](TDataStream& stream, const std::string& extension) {
    written(stream.SaveToFile(set.Stage(extension)), extension);
  };
  const auto emptied = [&](const std::string& extension) {
    if (IsEmptiedFile(extension)) set.Remove(extension);
  };
  written(SaveMapFile(set.Stage(".map"), session_->GetWorld().GetMap(), kVersionTag), ".map");
  TDataStream lists(kVersionTag);
  WritePointLists(lists);
  save(lists, ".ara");
  bool anyPoint = false;
  for (const auto& kind : points_) anyPoint = anyPoint || !kind.empty();
  if (anyPoint) {
    TDataStream points(kVersionTag);
    WritePoints(points);
    save(points, ".pts");
  } else {
    emptied(".pts");
  }
  if (areas_->Count() > 0) {
    TDataStream areas(kVersionTag);
    areas_->Save(areas);
    save(areas, ".vsn");
  } else {
    emptied(".vsn");
  }
  // Nodes added here would be lost without their file; a map whose graph
  // was never opened keeps the file it has.
  if (nodeGraph_ != nullptr && nodeGraph_->NodeCount() > 0) {
    written(nodeGraph_->Save(set.Stage(".nde")), ".nde");
  } else if (nodeGraph_ != nullptr) {
    emptied(".nde");
  }
  if (!failed.empty()) {
    // The reason is read before the parts are removed.
    const std::string reason = LastSaveNoRoomReason();
    set.Discard();
    std::string files;
    for (std::size_t i = 0; i < failed.size(); ++i) {
      files += (i == 0 ? "" : i + 1 == failed.size() ? " and " : ", ") + failed[i];
    }
    Report((failed.size() == 1 ? "The map file " + files + " could not be written"
                               : "The map files " + files + " could not be written") +
           reason + "; the map's files are kept as they were.");
    return false;
  }
  std::vector<std::string> problems;
  if (!set.Commit(problems)) {
    for (const std::string& problem : problems) Report(problem);
    return false;
  }
  RememberSavedState();
  return true;
}

// --- what the files hold -----------------------------------------------------------------

std::string TMapDesignerMode::MarksFingerprint() const {
  TDataStream stream(kVersionTag);
  WriteMapBody(stream, session_->GetWorld().GetMap());
  WritePointLists(stream);
  WritePoints(stream);
  areas_->Save(stream);
  const std::vector<uint8_t>& body = stream.Body();
  return std::string(body.begin(), body.end());
}

std::string TMapDesignerMode::GraphFingerprint() const {
  if (nodeGraph_ == nullptr) return std::string();
  // The nodes and their links: the costs are worked out from the map.
  TDataStream stream(kVersionTag);
  for (int32_t node = 0; node < nodeGraph_->NodeCount(); ++node) {
    nodeGraph_->NodePosition(node).Write(stream);
    for (int32_t link = 0; link < nodeGraph_->ConnectionCount(node); ++link) {
      stream.WriteInt(static_cast<uint32_t>(nodeGraph_->ConnectionTarget(node, link)));
    }
    stream.WriteInt(0xFFFFFFFFu);
  }
  const std::vector<uint8_t>& body = stream.Body();
  return std::string(body.begin(), body.end());
}

void TMapDesignerMode::RememberSavedState() {
  savedMarks_ = MarksFingerprint();
  savedGraph_ = GraphFingerprint();
}
