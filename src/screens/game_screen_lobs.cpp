// What a lobbed round does where the right click would throw it, told on
// the help line before the click: the turn's own flight, flown ahead by the
// shot probe from where the unit's orders leave it. A grenade that strikes
// cover is thrown back off it and bursts where its time of flight runs out,
// on the thrower's side; its burst hurts whoever stands within its reach,
// the thrower and its own side too.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/interface_cursor.h"
#include "screens/game_screen.h"
#include "screens/shot_preview.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/world.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

constexpr const char* kLobHintSection = "Interface";
constexpr const char* kFallsBack = "@3060";
constexpr const char* kInHands = "@3061";
constexpr const char* kBurstsShort = "@3062";
constexpr const char* kBurstsPast = "@3074";
constexpr const char* kBurstsInAir = "@3075";
constexpr const char* kReachesThrower = "@3063";
constexpr const char* kReachesFriend = "@3064";
// The spread may turn the throw past the cover it would strike, or into
// cover it would clear (told after another warning, or alone).
constexpr const char* kSpreadPasses = "@3140";
constexpr const char* kSpreadStrikes = "@3141";
constexpr const char* kSpreadStrikesAlone = "@3142";
constexpr const char* kWarningSeparator = "; ";

// Where the unit's body would be hit standing at the point.
TVector3 AimPointAt(const Combatant& unit, const TVector3& at) {
  TVector3 aim;
  unit.GetAimPoint(aim);
  return TVector3(aim.x - unit.Position().x + at.x, aim.y - unit.Position().y + at.y,
                  aim.z - unit.Position().z + at.z);
}

// The unit of the thrower's side, other than the thrower, nearest the burst
// within its reach; null when none.
const Combatant* FriendInReach(const TCombatantList& units, const Combatant& thrower, const TVector3& burst,
                               float reach) {
  const Combatant* nearest = nullptr;
  float best = reach;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit == &thrower || unit->IsDestroyed() || unit->GetOwner() != thrower.GetOwner()) continue;
    TVector3 aim;
    unit->GetAimPoint(aim);
    const float distance = aim.DistanceTo(burst);
    if (distance <= best) {
      best = distance;
      nearest = unit;
    }
  }
  return nearest;
}

float GroundDistance(const TVector3& a, const TVector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A round bursts where its time of flight runs out: short of a place it
// cannot reach, or past a near one it bounces on from. Null while the
// place is within the burst's reach.
const char* BurstAstray(const TVector3& from, const TVector3& aim, const TVector3& burst, float reach) {
  if (GroundDistance(burst, aim) <= reach) return nullptr;
  return GroundDistance(from, burst) < GroundDistance(from, aim) ? kBurstsShort : kBurstsPast;
}

std::string PointKey(const TVector3& point) {
  return FloatToString(point.x, 3) + "," + FloatToString(point.y, 3) + "," + FloatToString(point.z, 3);
}

}  // namespace

bool TGameScreen::ThrowsLobbedRound(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  return weapon != nullptr && weapon->IsRanged() && weapon->IsAffectedByGravity() &&
         !unit.GetType().IsWarpGunnerType() && !unit.GetType().IsPsykerType();
}

bool TGameScreen::ThrowsLobbed(const TRightClick& click) const {
  switch (click.kind) {
    case TRightClick::kAttack:
    case TRightClick::kAttackTerrain:
    case TRightClick::kAttackPosition:
    case TRightClick::kOpportunity: break;
    default: return false;
  }
  const TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  return unit != nullptr && ThrowsLobbedRound(*unit);
}

std::unique_ptr<TShotPreview> TGameScreen::LobbedFlight() const {
  TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (unit == nullptr || !ThrowsLobbed(PlanRightClick())) return nullptr;
  const TVector3 aim = GetShotAimPoint();
  if (HasNoAim(aim)) return nullptr;
  return std::make_unique<TShotPreview>(session->GetWorld(), *unit, GetOrdersEndPoint(), aim, 0.0f);
}

std::vector<std::unique_ptr<TShotPreview>> TGameScreen::LobbedEdges() const {
  TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (unit == nullptr || !ThrowsLobbed(PlanRightClick())) return {};
  const TVector3 aim = GetShotAimPoint();
  if (HasNoAim(aim)) return {};
  return TShotPreview::SpreadEdges(session->GetWorld(), *unit, GetOrdersEndPoint(), aim);
}

