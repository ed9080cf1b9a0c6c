// The computer opponent's battlefield measures: lines of sight and fire,
// counts over its own records, the enemy fire that covers a point, the
// remembered danger near it and the friendly fire that supports it, and the
// places to fire from or fall back to. All of them only read the world, the
// records and the sighting memory; none gives an order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_measures_support.h"
#include "ai/ai_player.h"
#include "ai/movement_class.h"
#include "ai/node_graph.h"
#include "ai/sighting_memory.h"
#include "ai/unit_weapon.h"
#include "session/battle.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/sight_resolver.h"
#include "world/ammo_dump.h"
#include "world/map.h"
#include "world/unit_type.h"
#include "world/volume.h"
#include "world/weapon.h"

namespace {

// An enemy farther than this does not threaten a point, and remembered
// danger farther than this does not count.
constexpr float kThreatReach = 20.0f;
// A friend farther than this does not support a point.
constexpr float kSupportReach = 10.0f;
// Heights over a point at which it is looked at: where an enemy would hit a
// unit standing there, and where a unit of ours would look from.
constexpr float kBodyHeight = 0.65f;
constexpr float kEyeHeight = 0.75f;
// The share of a weapon's damage that counts as threat or support.
constexpr float kDamageShare = 0.25f;
// Remembered danger counts for a sixth: the enemy may have moved on.
constexpr float kRememberedShare = 1.0f / 6.0f;
// The distance of the nearest threat when nothing threatens.
constexpr float kNoThreatDistance = 100.0f;
// How far a point is moved to find the unit a free place.
constexpr float kNudge = 0.5f;
// Where a map object lets "any" kind of unit pass.
const char* const kAnyAccess = "any";

// Firing positions: nearness to the unit, the preferred range, safety and
// a random part.
constexpr float kNearBonus = 45.0f;
constexpr float kNearWeight = 2.0f;
constexpr float kRangeBonus = 20.0f;
constexpr float kRangeWeight = 2.0f;
constexpr float kSafetyBonus = 25.0f;
constexpr float kThreatWeight = 2.0f;
constexpr float kFiringChance = 10.0f;

// Refuges: a start value that each threatened step of the way wears down,
// support and safety at the refuge, and a random part.
constexpr float kRefugeStart = 30.0f;
constexpr float kThreatenedStep = 6.0f;
constexpr float kSupportWeight = 2.0f;
constexpr float kSupportCap = 25.0f;
constexpr float kRefugeChance = 20.0f;

bool IsNearZero(float value) { return std::fabs(value) <= ai_measures::kTolerance; }

TVector3 Raised(const TVector3& point, float raise) { return TVector3(point.x, point.y, point.z + raise); }

TVector3 AtHeight(const TVector3& point, float height) { return TVector3(point.x, point.y, height); }

// A unit fires and looks from its firing point; any other object from where
// it stands.
TVector3 LookoutOf(const TGameObject& object) {
  const Combatant* unit = AsCombatant(&object);
  return unit != nullptr ? unit->GetFiringPoint() : object.Position();
}

bool ClearLine(TSightResolver& sight, const TGameObject& object, const TVector3& point, float raise) {
  return sight.FirstTerrainHit(LookoutOf(object), Raised(point, raise), true) == nullptr;
}

bool ClearLineOfFire(TSightResolver& sight, const TVector3& from, const TVector3& to, const TGameObject& shooter,
                     int32_t targetId) {
  TVector3 impact;
  const TGameObject* hit = sight.FirstHit(&shooter, from, to, impact);
  return hit == nullptr || hit->GetId() == targetId;
}

// The enemy unit of a current sighting record when it is there and can
// fire; null otherwise.
const Combatant* ArmedSighting(const TSightingRecord& record, const TBattle& battle) {
  const Combatant* unit = AsCombatant(ai_measures::FindObject(battle, record.objectId));
  return unit != nullptr && unit->CanFire(false) ? unit : nullptr;
}

template <class TVisit>
void ForEachOwnUnit(const TBattle& battle, TVisit visit) {
  const TCombatantList& units = battle.GetCombatantList();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == TAIPlayer::kOwnPlayer) visit(*unit);
  }
}

