#include "screens/map_designer_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/key_map.h"
#include "app/mouse.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "display/mapview/lighting_grid.h"
#include "display/visuals/visual.h"
#include "screens/map_picking.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/map_designer_mode.h"
#include "sim/world.h"
#include "ui/text_widgets.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/sides.h"
#include "world/terrain_object.h"
#include "world/terrain_type.h"

const char* const TMapDesignerScreen::kScreenName = "Map Designer";

namespace {

// The light the designer works under: bright enough to see every tile.
constexpr float kLightIntensity = 1.0f;

// The interface texts of the tools' names, by tool.
constexpr int32_t kFirstToolText = 1290;

void ShowText(TWidget* widget, const std::string& text) {
  auto* shown = dynamic_cast<TText*>(widget);
  if (shown != nullptr && shown->GetText() != text) shown->SetText(text);
}

bool SameCell(const TVector3& a, const TVector3& b) {
  return static_cast<int32_t>(std::floor(a.x)) == static_cast<int32_t>(std::floor(b.x)) &&
         static_cast<int32_t>(std::floor(a.y)) == static_cast<int32_t>(std::floor(b.y));
}

TVector3 ClampedToMap(const TMap& map, const TVector3& point) {
  const auto last = [](int32_t size) { return static_cast<float>(std::max(size - 1, 0)); };
  return TVector3(std::clamp(point.x, 0.0f, last(map.GetWidth())), std::clamp(point.y, 0.0f, last(map.GetHeight())),
                  point.z);
}

}  // namespace

// --- the palette -----------------------------------------------------------------

TPlacementPalette::TPlacementPalette(const TGameData& gameData, const std::string& typeWord) {
  for (int32_t i = 0; i < gameData.GetTerrainTypeCount(); ++i) {
    const TTerrainType* type = gameData.GetTerrainType(i);
    // A door is laid closed: the states it passes through when it opens are
    // the game's to set, never the designer's.
    const bool passingDoorState = type != nullptr && type->IsDoorState() && !type->IsClosed();
    if (type == nullptr || type->TypeWord() != typeWord || passingDoorState) continue;
    indices_.push_back(i);
  }
}

int32_t TPlacementPalette::TableIndexAt(int32_t n) const { return n >= 0 && n < Count() ? indices_[n] : -1; }

int32_t TPlacementPalette::PlaceOf(int32_t tableIndex) const {
  const auto found = std::find(indices_.begin(), indices_.end(), tableIndex);
  return found == indices_.end() ? -1 : static_cast<int32_t>(found - indices_.begin());
}

int32_t TPlacementPalette::Step(int32_t tableIndex, int32_t delta) const {
  if (indices_.empty()) return -1;
  const int32_t from = std::max(PlaceOf(tableIndex), 0);
  // Both ends hold: a step past either stops at the last tile there.
  return indices_[std::clamp(from + delta, 0, Count() - 1)];
}

// --- the screen ----------------------------------------------------------------------

TMapDesignerScreen::TMapDesignerScreen()
    : TMapViewScreen(kScreenName, kLoadLater), modeSerial_(TGame::Instance()->GetModeSerial()) {
  light_ = TLight::Following(cursorPoint_, kLightIntensity);
  if (TMapView::Exists()) TMapView::Instance()->AddLight(light_.get());
  LoadOwnSection();
}

TMapDesignerScreen::~TMapDesignerScreen() {
  if (TMapView::Exists()) TMapView::Instance()->RemoveLight(light_.get());
}

void TMapDesignerScreen::OnShown() {
  TMapViewScreen::OnShown();
  // The tiles of the placement type are offered from the start: the strip
  // shows that type as chosen already.
  if (placementIndex_ < 0) SetPlacementType(placementType_);
}

bool TMapDesignerScreen::HoldsOwnMode() {
  if (TGame::Instance()->GetModeSerial() == modeSerial_) return true;
  // The mode, and the terrain types the preview stands for, went with a
  // mode switch before the screens switched.
  preview_.reset();
  placementIndex_ = -1;
  DropBox();
  return false;
}

