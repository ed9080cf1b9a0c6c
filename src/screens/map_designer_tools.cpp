// The designer's terrain tools: painting, box fill with one tile or random
// variants of it, and box move.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/mouse.h"
#include "app/random.h"
#include "display/bounding_box.h"
#include "display/interface_cursor.h"
#include "display/visuals/visual.h"
#include "screens/map_designer_screen.h"
#include "sim/world.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/terrain_type.h"

namespace {

// A wall stands on the corner of its cell.
const TVector3 kWallOffset(-0.5f, -0.5f, 0.0f);

// Each axis is compared on its own with a strict limit, so 2.5 and 2.50005 count as the same
// place, while a wall at (2.5, 2.5) stays distinct from a tile standing at (3, 3).
bool SamePoint(const TVector3& a, const TVector3& b) {
  return std::fabs(a.x - b.x) < TMapDesignerScreen::kSamePoint && std::fabs(a.y - b.y) < TMapDesignerScreen::kSamePoint &&
         std::fabs(a.z - b.z) < TMapDesignerScreen::kSamePoint;
}

// The cast cuts towards zero: 3.7 gives cell 3, and -0.5, where the wall of cell 0 stands, gives 0
// rather than -1.
int32_t CellOf(float value) { return static_cast<int32_t>(value); }

// The objects of the point's cell standing at the point.
std::vector<TTerrainObject*> ObjectsAt(const TMap& map, const TVector3& point) {
  std::vector<TGameObject*> found;
  map.CollectAt(found, CellOf(point.x), CellOf(point.y));
  std::vector<TTerrainObject*> at;
  for (TGameObject* object : found) {
    if (object->IsMapTile() && SamePoint(object->Position(), point)) at.push_back(static_cast<TTerrainObject*>(object));
  }
  // The result is a list of its own, so PlaceTile and PaintAt can take objects off the map while
  // they walk it.
  return at;
}

// The cells of the box between the two points, whole numbers, low to high.
struct TCellBox {
  int32_t x0, y0, x1, y1;
};

TCellBox CellsBetween(const TVector3& a, const TVector3& b) {
  return {CellOf(std::min(a.x, b.x)), CellOf(std::min(a.y, b.y)), CellOf(std::max(a.x, b.x)),
          CellOf(std::max(a.y, b.y))};
}

bool IsRelease(int32_t event) { return event == TMouse::kLeftReleased; }

}  // namespace

// For a wall, cell point (3, 4) becomes (2.5, 3.5). ObjectsAt compares places, not just cells, so
// whoever looks for a wall has to shift the point in the same way first.
TVector3 TMapDesignerScreen::TilePoint(const TTerrainType& type, const TVector3& cellPoint) {
  return type.IsWall() ? Sum(cellPoint, kWallOffset) : cellPoint;
}

void TMapDesignerScreen::PlaceTile(TWorld& world, const TTerrainType& type, const TVector3& point) {
  TMap& map = world.GetMap();
  // Clearing the kind first keeps one tile of a kind at a place however often it is laid; tiles of
  // other kinds at the point stay.
  for (TTerrainObject* object : ObjectsAt(map, point)) {
    if (object->KindMatches(type)) map.Remove(object);
  }
  world.Add(std::make_unique<TTerrainObject>(type, point, 0.0f));
}

std::size_t TMapDesignerScreen::VariantDigit(const std::string& name) {
  // Digits above 3 are passed over: in "grass14" the 1 at index 5 is found, not the 4, and
  // Variants then tries "grass04" to "grass34".
  return name.find_last_of("0123");
}

std::vector<const TTerrainType*> TMapDesignerScreen::Variants(const TGameData& gameData, const std::string& name) {
  std::vector<const TTerrainType*> variants;
  const std::size_t digit = VariantDigit(name);
  if (digit == std::string::npos) {
    if (const TTerrainType* type = gameData.FindTerrainType(name)) variants.push_back(type);
    return variants;
  }
  for (const char c : {'0', '1', '2', '3'}) {
    std::string variant = name;
    variant[digit] = c;
    // Names the game data lacks are left out, so the list can hold fewer than four types or none,
    // and an index into it has to come from its size.
    if (const TTerrainType* type = gameData.FindTerrainType(variant)) variants.push_back(type);
  }
  return variants;
}

