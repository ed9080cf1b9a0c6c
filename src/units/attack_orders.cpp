/*
 * Carries out firing orders: a unit waits until it stands, aims at a point, fires shortly before
 * the aim ends, then finishes or aims again. TAttackOrder::Update runs that sequence each step and
 * leaves the target, the permission to shoot and the ending to virtual hooks, which the element
 * and position orders fill in. Both feed one shared target point, which the aim, the shot and the
 * map marker read. The started flag matters beyond the step itself: the chain searches use it to
 * find attacks that never began. Markers keep their own leg data and mirror it into a display
 * visual.
 */
#include "units/attack_orders.h"

#include <cmath>
#include <utility>

#include "app/data_stream.h"
#include "app/random.h"
#include "app/text_utils.h"
#include "sim/action_resolver.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "units/order_factory.h"
#include "units/sight_resolver.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/finite_values.h"
#include "world/id_mapper.h"
#include "world/object_ref.h"
#include "world/surrogate.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

constexpr const char* kAimState = "Aim";
constexpr const char* kFireState = "Fire";
constexpr std::string_view kAttackUnitMarker = "AttackUnit";
constexpr std::string_view kAttackTerrainMarker = "AttackTerrain";

TVector3 AtHeight(const TVector3& point, float z) { return TVector3(point.x, point.y, z); }

bool SamePlace(const TVector3& a, const TVector3& b) { return a.IsWithin(b, TOrder::kTolerance); }

// Units, dumps and eggs are shot at through the line-of-fire test; anything
// else (terrain, a surrogate) is fired at regardless.
bool IsShootableKind(const TGameObject& object) {
  const std::string_view kind = object.TypeName();
  return kind == Combatant::kTypeName || kind == AmmoDump::kTypeName || kind == Egg::kTypeName;
}

}  // namespace

// --- TAttackMarker ---------------------------------------------------------------------

TAttackMarker::TAttackMarker(std::string name)
    : name_(std::move(name)), legs_(1), visual_(BuildOrderMarkerVisual(name_, nullptr)) {}

void TAttackMarker::SetColour(const TColour& colour) {
  colour_ = colour;
  TintOrderMarkerVisual(visual_.get(), &*colour_, 1.0f);
}

void TAttackMarker::Show(bool show) {
  shown_ = show;
  ShowOrderMarkerVisual(visual_.get(), show);
}

// Legs here and legs of the visual are matched by index, so both must grow and shrink together.
// The new leg is not placed until one of the stretch methods is called for it.
void TAttackMarker::AddLeg() {
  legs_.emplace_back();
  AddOrderMarkerLeg(visual_.get());
  changed_ = true;
}

void TAttackMarker::RemoveLastLeg() {
  if (legs_.size() <= 1) return;
  legs_.pop_back();
  RemoveOrderMarkerLeg(visual_.get());
  changed_ = true;
}

// Indexes without a range check; both stretch methods reject a bad leg before they get here.
void TAttackMarker::PlaceLeg(int32_t leg) {
  const TLeg& parts = legs_[static_cast<std::size_t>(leg)];
  for (int32_t i = 0; i < kPartCount; ++i) {
    const TPart& part = parts[static_cast<std::size_t>(i)];
    SetOrderMarkerPartEnds(visual_.get(), leg, i, part.from, part.to);
  }
}

// The start's own height is replaced, not added to. From (2, 3, 5) to (8, 3, 1), parts 0 and 1
// start at (2, 3, 0.75), parts 2 and 3 at (2, 3, 0), and all four end at (8, 3, 1). A leg out of
// range is ignored.
void TAttackMarker::Stretch(int32_t leg, const TVector3& from, const TVector3& to) {
  if (leg < 0 || leg >= LegCount()) return;
  TLeg& parts = legs_[static_cast<std::size_t>(leg)];
  for (int32_t i = 0; i < kPartCount; ++i) {
    TPart& part = parts[static_cast<std::size_t>(i)];
    part.from = AtHeight(from, i < 2 ? kRaisedHeight : 0.0f);
    part.to = to;
  }
  PlaceLeg(leg);
  changed_ = true;
}

