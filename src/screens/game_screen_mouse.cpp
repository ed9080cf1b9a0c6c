// Selection and orders by the mouse on the game screen. A left release on
// one of the player's own objects selects it; otherwise, in orders mode, a
// release gives the selected unit at most one order, chosen by what lies
// under the cursor, the button, the modifier keys, the fire mode and the
// warp mode. A press only notes whether it hit anything, so that a drag from
// open ground never turns into an order on the object it ends over.
#include <optional>
#include <string>
#include <string_view>

#include "app/mouse.h"
#include "display/interface_cursor.h"
#include "screens/game_screen.h"
#include "screens/map_picking.h"
#include "session/battle_session.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/warp_attack_order.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

// Psychic and warp shots, and shots at a point, strike at this height.
constexpr float kStrikeHeight = 0.75f;
constexpr const char* kSelectionSound = "Selection";

bool IsRelease(int32_t event) { return event == TMouse::kLeftReleased || event == TMouse::kRightReleased; }

bool IsButtonEvent(int32_t event) { return event >= TMouse::kLeftPressed && event <= TMouse::kRightReleased; }

TVector3 AtStrikeHeight(const TVector3& point) { return TVector3(point.x, point.y, kStrikeHeight); }

float Distance(const TVector3& a, const TVector3& b) { return a.DistanceTo(b); }

TVector3 Offset(const TVector3& to, const TVector3& from) { return TVector3(to.x - from.x, to.y - from.y, to.z - from.z); }

// The modifier keys held at the release.
struct TModifiers {
  bool control = TMapViewScreen::IsKeyDown(TGameScreen::kAtPointKey);
  bool shift = TMapViewScreen::IsKeyDown(TGameScreen::kTerrainKey);
  bool space = TMapViewScreen::IsKeyDown(TGameScreen::kOpportunityKey);
};

}  // namespace

void TGameScreen::HandleMouse() {
  const int32_t event = GetMouse()->GetEventCode();
  // Let go anywhere, over the panel too, the shot preview ends; otherwise
  // a release over a button would leave it drawn with no button held.
  if (event == TMouse::kRightReleased) {
    ClearPreview();
    rightHeld_ = false;
  }
  if (!IsButtonEvent(event)) return;
  // A click on the panel belongs to its widgets. A drag that ends there
  // still ends: what its press hit must not decide the next click.
  if (IsUnderMouse()) {
    if (IsRelease(event)) pressOnGround_ = false;
    return;
  }
  TBattleSession* session = GetShownSession();
  TInterfaceCursor* cursor = GetCursor();
  if (session == nullptr || cursor == nullptr) return;
  // The cursor follows the mouse once a frame; a press and release that
  // come before the next frame still act where the mouse is now.
  const TVector3 at = cursor->UpdateBottom();
  if (event == TMouse::kLeftPressed || event == TMouse::kRightPressed) {
    // Each press decides afresh: a press on a unit after one on open ground
    // must select the unit, not walk the selected one to it.
    TWorld& world = session->GetWorld();
    pressOnGround_ = world.GetUnits().FindAtPoint(at) == nullptr && world.GetAmmoDumps().FindAtPoint(at) == nullptr &&
                     world.GetEggs().FindAtPoint(at) == nullptr;
    cursor->UpdateTop();
    if (event == TMouse::kRightPressed) rightHeld_ = true;
    return;
  }
  if (event == TMouse::kRightReleased) rightHeld_ = false;
  if (!pressOnGround_ && SelectionRefused(event)) return;
  if (!pressOnGround_ && TrySelect(event)) {
    PlayInterfaceSound(kSelectionSound);
    ResetVisionHighlights();
    ShowSelectedName();
    return;
  }
  if (mode_ == kOrders) {
    if (HasSelectedUnit()) {
      GiveOrderAtCursor(event);
      NoteOrderGiven();
    }
  } else if (IsRelease(event) && HasSelectedUnit()) {
    // During playback the first click only turns to the orders.
    SetOrders();
  }
  if (IsRelease(event)) pressOnGround_ = false;
}

