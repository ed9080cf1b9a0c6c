// The game screen's shot preview: while the right button is held on the map
// in orders mode, the line that the selected unit's shot would fly, and the
// first object it would hit in red; the label of a terrain object under
// attack (its endurance and the chance to break it); and the dialogue that
// asks whether the turn is finished.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/mouse.h"
#include "app/text_utils.h"
#include "display/colour.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "display/visual_registry.h"
#include "display/visuals/visual_library.h"
#include "display/visuals/visual_node.h"
#include "display/visuals/world_bar.h"
#include "screens/game_screen.h"
#include "screens/object_highlight.h"
#include "screens/shot_preview.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/world.h"
#include "ui/button.h"
#include "ui/commands/command_functors.h"
#include "ui/dialogue_panel.h"
#include "ui/screen_position.h"
#include "ui/text_widgets.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/warp_attack_order.h"
#include "world/game_object.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

constexpr const char* kMarkerName = "LofCheck";
// The fainter marker of a flight at the spread's edge.
constexpr const char* kEdgeMarkerName = "LofEdge";
constexpr const char* kInterfaceSet = "Interface";
// Aims at the ground and at the open map are this high.
constexpr float kGroundAimHeight = 0.75f;
constexpr float kSamePlace = 0.001f;
// The label stands left of and below the object's screen point.
constexpr int32_t kLabelLeft = 30;
constexpr int32_t kLabelDrop = 15;
// What the finish confirmation asks.
constexpr const char* kFinishQuestion = "@2770";

TScreenPosition Centred(float x, float y) { return TScreenPosition(x, y, "CentrePosX", "CentrePosY"); }

// A marker of one piece of the line: each of its bars runs from one end to
// the other. Null without a visual library that defines it.
std::unique_ptr<TVisual> BuildMarker(const TVector3& from, const TVector3& to, const char* name = kMarkerName) {
  TVisualLibrary* library = MapVisualLibrary();
  if (library == nullptr) return nullptr;
  TVector3 origin(0.0f, 0.0f, 0.0f);
  std::unique_ptr<TVisual> marker = library->BuildVisual(&origin, true, name, kInterfaceSet, nullptr);
  auto* node = dynamic_cast<TVisualNode*>(marker.get());
  if (node == nullptr) return marker;
  for (int32_t i = 0; i < node->GetChildCount(); ++i) {
    if (auto* bar = dynamic_cast<TWorldBar*>(node->GetChild(i))) {
      bar->SetStartCorner(from);
      bar->SetEndCorner(to);
    }
  }
  marker->SetChanged(true);
  return marker;
}

const TWarpAttackOrder* LastWarpAttack(const TOrderList& orders, int32_t unitId) {
  const TOrder* last = orders.LastOrder(unitId);
  if (last == nullptr || last->Name() != TWarpAttackOrder::kName) return nullptr;
  return static_cast<const TWarpAttackOrder*>(last);
}

}  // namespace

// --- where the shot starts and where it aims ---------------------------------------------

bool TGameScreen::AimsAtTerrain() const {
  return IsKeyDown("shift") || (fireMode_ == kFireTerrain && !IsKeyDown("space") && !IsKeyDown("control"));
}

TVector3 TGameScreen::GetShotAimPoint() const {
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (cursor == nullptr || unit == nullptr) return TVector3(0.0f, 0.0f, kNoAimHeight);
  const TVector3& top = cursor->GetTopPosition();
  const TVector3 open(top.x, top.y, kGroundAimHeight);
  const TUnitType& type = unit->GetType();
  if (type.IsWarpGunnerType() || type.IsPsykerType()) return open;
  TWorld& world = session->GetWorld();
  if (AimsAtTerrain()) {
    const TTerrainObject* terrain = world.GetMap().TopObjectAt(top);
    if (terrain == nullptr) return TVector3(top.x, top.y, kNoAimHeight);
    TVector3 aim;
    terrain->GetAimPoint(aim);
    // A blow at the floor lands where the cursor is, not at the tile's middle.
    if (terrain->IsGround()) aim.Add(TVector3(top.x - terrain->Position().x, top.y - terrain->Position().y,
                                              top.z - terrain->Position().z));
    return aim;
  }
  const bool control = IsKeyDown("control");
  if (IsKeyDown("space") || (fireMode_ == kFireOpportunity && !IsKeyDown("shift") && !control)) return open;
  if (!control && !pressOnGround_) {
    if (const TGameObject* target = PickObjectAt(world, cursor->GetBottomPosition())) {
      TVector3 aim;
      target->GetAimPoint(aim);
      return aim;
    }
  }
  return open;
}

