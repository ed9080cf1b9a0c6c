/*
 * Carries a unit's state from a live Combatant into a flat record, through a stream and back into
 * a new Combatant. One constructor copies the unit, Save writes the record, Read builds it again
 * through the stream constructor, and Spawn makes the unit. The stream does not label its fields,
 * so Save and the stream constructor must keep the same order and the same version tests. Read is
 * reached through the record factory once RegisterCombatantRecordReader has run.
 */
#include "units/combatant_template.h"

#include <cmath>

#include "app/files.h"
#include "app/log.h"
#include "units/combatant.h"
#include "world/finite_values.h"
#include "world/game_data.h"
#include "world/stationary_unit.h"
#include "world/unit_visual_state.h"
#include "world/weapon.h"

namespace {

// Format versions from which unit records carry later fields.
constexpr float kCreationTimeAbove = 1.0999f;
// These limits lie just below the version they admit, so that a plain "greater than" includes it
// despite float rounding: 2.16 passes 2.1599, 2.15 does not.
constexpr float kCanFireAbove = 2.1599f;
constexpr float kFloatAmmunitionAbove = 2.1699f;
constexpr float kNameAbove = 3.0999f;

}  // namespace

// An unarmed unit records 0 rounds. The fields here hold no pending egg, running warp, raised
// shield, psychic attack or order flag, so those do not pass into the record.
TCombatantTemplate::TCombatantTemplate(const Combatant& unit)
    : TMobileObjectRecord(unit),
      typeName_(unit.GetType().GetName()),
      facing_(unit.GetFacing()),
      owner_(unit.GetOwner()),
      health_(unit.GetEndurance()),
      destination_(unit.GetDestination()),
      visualState_(unit.GetAnimator().GetStateName()),
      visualStateTime_(unit.GetAnimator().GetStateTime()),
      ammunition_(unit.GetWeapon() != nullptr ? unit.GetWeapon()->GetAmmunitionValue() : 0.0f),
      creationTime_(unit.GetCreationTime()),
      foodStore_(unit.GetFoodStore()),
      canFire_(unit.GetCanFire() ? 1 : 0),
      name_(unit.GetName()) {}

TCombatantTemplate::TCombatantTemplate(TDataStream& stream, const TStringList& nameTable)
    : TMobileObjectRecord(stream) {
  typeName_ = ReadUnitTypeNameIndex(stream, nameTable);
  facing_ = static_cast<int32_t>(stream.ReadInt());
  owner_ = static_cast<int32_t>(stream.ReadInt());
  health_ = stream.ReadFloat();
  destination_.Read(stream);
  visualState_ = ReadUnitTypeNameIndex(stream, nameTable);
  visualStateTime_ = stream.ReadFloat();
  const float version = stream.GetVersion();
  if (version > kFloatAmmunitionAbove) {
    ammunition_ = stream.ReadFloat();
  } else {
    // The cast to int32_t comes first so that the stored bits 0xFFFFFFFF give -1 and not about
    // 4.29 billion.
    ammunition_ = static_cast<float>(static_cast<int32_t>(stream.ReadInt()));
  }
  // Fields that an older format lacks keep their defaults from the class: times and food 0,
  // canFire_ 0 and an empty name.
  if (version > kCreationTimeAbove) {
    creationTime_ = stream.ReadFloat();
    foodStore_ = stream.ReadFloat();
  }
  if (version > kCanFireAbove) canFire_ = stream.ReadByte();
  if (version > kNameAbove) name_ = stream.ReadString();
  // No unit is ever saved with a number that is not finite; such a record
  // comes from a damaged or crafted file.
  if (!HasFiniteNumbers()) stream.SetFailed();
}

// A NaN has to be stopped here: the min and max in AddEndurance would let it through, and
// IsDestroyed, which tests for health of 0 or less, would then never be true. A new float field
// belongs in this test too.
bool TCombatantTemplate::HasFiniteNumbers() const {
  return IsFinite(GetPosition()) && IsFinite(GetStartPoint()) && IsFinite(GetDirection()) &&
         std::isfinite(GetStartTime()) && std::isfinite(GetSpeed()) && IsFinite(destination_) &&
         std::isfinite(health_) && std::isfinite(visualStateTime_) && std::isfinite(ammunition_) &&
         std::isfinite(creationTime_) && std::isfinite(foodStore_);
}

