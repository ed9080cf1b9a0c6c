// The spatial questions of the map: cells, points, places and steps.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "world/map.h"
#include "world/step_cache.h"
#include "world/terrain_type.h"

namespace {

// Top objects are looked for this near the point.
constexpr float kTopObjectReach = 0.5001f;
// Beyond this no float names a distinct cell of any map.
constexpr float kCoordinateLimit = 1.0e6f;
constexpr int32_t kFarOutside = -(1 << 30);

// Appends the objects that `out` does not hold yet. The few cells around a
// point hold a handful of objects: those are looked up in `out` itself, and
// only a longer collection is indexed.
class TUniqueAppender {
 public:
  explicit TUniqueAppender(std::vector<TGameObject*>& out) : out_(out) {}
  void Append(const std::vector<TTerrainObject*>& objects) {
    for (TTerrainObject* object : objects) {
      if (!Holds(object)) Keep(object);
    }
  }

 private:
  static constexpr std::size_t kLinearLimit = 48;

  bool Holds(const TGameObject* object) {
    if (!indexed_) {
      if (out_.size() <= kLinearLimit) return std::find(out_.begin(), out_.end(), object) != out_.end();
      seen_.insert(out_.begin(), out_.end());
      indexed_ = true;
    }
    return seen_.count(object) != 0;
  }
  void Keep(TTerrainObject* object) {
    out_.push_back(object);
    if (indexed_) seen_.insert(object);
  }

  std::vector<TGameObject*>& out_;
  std::unordered_set<const TGameObject*> seen_;
  bool indexed_ = false;
};

bool Blocks(const TTerrainObject& object) { return object.MovementType() != kTerrainMovementEmpty; }

// A unit may stand in an open doorway.
bool PassesOpenDoor(const TTerrainObject& object) { return object.IsDoor() && object.IsOpen(); }

bool Touches(TTerrainObject& object, TCompoundVolume& volume) { return object.GetLofVolume().AnyIntersects(volume); }

std::vector<TTerrainObject*> AsTiles(const std::vector<TGameObject*>& objects) {
  std::vector<TTerrainObject*> tiles;
  tiles.reserve(objects.size());
  for (TGameObject* object : objects) tiles.push_back(static_cast<TTerrainObject*>(object));
  return tiles;
}

// The k-th of the three places a step is tested at (the third its end).
TVector3 StepPlace(const TVector3& from, const TVector3& to, int k) {
  const auto step = static_cast<float>(k);
  return TVector3(from.x + step * (to.x - from.x) / 3.0f, from.y + step * (to.y - from.y) / 3.0f,
                  from.z + step * (to.z - from.z) / 3.0f);
}

}  // namespace

// --- cells ---------------------------------------------------------------------

int32_t TMap::PlacementCoordinate(float value) {
  if (!(std::fabs(value) < kCoordinateLimit)) return kFarOutside;
  return static_cast<int32_t>(value);
}

int32_t TMap::LookupCoordinate(float value) {
  if (!(std::fabs(value) < kCoordinateLimit)) return kFarOutside;
  return static_cast<int32_t>(std::round(value));
}


bool TMap::ContainsPoint(const TVector3& point) const {
  return point.x >= 0.0f && point.x < static_cast<float>(width_) && point.y >= 0.0f &&
         point.y < static_cast<float>(height_);
}

TMap::TCell* TMap::MutableCell(int32_t cx, int32_t cy) {
  if (!IsInside(cx, cy)) return nullptr;
  return &grid_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(cx)];
}

const TMap::TCell& TMap::EmptyCell() {
  static const TCell kEmpty;
  return kEmpty;
}

void TMap::CollectAt(std::vector<TGameObject*>& out, int32_t cx, int32_t cy) const {
  TUniqueAppender(out).Append(CellAt(cx, cy));
}

// --- collections -------------------------------------------------------------

