// The line of help above the game screen's panel. Over a button it shows the
// button's tooltip, always inside the window whichever row the button is in;
// over the map it says what a left and a right click would do there now, so
// that a player learns that a left click on an enemy follows it and a right
// click attacks it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/map_view.h"
#include "display/interface_cursor.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "sim/action_resolver.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "ui/button.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/attack_orders.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/object_ref.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

// The texts of the "Interface" language section.
constexpr const char* kHintSection = "Interface";
constexpr const char* kHintSelect = "@1421";
constexpr const char* kHintSelectOrResupply = "@1422";
constexpr const char* kHintSelectOrFollow = "@1423";
constexpr const char* kHintFollowOrAttack = "@1424";
constexpr const char* kHintChaseOrAttack = "@1425";
constexpr const char* kHintWalkOrFire = "@1426";
constexpr const char* kHintUseOrFire = "@1427";
// Each half of the line on its own, for a click with Ctrl, Shift or Space
// held.
constexpr const char* kLeftSelect = "@1421";
constexpr const char* kLeftFollow = "@2851";
constexpr const char* kLeftChase = "@2852";
constexpr const char* kLeftWalk = "@2853";
constexpr const char* kLeftUse = "@2854";
constexpr const char* kControlLeftWalk = "@2855";
constexpr const char* kControlLeftUse = "@2856";
constexpr const char* kControlRightFire = "@2857";
constexpr const char* kShiftRightTerrain = "@2858";
constexpr const char* kSpaceRightOpportunity = "@2859";
constexpr const char* kRightFire = "@2860";
constexpr const char* kAttackWarning = "@1391";
constexpr const char* kVisionReport = "@2772";
constexpr const char* kVisionWithoutUnit = "@2773";
// On the ground under each unit, dump and egg the selected unit sees: the
// tints of vision checking do not reach every display's pictures.
constexpr const char* kSeenMarkName = "HighlightMap";

// The tooltip of the button the mouse rests on, looked for through the
// screen's nodes; empty when none.
std::string HoveredTooltip(TWidget& widget) {
  if (const auto* button = dynamic_cast<const TButton*>(&widget)) {
    return button->IsHovered() && !button->IsHidden() ? button->GetTooltip() : std::string();
  }
  auto* node = dynamic_cast<TNode*>(&widget);
  if (node == nullptr || node->IsHidden()) return std::string();
  for (std::size_t i = 0; i < node->ChildCount(); ++i) {
    std::string tooltip = HoveredTooltip(*node->ChildAt(i));
    if (!tooltip.empty()) return tooltip;
  }
  return std::string();
}

// What a click on one of the player's own objects does with a unit selected
// in orders mode: a left click selects it, a right click resupplies from a
// supplier or a dump, or follows another unit.
const char* OwnObjectHint(const TGameObject& target) {
  if (target.TypeName() == AmmoDump::kTypeName) return kHintSelectOrResupply;
  if (target.TypeName() != Combatant::kTypeName) return kHintSelect;
  const auto& unit = static_cast<const Combatant&>(target);
  return unit.GetType().HasResupplyEnergy() ? kHintSelectOrResupply : kHintSelectOrFollow;
}

}  // namespace

void TGameScreen::ShowHint() {
  if (IsUnderMouse()) {
    FitHintLine(HoveredTooltip(*this));
    return;
  }
  // One message at a time, the most pressing first: the walk just given
  // runs past the turn's end; the attack just given finds no rounds; what
  // the selected unit sees, while the player asks for it; an attack here
  // would not fire; what a click does. Looked up in the interface texts by
  // name: a lesson or a mission makes its own section the current one.
  ForgetOrderNoticeAwayFromIt();
  for (const std::string& told : {WalkNotice(), RoundsNotice(), VisionReport()}) {
    if (told.empty()) continue;
    FitHintLine(told);
    return;
  }
  if (const std::optional<TUnfiredReason> reason = AttackWarning()) {
    FitHintLine(GetStringTable()->TranslateIn(kHintSection, kAttackWarning) + " " +
                TBattleSession::UnfiredReasonText(*reason));
    return;
  }
  if (const std::optional<std::string> held = HeldKeysHint()) {
    FitHintLine(*held);
    return;
  }
  FitHintLine(GetStringTable()->TranslateIn(kHintSection, ClickHint()));
}