// Unlike Stretch, the end loses its own height too: from (2, 3, 5) to (8, 3, 1), the upper parts
// end at (8, 3, 0.75) and the lower ones at (8, 3, 0).
void TAttackMarker::StretchLevel(int32_t leg, const TVector3& from, const TVector3& to) {
  if (leg < 0 || leg >= LegCount()) return;
  TLeg& parts = legs_[static_cast<std::size_t>(leg)];
  for (int32_t i = 0; i < kPartCount; ++i) {
    const float z = i < 2 ? kRaisedHeight : 0.0f;
    TPart& part = parts[static_cast<std::size_t>(i)];
    part.from = AtHeight(from, z);
    part.to = AtHeight(to, z);
  }
  PlaceLeg(leg);
  changed_ = true;
}

// --- TAttackOrder ------------------------------------------------------------------------

TAttackOrder::TAttackOrder() = default;

TAttackOrder::TAttackOrder(int32_t unitId, TActionResolver& resolver)
    : TOrder(unitId, resolver), aimJitter_(DrawAimJitter()) {}

// The jitter is not part of the stored record, so a loaded order draws a fresh one and may fire at
// a slightly different moment than the order that was saved.
TAttackOrder::TAttackOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TOrder(stream, resolver, ids), targetPoint_(stream), aimJitter_(DrawAimJitter()) {
  // The point goes on into distance comparisons; with a NaN in it, the radius test in
  // IsAimableFrom would compare false and let the point through.
  RequireFinite(stream, targetPoint_);
}

TAttackOrder::~TAttackOrder() = default;

float TAttackOrder::DrawAimJitter() { return GetRandom()->FloatRange(-kJitterRange, kJitterRange); }

// Reads in the order Write stores: base part, then target point. When the base part fails, the
// point and the jitter stay as they were.
bool TAttackOrder::Load(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids) {
  if (!TOrder::Load(stream, resolver, ids)) return false;
  targetPoint_.Read(stream);
  RequireFinite(stream, targetPoint_);
  aimJitter_ = DrawAimJitter();
  return true;
}

// Does not start the aiming clock; Update does that in the first step that finds the unit
// standing.
void TAttackOrder::Begin() { PlaceMarker(); }

bool TAttackOrder::IsUnitOnTheWay(const Combatant& unit) {
  return !SamePlace(unit.Position(), unit.GetDestination()) || unit.IsWarping();
}

// Needs a current order that is not a reaction. If that order is an attack, it must be unstarted
// with its unit still moving; any other order must be a walking one. For a chain of walk, attack
// A, attack B with the walk current, the result is A.
TAttackOrder* TAttackOrder::WaitingForItsUnit(const TOrderChain& chain) {
  TOrder* current = chain.Current();
  if (current == nullptr) return nullptr;
  // Orders from the mark on are the unit's reactions, not the player's.
  for (const TOrder* reaction = chain.ReactionMark(); reaction != nullptr; reaction = reaction->Next()) {
    if (reaction == current) return nullptr;
  }
  const Combatant* unit = current->GetUnit();
  if (unit == nullptr || unit->IsDestroyed()) return nullptr;
  const auto* attack = dynamic_cast<const TAttackOrder*>(current);
  const bool onTheWay = attack != nullptr ? !attack->IsActive() && IsUnitOnTheWay(*unit)
                                          : current->IsWalkingOrder();
  if (!onTheWay) return nullptr;
  // Starts at the current order itself, so an attack that is waiting for its own unit is found
  // first.
  for (TOrder* order = current; order != nullptr && order != chain.ReactionMark(); order = order->Next()) {
    auto* waiting = dynamic_cast<TAttackOrder*>(order);
    if (waiting != nullptr && !waiting->IsActive()) return waiting;
  }
  return nullptr;
}