std::unique_ptr<TGameObjectRecord> TCombatantTemplate::Read(TDataStream& stream, const TStringList& nameTable) {
  auto record = std::make_unique<TCombatantTemplate>(stream, nameTable);
  // A constructor cannot return a failure, so it marks the stream instead; the test comes once,
  // after the whole record, and drops what was read.
  if (stream.HasFailed()) return nullptr;
  return record;
}

std::string_view TCombatantTemplate::TypeName() const { return Combatant::kTypeName; }

std::unique_ptr<TGameObjectRecord> TCombatantTemplate::Clone() const { return CloneThroughStream(*this); }

// A false return can come after part of the record has been written, so the stream's content is
// then incomplete.
bool TCombatantTemplate::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TMobileObjectRecord::Save(stream, idWriter, nameTable)) return false;
  if (!WriteUnitTypeNameIndex(stream, nameTable, typeName_)) return false;
  stream.WriteInt(static_cast<uint32_t>(facing_));
  stream.WriteInt(static_cast<uint32_t>(owner_));
  stream.WriteFloat(health_);
  destination_.Write(stream);
  if (!WriteUnitTypeNameIndex(stream, nameTable, visualState_)) return false;
  stream.WriteFloat(visualStateTime_);
  const float version = stream.GetVersion();
  // The target stream's version picks the format, so one record can be written in several. For
  // whole rounds, adding 0.5 before the cut rounds to the nearest: 2.6 is stored as 3 and 2.4 as
  // 2.
  if (version > kFloatAmmunitionAbove) {
    stream.WriteFloat(ammunition_);
  } else {
    // Older formats count whole rounds.
    stream.WriteInt(static_cast<uint32_t>(static_cast<int32_t>(ammunition_ + 0.5f)));
  }
  if (version > kCreationTimeAbove) {
    stream.WriteFloat(creationTime_);
    stream.WriteFloat(foodStore_);
  }
  if (version > kCanFireAbove) stream.WriteByte(canFire_);
  if (version > kNameAbove) stream.WriteString(name_);
  return true;
}

std::unique_ptr<TGameObject> TCombatantTemplate::Spawn(const TGameData& gameData, TObjectList& /*list*/) const {
  const TUnitType* type = gameData.FindUnitType(typeName_);
  if (type == nullptr) {
    WriteLog("Unit of unknown type \"" + QuotedGameText(typeName_) + "\" not spawned\n");
    return nullptr;
  }
  auto unit = std::make_unique<Combatant>(*type, gameData.FindWeaponType(typeName_), owner_, GetPosition(),
                                          creationTime_);
  // The id must be set before the unit joins a list, because TCombatantList::Add compares it with
  // the selected id.
  unit->SetId(GetId());
  // Through AddEndurance, so a saved health above the type's is cut to it.
  unit->AddEndurance(-unit->GetEndurance());
  // AddEndurance takes a change, not a value, hence the step down to 0 first. With a type maximum
  // of 100, a saved 150 ends at 100, a saved 40 at 40 and a saved -5 at 0.
  unit->AddEndurance(health_);
  unit->SetTrajectory(GetDirection(), GetStartPoint(), GetStartTime());
  unit->SetDestination(destination_);
  ApplyFlags(*unit);
  unit->GetAnimator().RestoreState(visualState_, visualStateTime_);
  unit->SetFacing(facing_);
  if (TWeapon* weapon = unit->GetWeapon()) weapon->SetAmmunition(ammunition_);
  unit->SetFoodStore(foodStore_);
  // SetCanFire would treat a saved true as a fresh change on a unit whose flag is still 0, and
  // HandleDestroyed would then add a Shield after loading.
  unit->RestoreCanFire(canFire_ != 0);
  unit->SetName(name_);
  return unit;
}

void RegisterCombatantRecordReader() {
  TObjectRecordFactory::Instance().Register(Combatant::kTypeName, &TCombatantTemplate::Read);
}
