/*
 * Walks units along planned routes, either to the point that Destination gives or towards another
 * object that may move. Update first asks IsDone, then takes a Step, which advances the route
 * cursor, waits, replans or hands a move to the resolver. What stopped a unit goes into a table
 * shared by the route orders, and the decisions to stop short, detour or give up read it back.
 * TApproachOrder has its own Update: ActAtTarget acts once the unit's motion has ended, and
 * otherwise ApproachStep checks whether the target moved before it calls Step.
 */
#include "units/movement_order.h"

#include <string_view>
#include <utility>
#include <vector>

#include "app/data_stream.h"
#include "sim/action_resolver.h"
#include "sim/corpse.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/game_query.h"
#include "world/id_mapper.h"
#include "world/map.h"
#include "world/unit_type.h"

// Keyed by the id of the blocked unit and shared by all route orders, so that one order can ask
// what holds up another order's unit.
std::map<int32_t, TRouteOrder::TBlockerEntry> TRouteOrder::blockers_;

namespace {

constexpr std::string_view kRulesOrderName = "Rules";
constexpr std::string_view kGooTypeName = "Goo";
constexpr std::string_view kRunningState = "Run";
// The unit walks through goo.
// The race that jumps between its Regenerators.
constexpr std::string_view kGreyRace = "grey";
// A unit that cannot be resolved walks for nobody, through any door.
constexpr const char* kAnyAccess = "any";
// Goo counts as fresh within the turn (of this many time units) that laid it.
constexpr int32_t kTurnLength = 10;

// Compares whole turns, not the time between the two: 12 and 19 share a turn, while 19 and 20 do
// not, since 19 / 10 is 1 and 20 / 10 is 2.
bool SameTurn(float a, float b) {
  return static_cast<int32_t>(a) / kTurnLength == static_cast<int32_t>(b) / kTurnLength;
}

}  // namespace

// --- TRouteOrder: construction -----------------------------------------------------------

TRouteOrder::TRouteOrder(int32_t unitId, TActionResolver& resolver, const std::string& markerKey)
    : TOrder(unitId, resolver), route_(std::make_unique<TPathSearch>(markerKey)) {
  route_->ShareScratch(resolver.RouteScratch());
  RebuildMeasure();
}

TRouteOrder::TRouteOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids, const std::string& markerKey)
    : TOrder(stream, resolver, ids), route_(std::make_unique<TPathSearch>(markerKey)) {
  route_->ShareScratch(resolver.RouteScratch());
  RebuildMeasure();
}

TRouteOrder::~TRouteOrder() = default;

// The measure is built from the unit's volume, type, race and owner, so it has to be rebuilt when
// the unit object changes. Without a unit it gets no volume and the owner -1.
void TRouteOrder::RebuildMeasure() {
  TWorld& world = GetResolver()->GetWorld();
  Combatant* unit = GetUnit();
  if (unit == nullptr) {
    measure_ = std::make_unique<TRoutePointMeasure>(world, nullptr, 0, 0, -1, kAnyAccess);
    measureVolume_ = nullptr;
    return;
  }
  const TUnitType& type = unit->GetType();
  const uint8_t throughGoo = type.IsDroneType() ? 1 : 0;
  const uint8_t regenerators = type.GetRace() == kGreyRace ? 1 : 0;
  measure_ = std::make_unique<TRoutePointMeasure>(world, &unit->GetLofVolume(), throughGoo, regenerators,
                                                  unit->GetOwner(), std::to_string(unit->GetOwner()));
  // Remembered so that GetMeasure can tell by the address whether the measure still belongs to the
  // present unit.
  measureVolume_ = &unit->GetLofVolume();
}

// Planning code takes the measure from here and not from measure_ directly, because only this
// check notices a replaced unit.
TRoutePointMeasure& TRouteOrder::GetMeasure() {
  const Combatant* unit = GetUnit();
  const TCompoundVolume* volume = unit != nullptr ? &unit->GetLofVolume() : nullptr;
  // A unit that was made anew from its record (a replayed turn) has a new
  // volume; the measure must never walk with the old one.
  if (volume != measureVolume_) RebuildMeasure();
  return *measure_;
}

// --- TRouteOrder: the blocker table ---------------------------------------------------

void TRouteOrder::SetBlocker(int32_t blockerId, float now) { blockers_[GetUnitId()] = TBlockerEntry{blockerId, now}; }