TMapDesignerMode* TMapDesignerScreen::Mode() {
  return dynamic_cast<TMapDesignerMode*>(TGame::Instance()->GetCurrentMode());
}

TWorld* TMapDesignerScreen::ShownWorld() {
  TBattleSession* session = GetShownSession();
  return session != nullptr ? &session->GetWorld() : nullptr;
}

void TMapDesignerScreen::SetTool(int32_t tool) {
  if (tool < 0 || tool >= kToolCount || tool == tool_) return;
  ChangeTool(tool);
}

void TMapDesignerScreen::ChangeTool(int32_t tool) {
  tool_ = tool;
  DropBox();
  // The next box move starts with a box of its own.
  if (tool != kBoxMove) {
    collected_.clear();
    boxSelected_ = false;
  }
}

void TMapDesignerScreen::DropBox() {
  dragStart_.reset();
  dragEnd_.reset();
}

// --- the placement tile ------------------------------------------------------------------

const TTerrainType* TMapDesignerScreen::PlacementType() const {
  const TWorld* world = ShownWorld();
  return world != nullptr ? world->GetGameData().GetTerrainType(placementIndex_) : nullptr;
}

void TMapDesignerScreen::RebuildPreview() {
  const TTerrainType* type = PlacementType();
  preview_ = type != nullptr ? std::make_unique<TTerrainObject>(*type) : nullptr;
}

void TMapDesignerScreen::StepPlacementTile(int32_t delta) {
  const TWorld* world = ShownWorld();
  if (world == nullptr) return;
  const int32_t index = TPlacementPalette(world->GetGameData(), placementType_).Step(placementIndex_, delta);
  if (index < 0 || index == placementIndex_) return;
  placementIndex_ = index;
  RebuildPreview();
}

std::string TMapDesignerScreen::SelectedTile(int32_t n) {
  const TWorld* world = ShownWorld();
  if (world == nullptr || world->GetGameData().GetTerrainTypeCount() == 0) return "Null";
  const TGameData& gameData = world->GetGameData();
  const TTerrainType* type = gameData.GetTerrainType(TPlacementPalette(gameData, placementType_).TableIndexAt(n));
  return type != nullptr ? type->GetName() + "|Terrain" : "Null";
}

int32_t TMapDesignerScreen::SetPlacementTile(int32_t n) {
  const TWorld* world = ShownWorld();
  if (world == nullptr) return 0;
  const int32_t index = TPlacementPalette(world->GetGameData(), placementType_).TableIndexAt(n);
  if (index < 0) return 0;
  placementIndex_ = index;
  RebuildPreview();
  return 0;
}

int32_t TMapDesignerScreen::SetPlacementType(const std::string& word) {
  placementType_ = word;
  const TWorld* world = ShownWorld();
  if (world == nullptr) return 0;
  const TGameData& gameData = world->GetGameData();
  for (int32_t i = std::max(searchStart_, 0); i < gameData.GetTerrainTypeCount(); ++i) {
    if (gameData.GetTerrainType(i)->TypeWord() == word) {
      placementIndex_ = i;
      RebuildPreview();
      break;
    }
  }
  return 0;
}

bool TMapDesignerScreen::GetPlacementType(const std::string& word) { return placementType_ == word; }

std::string TMapDesignerScreen::GetPosition() {
  // Over the strips the pointer stands on no cell: the last one it left
  // would read as the place of the strip.
  if (IsUnderMouse()) return std::string();
  // Beyond the map's edge the pointer stands on no cell the map has.
  const TWorld* world = ShownWorld();
  if (world == nullptr || !world->GetMap().ContainsPoint(cursorPoint_)) return std::string();
  return "X = " + std::to_string(static_cast<int32_t>(cursorPoint_.x)) +
         ", Y = " + std::to_string(static_cast<int32_t>(cursorPoint_.y));
}