// Applies only to a chain with no current order left. It finds the first finished walking order
// ahead of the reaction mark, then the first attack behind it that never started. An attack that
// did start stays active until Reset and is passed over.
TAttackOrder* TAttackOrder::CutOffByItsWalk(const TOrderChain& chain) {
  if (chain.Current() != nullptr) return nullptr;
  const TOrder* walk = chain.Head();
  while (walk != nullptr && walk != chain.ReactionMark() && !(walk->IsFinished() && walk->IsWalkingOrder())) {
    walk = walk->Next();
  }
  if (walk == nullptr || walk == chain.ReactionMark()) return nullptr;
  const Combatant* unit = walk->GetUnit();
  if (unit == nullptr || unit->IsDestroyed()) return nullptr;
  for (TOrder* order = walk->Next(); order != nullptr && order != chain.ReactionMark(); order = order->Next()) {
    auto* attack = dynamic_cast<TAttackOrder*>(order);
    if (attack != nullptr && !attack->IsActive()) return attack;
  }
  return nullptr;
}

// Notes at most one attack per chain. The two searches exclude each other, since one needs a
// current order and the other needs none. The attack's unit is used without a null check because
// the search tested the unit of the chain's order; this relies on all orders of a chain sharing
// one unit.
void NoteAttacksStillOnTheWay(const TOrderList& orders, float now) {
  for (int32_t i = 0; i < orders.GetChainCount(); ++i) {
    const TOrderChain& chain = *orders.GetChain(i);
    if (const TAttackOrder* attack = TAttackOrder::WaitingForItsUnit(chain)) {
      attack->GetResolver()->NoteUnfiredAttack(*attack->GetUnit(), now, TUnfiredReason::kStillMoving);
    } else if (const TAttackOrder* cut = TAttackOrder::CutOffByItsWalk(chain)) {
      cut->GetResolver()->NoteUnfiredAttack(*cut->GetUnit(), now, TUnfiredReason::kWayBlocked);
    }
  }
}

// Returns true when the order is finished. The validity test comes first and so still sees the
// target point of the previous step; the point is refreshed only after the unit stands and the
// clock runs.
bool TAttackOrder::Update(float now) {
  Combatant* unit = GetUnit();
  if (!IsUnitValid() || unit == nullptr || !unit->HasRoundsForAShot()) {
    // Once the shot has been dealt with, running out of rounds is no unfired attack, so nothing is
    // noted then.
    if (unit != nullptr && !shotAnnounced_) {
      if (const std::optional<TUnfiredReason> reason = WhyNotAimed(*unit)) {
        GetResolver()->NoteUnfiredAttack(*unit, now, *reason);
      }
    }
    // The order ends where it is given the time: nothing of it is left over.
    SetTimeUsed(0.0f);
    IdleRest(now);
    return true;
  }
  // Leaves before the started flag is set. IsActive therefore stays false, which is how
  // WaitingForItsUnit recognises this attack.
  if (IsUnitOnTheWay(*unit)) return false;
  if (!started_) {
    started_ = true;
    startTime_ = now;
    // A unit still in its firing pose aims straight from it; spawn creatures
    // always take up the aim again.
    if (unit->GetType().IsSpawnRace() || unit->GetVisualState() != kFireState) {
      GetResolver()->SetAnimation(*unit, startTime_, kAimState);
    }
  }
  // Must precede IsDone, which compares the unit's place with the point set here.
  UpdateTarget();
  if (IsDone(now)) {
    IdleRest(now);
    return true;
  }
  return AimAndFire(*unit, now);
}

// With a start at 10, an aim time of 2 and a jitter of 0.05, the aim ends at 12.05 and the shot is
// due at 11.55. A step at 11.8 gives over = -0.25, so it fires with shot time 11.55 and returns
// false. A step at 12.25 gives over = 0.2 and ends the order or rearms it.
bool TAttackOrder::AimAndFire(Combatant& unit, float now) {
  GetResolver()->TurnToFace(unit, now, targetPoint_);
  const float aimEnd = startTime_ + unit.GetAimTime() + aimJitter_;
  const float over = now - aimEnd;
  if (over >= -kShotLead && !shotAnnounced_) {
    // A blocked line costs the aim but not the order.
    if (CanShoot()) {
      Fire(aimEnd - kShotLead, now);
    } else {
      GetResolver()->NoteUnfiredAttack(unit, now, BlockedShotReason(unit));
    }
    // Set whether the shot went or was blocked, so each aim gets one try: a line that clears later
    // in the same aim brings no shot.
    shotAnnounced_ = true;
  }
  if (over < 0.0f) return false;
  if (EndsAfterShot()) {
    // The next order starts at the moment the aim ended.
    SetTimeUsed(over);
    IdleRest(now);
    return true;
  }
  // Equals the end of the aim, not the time of this step, so the overshoot counts towards the next
  // aim. In the example above the new aim starts at 12.05, not 12.25.
  Rearm(now - over);
  return false;
}