template <class TVisit>
void ForEachSighting(const TSightingMemory& memory, bool current, TVisit visit) {
  for (int32_t i = 0; i < memory.Count(); ++i) {
    const TSightingRecord* record = memory.At(i);
    if (record != nullptr && record->IsCurrent() == current) visit(*record);
  }
}

bool IsFreeFor(const TMap& map, const TVector3& point, TCompoundVolume& volume) {
  return map.IsPlaceFreeFor(point, volume, kAnyAccess);
}

}  // namespace

namespace ai_measures {

TGameObject* FindObject(const TBattle& battle, int32_t id) {
  TGameObject* object = battle.GetWorld().FindById(id);
  return object != nullptr && !object->IsDestroyed() ? object : nullptr;
}

float FiringHeight(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  return weapon != nullptr ? weapon->GetFiringHeight() : Combatant::kUnarmedFiringHeight;
}

float SplashRadius(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  return weapon != nullptr ? weapon->GetExplosiveRadius() : 0.0f;
}

TVector3 AimPointOf(const TGameObject& object) {
  TVector3 aim;
  object.GetAimPoint(aim);
  return aim;
}

}  // namespace ai_measures

// --- line tests --------------------------------------------------------------------

bool TAIPlayer::HasClearLine(const TGameObject& unit, const TVector3& point, float raise,
                             const TBattle& battle) const {
  TSightResolver sight(battle.GetWorld(), nullptr);
  return ClearLine(sight, unit, point, raise);
}

bool TAIPlayer::IsLineOfFireClear(const TVector3& from, const TVector3& to, const TGameObject& shooter,
                                  int32_t targetId, const TBattle& battle) const {
  TSightResolver sight(battle.GetWorld(), nullptr);
  return ClearLineOfFire(sight, from, to, shooter, targetId);
}

// --- counts ------------------------------------------------------------------------

bool TAIPlayer::AnyOwnUnitSees(const TVector3& point, const TBattle& battle) const {
  TSightResolver sight(battle.GetWorld(), nullptr);
  bool seen = false;
  // A unit sees only as far as its vision reaches: a clear line across the
  // map told the explorers that everything was known already.
  ForEachOwnUnit(battle, [&](const Combatant& unit) {
    if (seen || unit.Position().DistanceTo(point) > unit.GetType().GetVision()) return;
    if (ClearLine(sight, unit, point, kEyeHeight)) seen = true;
  });
  return seen;
}

bool TAIPlayer::AnyOwnUnitWithin(const TVector3& point, float reach, const TBattle& battle) const {
  bool near = false;
  ForEachOwnUnit(battle, [&](const Combatant& unit) {
    if (unit.Position().DistanceTo(point) < reach) near = true;
  });
  return near;
}

int32_t TAIPlayer::CountExploring(const TBattle& battle) const {
  int32_t count = 0;
  for (const auto& record : records_) {
    if (record->State() == kAIExplore && ai_measures::FindObject(battle, record->UnitId()) != nullptr) ++count;
  }
  return count;
}

int32_t TAIPlayer::CountAttackers(int32_t targetId, const TBattle& battle) const {
  int32_t count = 0;
  for (const auto& record : records_) {
    if (record->State() == kAIAttack && record->TargetId() == targetId &&
        ai_measures::FindObject(battle, record->UnitId()) != nullptr) {
      ++count;
    }
  }
  return count;
}

bool TAIPlayer::OtherUnitHeadingTo(const TVector3& point, const Combatant& unit, const TBattle& battle) const {
  for (const auto& record : records_) {
    if (record->UnitId() == unit.GetId() || record->State() != kAIAttack) continue;
    if (!record->Point().IsWithin(point, ai_measures::kTolerance)) continue;
    if (ai_measures::FindObject(battle, record->UnitId()) != nullptr) return true;
  }
  return false;
}