std::string TMapDesignerScreen::ToolText() const {
  std::string text = GetStringTable()->Translate("@" + std::to_string(kFirstToolText + tool_));
  if (tool_ == kDeployBox || tool_ == kDeployBoxDrag) text += " " + std::to_string(currentSide_ + 1);
  if (tool_ == kPoints) text += " " + std::string(TMapDesignerMode::kPointKindNames[static_cast<std::size_t>(pointKind_)]);
  return text;
}

std::string TMapDesignerScreen::SideText() const {
  // Sides are counted from one, as the players count them.
  std::string text = ReplaceAll(GetStringTable()->Translate("@2977"), "%d", std::to_string(currentSide_ + 1));
  return ReplaceAll(text, "%c", TMapDesignerMode::SideColourText(currentSide_));
}

std::string TMapDesignerScreen::TileText() const {
  const TTerrainType* type = PlacementType();
  if (type == nullptr) return "none";
  // The tile's place in the list shows which way the keys step and that a
  // step past either end stays there.
  const TWorld* world = ShownWorld();
  const TPlacementPalette palette(world->GetGameData(), placementType_);
  const int32_t place = palette.PlaceOf(placementIndex_);
  if (place < 0) return type->GetShownName();
  return type->GetShownName() + " (" + std::to_string(place + 1) + "/" + std::to_string(palette.Count()) + ")";
}

// --- keys ----------------------------------------------------------------------------------

void TMapDesignerScreen::HandleKeys() {
  TMapViewScreen::HandleKeys();
  if (!HoldsOwnMode()) return;
  if (IsKeyReleased("Q")) StepPlacementTile(-kTileStep);
  if (IsKeyReleased("A")) StepPlacementTile(kTileStep);
  // Steps of four skip tiles: these reach every tile of the list.
  if (IsKeyReleased("W")) StepPlacementTile(-1);
  if (IsKeyReleased("S")) StepPlacementTile(1);
  HandleToolKeys();
  if (tool_ == kDeployBoxDrag && !IsKeyDown("D")) {
    // A key without "D" held while a deployment box is being drawn gives
    // the box up. Nothing is removed: the boxes that stand were never
    // pointed at.
    ChangeTool(heldFrom_);
  }
  if (IsKeyReleased("T")) {
    ++currentSide_;
    if (currentSide_ >= TSides::Instance()->GetSideCount()) currentSide_ = 0;
  }
  if (IsKeyReleased("G")) PickTileUnderMouse();
  if (IsKeyReleased("L")) {
    lightingOn_ = !lightingOn_;
    if (TMapView::Exists()) TMapView::Instance()->SetLighting(lightingOn_);
  }
  HandleMarkKeys();
}

bool TMapDesignerScreen::IsHeldTool(int32_t tool) {
  return tool == kBoxFill || tool == kRandomFill || tool == kBoxMove || tool == kDeployBox || tool == kDeployBoxDrag;
}

void TMapDesignerScreen::SelectHeldTool(const char* key, int32_t tool) {
  if (IsKeyDown(key)) {
    // The key pressed last decides among several held; a held key repeats,
    // and its own tool (with the box it is drawing) stays as it is.
    const bool pressedNow = GetKeyMap()->GetLastKey().GetName() == key;
    const bool own = tool_ == tool || (tool == kDeployBox && tool_ == kDeployBoxDrag);
    if (!pressedNow || own) return;
    // One held key after another: the first one's tool is not given back.
    if (!IsHeldTool(tool_)) heldFrom_ = tool_;
    ChangeTool(tool);
  } else if (IsKeyReleased(key) && tool_ == tool) {
    ChangeTool(heldFrom_);
  }
}

void TMapDesignerScreen::HandleToolKeys() {
  SelectHeldTool("F", kBoxFill);
  SelectHeldTool("R", kRandomFill);
  SelectHeldTool("C", kBoxMove);
  SelectHeldTool("D", kDeployBox);
}