void TAttackOrder::ShowMarker(bool show) {
  if (!IsUnitValid() || marker_ == nullptr) return;
  // A traced course is drawn in place of the straight line.
  marker_->Show(show && course_.size() < 2);
}

// Keeps the jitter, so a rerun aims for the same length as long as the unit's aim time is
// unchanged. UpdateTarget is virtual here: a subclass must restore its target before calling this.
void TAttackOrder::Reset() {
  TOrder::Reset();
  started_ = false;
  startTime_ = 0.0f;
  shotAnnounced_ = false;
  UpdateTarget();
  if (marker_ != nullptr) marker_->MarkChanged();
}

// Neither the stream constructor nor Load reads the name back; it has to be consumed before they
// run.
void TAttackOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(Name()));
  TOrder::Write(stream);
  targetPoint_.Write(stream);
}

void TAttackOrder::Fire(float shotTime, float /*now*/) {
  Combatant* unit = GetUnit();
  if (unit != nullptr) GetResolver()->FireWeapon(*unit, targetPoint_, shotTime);
}

std::optional<TUnfiredReason> TAttackOrder::WhyNotAimed(const Combatant& unit) const {
  if (unit.IsDestroyed()) return std::nullopt;
  if (!unit.HasRoundsForAShot()) return TUnfiredReason::kNoRounds;
  return std::nullopt;
}

TUnfiredReason TAttackOrder::BlockedShotReason(const Combatant& /*unit*/) const {
  return TUnfiredReason::kNoLineOfFire;
}

// Compares x and y separately and ignores height, so a point straight above or below the unit also
// counts as its own place.
bool TAttackOrder::IsDone(float /*now*/) {
  const Combatant* unit = GetUnit();
  if (unit == nullptr) return false;
  const TVector3& at = unit->Position();
  return std::fabs(targetPoint_.x - at.x) <= kTolerance && std::fabs(targetPoint_.y - at.y) <= kTolerance;
}

// The started flag stays set, so Update does not restart the clock over the value given here.
// Clearing the shot flag is what allows the next shot.
void TAttackOrder::Rearm(float now) {
  startTime_ = now;
  aimJitter_ = DrawAimJitter();
  shotAnnounced_ = false;
  Combatant* unit = GetUnit();
  if (unit != nullptr && unit->GetType().IsSpawnRace()) GetResolver()->SetAnimation(*unit, now, kAimState);
}

void TAttackOrder::PlaceMarker() {
  if (marker_ == nullptr) return;
  marker_->Stretch(0, StartPosition(), targetPoint_);
}

// Only hides the line, and only for a course of at least two points, as fewer make no path to
// draw. After the course is emptied, the line returns with the next ShowMarker(true).
void TAttackOrder::SetCourse(std::vector<TVector3> course, const TVector3& from, const TVector3& to) {
  course_ = std::move(course);
  courseFor_ = std::make_pair(from, to);
  if (marker_ != nullptr && course_.size() >= 2) marker_->Show(false);
}

// Demands exactly equal ends, so the slightest move of either makes the course stale. An empty
// course that was set for these ends also counts, while before the first SetCourse the answer is
// false.
bool TAttackOrder::HasCourseFor(const TVector3& from, const TVector3& to) const {
  return courseFor_ && courseFor_->first.DistanceTo(from) == 0.0f && courseFor_->second.DistanceTo(to) == 0.0f;
}

void TAttackOrder::SetTargetPoint(const TVector3& point) {
  targetPoint_ = point;
  PlaceMarker();
}