bool TGameScreen::TrySelect(int32_t event) {
  if (event != TMouse::kLeftReleased || IsKeyDown(kAtPointKey)) return false;
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  return session != nullptr && cursor != nullptr && session->SelectAtPoint(cursor->GetBottomPosition());
}

TVector3 TGameScreen::GetOrdersEndPoint() const {
  const TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (unit == nullptr) return TVector3();
  const TOrderList& orders = session->GetOrderList();
  const TOrder* last = orders.LastOrder(unit->GetId());
  if (last != nullptr && last->Name() == TWarpAttackOrder::kName) {
    return static_cast<const TWarpAttackOrder*>(last)->EndPoint();
  }
  return orders.EndPosition(unit->GetId()).value_or(unit->Position());
}

// --- orders ---------------------------------------------------------------------------

namespace {

// What a release aims at: the object picked at the cursor (null for none),
// the cursor's top point, whether the press was on open ground, and the
// keys held.
struct TClick {
  TGameObject* target = nullptr;
  TVector3 top;
  bool pressOnGround = false;
  TModifiers keys;
};

// The terrain object under the top point, when it has an action (a door, a
// power cell).
const TTerrainObject* UsableTerrainAt(const TMap& map, const TVector3& point) {
  const TTerrainObject* terrain = map.TopObjectAt(point);
  return terrain != nullptr && !terrain->TypeActionField().empty() ? terrain : nullptr;
}

// What a left release goes for: an enemy unit it follows, an enemy ammo
// dump or egg it goes for; null for the point itself.
const TGameObject* LeftTarget(const Combatant& unit, const TClick& click) {
  if (click.keys.control || click.pressOnGround || click.target == nullptr) return nullptr;
  const std::string_view type = click.target->TypeName();
  if (type == Combatant::kTypeName) return click.target;
  const bool store = type == AmmoDump::kTypeName || type == Egg::kTypeName;
  return store && OwnerOf(*click.target) != std::optional<int32_t>(unit.GetOwner()) ? click.target : nullptr;
}

// Follows an enemy unit, goes for an enemy ammo dump or egg, uses a door,
// else walks to the point. The dark beside the map is no point to walk to:
// false there, and nothing is given.
bool GiveLeftOrder(TBattleSession& session, const Combatant& unit, const TClick& click) {
  if (const TGameObject* target = LeftTarget(unit, click)) {
    if (target->TypeName() == Combatant::kTypeName) {
      session.GiveFollowOrder(target->GetId());
    } else {
      session.GiveChaseOrder(target->GetId());
    }
    return true;
  }
  const TMap& map = session.GetMap();
  if (!IsOnMap(map, click.top)) return false;
  if (const TTerrainObject* usable = UsableTerrainAt(map, click.top)) {
    session.GiveActivateOrder(usable->Position());
    return true;
  }
  session.GiveMovementOrder(click.top);
  return true;
}

bool IsTerrainAttack(const TModifiers& keys, int32_t fireMode) {
  return keys.shift || (fireMode == TGameScreen::kFireTerrain && !keys.space && !keys.control);
}

bool IsOpportunityAttack(const TModifiers& keys, int32_t fireMode) {
  return keys.space || (fireMode == TGameScreen::kFireOpportunity && !keys.shift && !keys.control);
}

// Where a guardian's shot at the click would be aimed: the terrain object's
// aim point for a terrain attack, the target's for an attack on it, else
// the point at strike height.
TVector3 GuardianAimPoint(const TMap& map, const TClick& click, int32_t fireMode) {
  TVector3 aim = AtStrikeHeight(click.top);
  if (IsTerrainAttack(click.keys, fireMode)) {
    if (const TTerrainObject* terrain = map.TopObjectAt(click.top)) {
      terrain->GetAimPoint(aim);
      // On open ground the shot goes to the very place clicked.
      if (terrain->IsGround()) aim.Add(Offset(click.top, terrain->Position()));
    }
  } else if (!IsOpportunityAttack(click.keys, fireMode) && click.target != nullptr && !click.keys.control &&
             !click.pressOnGround) {
    click.target->GetAimPoint(aim);
  }
  return aim;
}

// A friend is resupplied from or followed; an own ammo dump resupplies.
bool PlanFriendlyOrder(const Combatant& unit, const TClick& click, TGameScreen::TRightClick& plan) {
  const TModifiers& keys = click.keys;
  if (click.target == nullptr || click.pressOnGround || keys.control || keys.shift || keys.space) return false;
  if (OwnerOf(*click.target) != std::optional<int32_t>(unit.GetOwner())) return false;
  const std::string_view type = click.target->TypeName();
  if (type == Combatant::kTypeName) {
    const auto& friendUnit = static_cast<const Combatant&>(*click.target);
    plan.kind = friendUnit.GetType().HasResupplyEnergy() ? TGameScreen::TRightClick::kResupply
                                                         : TGameScreen::TRightClick::kFollow;
  } else if (type == AmmoDump::kTypeName) {
    plan.kind = TGameScreen::TRightClick::kResupply;
  } else {
    return false;
  }
  plan.object = click.target;
  return true;
}

}  // namespace