void TMapDesignerScreen::HandleMarkKeys() {
  if (IsKeyReleased("space")) SetTool(kPaint);
  if (IsKeyReleased("N")) {
    // The node tools in turn.
    SetTool(tool_ >= kAddNode && tool_ < kQueueNodes ? tool_ + 1 : kAddNode);
  }
  if (IsKeyReleased("Y")) SetTool(kRoutePreview);
  if (IsKeyReleased("V")) SetTool(kAddArea);
  if (IsKeyReleased("X")) SetTool(kRemoveArea);
  if (IsKeyReleased("P")) {
    if (tool_ == kPoints) {
      pointKind_ = (pointKind_ + 1) % TMapDesignerMode::kPointKindCount;
    } else {
      SetTool(kPoints);
    }
  }
}

void TMapDesignerScreen::PickTileUnderMouse() {
  TWorld* world = ShownWorld();
  if (world == nullptr) return;
  TMapPointPicker picker;
  picker.MousePoint();
  auto* picked = dynamic_cast<TTerrainObject*>(picker.PickObject(world->GetMap()));
  if (picked == nullptr) return;
  const int32_t index = world->GetGameData().TerrainTypeIndex(picked->GetTypeName());
  if (world->GetGameData().GetTerrainType(index) != &picked->GetType()) return;
  placementIndex_ = index;
  placementType_ = picked->GetType().TypeWord();
  RebuildPreview();
}

// --- the frame ------------------------------------------------------------------------------

bool TMapDesignerScreen::ShowsPreview() {
  if (preview_ == nullptr || (tool_ != kPaint && tool_ != kBoxFill && tool_ != kRandomFill)) return false;
  if (changedCell_ || IsUnderMouse()) return false;
  const TWorld* world = ShownWorld();
  return world != nullptr && world->GetMap().ContainsPoint(TilePoint(preview_->GetType(), cursorPoint_));
}

void TMapDesignerScreen::Update() {
  TNode::Update();
  if (!HoldsOwnMode()) return;
  const int32_t wheel = GetMouse()->GetWheelDelta();
  if (IsKeyDown("Z")) {
    if (wheel > 0) ZoomIn();
    if (wheel < 0) ZoomOut();
  } else if (wheel != 0) {
    StepPlacementTile(wheel > 0 ? kTileStep : -kTileStep);
  }
  if (IsUnderMouse()) return;
  TInterfaceCursor* cursor = GetCursor();
  TWorld* world = ShownWorld();
  if (cursor == nullptr || world == nullptr) return;
  TVector3 point = cursor->UpdateSquare();
  const TMap& map = world->GetMap();
  // A box dragged out over the map's edge ends at the edge's cells: the
  // release must not be lost with the box the player was drawing.
  if (tool_ == kDeployBoxDrag && !map.ContainsPoint(point)) point = ClampedToMap(map, point);
  if (!map.ContainsPoint(point)) return;
  RunTool(point, GetMouse()->GetEventCode());
}

void TMapDesignerScreen::Think() {
  TMapViewScreen::Think();
  if (!HoldsOwnMode()) return;
  if (tool_ == kPaint) Paint();
  if (TInterfaceCursor* cursor = GetCursor()) cursorPoint_ = cursor->UpdateSquare();
  if (changedCell_ && !SameCell(*changedCell_, cursorPoint_)) changedCell_.reset();
  ShowText(FindByName("ToolName"), ToolText());
  ShowText(FindByName("TileName"), TileText());
  ShowText(FindByName("BoxSide"), SideText());
}

void TMapDesignerScreen::Draw() {
  if (!HoldsOwnMode()) {
    TNode::Draw();
    return;
  }
  if (ShowsPreview()) {
    preview_->SetPosition(TilePoint(preview_->GetType(), cursorPoint_));
    if (TVisual* visual = preview_->GetVisual()) visual->Render();
  }
  DrawMarks();
  DrawDraggedBox();
  TNode::Draw();
}