// Gives the last recorded blocker however old it is; -1 stands both for no entry and for an entry
// that says nothing blocks.
int32_t TRouteOrder::GetBlocker(int32_t unitId) {
  const auto found = blockers_.find(unitId);
  return found != blockers_.end() ? found->second.blockerId : -1;
}

// Answers with an entry no older than kBlockerMemory. A negative age, from an entry stamped later
// than now, counts as no blocker, which matters once time has been wound back.
int32_t TRouteOrder::GetBlocker(int32_t unitId, float now) {
  const auto found = blockers_.find(unitId);
  if (found == blockers_.end()) return -1;
  const float age = now - found->second.time;
  return age >= 0.0f && age <= kBlockerMemory ? found->second.blockerId : -1;
}

void TRouteOrder::ClearBlockers() { blockers_.clear(); }

// --- TRouteOrder: the order interface -------------------------------------------------

void TRouteOrder::Begin() {
  // The server replays a turn from where each unit really stands, so a
  // later order plans only when it starts.
  if (Prev() != nullptr && IsComputingTurnAsServer()) return;
  ComputeRoute();
}

void TRouteOrder::ShowMarker(bool show) {
  if (!IsUnitValid()) return;
  route_->ShowMarkers(show);
  // Shown every frame as the point markers are, and drawn with them: the
  // way to the marker is what tells the player where the unit will walk.
  if (show) route_->DrawMarkers();
}

void TRouteOrder::Reset() {
  TOrder::Reset();
  RestartRoute();
  // A fresh measure takes the unit's current volume and the Regenerators
  // as they stand now.
  RebuildMeasure();
  // Cleared before ComputeRoute below, which would otherwise plan from the unit's present position
  // instead of the order's planned start.
  started_ = false;
  running_ = false;
  waiting_ = false;
  waitTimeout_ = TTimeout(kWaitTime);
  if (IsRewindPlanUnused()) {
    route_->Clear();
  } else {
    ComputeRoute();
  }
  // This empties the table for all units, not just this one: entries recorded before the rewind no
  // longer describe the world.
  ClearBlockers();
}

// The plan can be left out when this order has a predecessor, since StartOrder then plans anew,
// and when this order and all later ones are walks with fixed destinations. A single later order
// of another kind makes the plan necessary.
bool TRouteOrder::IsRewindPlanUnused() const {
  if (Prev() == nullptr || !HasFixedDestination()) return false;
  for (const TOrder* order = Next(); order != nullptr; order = order->Next()) {
    const auto* walk = dynamic_cast<const TRouteOrder*>(order);
    if (walk == nullptr || !walk->HasFixedDestination()) return false;
  }
  return true;
}

bool TRouteOrder::CanRemove() {
  if (started_) {
    // A walk that has begun is undone by putting the unit back where the order started; one that
    // has not begun has moved nothing.
    Combatant* unit = GetUnit();
    if (unit != nullptr) unit->SetPosition(StartPosition());
  }
  return true;
}

float TRouteOrder::PlannedTime() const {
  const Combatant* unit = GetUnit();
  return unit != nullptr ? route_->TravelTime(unit->GetType().GetSpeed()) : 0.0f;
}

TVector3 TRouteOrder::EndPosition() const {
  const TVector3* last = route_->LastPoint();
  // Without a route the order is taken to end where the base class says, so later orders still
  // have a start to plan from.
  return last != nullptr ? *last : TOrder::EndPosition();
}

TVector3 TRouteOrder::PositionAfter(float elapsed) const {
  const Combatant* unit = GetUnit();
  const std::optional<TVector3> point =
      unit != nullptr ? route_->PointAfter(unit->GetType().GetSpeed(), elapsed) : std::nullopt;
  return point ? *point : EndPosition();
}

void TRouteOrder::IdleRest(float now) {
  TOrder::IdleRest(now);
  Combatant* unit = GetUnit();
  if (unit == nullptr) return;
  // Recording -1 tells other orders that this unit no longer waits for anyone, which ends any
  // blocker chain through it.
  SetBlocker(-1, now);
  unit->SetOrderFlag(false);
}