void TMap::CollectInArea(std::vector<TGameObject*>& out, const TBoundingBox& box) const {
  const TVector3& min = box.Min();
  const TVector3& max = box.Max();
  if (!std::isfinite(min.x) || !std::isfinite(min.y) || !std::isfinite(max.x) || !std::isfinite(max.y)) return;
  // The walk keeps the box's own grid of whole steps from its min corner. Steps
  // that only reach cells outside the map are left out, and every layer in z
  // reaches the same cells as the first, so the walk keeps one layer.
  const auto skipTo = [](float from, float limit) {
    return from < limit ? from + std::floor(limit - from) : from;
  };
  TVector3 first(skipTo(min.x, -2.0f), skipTo(min.y, -2.0f), min.z);
  TVector3 last(std::min(max.x, static_cast<float>(width_) + 1.0f), std::min(max.y, static_cast<float>(height_) + 1.0f),
                min.z);
  if (first.x > last.x || first.y > last.y) return;
  TBoundingBox walk(first, last);
  walk.SetSpacing(10000.0f);
  TUniqueAppender appender(out);
  while (const TVector3* point = walk.NextGridPoint()) {
    appender.Append(CellAt(PlacementCoordinate(point->x + 0.5f), PlacementCoordinate(point->y + 0.5f)));
  }
}

void TMap::CollectWithinRadius(std::vector<TGameObject*>& out, const TVector3& centre, float r) const {
  if (!std::isfinite(r)) return;
  // Cells outside the grid hold nothing: the loops keep within it.
  const TCellRange cells = CellsWithin(centre, r);
  TUniqueAppender appender(out);
  for (int32_t cy = cells.yFrom; cy <= cells.yTo; ++cy) {
    for (int32_t cx = cells.xFrom; cx <= cells.xTo; ++cx) appender.Append(CellAt(cx, cy));
  }
}

TMap::TCellRange TMap::CellsWithin(const TVector3& centre, float r) const {
  return {std::max(PlacementCoordinate(centre.x - r), 0), std::min(PlacementCoordinate(centre.x + r + 0.5f), width_ - 1),
          std::max(PlacementCoordinate(centre.y - r), 0), std::min(PlacementCoordinate(centre.y + r + 0.5f), height_ - 1)};
}

// --- points --------------------------------------------------------------------

TTerrainObject* TMap::ObjectAtPoint(const TVector3& point) const {
  for (TTerrainObject* object : CellAt(LookupCoordinate(point.x), LookupCoordinate(point.y))) {
    if (object->IsGround()) return object;
  }
  return nullptr;
}

TTerrainObject* TMap::TopObjectAt(const TVector3& point) const {
  const TCell& cell = CellAt(LookupCoordinate(point.x), LookupCoordinate(point.y));
  for (auto it = cell.rbegin(); it != cell.rend(); ++it) {
    if (!(*it)->IsGround() && (*it)->Position().DistanceTo(point) < kTopObjectReach) return *it;
  }
  return ObjectAtPoint(point);
}

const std::vector<TTerrainObject*>& TMap::GroundOfCells() {
  const std::size_t cells = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (groundOfCellsKnown_ && groundOfCellsAt_ == gridChanges_ && groundOfCells_.size() == cells) {
    return groundOfCells_;
  }
  groundOfCells_.assign(cells, nullptr);
  for (std::size_t i = 0; i < cells && i < grid_.size(); ++i) {
    for (TTerrainObject* object : grid_[i]) {
      if (object->IsGround()) {
        groundOfCells_[i] = object;
        break;
      }
    }
  }
  groundOfCellsAt_ = gridChanges_;
  groundOfCellsKnown_ = true;
  return groundOfCells_;
}

void TMap::SetFlagAround(const TVector3& point, int32_t flag) {
  // A flag index below zero names no flag: setting it changes nothing.
  if (flag < 0) return;
  const std::vector<TTerrainObject*>& grounds = GroundOfCells();
  // The cells of the span outside the map are passed over: the span is cut
  // to the map, and the cells within it are visited as before, row by row.
  const int32_t yFrom = std::max(PlacementCoordinate(point.y - 0.5f), 0);
  const int32_t yTo = std::min(PlacementCoordinate(point.y + 0.5f), height_ - 1);
  const int32_t xFrom = std::max(PlacementCoordinate(point.x - 0.5f), 0);
  const int32_t xTo = std::min(PlacementCoordinate(point.x + 0.5f), width_ - 1);
  const auto bit = static_cast<std::size_t>(flag);
  for (int32_t cy = yFrom; cy <= yTo; ++cy) {
    const std::size_t row = static_cast<std::size_t>(cy) * static_cast<std::size_t>(width_);
    for (int32_t cx = xFrom; cx <= xTo; ++cx) {
      // A ground tile is a plain terrain object: its flag is set as
      // TGameObject::SetFlag sets it.
      if (TTerrainObject* ground = grounds[row + static_cast<std::size_t>(cx)]) ground->GetFlagSet().Set(bit, true);
    }
  }
}

