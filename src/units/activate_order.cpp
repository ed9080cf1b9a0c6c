/*
 * Sends a unit to a switchable terrain object, waits there and then switches it. Begin derives the
 * approach point from the object, Update walks until the unit is in reach, starts a timer, and
 * calls Toggle once the time is up. The object is looked up again by targetPoint_ at each stage,
 * so no pointer to it outlives a call. Walking, planning and the route's markers come from
 * TRouteOrder, whose methods the overrides here extend.
 */
#include "units/activate_order.h"

#include <cmath>

#include "app/data_stream.h"
#include "app/text_utils.h"
#include "sim/action_resolver.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/order_factory.h"
#include "world/map.h"
#include "world/terrain_object.h"

namespace {

// What a switch's action string says it does.
constexpr const char* kDoorAction = "ToggleDoor";
constexpr std::string_view kPowerOffAction = "PowerCellOff";
constexpr std::string_view kPowerOnAction = "PowerCellOn";
// The parts of a power control's name that tell its state.
constexpr const char* kOffPart = "_off_";
constexpr const char* kOnPart = "_on_";

// Interface tokens: the order's name, then the target point.
constexpr std::size_t kPointToken = 3;

// A difference of exactly the tolerance does not count as equal, and neither does NaN.
bool StrictlyWithin(float a, float b) { return std::fabs(a - b) < TOrder::kTolerance; }

}  // namespace

TActivateOrder::TActivateOrder(int32_t unitId, TActionResolver& resolver, const TVector3& targetPoint)
    : TRouteOrder(unitId, resolver, std::string(kMovementKind)),
      targetPoint_(targetPoint),
      world_(&resolver.GetWorld()) {}

// The base reads its part before targetPoint_ is read, the order in which Write stores them. The
// name that Write puts first is not read here, so the stream must already stand behind it.
TActivateOrder::TActivateOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TRouteOrder(stream, resolver, ids, std::string(kMovementKind)),
      targetPoint_(stream),
      world_(&resolver.GetWorld()) {}

TActivateOrder::~TActivateOrder() = default;

TTerrainObject* TActivateOrder::FindTarget() const {
  TTerrainObject* object = world_->GetMap().TopObjectAt(targetPoint_);
  if (object == nullptr || object->TypeActionField().empty()) return nullptr;
  return object;
}

void TActivateOrder::Begin() {
  if (const TTerrainObject* target = FindTarget()) {
    // Set before the base Begin runs, because Destination returns approachPoint_ as soon as a
    // target is found.
    approachPoint_ = targetPoint_;
    approachPoint_.Add(target->GetActionOffset());
  }
  marker_.Build(std::string(kMarkerName), TVector3());
  TRouteOrder::Begin();
}

std::optional<TVector3> TActivateOrder::Destination() const {
  if (FindTarget() != nullptr) return approachPoint_;
  if (const Combatant* unit = GetUnit()) return unit->Position();
  return std::nullopt;
}

void TActivateOrder::ShowMarker(bool show) {
  TRouteOrder::ShowMarker(show);
  marker_.Show(show);
}

void TActivateOrder::Reset() {
  marker_.MarkChanged();
  // Makes the unit wait the full activation time again after a reset.
  activationStarted_ = false;
  TRouteOrder::Reset();
}

void TActivateOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(kName));
  TRouteOrder::Write(stream);
  targetPoint_.Write(stream);
}

float TActivateOrder::PlannedTime() const { return TRouteOrder::PlannedTime() + kActivationTime; }

bool TActivateOrder::IsSameOrder(const std::vector<std::string>& tokens) const {
  if (!TOrder::IsSameOrder(tokens)) return false;
  // The point is the fourth token, so with three or fewer the base comparison alone decides.
  if (tokens.size() <= kPointToken) return true;
  const TVector3 point = ParseVector3(tokens[kPointToken]);
  return StrictlyWithin(targetPoint_.x, point.x) && StrictlyWithin(targetPoint_.y, point.y) &&
         StrictlyWithin(targetPoint_.z, point.z);
}

bool TActivateOrder::InReach() const {
  const Combatant* unit = GetUnit();
  if (unit == nullptr) return false;
  const float distance = unit->Position().DistanceTo(approachPoint_);
  const float radius = unit->GetRadius();
  // A unit of radius 0.4 must come closer than 0.499. One of radius 1 reaches the switch from just
  // under 1.7071 plus the tolerance.
  if (radius < kSmallUnitRadius) return distance < kSmallUnitReach;
  return distance - kReachMargin < radius + kTolerance;
}

void TActivateOrder::Toggle() {
  TTerrainObject* target = FindTarget();
  if (target == nullptr) return;
  // Copied: switching may rename the object.
  const std::string action = target->TypeActionField();
  if (ContainsText(action, kDoorAction)) world_->GetMap().ToggleDoor(*target, true);
  // The action names the state the control is in, not the one it gets: PowerCellOff turns the cell
  // on. Both tests use the copied string, so the renaming done by the first cannot trigger the
  // second.
  if (action == kPowerOffAction) SwitchPowerControl(*target, true);
  if (action == kPowerOnAction) SwitchPowerControl(*target, false);
}

void TActivateOrder::SwitchPowerControl(TTerrainObject& control, bool turnOn) {
  // Swaps the state part inside the subtype name, so a name containing _off_ gets _on_ in its
  // place when turning on. The pending name is set before the change is reported below.
  control.SetPendingName(turnOn ? ReplaceAll(control.SubtypeName(), kOffPart, kOnPart)
                                : ReplaceAll(control.SubtypeName(), kOnPart, kOffPart));
  // The control itself changes type whether or not its line reaches a cell:
  // left unqueued it would report itself destroyed and never be replaced.
  world_->NotifyTileChanged(control);
  if (control.TypeName() == TTerrainObject::kTypeName) world_->GetMap().Activate(control, turnOn);
}

// Returns true when the order is finished and false when it needs another call. One call does one
// stage at most: a step of the walk, the start of the timer, or the switching.
bool TActivateOrder::Update(float now) {
  Combatant* unit = GetUnit();
  // A missing target ends the order here only while it is not active; later on, Toggle looks again
  // and does nothing if the object is gone.
  if (unit == nullptr || (FindTarget() == nullptr && !IsActive())) {
    IdleRest(now);
    return true;
  }
  if (IsStarted()) {
    ClearFirstStep();
  } else {
    StartOrder(*unit);
  }
  // All three must hold before the timer starts: the route is finished, no warp is under way, and
  // the approach point is in reach. Arrival alone is not enough, since the route may end up to
  // kArrivalDistance away, farther than a small unit's reach.
  if (!IsAtMovementTarget(*unit) || unit->IsWarping() || !InReach()) {
    Step(now);
    return false;
  }
  if (!activationStarted_) {
    activationStart_ = now;
    activationStarted_ = true;
    StopRunning(*unit, now);
    // A unit standing on the target point has no direction to turn to.
    if (!unit->Position().IsWithin(targetPoint_, kTolerance)) GetResolver()->TurnToFace(*unit, now, targetPoint_);
    return false;
  }
  // With a start at 12.0, the first update at 13.0 or later switches the object.
  if (now < activationStart_ + kActivationTime) return false;
  Toggle();
  IdleRest(now);
  return true;
}

void RegisterActivateOrderReaders() { RegisterOrderClass<TActivateOrder>(TActivateOrder::kName); }