int32_t TAIPlayer::CountCoveringUnits(const TVector3& aimPoint, const TGameObject& target,
                                      const TBattle& battle) const {
  TSightResolver sight(battle.GetWorld(), nullptr);
  int32_t count = 0;
  ForEachOwnUnit(battle, [&](const Combatant& unit) {
    if (ClearLineOfFire(sight, unit.GetFiringPoint(), aimPoint, unit, target.GetId())) ++count;
  });
  return count;
}

// --- sums --------------------------------------------------------------------------

float TAIPlayer::Threat(const TVector3& point, const TBattle& battle) const {
  TSightResolver sight(battle.GetWorld(), nullptr);
  float threat = 0.0f;
  ForEachSighting(*sightingMemory_, true, [&](const TSightingRecord& record) {
    const Combatant* enemy = ArmedSighting(record, battle);
    if (enemy == nullptr || enemy->Position().DistanceTo(point) > kThreatReach) return;
    if (ClearLine(sight, *enemy, point, kBodyHeight)) threat += UnitWeaponDamage(*enemy) * kDamageShare;
  });
  return threat;
}

float TAIPlayer::RememberedDanger(const TVector3& point, const Combatant& unit, const TBattle& battle) const {
  TSightResolver sight(battle.GetWorld(), nullptr);
  float danger = 0.0f;
  ForEachSighting(*sightingMemory_, false, [&](const TSightingRecord& record) {
    if (record.lastPosition.DistanceTo(point) > kThreatReach) return;
    if (ClearLineOfFire(sight, AtHeight(point, kEyeHeight), AtHeight(record.lastPosition, kBodyHeight), unit,
                        record.objectId)) {
      danger += record.danger * kRememberedShare;
    }
  });
  return danger;
}

float TAIPlayer::Support(const TVector3& point, const TBattle& battle) const {
  TSightResolver sight(battle.GetWorld(), nullptr);
  float support = 0.0f;
  ForEachOwnUnit(battle, [&](const Combatant& unit) {
    if (!unit.CanFire(false) || unit.Position().DistanceTo(point) > kSupportReach) return;
    if (ClearLine(sight, unit, point, kEyeHeight)) support += UnitWeaponDamage(unit) * kDamageShare;
  });
  return support;
}

float TAIPlayer::NearestThreatDistance(const Combatant& unit, const TBattle& battle) const {
  TSightResolver sight(battle.GetWorld(), nullptr);
  const TVector3 aim = ai_measures::AimPointOf(unit);
  float best = kNoThreatDistance;
  ForEachSighting(*sightingMemory_, true, [&](const TSightingRecord& record) {
    const Combatant* enemy = ArmedSighting(record, battle);
    if (enemy == nullptr) return;
    const float distance = enemy->Position().DistanceTo(unit.Position());
    if (distance < best && ClearLine(sight, *enemy, aim, 0.0f)) best = distance;
  });
  return best;
}

// --- positions ---------------------------------------------------------------------

void TAIPlayer::NudgeToFreePlace(TVector3& point, const Combatant& unit, const TBattle& battle) const {
  const TMap& map = battle.GetMap();
  TVector3 place = point;
  TCompoundVolume volume(unit.GetLofVolume(), &place);
  if (IsFreeFor(map, point, volume)) return;
  const TVector3 tries[] = {TVector3(point.x + kNudge, point.y, point.z), TVector3(point.x - kNudge, point.y, point.z),
                            TVector3(point.x, point.y + kNudge, point.z), TVector3(point.x, point.y - kNudge, point.z)};
  for (const TVector3& candidate : tries) {
    if (IsFreeFor(map, candidate, volume)) {
      point.x = candidate.x;
      point.y = candidate.y;
      return;
    }
  }
}

float TAIPlayer::ScoreFiringPosition(const TVector3& point, const Combatant& unit, const TSightingRecord& record,
                                     const TBattle& battle) {
  const TVector3& last = record.lastPosition;
  if (!unit.GetType().IsPsykerType() &&
      !IsLineOfFireClear(AtHeight(point, ai_measures::FiringHeight(unit)), AtHeight(last, kBodyHeight), unit,
                         record.objectId, battle)) {
    return 0.0f;
  }
  if (OtherUnitHeadingTo(point, unit, battle)) return 0.0f;
  const float range = UnitWeaponRange(unit);
  const float distance = point.DistanceTo(last);
  if (range > ai_measures::kTolerance && range < distance) return 0.0f;
  float score = std::max(0.0f, kNearBonus - kNearWeight * unit.Position().DistanceTo(point));
  const float miss = distance - unit.GetType().GetPreferredRange();
  score += std::max(0.0f, kRangeBonus - kRangeWeight * std::fabs(miss));
  const float threat = std::min(kThreatWeight * Threat(point, battle), kSafetyBonus);
  score += Random().Float(kFiringChance) + (kSafetyBonus - threat);
  return score;
}

