/*
 * Watches a guard point and turns into an attack on the best-placed object of another owner. Until
 * engaged, each Update scans units, ammo dumps and eggs before running the inherited attack step,
 * so a find counts in the same tick. Scan fixes the target, sets the aim delay and raises
 * engaged_, which stops further scanning and switches IsDone from the watch's clock to the
 * attack's own end. Reset returns to watching guardPoint_, which engagement leaves untouched.
 */
#include "units/opportunity_attack_order.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/data_stream.h"
#include "app/random.h"
#include "app/text_utils.h"
#include "sim/action_resolver.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_factory.h"
#include "units/sight_resolver.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/object_ref.h"
#include "world/unit_type.h"

namespace {

constexpr const char* kFireState = "Fire";
constexpr const char* kStandState = "Stand";

// One list of candidates with what it costs to turn to them.
struct TCandidateList {
  const TObjectList* list;
  float penalty;
  float limit;
};

// Strictly within the tolerance on every axis.
bool StrictlyNear(const TVector3& a, const TVector3& b) {
  return std::fabs(a.x - b.x) < TOrder::kTolerance && std::fabs(a.y - b.y) < TOrder::kTolerance &&
         std::fabs(a.z - b.z) < TOrder::kTolerance;
}

}  // namespace

TOpportunityAttackOrder::TOpportunityAttackOrder(int32_t unitId, TActionResolver& resolver, const TVector3& point)
    : TAttackPositionOrder(unitId, resolver, point) {
  BuildMarker();
  // While it watches, the aim never ends before the watch does.
  SetAimJitter(UnitAimTime());
  // Read back from the base, not from the argument, because the base raises the point to aim
  // height.
  guardPoint_ = GetTargetPoint();
}

TOpportunityAttackOrder::TOpportunityAttackOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TAttackPositionOrder(stream, resolver, ids), guardPoint_(stream) {
  // The guard point is already read here, so the stream stays in step for the next record even
  // when the unit is gone.
  if (GetUnit() == nullptr) return;
  BuildMarker();
  SetAimJitter(UnitAimTime());
  SetTargetPoint(guardPoint_);
}

// Defined here because the header only declares TObjectRef, and unique_ptr needs the full type to
// delete it.
TOpportunityAttackOrder::~TOpportunityAttackOrder() = default;

void TOpportunityAttackOrder::BuildMarker() {
  SetMarker(std::make_unique<TAttackMarker>(std::string(kMarkerName)));
  PlaceMarker();
}

// --- TOrder ------------------------------------------------------------------------------

bool TOpportunityAttackOrder::Update(float now) {
  Combatant* unit = GetUnit();
  if (unit != nullptr && !engaged_) Scan(now);
  // A unit that has not begun to aim and has nothing to shoot at leaves its
  // firing pose from an earlier order.
  if (!IsActive() && !engaged_ && unit != nullptr && unit->GetVisualState() == kFireState) {
    GetResolver()->SetAnimation(*unit, now, kStandState);
  }
  return TAttackPositionOrder::Update(now);
}

void TOpportunityAttackOrder::Reset() {
  engaged_ = false;
  target_.reset();
  TAttackOrder::Reset();
  // The aim point may have followed a target, so the guard point is put back.
  SetTargetPoint(guardPoint_);
}

void TOpportunityAttackOrder::Write(TDataStream& stream) const {
  TAttackOrder::Write(stream);
  guardPoint_.Write(stream);
}

bool TOpportunityAttackOrder::IsSameOrder(const std::vector<std::string>& tokens) const {
  if (!TOrder::IsSameOrder(tokens)) return false;
  // Fewer than four tokens match by name alone. Otherwise the current aim point is compared, which
  // after engagement is the target's.
  if (tokens.size() < 4) return true;
  return StrictlyNear(ParseVector3(tokens[3]), GetTargetPoint());
}

int32_t TOpportunityAttackOrder::TargetId() const { return target_ != nullptr ? target_->GetId() : -1; }

TGameObject* TOpportunityAttackOrder::GetTarget() const {
  return target_ != nullptr ? target_->Resolve() : nullptr;
}

bool TOpportunityAttackOrder::IsUnitValid() const {
  if (!TAttackPositionOrder::IsUnitValid()) return false;
  return target_ == nullptr || target_->IsValid();
}

// --- the attack step's hooks -------------------------------------------------------------

bool TOpportunityAttackOrder::CanShoot() {
  TGameObject* target = GetTarget();
  Combatant* unit = GetUnit();
  // While watching there is no target, so this hook refuses every shot.
  if (target == nullptr || unit == nullptr) return false;
  return ReachesOver(*unit, *target);
}

void TOpportunityAttackOrder::UpdateTarget() {
  const TGameObject* target = GetTarget();
  if (target == nullptr) return;
  TVector3 point;
  target->GetAimPoint(point);
  SetTargetPoint(point);
}

