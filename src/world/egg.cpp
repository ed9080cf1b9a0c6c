/*
 * Runs an egg from laying to hatching or destruction, and carries it through streams.
 * TEggList::UpdateCanHatch sets the flag that Egg::Update reads, so it has to run first for Update
 * to see the current positions of the units. Hatching and fatal damage both end in an endurance of
 * 0, which is what IsDestroyed tests; hatched_ tells the two apart when HandleDestroyed decides
 * whether a creature follows. EggRecord stores the type by name, and Spawn looks it up again in
 * the game data.
 */
#include "world/egg.h"

#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/log.h"
#include "app/random.h"
#include "world/game_data.h"
#include "world/shot_makers.h"
#include "world/surrogate.h"
#include "world/unit_shapes.h"
#include "world/unit_type.h"
#include "world/unit_visual_state.h"

namespace {

constexpr const char* kStandState = "Stand";
constexpr const char* kHatchState = "Hatch";

// The unit types an egg may hatch into, in table order.
std::vector<const TUnitType*> HatchCandidates(const TGameData& gameData) {
  std::vector<const TUnitType*> candidates;
  for (int32_t i = 0; i < gameData.GetUnitTypeCount(); ++i) {
    const TUnitType* type = gameData.GetUnitType(i);
    // The cost must match exactly, so a type of cost 0.5 or 1.5 is left out. An empty result is
    // possible and is handled by Hatchling.
    if (type != nullptr && type->GetRace() == Egg::kHatchRace && type->GetCost() == Egg::kHatchCost) {
      candidates.push_back(type);
    }
  }
  return candidates;
}

}  // namespace

// --- Egg ---------------------------------------------------------------------

Egg::Egg(const TVector3& position, const TUnitType& unitType, int32_t owner, float layTime)
    : TGameObject(position),
      type_(&unitType),
      owner_(owner),
      layTime_(layTime),
      endurance_(unitType.GetEndurance()),
      animator_(std::make_unique<TUnitAnimator>(unitType, Position(), owner)) {
  // The egg keeps only a pointer to the unit type, so the game data that holds the type must
  // outlive it.
  CreateUnitVolume(unitType, GetLofVolume(), &Position());
  SetFlag(owner, true);
  animator_->SetState(kStandState, layTime);
}

Egg::~Egg() = default;

std::unique_ptr<Egg> Egg::Lay(const TGameData& gameData, const TVector3& position, int32_t owner, float layTime) {
  const TUnitType* type = gameData.FindUnitType(std::string(kUnitTypeName));
  if (type == nullptr) {
    WriteLog("No egg laid: the game data has no unit type \"Egg\"\n");
    return nullptr;
  }
  return std::make_unique<Egg>(position, *type, owner, layTime);
}

void Egg::Update(float time) {
  // An egg laid at 20 has the hatch time 30: the hatching shows after 29, and the egg hatches in
  // the first update after 30. The state is given its planned start, 29, and not the current time,
  // so a late update does not shift the animation.
  const float hatchTime = layTime_ + kHatchDelay;
  // Setting the state again does not restart the running animation.
  if (time > hatchTime - kHatchShowLead) animator_->SetState(kHatchState, hatchTime - kHatchShowLead);
  animator_->Advance(time);
  // A covered egg is only held back: the test is repeated in each update, and the egg hatches in
  // the first one that finds it free. An endurance of 0 makes it destroyed, so HandleDestroyed can
  // bring out the creature.
  if (time > hatchTime && canHatch_ != 0) {
    hatched_ = 1;
    endurance_ = 0.0f;
  }
}

std::unique_ptr<TGameObjectRecord> Egg::MakeRecord() const { return std::make_unique<EggRecord>(*this); }

bool Egg::TakeDamage(float amount) {
  // With armour 2, a hit of 2 changes nothing and a hit of 3 gets through. The full amount is
  // passed on together with the armour, so the armour must not be subtracted here as well.
  if (amount - type_->GetArmour() > 0.0f) {
    endurance_ = EnduranceAfterHit(endurance_, amount, type_->GetArmour());
    animator_->ShowHealth(ShownFraction(endurance_, type_->GetEndurance()));
  }
  return IsDestroyed();
}

void Egg::CommitFlags() {
  TGameObject::CommitFlags();
  // Set after the base has committed, so that the owner's flag holds whatever the commit left
  // there.
  SetFlag(owner_, true);
}

void Egg::HandleDestroyed(TNewObjects& newObjects, const TGameData& gameData, float time) {
  const std::size_t before = newObjects.size();
  TGameObject::HandleDestroyed(newObjects, gameData, time);
  // The list may already hold objects of others. Only when the base call has added one is the last
  // entry this egg's surrogate; without the size check another object's flags would be changed.
  if (IsDestroyed() && newObjects.size() > before) {
    // Every player sees the egg go.
    TBitSet everyone(newObjects.back()->GetCurrentFlags());
    everyone.SetAll(true);
    newObjects.back()->AssignFlags(everyone);
  }
  // An egg that was shot ends here. The creature is added after the surrogate's flags are set, so
  // it is not shown to everyone by them.
  if (hatched_ == 0) return;
  if (std::unique_ptr<TGameObject> creature = Hatchling(gameData, time)) newObjects.push_back(std::move(creature));
}