void TRouteOrder::ComputeRoute() {
  const std::optional<TVector3> goal = Destination();
  Combatant* unit = GetUnit();
  // Without a unit there is nobody to plan for, and without a destination
  // nowhere to plan to.
  if (!goal || unit == nullptr) return;
  // Before the start the unit may still have earlier orders to carry out, so its planned start
  // counts; once started, its real position does.
  const TVector3 from = started_ ? unit->Position() : StartPosition();
  const bool reuse = GetResolver()->ReusesRoutePlans();
  if (route_->HasPlanReuse() != reuse) route_->SetPlanReuse(reuse);
  route_->Run(from, *goal, GetMeasure());
}

void TRouteOrder::RestartRoute() { route_->Restart(); }

// Run leaves the cursor to be moved on by Advance, so that the next PointAt(Cursor()) gives a
// point to walk to.
void TRouteOrder::Replan() {
  ComputeRoute();
  route_->Advance();
}

// --- TRouteOrder: walking ----------------------------------------------------------------

bool TRouteOrder::StandsOn(const Combatant& unit, const TVector3& point) {
  return unit.Position().IsWithin(point, kTolerance);
}

bool TRouteOrder::IsAtMovementTarget(const Combatant& unit) {
  return unit.Position().IsWithin(unit.GetDestination(), kTolerance);
}

float TRouteOrder::MotionEndTime(const Combatant& unit) { return unit.ArrivalTime(); }

float TRouteOrder::RadiusOf(const TGameObject& object) { return object.GetLofVolume().MaxGroundRadius(); }

TGameObject* TRouteOrder::FindInWorld(int32_t id) const {
  if (id == -1) return nullptr;
  return GetResolver()->GetWorld().FindById(id);
}

void TRouteOrder::StartOrder(Combatant& unit) {
  // Set before ComputeRoute, which then plans from the unit's real position. firstStep_ holds back
  // stopping short and detours until the next Update.
  started_ = true;
  firstStep_ = true;
  // A previous order may have left the unit elsewhere than planned.
  if (Prev() != nullptr) ComputeRoute();
  startPoint_ = unit.Position();
}

bool TRouteOrder::Update(float now) {
  if (IsDone(now)) {
    IdleRest(now);
    return true;
  }
  // Not null here, because IsDone reports true for a missing unit.
  Combatant* unit = GetUnit();
  if (started_) {
    firstStep_ = false;
  } else {
    StartOrder(*unit);
  }
  Step(now);
  return false;
}

bool TRouteOrder::IsDone(float now) {
  const Combatant* unit = GetUnit();
  if (unit == nullptr) return true;
  const std::optional<TVector3> goal = Destination();
  const bool arrived = goal && StandsOn(*unit, *goal);
  const bool stopShort = !arrived && MayStopShort(*unit, now);
  if (!arrived && !stopShort) return false;
  // A unit that was there before the order started, or that was waiting, did not arrive by a step
  // of this order, so no time is reported.
  if (!started_ || waiting_) return true;
  if (stopShort) {
    SetTimeUsed(0.0f);
    return true;
  }
  // Reports the time since the motion ended: an arrival at 4.8 seen by a tick at 5.0 gives 0.2.
  SetTimeUsed(now - MotionEndTime(*unit));
  return true;
}

// Rules orders are passed over; the first other order decides alone, by whether it has a start
// point.
bool TRouteOrder::NextWalkingOrderFollows() const {
  for (const TOrder* order = Next(); order != nullptr; order = order->Next()) {
    if (order->Name() == kRulesOrderName) continue;
    return order->StartPoint().has_value();
  }
  return false;
}

// Lets a unit end its walk beside something that occupies the goal, but only when another walking
// order follows. The blocker must be settled, must not itself be held up by a third object, and
// the goal must lie within both radii plus kStopShortMargin.
bool TRouteOrder::MayStopShort(const Combatant& unit, float now) const {
  if (firstStep_ || !NextWalkingOrderFollows()) return false;
  const TGameObject* blocker = FindInWorld(GetBlocker(unit.GetId(), now));
  if (blocker == nullptr) return false;
  const Combatant* blockingUnit = AsCombatant(blocker);
  // A blocking unit is settled once it has reached its movement target; of the other objects, just
  // dumps and eggs count.
  const bool settled = blockingUnit != nullptr ? IsAtMovementTarget(*blockingUnit)
                                               : blocker->TypeName() == AmmoDump::kTypeName ||
                                                     blocker->TypeName() == Egg::kTypeName;
  if (!settled || IsBlockedByThird(unit, now)) return false;
  const std::optional<TVector3> goal = Destination();
  if (!goal) return false;
  return unit.Position().DistanceTo(*goal) < RadiusOf(unit) + RadiusOf(*blocker) + kStopShortMargin;
}