TVector3 TMap::ClampToMap(const TVector3& point) const {
  TVector3 clamped = point;
  clamped.x = std::clamp(clamped.x, 0.0f, static_cast<float>(width_ - 1));
  clamped.y = std::clamp(clamped.y, 0.0f, static_cast<float>(height_ - 1));
  return clamped;
}

void TMap::ResetTileFlags() {
  // Passes that remember which tiles are seen must look again.
  ++gridChanges_;
  for (int32_t i = 0; i < Count(); ++i) {
    TGameObject* object = GetAt(i);
    TBitSet cleared = object->GetCurrentFlags();
    cleared.SetAll(false);
    object->AssignFlags(cleared);
  }
}

// --- places and steps --------------------------------------------------------

template <class TPassOver>
bool TMap::PlaceFree(const TVector3& point, TCompoundVolume& volume, TPassOver passOver,
                     const TTerrainObject** blocker) const {
  if (!ContainsPoint(point)) return false;
  const TTerrainObject* ground = ObjectAtPoint(point);
  if (ground == nullptr) return false;
  if (Blocks(*ground)) {
    if (blocker != nullptr) *blocker = ground;
    return false;
  }
  const TVector3 place = point;
  TVolumeAt placed(volume, &place);
  // The cells within a unit of the point, as CollectWithinRadius walks them,
  // each object tested once where the walk first meets it. Only walls stand
  // in more than one cell, so only they need remembering.
  thread_local std::vector<const TTerrainObject*> testedWalls;
  testedWalls.clear();
  constexpr float kReach = 1.0f;
  const TCellRange cells = CellsWithin(point, kReach);
  for (int32_t cy = cells.yFrom; cy <= cells.yTo; ++cy) {
    for (int32_t cx = cells.xFrom; cx <= cells.xTo; ++cx) {
      for (TTerrainObject* object : CellAt(cx, cy)) {
        if (object->IsWall()) {
          if (std::find(testedWalls.begin(), testedWalls.end(), object) != testedWalls.end()) continue;
          testedWalls.push_back(object);
        }
        if (Blocks(*object) && !passOver(*object) && Touches(*object, volume)) {
          if (blocker != nullptr) *blocker = object;
          return false;
        }
      }
    }
  }
  return true;
}

bool TMap::IsPlaceFree(const TVector3& point, TCompoundVolume& volume) const {
  return PlaceFree(point, volume, PassesOpenDoor);
}

const TTerrainObject* TMap::PlaceBlocker(const TVector3& point, TCompoundVolume& volume) const {
  const TTerrainObject* blocker = nullptr;
  PlaceFree(point, volume, PassesOpenDoor, &blocker);
  return blocker;
}

bool TMap::IsPlaceFreeFor(const TVector3& point, TCompoundVolume& volume, const std::string& access) const {
  return PlaceFree(point, volume, [&access](const TTerrainObject& object) { return object.DoorTypeIs(access); });
}

bool TMap::CanStep(const TVector3& from, const TVector3& to, TCompoundVolume& volume, const std::string& access,
                   const TVector3* via) const {
  if (!stepMemory_) return ComputeStep(from, to, volume, access, via);
  if (stepCache_ == nullptr) stepCache_ = std::make_unique<TStepCache>();
  TStepCache& cache = *stepCache_;
  if (!cache.Find(from, to, volume, access, via, width_, height_, gridChanges_)) {
    return ComputeStep(from, to, volume, access, via);
  }
  if (cache.Answer() == TStepCache::EAnswer::kUnknown) cache.Remember(ComputeStep(from, to, volume, access, via));
  return cache.Answer() == TStepCache::EAnswer::kFree;
}

void TMap::SetStepMemory(bool on) {
  stepMemory_ = on;
  stepCache_.reset();
}