std::vector<const TGameObject*> TGameScreen::SeenMovers() const {
  std::vector<const TGameObject*> seen;
  if (!visionChecking_) return seen;
  for (const auto& ref : shownHighlights_) {
    const TGameObject* object = ref->Resolve();
    if (object != nullptr && !object->IsMapTile()) seen.push_back(object);
  }
  return seen;
}

void TGameScreen::DrawSeenMarks() {
  std::vector<TVector3> points;
  for (const TGameObject* object : SeenMovers()) points.push_back(object->Position());
  DrawMarks(*seenMarks_, kSeenMarkName, points);
}

std::string TGameScreen::VisionReport() const {
  const TBattleSession* session = GetShownSession();
  if (!visionChecking_ || session == nullptr) return std::string();
  const Combatant* unit = session->GetCombatantList().GetSelected();
  if (unit == nullptr) return GetStringTable()->TranslateIn(kHintSection, kVisionWithoutUnit);
  // Told once the first set of the unit is gathered.
  if (visionSetUnit_ != unit->GetId()) return std::string();
  int32_t units = 0;
  int32_t dumps = 0;
  int32_t eggs = 0;
  for (const TGameObject* object : SeenMovers()) {
    units += object->TypeName() == Combatant::kTypeName ? 1 : 0;
    dumps += object->TypeName() == AmmoDump::kTypeName ? 1 : 0;
    eggs += object->TypeName() == Egg::kTypeName ? 1 : 0;
  }
  std::string text = GetStringTable()->TranslateIn(kHintSection, kVisionReport);
  // An unnamed unit goes by its type.
  text = ReplaceAll(text, "%n", unit->GetName().empty() ? unit->GetType().GetDisplayName() : unit->GetName());
  text = ReplaceAll(text, "%u", IntToString(units));
  text = ReplaceAll(text, "%d", IntToString(dumps));
  return ReplaceAll(text, "%e", IntToString(eggs));
}

void TGameScreen::FitHintLine(const std::string& text) {
  if (text == shownHint_) return;
  shownHint_ = text;
  hintLine_->SetText(text);
  if (!TMapView::Exists()) return;
  const float room = static_cast<float>(TMapView::Instance()->GetScreenWidth()) - hintLine_->ScreenPosition().x -
                     hintLine_->ScreenPosition().x;
  // A text too long for the line loses its last words, never its start.
  std::string cut = text;
  while (hintLine_->GetWidth() > room) {
    const std::size_t space = cut.find_last_of(' ');
    if (space == std::string::npos || space == 0) break;
    cut.erase(space);
    hintLine_->SetText(cut + "...");
  }
}

std::string TGameScreen::ClickHint() const {
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  if (session == nullptr || cursor == nullptr || modeChangePending_) return std::string();
  TWorld& world = session->GetWorld();
  const TGameObject* target = PickObjectAt(world, cursor->GetBottomPosition());
  const bool own = target != nullptr && OwnerOf(*target) == std::optional<int32_t>(session->GetPlayerNumber());
  const bool givesOrders = mode_ == kOrders && HasSelectedUnit();
  if (own) return givesOrders ? OwnObjectHint(*target) : kHintSelect;
  if (!givesOrders) return std::string();
  if (target != nullptr) return target->TypeName() == Combatant::kTypeName ? kHintFollowOrAttack : kHintChaseOrAttack;
  const TTerrainObject* terrain = session->GetMap().TopObjectAt(cursor->GetTopPosition());
  const bool usable = terrain != nullptr && !terrain->TypeActionField().empty();
  return usable ? kHintUseOrFire : kHintWalkOrFire;
}