bool TAIPlayer::FindFiringPosition(const Combatant& unit, const TSightingRecord& record, TVector3& point,
                                   const TBattle& battle) {
  point = unit.Position();
  float best = 0.0f;
  bool found = false;
  const std::string& typeName = unit.GetType().GetName();
  // The unit's own node is looked for once, when a candidate first needs it.
  bool startKnown = false;
  int32_t start = -1;
  for (const auto& candidate : firingPoints_) {
    TVector3 place = *candidate;
    NudgeToFreePlace(place, unit, battle);
    const float score = ScoreFiringPosition(place, unit, record, battle);
    if (!(score > best)) continue;
    if (!startKnown) {
      start = nodeGraph_->NodeIndexForUnitType(unit.Position(), typeName, battle.GetWorld());
      startKnown = true;
    }
    if (start < 0) continue;
    const int32_t end = nodeGraph_->NodeIndexForUnitType(place, typeName, battle.GetWorld());
    std::vector<TVector3> route;
    if (end >= 0 && nodeGraph_->FindRoute(start, end, MovementClassForUnitType(typeName), route)) {
      point = place;
      best = score;
      found = true;
    }
  }
  if (ScoreFiringPosition(unit.Position(), unit, record, battle) > best) {
    point = unit.Position();
    return true;
  }
  return found;
}

float TAIPlayer::ScoreRefuge(TVector3& point, const Combatant& unit, int32_t startNode, const TBattle& battle) {
  const int32_t movementClass = MovementClassForUnitType(unit.GetType().GetName());
  const int32_t node = nodeGraph_->NearestReachableNode(point, movementClass, battle.GetWorld());
  if (node < 0) return 0.0f;
  point = nodeGraph_->NodePosition(node);
  std::vector<TVector3> route;
  if (!nodeGraph_->FindRoute(startNode, node, movementClass, route)) return 0.0f;
  float score = kRefugeStart;
  // Each step of the way that lies under fire wears the refuge's worth down.
  for (std::size_t i = 1; i < route.size() && score >= ai_measures::kTolerance; ++i) {
    if (IsNearZero(Threat(route[i], battle))) break;
    score -= kThreatenedStep;
  }
  score += std::min(kSupportWeight * Support(point, battle), kSupportCap);
  score += (kSafetyBonus - std::min(kThreatWeight * Threat(point, battle), kSafetyBonus)) +
           Random().Float(kRefugeChance);
  return score;
}

void TAIPlayer::FindRetreatPoint(TVector3& point, const Combatant& unit, const TBattle& battle) {
  point = unit.Position();
  const int32_t startNode =
      nodeGraph_->NodeIndexForUnitType(unit.Position(), unit.GetType().GetName(), battle.GetWorld());
  if (startNode < 0) return;
  float best = 0.0f;
  const auto consider = [&](const TVector3& position) {
    TVector3 candidate = position;
    const float score = ScoreRefuge(candidate, unit, startNode, battle);
    if (score > best) {
      best = score;
      point = candidate;
    }
  };
  const TObjectList& dumps = battle.GetWorld().GetAmmoDumps();
  for (int32_t i = 0; i < dumps.Count(); ++i) {
    const auto* dump = dynamic_cast<const AmmoDump*>(dumps.GetAt(i));
    if (dump != nullptr && !dump->IsDestroyed() && dump->GetOwner() == kOwnPlayer) consider(dump->Position());
  }
  ForEachOwnUnit(battle, [&](const Combatant& friendly) {
    if (&friendly != &unit) consider(friendly.Position());
  });
}