template <class TPasses>
bool TMap::IsGroundPassable(const TVector3& from, const TVector3& to, const TVector3* via, TPasses passes) const {
  // Ground a unit may not stand on (a pit) has no shape to touch, yet the
  // place test refuses every step onto it: a route over it would leave the
  // walker turning on the spot before it for ever. The ground the mover
  // starts on, or passes through, does not hold it back: it must be able to
  // walk off it.
  const TTerrainObject* start = ObjectAtPoint(from);
  const TTerrainObject* through = via != nullptr ? ObjectAtPoint(*via) : nullptr;
  for (int k = 1; k <= 3; ++k) {
    const TTerrainObject* ground = ObjectAtPoint(StepPlace(from, to, k));
    if (ground == nullptr || ground == start || ground == through || !Blocks(*ground)) continue;
    if (!passes(*ground)) return false;
  }
  return true;
}

bool TMap::ComputeStep(const TVector3& from, const TVector3& to, TCompoundVolume& volume, const std::string& access,
                       const TVector3* via) const {
  // Route searches ask this for every step they weigh: the blocking tiles
  // are gathered into buffers kept from call to call, and the answer, which
  // does not depend on their order, is the same as over a fresh collection.
  struct TScratch {
    std::vector<TTerrainObject*> blockers;
    std::vector<TShapeBox> boxes;
    std::vector<uint8_t> ignored;
    // Whether a door of the type lets the mover through, per terrain type
    // met in this call (a map has few; the test compares names).
    std::vector<std::pair<const TTerrainType*, bool>> passable;
  };
  thread_local TScratch kept;
  TScratch& scratch = kept;
  std::vector<TTerrainObject*>& blockers = scratch.blockers;
  std::vector<TShapeBox>& boxes = scratch.boxes;
  blockers.clear();
  boxes.clear();
  scratch.passable.clear();
  const auto passes = [&scratch, &access](const TTerrainObject& object) {
    const TTerrainType* type = &object.GetType();
    for (const auto& [known, result] : scratch.passable) {
      if (known == type) return result;
    }
    const bool result = object.DoorTypeIs(access);
    scratch.passable.emplace_back(type, result);
    return result;
  };
  // The mover's box at each place the step is tested at, and around all
  // three: a blocker whose box lies well apart from that never touches the
  // mover on the way, so it cannot hold the step back whether it is
  // ignored or not.
  if (!IsGroundPassable(from, to, via, passes)) return false;
  const TShapeBox mover = TShapeBox::Of(volume, true);
  std::array<TShapeBox, 4> moverAt;
  for (int k = 1; k <= 3; ++k) moverAt[static_cast<std::size_t>(k)] = mover.PlacedAt(StepPlace(from, to, k));
  const TShapeBox onTheWay = moverAt[1].With(moverAt[2]).With(moverAt[3]);
  // A door the mover may pass never holds it back, wherever it stands. A
  // wall stands in several cells, so it may be met again; every other tile
  // is met in one cell only, and no cell is looked at twice.
  const auto keep = [&](TTerrainObject* object, bool wall, const TShapeBox& box) {
    // A shape that is the mover's own moves with it: it has no box of its own.
    const TShapeBox own = &object->GetLofVolume() != &volume ? box : TShapeBox();
    if (own.IsApartFrom(onTheWay) || passes(*object)) return;
    if (wall && std::find(blockers.begin(), blockers.end(), object) != blockers.end()) return;
    blockers.push_back(object);
    boxes.push_back(own);
  };
  const TBlockingCells* index = stepCache_ != nullptr ? &stepCache_->BlockingCellsOf(*this) : nullptr;
  const auto collectCell = [this, index, &keep, &onTheWay](int32_t cx, int32_t cy) {
    if (index != nullptr) {
      // A tile's own shape, should it be the mover's, stands where the mover
      // starts: it touches the mover there and never holds it back, so a
      // cell that lies well apart from the way holds nothing that does.
      if (index->CellBox(cx, cy).IsApartFrom(onTheWay)) return;
      for (const TBlockingCells::TEntry& entry : index->Cell(cx, cy)) {
        keep(entry.tile, entry.wall, TBlockingCells::WorldBox(entry));
      }
      return;
    }
    for (TTerrainObject* object : CellAt(cx, cy)) {
      if (Blocks(*object)) keep(object, object->IsWall(), TShapeBox::Of(object->GetLofVolume(), false));
    }
  };
  const float reach = volume.MaxGroundRadius() + 1.0f;
  const float fromReach = from.DistanceTo(to) + reach;
  const bool fromCells = std::isfinite(fromReach);
  const TCellRange near = fromCells ? CellsWithin(from, fromReach) : TCellRange{0, -1, 0, -1};
  const auto inNear = [&near](int32_t cx, int32_t cy) {
    return cx >= near.xFrom && cx <= near.xTo && cy >= near.yFrom && cy <= near.yTo;
  };
  // The columns and rows at the ends of a range that lie well apart from
  // the way hold nothing to collect.
  const auto narrowed = [index, &onTheWay](TCellRange range) {
    if (index != nullptr) index->Narrow(onTheWay, range.xFrom, range.xTo, range.yFrom, range.yTo);
    return range;
  };
  const TCellRange scan = narrowed(near);
  for (int32_t cy = scan.yFrom; cy <= scan.yTo; ++cy) {
    for (int32_t cx = scan.xFrom; cx <= scan.xTo; ++cx) collectCell(cx, cy);
  }
  if (via != nullptr && std::isfinite(reach)) {
    const TCellRange around = narrowed(CellsWithin(*via, reach));
    for (int32_t cy = around.yFrom; cy <= around.yTo; ++cy) {
      for (int32_t cx = around.xFrom; cx <= around.xTo; ++cx) {
        if (!inNear(cx, cy)) collectCell(cx, cy);
      }
    }
  }
  if (blockers.empty()) return true;

  TShapeBox moverBox;
  const auto touches = [&](std::size_t i) {
    return !boxes[i].IsApartFrom(moverBox) && Touches(*blockers[i], volume);
  };
  TVector3 place = from;
  TVolumeAt placed(volume, &place);
  moverBox = mover.PlacedAt(place);
  // What the mover already stands in cannot hold it back: it must be able
  // to walk out of it.
  std::vector<uint8_t>& ignored = scratch.ignored;
  ignored.assign(blockers.size(), 0);
  for (std::size_t i = 0; i < blockers.size(); ++i) ignored[i] = touches(i) ? 1 : 0;
  if (via != nullptr) {
    place = *via;
    moverBox = mover.PlacedAt(place);
    for (std::size_t i = 0; i < blockers.size(); ++i) {
      if (ignored[i] == 0 && touches(i)) ignored[i] = 1;
    }
  }

  for (int k = 1; k <= 3; ++k) {
    place = StepPlace(from, to, k);
    moverBox = moverAt[static_cast<std::size_t>(k)];
    for (std::size_t i = 0; i < blockers.size(); ++i) {
      if (ignored[i] == 0 && touches(i)) return false;
    }
  }
  return true;
}