float TAttackOrder::UnitAimTime() const {
  const Combatant* unit = GetUnit();
  return unit != nullptr ? unit->GetAimTime() : 0.0f;
}

// With a radius of 0.5 and a distance of exactly 0.5, the point is refused when equalIsWithin is
// set; otherwise it passes on to the tolerance test.
bool TAttackOrder::IsAimableFrom(const Combatant& unit, const TVector3& point, bool equalIsWithin) {
  const TVector3 firing = unit.GetFiringPoint();
  const float distance = firing.DistanceTo(point);
  const float radius = unit.GetRadius();
  if (equalIsWithin ? distance <= radius : distance < radius) return false;
  return !SamePlace(firing, point);
}

// --- TAttackElementOrder -------------------------------------------------------------------

TAttackElementOrder::TAttackElementOrder(int32_t unitId, TActionResolver& resolver, const TGameObject& target,
                                         TObjectList* targetList, const std::optional<TVector3>& aimOffset)
    : TAttackOrder(unitId, resolver) {
  InitTarget(target.GetId(), targetList, aimOffset);
}

TAttackElementOrder::TAttackElementOrder(int32_t unitId, TActionResolver& resolver, int32_t targetId,
                                         const std::optional<TVector3>& aimOffset)
    : TAttackOrder(unitId, resolver) {
  InitTarget(targetId, &resolver.GetWorld(), aimOffset);
}

// The target point read by the base is replaced at the end by one taken from the target as it is
// now.
TAttackElementOrder::TAttackElementOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TAttackOrder(stream, resolver, ids) {
  TWorld& world = resolver.GetWorld();
  targetList_ = &world;
  targetId_ = ids.ReadId(stream, world);
  target_ = std::make_unique<TObjectRef>(targetId_, targetList_);
  // Write uses the same version test. The two must change together, or everything read after this
  // record is out of step.
  if (stream.GetVersion() > kAimOffsetAbove) aimOffset_.Read(stream);
  RequireFinite(stream, aimOffset_);
  // Only the reference moves to the surrogate; targetId_ keeps the id that was read, for Reset and
  // Write.
  if (!target_->IsValid()) RetargetToSurrogate();
  ChooseMarker();
  UpdateTarget();
}

TAttackElementOrder::~TAttackElementOrder() = default;

// The list is held by a bare pointer that Reset uses again, so it must outlive the order. The
// calls below run during construction, where an override in a further subclass would not be
// reached.
void TAttackElementOrder::InitTarget(int32_t targetId, TObjectList* targetList,
                                     const std::optional<TVector3>& aimOffset) {
  targetId_ = targetId;
  targetList_ = targetList;
  target_ = std::make_unique<TObjectRef>(targetId_, targetList_);
  if (aimOffset) aimOffset_ = *aimOffset;
  ChooseMarker();
  UpdateTarget();
}

// Runs only while the order is being built, so a later switch to a surrogate keeps the marker
// chosen for the first target.
void TAttackElementOrder::ChooseMarker() {
  const TGameObject* target = GetTarget();
  const bool shootable = target != nullptr && IsShootableKind(*target);
  SetMarker(std::make_unique<TAttackMarker>(std::string(shootable ? kAttackUnitMarker : kAttackTerrainMarker)));
  PlaceMarker();
}

// Resolves anew on every call and may turn null between steps, so the result should not be stored.
TGameObject* TAttackElementOrder::GetTarget() const { return target_ != nullptr ? target_->Resolve() : nullptr; }

void TAttackElementOrder::SetTargetReference(int32_t id) {
  // Looked up among all the world's objects: a surrogate or another unit may
  // live in another list than the first target.
  target_ = std::make_unique<TObjectRef>(id, GetResolver() != nullptr ? &GetResolver()->GetWorld() : targetList_);
}

void TAttackElementOrder::Reset() {
  // Has to come before the base reset, which calls UpdateTarget and would otherwise take the point
  // from a surrogate left over from the last run.
  target_ = std::make_unique<TObjectRef>(targetId_, targetList_);
  TAttackOrder::Reset();
}