bool TRouteOrder::IsBlockedByThird(const Combatant& unit, float now) const {
  const TGameObject* blocker = FindInWorld(GetBlocker(unit.GetId(), now));
  if (blocker == nullptr) return false;
  const int32_t third = GetBlocker(blocker->GetId(), now);
  // Two units that block each other do not count: the blocker has to be waiting for something
  // other than this unit.
  return third != -1 && third != unit.GetId();
}

// Follows the chain of blockers from blockerId and looks for this unit in it. If 1 is blocked by
// 2, 2 by 3 and 3 by 1, the second link leads back to 1. The limit kBlockerCycleLinks ends the
// walk when the chain loops without this unit.
bool TRouteOrder::FormsBlockerCycle(const Combatant& unit, int32_t blockerId, float now) const {
  int32_t link = blockerId;
  for (int32_t i = 0; i < kBlockerCycleLinks && link != -1; ++i) {
    link = GetBlocker(link, now);
    if (link == unit.GetId()) return true;
  }
  return false;
}

// An obstructed way calls for a detour at once. A blocking unit does so if it closes a cycle or is
// slower than this one; the order's own target does not, since the unit wants to get to it.
bool TRouteOrder::ShouldDetour(const Combatant& unit, bool obstructed, int32_t blockerId, float now) const {
  if (firstStep_) return false;
  if (!running_ && obstructed) return true;
  const Combatant* blocker = AsCombatant(FindInWorld(blockerId));
  if (blocker == nullptr || blockerId == TargetUnitId()) return false;
  return FormsBlockerCycle(unit, blockerId, now) || blocker->GetType().GetSpeed() < unit.GetType().GetSpeed();
}

bool TRouteOrder::IsJumpingByRegenerators(const Combatant& unit, const TVector3& point) const {
  const TAmmoDumpList& dumps = GetResolver()->GetWorld().GetAmmoDumps();
  const auto nearRegenerator = [&dumps](const TVector3& centre) {
    std::vector<TGameObject*> found;
    dumps.CollectWithinRadius(found, centre, kRegeneratorReach);
    for (const TGameObject* object : found) {
      const auto* dump = object->TypeName() == AmmoDump::kTypeName ? static_cast<const AmmoDump*>(object) : nullptr;
      if (dump != nullptr && dump->GetType().IsRegeneratorType()) return true;
    }
    return false;
  };
  // Both ends must have a Regenerator within reach; Step then accepts the long distance as a jump
  // and does not treat the unit as displaced.
  return nearRegenerator(unit.Position()) && nearRegenerator(point);
}

void TRouteOrder::StopRunning(Combatant& unit, float now) {
  // Either sign is enough to stop: the animation may still run after running_ was cleared, and
  // running_ may be set in another visual state.
  if (unit.GetVisualState() != kRunningState && !running_) return;
  running_ = false;
  GetResolver()->StopActions(unit, now);
}

void TRouteOrder::StartWaiting(Combatant& unit, float now) {
  waiting_ = true;
  StopRunning(unit, now);
  // A fresh timeout drops whatever an earlier wait left behind before the new wait starts.
  waitTimeout_ = TTimeout(kWaitTime);
  waitTimeout_.Start(now);
}

void TRouteOrder::MoveTowards(Combatant& unit, const TVector3& point, float now, bool& obstructed,
                              int32_t& blockerId) {
  float start = now;
  if (running_) {
    // A step that ended within the tick is followed from its end, so the
    // unit walks on without losing the rest of the tick.
    const float end = MotionEndTime(unit);
    // If the last step ended at 3.2 and the tick comes at 3.25, the next step starts at 3.2.
    if (end <= now) start = end;
  }
  TActionResolver::TStepBlock block;
  block.blockerId = blockerId;
  running_ = GetResolver()->MoveUnit(unit, point, start, running_, block);
  obstructed = block.obstructed;
  blockerId = block.blockerId;
  // Recorded after each move, also as -1, so a free step wipes out the blocker of an earlier one.
  SetBlocker(blockerId, now);
}