std::string TGameScreen::LobWarning() const {
  const TBattleSession* session = GetShownSession();
  const Combatant* unit = session != nullptr ? session->GetCombatantList().GetSelected() : nullptr;
  if (unit == nullptr || mode_ != kOrders || modeChangePending_) return std::string();
  if (!ThrowsLobbed(PlanRightClick())) return std::string();
  // The world stands still while orders are given: the same throw from the
  // same place tells the same.
  const TVector3 from = GetOrdersEndPoint();
  const TVector3 aim = GetShotAimPoint();
  const std::string key = IntToString(unit->GetId()) + " " + PointKey(from) + " " + PointKey(aim) + " " +
                          IntToString(static_cast<int32_t>(TGame::Instance()->GetModeSerial())) + " " +
                          IntToString(static_cast<int32_t>(reinterpret_cast<uintptr_t>(&session->GetWorld())));
  if (key == lobWarningKey_) return lobWarning_;
  lobWarningKey_ = key;
  lobWarning_ = LobWarningFor(*session, *unit);
  return lobWarning_;
}

std::string TGameScreen::LobWarningFor(const TBattleSession& session, const Combatant& unit) const {
  const std::unique_ptr<TShotPreview> flight = LobbedFlight();
  if (flight == nullptr) return std::string();
  TStringTable* texts = GetStringTable();
  std::vector<std::string> told;
  const float reach = unit.GetWeapon()->GetExplosiveRadius();
  if (flight->GoesOffInHands()) {
    told.push_back(texts->TranslateIn(kLobHintSection, kInHands));
  } else if (flight->FallsBack()) {
    told.push_back(texts->TranslateIn(kLobHintSection, kFallsBack));
  } else if (const char* astray = BurstAstray(GetOrdersEndPoint(), GetShotAimPoint(), flight->GetEnd(), reach)) {
    // Short of the place without meeting anything, it went off in the air
    // (a high throw over cover that its time of flight cannot finish).
    if (astray == kBurstsShort && !flight->GetFirstContact()) astray = kBurstsInAir;
    told.push_back(texts->TranslateIn(kLobHintSection, astray));
  }
  if (reach > 0.0f) {
    if (AimPointAt(unit, GetOrdersEndPoint()).DistanceTo(flight->GetEnd()) <= reach) {
      told.push_back(texts->TranslateIn(kLobHintSection, kReachesThrower));
    } else if (const Combatant* friendUnit =
                   FriendInReach(session.GetWorld().GetUnits(), unit, flight->GetEnd(), reach)) {
      const std::string name =
          friendUnit->GetName().empty() ? friendUnit->GetType().GetDisplayName() : friendUnit->GetName();
      told.push_back(ReplaceAll(texts->TranslateIn(kLobHintSection, kReachesFriend), "%n", name));
    }
  }
  // Where a throw at the spread's edge ends otherwise (one strikes cover,
  // another passes it), the throw as aimed is no sure thing.
  if (!flight->GoesOffInHands()) {
    for (const std::unique_ptr<TShotPreview>& edge : LobbedEdges()) {
      if (edge->FallsBack() == flight->FallsBack()) continue;
      const char* spread = flight->FallsBack() ? kSpreadPasses : told.empty() ? kSpreadStrikesAlone : kSpreadStrikes;
      told.push_back(texts->TranslateIn(kLobHintSection, spread));
      break;
    }
  }
  std::string line;
  for (const std::string& part : told) line += (line.empty() ? "" : kWarningSeparator) + part;
  return line;
}

void TGameScreen::TraceLobbedCourses() {
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  TWorld& world = session->GetWorld();
  for (TOrder* order : session->GetOrderList().CollectOrders()) {
    auto* attack = dynamic_cast<TAttackOrder*>(order);
    const Combatant* unit = attack != nullptr ? attack->GetUnit() : nullptr;
    if (unit == nullptr || unit->GetOwner() != session->GetPlayerNumber() || !ThrowsLobbedRound(*unit)) continue;
    const TVector3 from = attack->StartPosition();
    const TVector3& to = attack->GetTargetPoint();
    if (attack->HasCourseFor(from, to)) continue;
    // An attack on a unit behind cover is not thrown: its line stays.
    const auto* element = dynamic_cast<const TAttackElementOrder*>(attack);
    TGameObject* target = element != nullptr ? element->GetTarget() : nullptr;
    if (target != nullptr && TAttackElementOrder::NeedsLineOfFire(*unit, *target) &&
        TShotPreview::LineOfFire(world, *unit, from, *target)->GetHit() != target) {
      attack->SetCourse({}, from, to);
      continue;
    }
    attack->SetCourse(CourseOf(TShotPreview(world, *unit, from, to, 0.0f)), from, to);
  }
}