bool TGameScreen::HasNoAim(const TVector3& aim) const {
  if (aim.z > kNoAimHeight - kSamePlace && aim.z < kNoAimHeight + kSamePlace) return true;
  const TVector3 end = GetOrdersEndPoint();
  return std::fabs(aim.x - end.x) < kSamePlace && std::fabs(aim.y - end.y) < kSamePlace;
}

// --- the preview -----------------------------------------------------------------------------

void TGameScreen::ClearPreview() {
  while (markers_->GetChildCount() > 0) markers_->RemoveChild(markers_->GetChild(markers_->GetChildCount() - 1));
  while (edgeMarks_->GetChildCount() > 0) {
    edgeMarks_->RemoveChild(edgeMarks_->GetChild(edgeMarks_->GetChildCount() - 1));
  }
  preview_.reset();
  previewEdges_.clear();
  HighlightObject(GetPreviewHit(), nullptr, 0.0f);
  previewHitId_ = -1;
  previewWorld_ = nullptr;
}

void TGameScreen::DrawFirePreview() {
  // The last frame's line goes even when no shot can be shown now.
  ClearPreview();
  TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (unit == nullptr || unit->GetWeapon() == nullptr || !unit->GetWeapon()->IsRanged()) return;
  if (TInterfaceCursor* cursor = GetCursor()) cursor->UpdateTop();
  const TVector3 aim = GetShotAimPoint();
  if (HasNoAim(aim)) return;
  float warpRoute = 0.0f;
  if (warpMode_) {
    if (const TWarpAttackOrder* warp = LastWarpAttack(session->GetOrderList(), unit->GetId())) {
      warpRoute = warp->RouteLength();
    }
  }
  TWorld& world = session->GetWorld();
  preview_ = LinePreviewOfAttack(world, *unit);
  if (preview_ == nullptr) {
    preview_ = std::make_unique<TShotPreview>(world, *unit, GetOrdersEndPoint(), aim, warpRoute);
    // A throw goes aside by its spread: the flights at the spread's edges
    // show where else it may come down.
    if (ThrowsLobbedRound(*unit)) previewEdges_ = TShotPreview::SpreadEdges(world, *unit, GetOrdersEndPoint(), aim);
  }
  for (const std::unique_ptr<TShotPreview>& edge : previewEdges_) {
    for (const TShotPreview::TSegment& piece : edge->GetPieces()) {
      edgeMarks_->AddChild(BuildMarker(piece.first, piece.second, kEdgeMarkerName));
    }
  }
  for (const TShotPreview::TSegment& piece : preview_->GetPieces()) {
    markers_->AddChild(BuildMarker(piece.first, piece.second));
  }
  if (TGameObject* hit = preview_->GetHit()) {
    previewHitId_ = hit->GetId();
    previewWorld_ = &world;
    previewModeSerial_ = TGame::Instance()->GetModeSerial();
    static const TColour kHit(1.0f, 0.0f, 0.0f, 1.0f);
    HighlightObject(hit, &kHit, -0.5f);
  }
}

std::unique_ptr<TShotPreview> TGameScreen::LinePreviewOfAttack(TWorld& world, const Combatant& unit) const {
  // A gun's round flies its line of fire. A lobbed one is thrown at a unit
  // only along a clear line of fire: where cover blocks it, that line and
  // what blocks it are what the turn goes by; where it is clear, the round
  // flies its own curve and is shown so.
  if (!unit.GetWeapon()->IsAffectedByGravity()) return nullptr;
  const TRightClick click = PlanRightClick();
  if (click.kind != TRightClick::kAttack || click.object == nullptr) return nullptr;
  if (!TAttackElementOrder::NeedsLineOfFire(unit, *click.object)) return nullptr;
  std::unique_ptr<TShotPreview> line = TShotPreview::LineOfFire(world, unit, GetOrdersEndPoint(), *click.object);
  return line->GetHit() != click.object ? std::move(line) : nullptr;
}

int32_t TGameScreen::GetPreviewMarkerCount() const { return markers_->GetChildCount(); }

int32_t TGameScreen::GetEdgeMarkerCount() const { return edgeMarks_->GetChildCount(); }

// --- placed attacks along their course -------------------------------------------------------

void TGameScreen::DrawPlacedCourses() {
  const TBattleSession* session = GetShownSession();
  std::vector<const std::vector<TVector3>*> courses;
  std::string key;
  if (session != nullptr) {
    const int32_t selected = session->GetCombatantList().GetSelectedId();
    for (const TOrder* order : session->GetOrderList().CollectOrders()) {
      const auto* attack = dynamic_cast<const TAttackOrder*>(order);
      if (attack == nullptr || order->GetUnitId() != selected || attack->GetCourse().size() < 2) continue;
      courses.push_back(&attack->GetCourse());
      for (const TVector3& point : attack->GetCourse()) key += FloatToString(point.x, 3) + FloatToString(point.y, 3);
      key += "|";
    }
  }
  // Built again only when a course changes.
  if (key == placedCoursesKey_) {
    courseMarks_->Render();
    return;
  }
  ClearPlacedCourses();
  placedCoursesKey_ = key;
  for (const std::vector<TVector3>* course : courses) {
    for (std::size_t k = 1; k < course->size(); ++k) courseMarks_->AddChild(BuildMarker((*course)[k - 1], (*course)[k]));
  }
  courseMarks_->Render();
}