bool TRouteOrder::IsRouteOutdated() const { return IsRouteOutdated(*route_, Destination(), ArrivalDistance()); }

// A route that ends on the goal is kept. Otherwise it is outdated if its current point is already
// near the goal, or if its end lies too far off: with an arrival distance of 1.5, an end 1 away
// will do and one 2 away will not.
bool TRouteOrder::IsRouteOutdated(const TRoute& route, const std::optional<TVector3>& goal, float arrivalDistance) {
  const TVector3* current = route.PointAt(route.Cursor());
  const TVector3* last = route.LastPoint();
  if (current == nullptr || last == nullptr || !goal) return true;
  if (last->IsWithin(*goal, kTolerance)) return false;
  if (current->DistanceTo(*goal) <= kNearDestination) return true;
  return last->DistanceTo(*goal) > arrivalDistance - kTolerance;
}

bool TRouteOrder::IsEnemyObstacle(const Combatant& unit, const TGameObject& object) const {
  // Units, dumps and eggs stand in the way; those of the unit's own side do not count.
  const std::optional<int32_t> owner = OwnerOf(object);
  // Objects without an owner are no enemy obstacle.
  return owner && *owner != unit.GetOwner();
}

void TRouteOrder::CheckBlocker(const Combatant& unit, float now) {
  const TGameObject* blocker = FindInWorld(GetBlocker(unit.GetId(), now));
  if (blocker != nullptr && IsEnemyObstacle(unit, *blocker)) SetFinished();
}

void TRouteOrder::CheckGoo(const Combatant& unit, float now) {
  const TGameObject* blocker = FindInWorld(GetBlocker(unit.GetId(), now));
  // Just goo created in the present turn ends the order; older goo that blocks is left to waiting
  // and detours.
  if (blocker != nullptr && blocker->TypeName() == kGooTypeName && SameTurn(blocker->GetCreationTime(), now)) {
    SetFinished();
  }
}

// Plans a way round what blocks the unit and takes its first step at once. If the new route is of
// no use, the unit waits instead. Either way an enemy object recorded as the blocker marks the
// order finished.
void TRouteOrder::Detour(Combatant& unit, const TVector3& point, float now) {
  TRoutePointMeasure& measure = GetMeasure();
  // A far point occurs with a jump between Regenerators, where the blockers that matter stand at
  // the landing point. Otherwise they stand round the unit, and the search stays in a box along
  // the route.
  if (unit.Position().DistanceTo(point) > kDisplacedDistance) {
    measure.CollectBlockers(point);
  } else {
    measure.CollectBlockers(unit.Position());
    route_->SetSearchBoxAlongRoute(kDetourSearchMargin);
  }
  Replan();
  // The blocker check and the search box serve this one plan; left on, they would also bind later
  // plans.
  measure.SetCheckBlockers(false);
  route_->ClearSearchBox();

  const TVector3* next = route_->PointAt(route_->Cursor());
  if (IsRouteOutdated() || next == nullptr) {
    RestartRoute();
    StartWaiting(unit, now);
    CheckBlocker(unit, now);
    unit.SetOrderFlag(false);
    return;
  }
  bool obstructed = false;
  int32_t blockerId = -1;
  MoveTowards(unit, *next, now, obstructed, blockerId);
  CheckBlocker(unit, now);
}