bool TOpportunityAttackOrder::IsDone(float now) {
  if (engaged_) return TAttackOrder::IsDone(now);
  // With a start at 2.0 and an aim time of 1.5, the watch ends at 3.5; a tick at 3.6 completes it
  // and leaves 0.1 for the next order.
  const float watchEnd = GetStartTime() + UnitAimTime();
  if (watchEnd > now) return false;
  SetTimeUsed(now - watchEnd);
  return true;
}

// --- the watch -----------------------------------------------------------------------------

bool TOpportunityAttackOrder::ReachesOver(Combatant& unit, TGameObject& object) const {
  if (unit.GetType().IsWarpGunnerType()) {
    // Warp shots pass through walls: only the range counts.
    return unit.Position().DistanceTo(object.Position()) <= unit.GetWeaponRange();
  }
  TSightResolver sight(GetResolver()->GetWorld(), GetResolver());
  return sight.IsPathClear(unit, object);
}

bool TOpportunityAttackOrder::CanEngage(Combatant& unit, TGameObject& candidate) const {
  const TUnitType& type = unit.GetType();
  // A psyker's attack reaches minds only.
  if (type.IsPsykerType() && candidate.TypeName() != Combatant::kTypeName) return false;
  if (type.IsGuardianType()) {
    const float distance = unit.Position().DistanceTo(candidate.Position());
    // The unit's own radius extends the range here: range 5 and radius 0.5 accept a distance of
    // 5.5. The reach test below must still pass.
    if (unit.GetWeaponRange() + unit.GetRadius() < distance) return false;
  }
  return ReachesOver(unit, candidate);
}

// Adds turning time, a random spread and the time already watched. The angle is in radians and
// includes the list's penalty. At 30 degrees with a reaction time of 1.5, turning costs 30 * 1.5 /
// 150 = 0.3; after 0.4 of watching the result lies between 0.65 and 0.75.
float TOpportunityAttackOrder::EngageDelay(const Combatant& unit, float angle, float now) const {
  const float elapsed = IsActive() ? now - GetStartTime() : 0.0f;
  const float spread = GetRandom()->FloatRange(-kReactionSpread, kReactionSpread);
  // A unit that already fired at this target in the order before needs no
  // time to find it again.
  float reaction = 0.0f;
  if (Prev() == nullptr || Prev()->TargetId() != TargetId()) {
    reaction = angle * kDegreesPerRadian * unit.GetType().GetReactionTime() * kPerTurnOfReaction;
  }
  return reaction + spread + elapsed;
}

float TOpportunityAttackOrder::AngleOff(const TVector3& from, const TVector3& watched, const TVector3& candidate) {
  return AngleAt(from, watched, candidate);
}

void TOpportunityAttackOrder::Scan(float now) {
  Combatant* unit = GetUnit();
  if (unit == nullptr) return;
  TWorld& world = GetResolver()->GetWorld();
  const TVector3& at = unit->Position();
  const int32_t owner = unit->GetOwner();
  const TCandidateList lists[] = {{&GetResolver()->GetUnits(), kUnitPenalty, kUnitLimit},
                                  {&world.GetAmmoDumps(), kDumpPenalty, kDumpLimit},
                                  {&world.GetEggs(), kEggPenalty, kEggLimit}};
  TGameObject* best = nullptr;
  float bestAngle = 0.0f;
  for (const TCandidateList& candidates : lists) {
    for (int32_t i = 0; i < candidates.list->Count(); ++i) {
      TGameObject* candidate = candidates.list->At(i);
      if (candidate == nullptr) continue;
      const std::optional<int32_t> candidateOwner = OwnerOf(*candidate);
      // Objects without an owner, the unit's own side and those whose flag for this owner is unset
      // drop out before any line-of-fire test.
      if (!candidateOwner || *candidateOwner == owner || !candidate->TestFlag(owner)) continue;
      if (!CanEngage(*unit, *candidate)) continue;
      // Each limit exceeds its penalty by 75 degrees, so all three lists accept the same cone and
      // the penalty only ranks them: a unit 50 degrees off beats an egg 10 degrees off, which
      // counts as 55.
      const float angle = AngleOff(at, GetTargetPoint(), candidate->Position()) + candidates.penalty;
      // A tie keeps the earlier candidate.
      if ((best == nullptr || angle < bestAngle) && angle < candidates.limit) {
        best = candidate;
        bestAngle = angle;
      }
    }
  }
  if (best == nullptr) return;
  // Must precede EngageDelay, which compares TargetId() with the previous order's target.
  target_ = std::make_unique<TObjectRef>(best->GetId(), &world);
  SetAimJitter(EngageDelay(*unit, bestAngle, now));
  engaged_ = true;
}

// --- registration ----------------------------------------------------------------------------

void RegisterOpportunityAttackOrderReaders() {
  RegisterOrderClass<TOpportunityAttackOrder>(TOpportunityAttackOrder::kName);
}
