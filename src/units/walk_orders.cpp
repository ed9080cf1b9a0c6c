/*
 * Carries out two route orders, a walk to a point and a search for a corpse to eat, and handles
 * their waypoint markers, their streams and their registration for reading. Both leave route
 * planning and stepping to TRouteOrder. The eating order picks its corpse on its first update,
 * steps towards it while out of reach, then eats for a fixed time before it ends. Each Write must
 * put its fields in the order in which the stream constructor takes them.
 */
#include "units/walk_orders.h"

#include <cmath>
#include <memory>

#include "app/data_stream.h"
#include "app/text_utils.h"
#include "sim/action_resolver.h"
#include "sim/corpse.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/order_factory.h"
#include "units/sight_resolver.h"
#include "world/finite_values.h"
#include "world/id_mapper.h"
#include "world/map.h"

namespace {

// The warning colour of a waypoint where the unit cannot stand.
const TColour kBlockedTint(1.0f, 0.0f, 0.0f, 1.0f);

// Interface tokens: the order's name, then the destination.
constexpr std::size_t kNameToken = 2;
constexpr std::size_t kPointToken = kNameToken + 1;

// A difference of exactly the tolerance counts as different, and so does a NaN, since the
// comparison is then false.
bool StrictlyWithin(float a, float b) { return std::fabs(a - b) < TOrder::kTolerance; }

}  // namespace

// --- TWayPointMarker ---------------------------------------------------------------------

void TWayPointMarker::Tint(const TColour& colour, float strength) {
  tint_ = colour;
  tintStrength_ = strength;
  // The pointer goes to the stored copy, which outlives this call, not to the caller's colour.
  TintOrderMarkerVisual(GetVisual(), &*tint_, tintStrength_);
}

// --- TMovementOrder ----------------------------------------------------------------------

TMovementOrder::TMovementOrder(int32_t unitId, TActionResolver& resolver, const TVector3& destination,
                               bool planRoute)
    : TRouteOrder(unitId, resolver, std::string(kMovementKind)), destination_(destination), planRoute_(planRoute) {}

// The plan flag is not part of the stream, so an order that was read back plans its route even if
// the written one did not.
TMovementOrder::TMovementOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TRouteOrder(stream, resolver, ids, std::string(kMovementKind)), destination_(stream), planRoute_(true) {
  RequireFinite(stream, destination_);
}

TMovementOrder::~TMovementOrder() = default;

void TMovementOrder::BuildMarker(const TVector3& at) {
  marker_ = std::make_unique<TWayPointMarker>();
  marker_->Build(std::string(kMarkerName), at);
}

// Dropping the marker first makes the next ShowMarker build one at the end of the new route; a
// marker kept from before would still stand at the old end.
void TMovementOrder::ComputeRoute() {
  marker_.reset();
  if (planRoute_) {
    TRouteOrder::ComputeRoute();
    return;
  }
  // Nobody plans here: the marker alone shows where the unit is sent.
  BuildMarker(destination_);
}

void TMovementOrder::ShowMarker(bool show) {
  TRouteOrder::ShowMarker(show);
  Combatant* unit = GetUnit();
  if (unit == nullptr) return;
  // Built only when missing, so the test for a free place runs once per marker, and a marker that
  // ComputeRoute made without planning keeps its untinted look.
  if (marker_ == nullptr) {
    const TVector3 end = EndPosition();
    BuildMarker(end);
    if (!GetResolver()->GetWorld().GetMap().IsPlaceFree(end, unit->GetLofVolume())) {
      marker_->Tint(kBlockedTint, kBlockedTintStrength);
    }
  }
  marker_->MarkChanged();
  marker_->Show(show);
}

void TMovementOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(kName));
  TRouteOrder::Write(stream);
  destination_.Write(stream);
}

bool TMovementOrder::IsSameOrder(const std::vector<std::string>& tokens) const {
  if (!TOrder::IsSameOrder(tokens)) return false;
  // Tokens that stop before the destination match on the base comparison alone; a fourth token is
  // needed for the point to count.
  if (tokens.size() <= kPointToken) return true;
  const TVector3 point = ParseVector3(tokens[kPointToken]);
  return StrictlyWithin(destination_.x, point.x) && StrictlyWithin(destination_.y, point.y) &&
         StrictlyWithin(destination_.z, point.z);
}

// --- TEatOrder ---------------------------------------------------------------------------

TEatOrder::TEatOrder(int32_t unitId, TActionResolver& resolver, float searchRange)
    : TRouteOrder(unitId, resolver, std::string(kMovementKind)),
      corpse_(-1, &resolver.GetWorld().GetCorpses()),
      searchRange_(searchRange),
      world_(&resolver.GetWorld()),
      sight_(std::make_unique<TSightResolver>(resolver.GetWorld(), &resolver)) {}

TEatOrder::TEatOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TRouteOrder(stream, resolver, ids, std::string(kMovementKind)),
      world_(&resolver.GetWorld()),
      sight_(std::make_unique<TSightResolver>(resolver.GetWorld(), &resolver)) {
  // The id and then the range follow the base's data, as Write lays them out, so these reads
  // cannot change places.
  corpse_ = TObjectRef(ids.ReadId(stream, resolver.GetWorld()), &world_->GetCorpses());
  searchRange_ = stream.ReadFloat();
  RequireFinite(stream, searchRange_);
}