void TRouteOrder::Step(float now) {
  Combatant* unit = GetUnit();
  if (unit == nullptr) return;
  const TVector3* current = route_->PointAt(route_->Cursor());
  // A warping unit may stand on the point already, but the cursor waits until the warp is over.
  if (current != nullptr && StandsOn(*unit, *current) && !unit->IsWarping()) route_->Advance();

  // A running wait ends the step here, so nothing is replanned or moved until kWaitTime has
  // passed.
  if (waitTimeout_.IsRunning() && !waitTimeout_.IsExpired(now)) return;
  if (waiting_) {
    waiting_ = false;
    waitTimeout_ = TTimeout(kWaitTime);
    const std::optional<TVector3> goal = Destination();
    // After a wait the way is searched anew inside a box from the unit to the goal; without a goal
    // the box is just the surroundings of the unit.
    route_->SetSearchBox(unit->Position(), goal ? *goal : unit->Position(), kWaitSearchMargin);
    Replan();
    route_->ClearSearchBox();
  }

  const TVector3* next = route_->PointAt(route_->Cursor());
  if (next == nullptr) {
    unit->SetOrderFlag(false);
    StartWaiting(*unit, now);
    return;
  }
  // A unit this far from its next point has been moved off its route, so the old plan is dropped
  // and the measure refreshed before planning again.
  if (unit->Position().DistanceTo(*next) > kDisplacedDistance && !IsJumpingByRegenerators(*unit, *next)) {
    RestartRoute();
    GetMeasure().Refresh();
    Replan();
    // The old point is gone with the old route; walk towards the new one.
    next = route_->PointAt(route_->Cursor());
    if (next == nullptr) {
      unit->SetOrderFlag(false);
      StartWaiting(*unit, now);
      return;
    }
  }
  // Copied because Detour plans again, which may destroy the route point that next refers to.
  const TVector3 point = *next;

  bool obstructed = false;
  int32_t blockerId = -1;
  if (!IsAtMovementTarget(*unit)) {
    // Still on the way to the last point: only make sure the way stays open.
    TActionResolver::TStepBlock block;
    block.blockerId = blockerId;
    running_ = GetResolver()->CanMoveTo(*unit, unit->GetLofVolume(), point, now, running_, block);
    // The blocked check is repeated only after the timeout. waiting_ stays false, so this pause
    // alone does not bring on a replan.
    if (!running_) waitTimeout_.Start(now);
    return;
  }

  MoveTowards(*unit, point, now, obstructed, blockerId);
  if (!running_) {
    // With no blocker the unit is simply not moving, so its order flag is cleared; while something
    // blocks it the flag keeps its value.
    if (blockerId == -1) unit->SetOrderFlag(false);
    if (ShouldDetour(*unit, obstructed, blockerId, now)) {
      // A unit that waits for another one itself will make room sooner
      // than a way round would take.
      if (IsBlockedByThird(*unit, now)) return;
      Detour(*unit, point, now);
    }
  }
  if (running_) unit->SetOrderFlag(true);
  CheckGoo(*unit, now);
}

// --- TApproachOrder --------------------------------------------------------------------

TApproachOrder::TApproachOrder(int32_t unitId, TActionResolver& resolver, const std::string& markerKey,
                               int32_t targetId)
    : TRouteOrder(unitId, resolver, markerKey) {
  BindTarget(targetId);
}

TApproachOrder::TApproachOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids,
                               const std::string& markerKey)
    : TRouteOrder(stream, resolver, ids, markerKey) {
  // The base constructor has read its part by now, so the target id comes next in the stream, as
  // Write puts it.
  BindTarget(ids.ReadId(stream, resolver.GetWorld()));
}

TApproachOrder::~TApproachOrder() = default;

void TApproachOrder::BindTarget(int32_t targetId) {
  target_ = TObjectRef(targetId, &GetResolver()->GetWorld());
  // A target that cannot be found leaves lastTargetPosition_ empty, and then Destination has
  // nothing to offer.
  if (const TGameObject* target = target_.Resolve()) lastTargetPosition_ = target->Position();
}

void TApproachOrder::Write(TDataStream& stream) const {
  TRouteOrder::Write(stream);
  stream.WriteInt(static_cast<uint32_t>(target_.GetId()));
}

std::optional<TVector3> TApproachOrder::Destination() const {
  const TGameObject* target = target_.Resolve();
  const Combatant* unit = GetUnit();
  // The live position is used while the target's flag for the unit's owner is set; after that the
  // unit heads for the last position noted.
  if (target != nullptr && unit != nullptr && target->TestFlag(unit->GetOwner())) return target->Position();
  return lastTargetPosition_;
}

void TApproachOrder::ComputeRoute() {
  if (!Destination()) return;
  // The marker stands where the target was when first shown, so a new plan drops it and the next
  // ShowMarker places it afresh.
  DeleteTargetMarker();
  TRouteOrder::ComputeRoute();
}

float TApproachOrder::ArrivalDistance() const {
  float distance = kReachMargin;
  if (const Combatant* unit = GetUnit()) distance += RadiusOf(*unit);
  if (const TGameObject* target = target_.Resolve()) distance += RadiusOf(*target);
  return distance;
}

int32_t TApproachOrder::TargetUnitId() const { return target_.GetId(); }