// --- the tool of the click ---------------------------------------------------------------

void TMapDesignerScreen::RunTool(const TVector3& point, int32_t event) {
  switch (tool_) {
    case kPaint:
      // A click that is over before the next frame was never seen held:
      // its release paints the cell all the same.
      if (event == TMouse::kLeftReleased || event == TMouse::kRightReleased) {
        PaintAt(point, event == TMouse::kRightReleased);
      }
      break;
    case kBoxFill:
      BoxFill(point, event, false);
      break;
    case kRandomFill:
      BoxFill(point, event, true);
      break;
    case kBoxMove:
      BoxMove(point, event);
      break;
    case kDeployBox:
      DeployBox(point, event);
      break;
    case kDeployBoxDrag:
      FinishDeployBox(point, event);
      break;
    case kAddNode:
    case kRemoveNode:
    case kLinkNodes:
    case kQueueNodes:
      NodeTool(point, event);
      break;
    case kRoutePreview:
      RoutePreview(point, event);
      break;
    case kRemoveArea:
    case kAddArea:
      AreaTool(point, event);
      break;
    case kPoints:
      PointTool(point, event);
      break;
    default:
      break;
  }
}

// --- painting ------------------------------------------------------------------------------

void TMapDesignerScreen::Paint() {
  const TMouse* mouse = GetMouse();
  if (!mouse->IsLeftButtonDown() && !mouse->IsRightButtonDown()) return;
  if (IsUnderMouse()) return;
  TInterfaceCursor* cursor = GetCursor();
  if (cursor == nullptr) return;
  PaintAt(cursor->UpdateSquare(), !mouse->IsLeftButtonDown());
}

void TMapDesignerScreen::PaintAt(TVector3 point, bool erase) {
  TWorld* world = ShownWorld();
  if (world == nullptr) return;
  // The unshifted cell is kept for changedCell_, since point may move to a wall's corner on the
  // next line.
  const TVector3 cell = point;
  if (preview_ != nullptr) point = TilePoint(preview_->GetType(), point);
  TMap& map = world->GetMap();
  if (!map.ContainsPoint(point)) return;
  if (!erase) {
    if (preview_ == nullptr) return;
    const std::vector<TTerrainObject*> at = ObjectsAt(map, point);
    // Held, the button paints every frame: a tile already there stays.
    const bool placed = std::any_of(at.begin(), at.end(), [this](const TTerrainObject* object) {
      return &object->GetType() == &preview_->GetType();
    });
    if (placed) return;
    PlaceTile(*world, preview_->GetType(), point);
    changedCell_ = cell;
    return;
  }
  for (TTerrainObject* object : ObjectsAt(map, point)) {
    // With a placement tile chosen, only its kind is erased, so wiping a wall spares what else
    // stands on that corner; without one, every map tile standing at the cell point goes.
    if (preview_ != nullptr && !object->KindMatches(preview_->GetType())) continue;
    map.Remove(object);
    changedCell_ = cell;
  }
}

// --- box fill ------------------------------------------------------------------------------

void TMapDesignerScreen::BoxFill(const TVector3& point, int32_t event, bool random) {
  if (!IsRelease(event) || preview_ == nullptr) return;
  TWorld* world = ShownWorld();
  if (world == nullptr) return;
  // The first release only stores a corner and the second fills, so a box takes two clicks;
  // dragStart_ being set is what tells them apart.
  if (dragStart_ == nullptr) {
    dragStart_ = std::make_unique<TVector3>(point);
    return;
  }
  dragEnd_ = std::make_unique<TVector3>(point);
  FillBox(*world, *dragStart_, *dragEnd_, random);
  DropBox();
}

void TMapDesignerScreen::FillBox(TWorld& world, const TVector3& a, const TVector3& b, bool random) {
  const TTerrainType& type = preview_->GetType();
  const std::vector<const TTerrainType*> variants =
      random ? Variants(world.GetGameData(), type.GetName()) : std::vector<const TTerrainType*>{&type};
  TMap& map = world.GetMap();
  const TCellBox cells = CellsBetween(a, b);
  for (int32_t x = cells.x0; x <= cells.x1; ++x) {
    for (int32_t y = cells.y0; y <= cells.y1; ++y) {
      const TVector3 cell(static_cast<float>(x), static_cast<float>(y), 0.0f);
      if (!map.ContainsPoint(cell)) continue;
      const TVector3 point = TilePoint(type, cell);
      // The variants are drawn in cell order, one per cell.
      const auto pick = variants.size() > 1
                            ? static_cast<std::size_t>(GetRandom()->Int(static_cast<int32_t>(variants.size()) - 1))
                            : 0u;
      // When the game data knows none of the variant names, the chosen type itself is laid. With a
      // single variant, pick stays 0 and no random number is drawn.
      PlaceTile(world, variants.empty() ? type : *variants[pick], point);
    }
  }
}