namespace {

constexpr std::string_view kForceFieldMaterial = "forceField";

}  // namespace

bool TMap::HasForceFields() const {
  if (forceFieldsKnown_ && forceFieldsAt_ == gridChanges_) return hasForceFields_;
  hasForceFields_ = false;
  for (const auto& child : Tiles()) {
    const auto* tile = static_cast<const TTerrainObject*>(child.get());
    if (tile != nullptr && tile->GetType().GetMaterial() == kForceFieldMaterial) {
      hasForceFields_ = true;
      break;
    }
  }
  forceFieldsAt_ = gridChanges_;
  forceFieldsKnown_ = true;
  return hasForceFields_;
}

bool TMap::ForceFieldTest(TCompoundVolume& volume) const {
  // Most maps have none: then no volume touches one.
  if (!HasForceFields()) return false;
  TVector3 centre;
  volume.Centre(centre);
  const float r = volume.MaxGroundRadius();
  const TBoundingBox area(TVector3(centre.x - r, centre.y - r, centre.z - r),
                          TVector3(centre.x + r, centre.y + r, centre.z + r));
  std::vector<TGameObject*> near;
  CollectInArea(near, area);
  for (TTerrainObject* object : AsTiles(near)) {
    // The type's material is what ActionName gives, without a copy.
    if (object->GetType().GetMaterial() == kForceFieldMaterial && Touches(*object, volume)) return true;
  }
  return false;
}