TEatOrder::~TEatOrder() = default;

void TEatOrder::Begin() {
  marker_.Build(std::string(kMarkerName), EndPosition());
  TRouteOrder::Begin();
}

void TEatOrder::ShowMarker(bool show) {
  if (GetUnit() != nullptr) marker_.Show(show);
}

// Clearing the eating state makes the next EatStep turn the unit, start the animation and count
// the full eating time again.
void TEatOrder::Reset() {
  marker_.MarkChanged();
  eating_ = false;
  eatingStart_ = 0.0f;
  TRouteOrder::Reset();
}

void TEatOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(kName));
  TRouteOrder::Write(stream);
  stream.WriteInt(static_cast<uint32_t>(corpse_.GetId()));
  stream.WriteFloat(searchRange_);
}

std::optional<TVector3> TEatOrder::Destination() const {
  if (const TGameObject* corpse = corpse_.Resolve()) return corpse->Position();
  // Without a corpse the unit's own position serves, so the route leads nowhere else.
  if (const Combatant* unit = GetUnit()) return unit->Position();
  return std::nullopt;
}

// Picks the nearest corpse that is flagged for the unit's owner, has a clear line and lies within
// both radii plus the search range. With radii of 0.5 each and a range of 5, a corpse at 6 still
// counts and one at 6.1 does not. On failure corpse_ stays as it was.
bool TEatOrder::FindCorpse() {
  const Combatant* unit = GetUnit();
  if (unit == nullptr) return false;
  const TCorpseList& corpses = world_->GetCorpses();
  const TGameObject* best = nullptr;
  float bestDistance = 0.0f;
  for (int32_t i = 0; i < corpses.Count(); ++i) {
    const TGameObject* corpse = corpses.At(i);
    if (corpse == nullptr || !corpse->TestFlag(unit->GetOwner())) continue;
    if (!sight_->IsLineClear(*unit, *corpse)) continue;
    const float distance = unit->Position().DistanceTo(corpse->Position());
    if (unit->GetRadius() + corpse->GetRadius() + searchRange_ < distance) continue;
    // On a tie the corpse earlier in the list stays.
    if (best == nullptr || distance < bestDistance) {
      best = corpse;
      bestDistance = distance;
    }
  }
  if (best == nullptr) return false;
  corpse_ = TObjectRef(best->GetId(), &world_->GetCorpses());
  return true;
}

bool TEatOrder::IsCorpseInReach() const {
  const Combatant* unit = GetUnit();
  const TGameObject* corpse = corpse_.Resolve();
  if (unit == nullptr || corpse == nullptr) return false;
  if (!IsAtMovementTarget(*unit) || unit->IsWarping()) return false;
  if (corpse->IsDestroyed()) return false;
  const std::optional<TVector3> goal = Destination();
  if (!goal) return false;
  return unit->Position().DistanceTo(*goal) <= unit->GetRadius() + corpse->GetRadius() + kReachMargin;
}

bool TEatOrder::EatStep(Combatant& unit, TGameObject& corpse, float now) {
  if (!eating_) {
    eating_ = true;
    eatingStart_ = now;
    GetResolver()->TurnToFace(unit, now, corpse.Position());
    GetResolver()->SetAnimation(unit, now, std::string(kEatState));
  }
  const float end = eatingStart_ + kEatingTime;
  if (now < end) return false;
  // The meal is dated at its computed end, not at the update that notices it. If the end falls at
  // 12 and the update comes at 12.5, EatCorpse gets 12 and SetTimeUsed gets 0.5.
  GetResolver()->EatCorpse(unit, corpse, end);
  SetTimeUsed(now - end);
  return true;
}

// Returns true once the order is over, whether the corpse was eaten, none was found, or the unit
// or chosen corpse no longer resolves. An unresolved corpse ends only an active order, because
// before the first update none has been chosen yet.
bool TEatOrder::Update(float now) {
  Combatant* unit = GetUnit();
  if (unit == nullptr || (corpse_.Resolve() == nullptr && IsActive())) {
    IdleRest(now);
    return true;
  }
  if (IsActive()) {
    ClearFirstStep();
  } else {
    if (!FindCorpse()) {
      IdleRest(now);
      return true;
    }
    StartOrder(*unit);
  }
  // Also reached in the update that starts the order, so a unit already beside its corpse begins
  // to eat at once. IsCorpseInReach has just resolved the corpse, which is why the result is
  // dereferenced without another null test.
  if (IsCorpseInReach()) {
    if (EatStep(*unit, *corpse_.Resolve(), now)) {
      IdleRest(now);
      return true;
    }
  } else {
    Step(now);
  }
  return false;
}

// --- registration ------------------------------------------------------------------------

void RegisterWalkOrderReaders() {
  // These names must be the ones each Write puts at the head of its data, since they tell which
  // class to build.
  RegisterOrderClass<TMovementOrder>(TMovementOrder::kName);
  RegisterOrderClass<TEatOrder>(TEatOrder::kName);
}