bool TApproachOrder::InReach() const {
  const Combatant* unit = GetUnit();
  const TGameObject* target = target_.Resolve();
  return unit != nullptr && target != nullptr && Reaches(*unit, *target);
}

// The same limit as ArrivalDistance, plus the tolerance: with radii of 0.5 each the centres may be
// 1.0 plus kReachMargin apart.
bool TApproachOrder::Reaches(const Combatant& unit, const TGameObject& target) {
  const float gap = target.Position().DistanceTo(unit.Position()) - kReachMargin;
  const float radii = RadiusOf(unit) + RadiusOf(target);
  return radii > gap - kTolerance;
}

bool TApproachOrder::StandsWhereTargetWasLastSeen() const {
  const Combatant* unit = GetUnit();
  return lastTargetPosition_ && unit != nullptr && IsUnitAtRest(*unit) &&
         unit->Position().DistanceTo(*lastTargetPosition_) < kGiveUpDistance;
}

// The chase goes on while the target's flag for the unit's owner is set. Without it, the chase
// ends if no position is known, if a corpse is found by the last one, or if the unit rests near
// that place.
bool TApproachOrder::IsChaseOver() const {
  const TGameObject* target = GetTarget();
  const Combatant* unit = GetUnit();
  if (target != nullptr && unit != nullptr && target->TestFlag(unit->GetOwner())) return false;
  if (!lastTargetPosition_) return true;
  if (GetResolver()->GetWorld().GetCorpses().FindNearest(*lastTargetPosition_) >= 0) return true;
  return StandsWhereTargetWasLastSeen();
}

void TApproachOrder::ShowMarker(bool show) {
  const TGameObject* target = target_.Resolve();
  if (target == nullptr) return;
  TRouteOrder::ShowMarker(show);
  if (targetMarker_ == nullptr) {
    targetMarker_ = std::make_unique<TOrderMarker>();
    targetMarker_->category = kTargetMarkerCategory;
    targetMarker_->key = kTargetMarkerKey;
    targetMarker_->point = target->Position();
  }
  targetMarker_->shown = show;
}

void TApproachOrder::Reset() {
  DeleteTargetMarker();
  TRouteOrder::Reset();
}

bool TApproachOrder::Update(float now) {
  Combatant* unit = GetUnit();
  if (unit == nullptr || IsOver()) {
    IdleRest(now);
    return true;
  }
  if (IsStarted()) {
    ClearFirstStep();
  } else {
    StartOrder(*unit);
    // Notes the goal the route was planned for; ApproachStep measures from it how far the target
    // has moved since.
    if (const std::optional<TVector3> goal = Destination()) lastTargetPosition_ = *goal;
  }
  // While ActAtTarget returns true the unit stays put this tick; on false it goes on approaching.
  if (IsAtMovementTarget(*unit) && ActAtTarget(now)) return false;
  ApproachStep(now);
  return false;
}

void TApproachOrder::ApproachStep(float now) {
  Combatant* unit = GetUnit();
  if (unit == nullptr) return;
  const TVector3* next = GetRoute().PointAt(GetRoute().Cursor());
  bool replanChecked = false;
  if (next == nullptr || next->IsWithin(EndPosition(), kTolerance)) {
    // At the end of the route: rest there until the target moves on.
    StopRunning(*unit, now);
    if (!IsWaiting()) {
      StartWaiting(*unit, now);
      return;
    }
    // Already waiting at the end of the route: Step lets the wait run out and then replans by
    // itself, so the target check below is skipped.
    replanChecked = true;
  }
  // While the next point lies ahead and is free, the route is kept even if the target has moved.
  // The check is left for when the point is reached or taken, which saves a plan at every tick.
  if (!replanChecked && !StandsOn(*unit, *next) &&
      GetResolver()->GetWorld().GetMap().IsPlaceFree(*next, unit->GetLofVolume())) {
    replanChecked = true;
  }
  if (!replanChecked) {
    const std::optional<TVector3> goal = Destination();
    const bool targetStayed =
        !goal || (lastTargetPosition_ && lastTargetPosition_->DistanceTo(*goal) <= kReplanDistance);
    // Small moves up to kReplanDistance are ignored. After a new plan its goal becomes the
    // reference, so that moves are not counted twice.
    if (!targetStayed) {
      ComputeRoute();
      lastTargetPosition_ = goal;
    }
  }
  Step(now);
}