std::unique_ptr<TGameObject> Egg::Hatchling(const TGameData& gameData, float time) const {
  const std::vector<const TUnitType*> candidates = HatchCandidates(gameData);
  // Without a candidate there is nothing to draw from: no creature.
  if (candidates.empty()) {
    WriteLog("Egg hatched without a creature: the game data has no spwn type of cost 1\n");
    return nullptr;
  }
  // The argument is the highest index, not the count: three candidates ask for Int(2). With an
  // empty list it would be -1, hence the return above.
  const int32_t pick = GetRandom()->Int(static_cast<int32_t>(candidates.size()) - 1);
  const TUnitType& type = *candidates[static_cast<std::size_t>(pick)];
  // The weapon type is looked up under the unit type's own name, so the two tables have to use the
  // same name for a creature.
  return MakeUnit(type, gameData.FindWeaponType(type.GetName()), owner_, Position(), time);
}

float Egg::GetRadius() const { return GetLofVolume().MaxGroundRadius(); }

std::string Egg::SubtypeName() const { return type_->GetName(); }

void Egg::SetPosition(const TVector3& point) {
  TGameObject::SetPosition(point);
  // The refresh has to follow the base call, which stores the new point.
  animator_->Refresh();
}

void Egg::GetAimPoint(TVector3& out) const {
  out = Position();
  out.z += type_->GetTargetHeight();
}

TVisual* Egg::GetVisual() const { return animator_->GetVisual(); }

void Egg::SetEndurance(float value) {
  endurance_ = value;
  animator_->ShowHealth(ShownFraction(value, type_->GetEndurance()));
}

void Egg::ShowSelected(bool selected) { animator_->ShowSelected(selected); }

// --- EggRecord ---------------------------------------------------------------

EggRecord::EggRecord(const Egg& egg)
    : TGameObjectRecord(egg),
      owner_(egg.GetOwner()),
      layTime_(egg.GetLayTime()),
      endurance_(egg.GetEndurance()),
      unitTypeName_(egg.GetType().GetName()) {}

// The reads run in the declaration order of the members, which must stay the order in which Save
// writes them.
EggRecord::EggRecord(TDataStream& stream, const TStringList& nameTable)
    : TGameObjectRecord(stream),
      owner_(static_cast<int32_t>(stream.ReadInt())),
      layTime_(stream.ReadFloat()),
      endurance_(stream.ReadFloat()),
      unitTypeName_(ReadUnitTypeNameIndex(stream, nameTable)) {}

std::unique_ptr<TGameObjectRecord> EggRecord::Read(TDataStream& stream, const TStringList& nameTable) {
  auto record = std::make_unique<EggRecord>(stream, nameTable);
  if (stream.HasFailed()) return nullptr;
  return record;
}

std::unique_ptr<TGameObject> EggRecord::Spawn(const TGameData& gameData, TObjectList& /*list*/) const {
  const TUnitType* type = gameData.FindUnitType(unitTypeName_);
  if (type == nullptr) {
    WriteLog("Egg of unknown unit type \"" + QuotedGameText(unitTypeName_) + "\"\n");
    return nullptr;
  }
  // The stored lay time is passed on, so loading does not restart the delay: an egg laid at 20 and
  // loaded at 25 still hatches after 30.
  auto egg = std::make_unique<Egg>(GetPosition(), *type, owner_, layTime_);
  egg->SetId(GetId());
  ApplyFlags(*egg);
  // The constructor starts with the type's full endurance, so the stored value must be set
  // afterwards; this also brings the health bar up to date.
  egg->SetEndurance(endurance_);
  return egg;
}

std::unique_ptr<TGameObjectRecord> EggRecord::Clone() const { return CloneThroughStream(*this); }

bool EggRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TGameObjectRecord::Save(stream, idWriter, nameTable)) return false;
  stream.WriteInt(static_cast<uint32_t>(owner_));
  stream.WriteFloat(layTime_);
  stream.WriteFloat(endurance_);
  return WriteUnitTypeNameIndex(stream, nameTable, unitTypeName_);
}

// --- TEggList ----------------------------------------------------------------

bool TEggList::IsClearOf(TCompoundVolume& volume) const {
  for (int32_t i = 0; i < Count(); ++i) {
    Egg* egg = As(GetAt(i));
    // Volumes are compared by address, so an egg already in the list is not blocked by itself.
    if (egg == nullptr || &egg->GetLofVolume() == &volume) continue;
    if (egg->GetLofVolume().AnyIntersects(volume)) return false;
  }
  return true;
}

void TEggList::UpdateCanHatch(const TObjectList& others) {
  for (int32_t i = 0; i < Count(); ++i) {
    Egg* egg = As(GetAt(i));
    if (egg == nullptr) continue;
    bool covered = false;
    // One intersecting object is enough to end the search. There is no check for the egg itself,
    // so the other list must not contain it, or it would cover itself and never hatch.
    for (int32_t j = 0; j < others.Count() && !covered; ++j) {
      TGameObject* other = others.GetAt(j);
      covered = other != nullptr && egg->GetLofVolume().AnyIntersects(other->GetLofVolume());
    }
    egg->SetCanHatch(!covered);
  }
}

// --- registration ------------------------------------------------------------

void RegisterEggRecordReader() {
  TObjectRecordFactory::Instance().Register(Egg::kTypeName, &EggRecord::Read);
}