void TAttackElementOrder::Write(TDataStream& stream) const {
  TAttackOrder::Write(stream);
  // Stores the original id even after a switch to a surrogate; loading repeats the search if that
  // target is still gone.
  stream.WriteInt(static_cast<uint32_t>(targetId_));
  if (stream.GetVersion() > kAimOffsetAbove) aimOffset_.Write(stream);
}

// Compares by subtype name only, so two targets of the same subtype give the same answer.
bool TAttackElementOrder::IsSameOrder(const std::vector<std::string>& tokens) const {
  if (!TOrder::IsSameOrder(tokens) || tokens.size() < 4) return false;
  const TGameObject* target = GetTarget();
  return target != nullptr && tokens[3] == target->SubtypeName();
}

int32_t TAttackElementOrder::TargetId() const { return target_ != nullptr ? target_->GetId() : -1; }

TGameObject* TAttackElementOrder::FindSeenSurrogate() const {
  const Combatant* unit = GetUnit();
  if (unit == nullptr || target_ == nullptr) return nullptr;
  const int32_t goneId = target_->GetId();
  if (goneId < 0) return nullptr;
  const TSurrogateList& surrogates = GetResolver()->GetWorld().GetSurrogates();
  for (int32_t i = 0; i < surrogates.Count(); ++i) {
    TGameObject* object = surrogates.At(i);
    // The type name is checked first because the static_cast below does no check of its own.
    if (object == nullptr || object->TypeName() != Surrogate::kTypeName) continue;
    const auto* surrogate = static_cast<const Surrogate*>(object);
    if (surrogate->KeptRecordId() != goneId) continue;
    // The first that stands for the target decides.
    return object->TestFlag(unit->GetOwner()) ? object : nullptr;
  }
  return nullptr;
}

void TAttackElementOrder::RetargetToSurrogate() {
  const TGameObject* surrogate = FindSeenSurrogate();
  if (surrogate != nullptr) SetTargetReference(surrogate->GetId());
}

// Update tests validity before it refreshes the target, so in the step where the target vanishes
// this keeps the order alive until UpdateTarget can switch to the surrogate.
bool TAttackElementOrder::TargetRemembered() const { return FindSeenSurrogate() != nullptr; }

bool TAttackElementOrder::IsUnitValid() const {
  if (!TOrder::IsUnitValid()) return false;
  const Combatant* unit = GetUnit();
  if (unit == nullptr) return false;
  const TGameObject* target = GetTarget();
  if (target == nullptr && !TargetRemembered()) return false;
  // Sight is required only once the aim has begun, so an attack may be queued on an unseen target
  // and the unit sent towards it. If the target is still unseen in the step after the aim starts,
  // the order ends here and WhyNotAimed gives kOutOfSight.
  if (IsActive() && target != nullptr && !target->TestFlag(unit->GetOwner())) return false;
  return IsAimableFrom(*unit, GetTargetPoint(), true);
}

std::optional<TUnfiredReason> TAttackElementOrder::WhyNotAimed(const Combatant& unit) const {
  if (std::optional<TUnfiredReason> reason = TAttackOrder::WhyNotAimed(unit)) return reason;
  // A target that is gone (and no longer remembered) is no attack left
  // undone; one that stands where the unit's side cannot see it is.
  const TGameObject* target = GetTarget();
  if (target != nullptr && !target->IsDestroyed() && !target->TestFlag(unit.GetOwner())) {
    return TUnfiredReason::kOutOfSight;
  }
  return std::nullopt;
}

TUnfiredReason TAttackElementOrder::BlockedShotReason(const Combatant& unit) const {
  return unit.GetType().IsWarpGunnerType() ? TUnfiredReason::kOutOfReach : TUnfiredReason::kNoLineOfFire;
}