// The keys are read as a click's release reads them: Ctrl aims at the
// point, not at what stands there, and keeps a click from selecting; Shift
// makes a right click attack the terrain, Space an opportunity attack, over
// the fire mode and over Ctrl. A warp gunner's and a psyker's right click
// is their own shot at the point whatever is held.
std::optional<std::string> TGameScreen::HeldKeysHint() const {
  const bool control = IsKeyDown(kAtPointKey);
  const bool shift = IsKeyDown(kTerrainKey);
  const bool space = IsKeyDown(kOpportunityKey);
  if (!control && !shift && !space) return std::nullopt;
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  if (session == nullptr || cursor == nullptr || modeChangePending_) return std::nullopt;
  if (mode_ != kOrders || !HasSelectedUnit()) {
    if (control) return std::string();
    return std::nullopt;
  }
  const Combatant* unit = session->GetCombatantList().GetSelected();
  const TGameObject* target = PickObjectAt(session->GetWorld(), cursor->GetBottomPosition());
  const TTerrainObject* terrain = session->GetMap().TopObjectAt(cursor->GetTopPosition());
  const bool usable = terrain != nullptr && !terrain->TypeActionField().empty();
  const char* left = usable ? kLeftUse : kLeftWalk;
  if (control) {
    left = usable ? kControlLeftUse : kControlLeftWalk;
  } else if (target != nullptr && OwnerOf(*target) == std::optional<int32_t>(session->GetPlayerNumber())) {
    left = kLeftSelect;
  } else if (target != nullptr) {
    left = target->TypeName() == Combatant::kTypeName ? kLeftFollow : kLeftChase;
  }
  const char* right = kControlRightFire;
  if (unit != nullptr && (unit->GetType().IsWarpGunnerType() || unit->GetType().IsPsykerType())) {
    right = kRightFire;
  } else if (shift) {
    right = kShiftRightTerrain;
  } else if (space) {
    right = kSpaceRightOpportunity;
  }
  TStringTable* texts = GetStringTable();
  return texts->TranslateIn(kHintSection, left) + " - " + texts->TranslateIn(kHintSection, right);
}

std::optional<TUnfiredReason> TGameScreen::AttackWarning() const {
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  if (session == nullptr || cursor == nullptr || modeChangePending_ || mode_ != kOrders) return std::nullopt;
  const Combatant* unit = session->GetCombatantList().GetSelected();
  if (unit == nullptr || unit->GetWeapon() == nullptr || !unit->GetWeapon()->IsRanged()) return std::nullopt;
  TWorld& world = session->GetWorld();
  TGameObject* target = PickObjectAt(world, cursor->GetBottomPosition());
  if (target != nullptr && OwnerOf(*target) == std::optional<int32_t>(session->GetPlayerNumber())) return std::nullopt;
  // The rounds the orders given leave it: a shot after they are spent
  // does not fire. Rounds that recover while the turn runs are not
  // reckoned.
  if (!unit->GetType().HasRecovery()) {
    const bool rounds = unit->GetWeapon()->GetMaxAmmunition() > 0
                            ? CountShotsOrdered(session->GetOrderList(), *unit).nextHasRounds
                            : unit->HasRoundsForAShot();
    if (!rounds) return TUnfiredReason::kNoRounds;
  }
  // The attack would follow the unit's orders: a walk planned past the
  // turn's end leaves it no time to begin.
  if (session->GetOrderList().IsWalkingAt(unit->GetId(), session->GetTurnClock().GetTurnLength())) {
    return TUnfiredReason::kStillMoving;
  }
  // Open ground is fired at whatever stands in the way.
  if (target == nullptr) return std::nullopt;
  if (!target->TestFlag(session->GetPlayerNumber())) return TUnfiredReason::kOutOfSight;
  // Whether the shot goes is the turn's own rule, asked where the orders
  // leave the unit: a lobbed round's path over cover is no line of fire.
  const TVector3 from = GetOrdersEndPoint();
  const std::optional<TUnfiredReason> refused = TAttackElementOrder::ShotRefusal(world, nullptr, *unit, from, *target);
  if (refused) return refused;
  TVector3 aim;
  target->GetAimPoint(aim);
  const TVector3 ground(from.x, from.y, 0.0f);
  const TVector3 targetGround(aim.x, aim.y, 0.0f);
  if (ground.DistanceTo(targetGround) > unit->GetWeaponRange()) return TUnfiredReason::kOutOfReach;
  return std::nullopt;
}