void TGameScreen::ClearPlacedCourses() {
  while (courseMarks_->GetChildCount() > 0) {
    courseMarks_->RemoveChild(courseMarks_->GetChild(courseMarks_->GetChildCount() - 1));
  }
  placedCoursesKey_.clear();
}

int32_t TGameScreen::GetCourseMarkerCount() const { return courseMarks_->GetChildCount(); }

TGameObject* TGameScreen::GetPreviewHit() const {
  if (previewHitId_ < 0 || TGame::Instance()->GetModeSerial() != previewModeSerial_) return nullptr;
  const TBattleSession* session = GetShownSession();
  if (session == nullptr || &session->GetWorld() != previewWorld_) return nullptr;
  return session->GetWorld().FindById(previewHitId_);
}

// --- the hit chance -----------------------------------------------------------------------------

void TGameScreen::DrawHitChance() {
  hitChanceText_.clear();
  TBattleSession* session = GetShownSession();
  if (session == nullptr || mode_ != kOrders || modeChangePending_ || !rightHeld_) return;
  const Combatant* unit = session->GetCombatantList().GetSelected();
  const TWeapon* weapon = unit != nullptr ? unit->GetWeapon() : nullptr;
  if (weapon == nullptr || std::fabs(weapon->GetDamage()) < 0.001f || unit->GetType().IsWarpGunnerType()) return;
  if (!AimsAtTerrain() && !weapon->IsCloseCombatOnly()) return;
  TGameObject* object = GetPreviewHit();
  const TInterfaceCursor* cursor = GetCursor();
  if (object == nullptr && cursor != nullptr) object = session->GetMap().TopObjectAt(cursor->GetTopPosition());
  if (object == nullptr || object->TypeName() != TTerrainObject::kTypeName || !TMapView::Exists()) return;
  const float damage = weapon->DamageAt(unit->Position().DistanceTo(object->Position()));
  hitChanceText_ = HitChanceText(object->GetStrength(), damage);
  if (hitChance_ == nullptr) {
    hitChance_ = std::make_unique<TText>(std::string(), TScreenPosition(0.0f, 0.0f), std::string(), false, "^1");
  }
  const TMapView& view = *TMapView::Instance();
  int32_t x = object->Position().ScreenX(view.GetZoom()) - kLabelLeft;
  int32_t y = object->Position().ScreenY(view.GetZoom()) + kLabelDrop;
  view.ToViewCoordinates(&x, &y);
  hitChance_->SetText(hitChanceText_);
  hitChance_->SetPosition(static_cast<float>(x), static_cast<float>(y));
  hitChance_->Draw();
}

// --- the finish confirmation -------------------------------------------------------------------

void TGameScreen::ShowFinishConfirmation() {
  // A second request while it is open would stack a second dialogue.
  if (dialogueShown_) return;
  ClearPreview();
  rightHeld_ = false;
  auto dialogue = std::make_unique<TNode>(kConfirmationName);
  dialogue->AddChild(std::make_unique<TDialoguePanel>(std::string(), Centred(-170.0f, -110.0f), Centred(170.0f, 75.0f),
                                                      "ResizeBox"));
  // The question above its two answers.
  dialogue->AddChild(std::make_unique<TText>(std::string(), Centred(0.0f, -80.0f), kFinishQuestion, true, "^2"));
  dialogue->AddChild(std::make_unique<TButton>("ConfirmFinish", Centred(0.0f, -35.0f), "LongCentre_Button",
                                               MakeCallbackCommand(this, &TGameScreen::ConfirmFinish), std::string()));
  dialogue->AddChild(std::make_unique<TText>(std::string(), Centred(0.0f, -31.0f), "@375", true, "^3"));
  dialogue->AddChild(std::make_unique<TButton>("CancelFinish", Centred(0.0f, 20.0f), "LongCentre_Button",
                                               MakeCallbackCommand(this, &TGameScreen::CancelFinish), std::string()));
  dialogue->AddChild(std::make_unique<TText>(std::string(), Centred(0.0f, 24.0f), "@340", true, "^3"));
  AddChild(std::move(dialogue));
  dialogueShown_ = true;
  Relayout();
}