// An empty result means the shot goes. The place is a parameter, so the question can be asked for
// a spot the unit has not reached.
std::optional<TUnfiredReason> TAttackElementOrder::ShotRefusal(TWorld& world, TActionResolver* resolver,
                                                               const Combatant& unit, const TVector3& at,
                                                               TGameObject& target) {
  if (!IsShootableKind(target)) return std::nullopt;
  // Other kinds have already returned, so only warp gunners enter this branch. Their reach is
  // inclusive: with a range of 6, a target at distance 6 is fired at and one at 6.1 is out of
  // reach. No other shooter is tested for range here.
  if (!NeedsLineOfFire(unit, target)) {
    if (at.DistanceTo(target.Position()) <= unit.GetWeaponRange()) return std::nullopt;
    return TUnfiredReason::kOutOfReach;
  }
  TSightResolver sight(world, resolver);
  if (sight.IsPathClearFrom(unit, unit.GetFiringPointAt(at), target)) return std::nullopt;
  return TUnfiredReason::kNoLineOfFire;
}

bool TAttackElementOrder::NeedsLineOfFire(const Combatant& unit, const TGameObject& target) {
  return IsShootableKind(target) && !unit.GetType().IsWarpGunnerType();
}

bool TAttackElementOrder::CanShoot() {
  TGameObject* target = GetTarget();
  Combatant* unit = GetUnit();
  if (target == nullptr || unit == nullptr) return false;
  return !ShotRefusal(GetResolver()->GetWorld(), GetResolver(), *unit, unit->Position(), *target);
}

void TAttackElementOrder::UpdateTarget() {
  if (target_ != nullptr && !target_->IsValid()) RetargetToSurrogate();
  const TGameObject* target = GetTarget();
  TVector3 point;
  if (target != nullptr) {
    target->GetAimPoint(point);
    point.Add(aimOffset_);
  }
  SetTargetPoint(point);
}

// A gone target leaves the point at the origin, where a unit standing there would wrongly count as
// done. A blocked shot is also kept from ending the order here, so AimAndFire can note the reason.
bool TAttackElementOrder::IsDone(float now) {
  if (GetTarget() == nullptr || !CanShoot()) return false;
  return TAttackOrder::IsDone(now);
}

// --- TAttackPositionOrder ------------------------------------------------------------------

TAttackPositionOrder::TAttackPositionOrder() = default;

TAttackPositionOrder::TAttackPositionOrder(int32_t unitId, TActionResolver& resolver, const TVector3& point)
    : TAttackOrder(unitId, resolver) {
  // The marker must be set before the target point, since SetTargetPoint stretches it. A ground
  // point at height 1 is aimed at from 1.75 on the z axis.
  SetMarker(std::make_unique<TAttackMarker>(std::string(kName)));
  SetTargetPoint(TVector3(point.x, point.y, point.z + kAimHeight));
}

TAttackPositionOrder::TAttackPositionOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TAttackOrder(stream, resolver, ids) {
  SetMarker(std::make_unique<TAttackMarker>(std::string(kName)));
  // The base read the point before there was a marker, so it has to be placed by hand.
  PlaceMarker();
}

TAttackPositionOrder::~TAttackPositionOrder() = default;

bool TAttackPositionOrder::IsSameOrder(const std::vector<std::string>& tokens) const {
  if (!TOrder::IsSameOrder(tokens) || tokens.size() < 4) return false;
  return SamePlace(ParseVector3(tokens[3]), GetTargetPoint());
}

// A fixed point needs no sight test, so only the unit and its distance from the point can end the
// order.
bool TAttackPositionOrder::IsUnitValid() const {
  if (!TOrder::IsUnitValid()) return false;
  const Combatant* unit = GetUnit();
  return unit != nullptr && IsAimableFrom(*unit, GetTargetPoint(), true);
}

// Heights are dropped on both sides: from (0, 0, 2) to (3, 4, 9) the distance is 5, which a range
// of 5 still reaches.
bool IsWithinWeaponReach(const Combatant& unit, const TVector3& from, const TVector3& target) {
  return AtHeight(from, 0.0f).DistanceTo(AtHeight(target, 0.0f)) <= unit.GetWeaponRange();
}

// --- registration ----------------------------------------------------------------------------

void RegisterAttackOrderReaders() {
  // These names must match what Name() returns, because Write puts that name at the head of each
  // record.
  RegisterOrderClass<TAttackElementOrder>(TAttackElementOrder::kName);
  RegisterOrderClass<TAttackPositionOrder>(TAttackPositionOrder::kName);
}