// --- box move ------------------------------------------------------------------------------

void TMapDesignerScreen::BoxMove(const TVector3& point, int32_t event) {
  if (!IsRelease(event)) return;
  TWorld* world = ShownWorld();
  if (world == nullptr) return;
  if (boxSelected_) {
    PlaceCollected(*world, point);
    return;
  }
  if (dragStart_ == nullptr) {
    dragStart_ = std::make_unique<TVector3>(point);
    return;
  }
  dragEnd_ = std::make_unique<TVector3>(point);
  CollectBox(*world, *dragStart_, *dragEnd_);
  DropBox();
}

void TMapDesignerScreen::CollectBox(TWorld& world, const TVector3& a, const TVector3& b) {
  collected_.clear();
  const TCellBox cells = CellsBetween(a, b);
  // Offsets count from the low corner whichever corner was clicked first, and PlaceCollected puts
  // that corner at the clicked point. For a box from (5, 7) to (2, 3), the tile at (4, 5) has
  // offset (2, 2) and lands on (12, 12) for a click at (10, 10).
  const TVector3 corner(static_cast<float>(cells.x0), static_cast<float>(cells.y0), 0.0f);
  std::vector<const TGameObject*> seen;
  for (int32_t x = cells.x0; x <= cells.x1; ++x) {
    for (int32_t y = cells.y0; y <= cells.y1; ++y) {
      std::vector<TGameObject*> found;
      world.GetMap().CollectAt(found, x, y);
      for (const TGameObject* object : found) {
        // A wall is filed in the four cells around its corner: once is enough.
        if (!object->IsMapTile() || std::find(seen.begin(), seen.end(), object) != seen.end()) continue;
        seen.push_back(object);
        const auto& tile = static_cast<const TTerrainObject&>(*object);
        // A wall on the box's low edge lies half a cell outside the corner, so its offset is
        // negative: at (1.5, 2.5) with corner (2, 3) it is (-0.5, -0.5).
        collected_.push_back({tile.GetTypeName(), tile.Position(), Difference(tile.Position(), corner)});
      }
    }
  }
  boxSelected_ = !collected_.empty();
}

void TMapDesignerScreen::PlaceCollected(TWorld& world, const TVector3& point) {
  TMap& map = world.GetMap();
  const TGameData& gameData = world.GetGameData();
  // Everything that moves leaves first, so that a box moved onto itself
  // does not take its own objects away before they move.
  struct TMove {
    // The pointers into collected_ hold because nothing is added to it or removed from it until
    // the second loop is done.
    TCollected* entry;
    const TTerrainType* type;
    TVector3 target;
  };
  std::vector<TMove> moves;
  for (TCollected& entry : collected_) {
    const TVector3 target = Sum(point, entry.offset);
    // A tile whose target falls off the map stays where it is and stays collected with its old
    // position, so a later click can still move it.
    if (!map.ContainsPoint(target)) continue;
    const std::vector<TTerrainObject*> at = ObjectsAt(map, entry.position);
    const auto found = std::find_if(at.begin(), at.end(), [&entry](const TTerrainObject* object) {
      return object->GetTypeName() == entry.typeName;
    });
    // Gone since it was collected: nothing to move.
    if (found == at.end()) continue;
    // The type is looked up before the removal, so an object whose type name is unknown stays on
    // the map.
    const TTerrainType* type = gameData.FindTerrainType(entry.typeName);
    if (type == nullptr) continue;
    map.Remove(*found);
    moves.push_back({&entry, type, target});
  }
  for (TMove& move : moves) {
    PlaceTile(world, *move.type, move.target);
    // The entry follows its tile, so the next click finds it at the new place; the offset stays
    // the same, still counted from the box's corner.
    move.entry->position = move.target;
  }
}