TGameScreen::TRightClick TGameScreen::PlanRightClick() const {
  TRightClick plan;
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (unit == nullptr || cursor == nullptr) return plan;
  TClick click;
  click.target = PickObjectAt(session->GetWorld(), cursor->GetBottomPosition());
  click.top = cursor->GetTopPosition();
  click.pressOnGround = pressOnGround_;
  // In warp mode every right click is a warp shot, at friends too.
  if (!warpMode_ && PlanFriendlyOrder(*unit, click, plan)) return plan;
  const TUnitType& type = unit->GetType();
  const TWeapon* weapon = unit->GetWeapon();
  // Over the dark beside the map only a unit or store drawn there may be
  // aimed at: there is no place to fire at.
  const bool atPlace = type.IsWarpGunnerType() || type.IsPsykerType() || IsTerrainAttack(click.keys, fireMode_) ||
                       IsOpportunityAttack(click.keys, fireMode_) || click.target == nullptr ||
                       click.keys.control || click.pressOnGround;
  if (atPlace && !IsOnMap(session->GetMap(), click.top)) {
    plan.refusal = TRightClick::kOffTheMap;
    return plan;
  }
  if (type.IsGuardianType()) {
    TVector3 firingPoint = GetOrdersEndPoint();
    firingPoint.z += weapon != nullptr ? weapon->GetFiringHeight() : 0.0f;
    const float range = weapon != nullptr ? weapon->GetRange() : 0.0f;
    if (range < Distance(firingPoint, GuardianAimPoint(session->GetMap(), click, fireMode_))) {
      plan.refusal = TRightClick::kOutOfReach;
      return plan;
    }
  }
  if (type.IsWarpGunnerType() || type.IsPsykerType()) return PlanSpecialAttack(*session, *unit, click.top);
  if (IsTerrainAttack(click.keys, fireMode_)) {
    TTerrainObject* terrain = session->GetMap().TopObjectAt(click.top);
    if (terrain == nullptr) {
      plan.refusal = TRightClick::kNothingToAttack;
      return plan;
    }
    plan.kind = TRightClick::kAttackTerrain;
    plan.object = terrain;
    if (terrain->IsGround()) plan.offset = Offset(click.top, terrain->Position());
  } else if (IsOpportunityAttack(click.keys, fireMode_)) {
    plan.kind = TRightClick::kOpportunity;
    plan.point = click.top;
  } else if (click.target != nullptr && !click.keys.control && !click.pressOnGround) {
    plan.kind = TRightClick::kAttack;
    plan.object = click.target;
  } else {
    plan.kind = TRightClick::kAttackPosition;
    plan.point = click.top;
  }
  return plan;
}

TGameScreen::TRightClick TGameScreen::PlanSpecialAttack(const TBattleSession& session, const Combatant& unit,
                                                        const TVector3& top) const {
  TRightClick plan;
  const float range = unit.GetWeapon() != nullptr ? unit.GetWeapon()->GetRange() : 0.0f;
  const TVector3 end = GetOrdersEndPoint();
  plan.refusal = TRightClick::kOutOfReach;
  if (range < Distance(end, top)) return plan;
  plan.refusal = TRightClick::kNotRefused;
  if (unit.GetType().IsPsykerType()) {
    plan.kind = WarpAllowed() ? TRightClick::kPsychic : TRightClick::kPsychicAttack;
    plan.point = AtStrikeHeight(top);
    return plan;
  }
  if (!WarpAllowed()) {
    plan.kind = TRightClick::kAttackPosition;
    plan.point = top;
    return plan;
  }
  plan.point = session.GetMap().ClampToMap(top);
  if (!warpMode_) {
    plan.kind = TRightClick::kNewWarpAttack;
    return plan;
  }
  // A warp attack goes on from the last point of the one before: its whole
  // route must stay within the weapon's reach.
  float reach = Distance(end, top);
  const TOrder* last = session.GetOrderList().LastOrder(unit.GetId());
  if (last != nullptr && last->Name() == TWarpAttackOrder::kName) {
    reach += static_cast<const TWarpAttackOrder*>(last)->RouteLength();
  }
  if (range < reach) {
    plan.refusal = TRightClick::kOutOfReach;
    return plan;
  }
  plan.kind = TRightClick::kWarpAttack;
  return plan;
}

void TGameScreen::GiveOrderAtCursor(int32_t event) {
  TBattleSession* session = GetShownSession();
  const TInterfaceCursor* cursor = GetCursor();
  Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (unit == nullptr || cursor == nullptr || !IsRelease(event)) return;
  PlayInterfaceSound(kSelectionSound);
  refusalNotice_.clear();
  const auto refuse = [this, unit](const std::string& reason) { TellNoOrder(unit->GetId(), reason); };
  // The unit would refuse the order for the limit of orders in a turn: the
  // notice names that limit, not another cause.
  const std::string full = OrderLimitReason(session->GetOrderList(), unit->GetId());
  if (event == TMouse::kLeftReleased) {
    TClick click;
    click.target = PickObjectAt(session->GetWorld(), cursor->GetBottomPosition());
    click.top = cursor->GetTopPosition();
    click.pressOnGround = pressOnGround_;
    if (full.empty() && GiveLeftOrder(*session, *unit, click)) return;
    refuse(full.empty() ? OffTheMapReason() : full);
    return;
  }
  // A right click that gives no order says why, where it was given.
  const std::string refusal = RightClickRefusalReason();
  const TRightClick plan = PlanRightClick();
  const int32_t objectId = plan.object != nullptr ? plan.object->GetId() : -1;
  bool given = false;
  if (refusal.empty() && plan.kind != TRightClick::kNothing && !full.empty()) {
    refuse(full);
    return;
  }
  if (refusal.empty()) {
    switch (plan.kind) {
      case TRightClick::kNothing: break;
      case TRightClick::kResupply: given = session->GiveResupplyOrder(objectId); break;
      case TRightClick::kFollow: given = session->GiveFollowOrder(objectId); break;
      case TRightClick::kAttack:
      case TRightClick::kAttackTerrain: given = session->GiveAttackOrder(objectId, plan.offset); break;
      case TRightClick::kAttackPosition: given = session->GiveAttackPositionOrder(plan.point); break;
      case TRightClick::kOpportunity: given = session->GiveOpportunityAttackOrder(plan.point); break;
      case TRightClick::kPsychic: given = session->GivePsychicOrder(plan.point); break;
      case TRightClick::kPsychicAttack: given = session->GivePsychicAttackOrder(plan.point); break;
      case TRightClick::kNewWarpAttack: given = session->GiveNewWarpAttackOrder(plan.point); break;
      case TRightClick::kWarpAttack: given = session->GiveWarpAttackOrder(plan.point); break;
    }
  }
  if (given || (refusal.empty() && plan.kind == TRightClick::kNothing)) return;
  refuse(refusal.empty() ? RefusedByTheUnit() : refusal);
}
