/*
 * Builds the unit type table from configuration text and answers rule questions about each type.
 * Loading moves one parser from header to header, and each new type reads its own entry from where
 * the parser stands, converting turns and degrees to time units and radians. Kind tests then work
 * on the stored name, so renaming an entry in the data changes its abilities. On death a type
 * appends its remains to the caller's list of new objects.
 */
#include "world/unit_type.h"

#include "app/config_parser.h"
#include "app/string_table.h"
#include "world/shot_makers.h"
#include "world/unit_shapes.h"
#include "world/weapon.h"
#include "world/world_effects.h"

namespace {

// Times in the file are given per turn of this length.
constexpr float kTurnLength = 10.0f;
// The first factor is 1/180, so 90 degrees becomes about 1.5708 radians.
constexpr float kDegreesToRadians = 0.0055555557f * 3.1415927f;
// Raising a death explosion above the ground keeps its blast off the floor.
constexpr float kDeathExplosionHeight = 0.5f;

}  // namespace

TUnitType::TUnitType(TConfigParser& parser) { Read(parser); }

// Conversions run only when their key was found. Otherwise reading an entry that lacks the key
// into a filled record would scale the stored value a second time.
void TUnitType::Read(TConfigParser& parser) {
  std::string displayName;
  if (parser.GetString("Display Name", displayName)) {
    displayName_ = GetStringTable()->TranslateIn(TUnitTypeList::kLanguageSection, displayName);
  }
  // The name is the section header, not a key. It must be set before the shapes are parsed below,
  // which takes it as an argument.
  name_ = parser.GetSectionName();
  parser.GetString("Race", race_);
  parser.GetFloat("Cost", cost_);
  // Speed is distance per turn and is divided, while durations are multiplied: a speed of 5
  // becomes 0.5 per time unit, an aim time of 2 turns becomes 20 units.
  if (parser.GetFloat("Speed", speed_)) {
    speed_ /= kTurnLength;
  }
  parser.GetFloat("Endurance", endurance_);
  parser.GetFloat("Armour", armour_);
  parser.GetInt("Size", size_);
  if (parser.GetFloat("Aim Time", aimTime_)) {
    aimTime_ *= kTurnLength;
  }
  if (parser.GetFloat("Prepare Weapon", prepareWeapon_)) {
    prepareWeapon_ *= kTurnLength;
  }
  if (parser.GetFloat("Rest Weapon", restWeapon_)) {
    restWeapon_ *= kTurnLength;
  }
  if (parser.GetFloat("Accuracy", accuracy_)) {
    accuracy_ *= kDegreesToRadians;
  }
  parser.GetBool("Ammodeath", ammoDeath_);
  parser.GetFloat("Vision", vision_);
  parser.GetFloat("Visibility", visibility_);
  parser.GetBool("Flying", flying_);
  parser.GetFloat("Death Explosion Damage", deathExplosionDamage_);
  parser.GetFloat("Death Explosion Radius", deathExplosionRadius_);
  parser.GetFloat("Food Value", foodValue_);
  if (parser.GetFloat("Healing Rate", healingRate_)) {
    healingRate_ *= kTurnLength;
  }
  parser.GetFloat("Tracking Range", trackingRange_);
  parser.GetString("Sighting Reaction", sightingReaction_);
  parser.GetString("Combat Reaction", combatReaction_);
  parser.GetFloat("Target Height", targetHeight_);
  parser.GetString("LOS Shape", sightShapeText_);
  parser.GetFloat("Reaction Time", reactionTime_);
  parser.GetFloat("Reaction Range", reactionRange_);
  parser.GetFloat("CorpseEndurance", corpseEndurance_);
  parser.GetFloat("RecoveryRate", recoveryRate_);
  parser.GetFloat("ShieldRate", shieldRate_);
  parser.GetFloat("ReloadRate", reloadRate_);
  parser.GetFloat("CloakingEffect", cloakingEffect_);
  parser.GetBool("ResupplyEnergy", resupplyEnergy_);
  parser.GetFloat("PsychicResistance", psychicResistance_);
  sightShapes_ = ParseTerrainShapes(sightShapeText_, name_);
}

// Only the position is taken from unit; facing and owner come from the parameters. The corpse is
// appended before the explosion, and the explosion is still tried when no corpse was made.
void TUnitType::OnDeath(const TGameObject& unit, int32_t facing, int32_t owner, TNewObjects& newObjects,
                        const TGameData& /*gameData*/, float time, const TBitSet& flags) const {
  std::unique_ptr<TGameObject> corpse = MakeCorpse(unit.Position(), *this, facing, time, owner);
  if (corpse) {
    corpse->AssignFlags(flags);
    newObjects.push_back(std::move(corpse));
  }
  OnDestroyedRemains(unit.Position(), newObjects, time);
}

void TUnitType::OnDestroyedRemains(const TVector3& position, TNewObjects& newObjects, float time) const {
  // Damage defaults to 0, so a type without that key leaves no explosion. The radius is not
  // checked.
  if (deathExplosionDamage_ <= 0.0f) {
    return;
  }
  const TVector3 centre(position.x, position.y, position.z + kDeathExplosionHeight);
  std::unique_ptr<TGameObject> explosion =
      MakeExplosion(centre, deathExplosionDamage_, deathExplosionRadius_, time, 0);
  // Keeps null pointers out of the caller's list.
  if (explosion) {
    newObjects.push_back(std::move(explosion));
  }
}

bool TUnitType::IsStoreType() const { return name_ == "Marine HQ" || name_ == "Mech HQ" || IsRegeneratorType(); }

// Regenerators count as headquarters too, by way of the store test.
bool TUnitType::IsHeadquartersType() const { return IsQueenType() || IsStoreType(); }

// A unit's weapon record bears the name of its type.
bool TUnitType::IsLobbingType() const { return IsLobbingWeapon(name_); }

bool TUnitType::IsScannerType() const {
  return name_ == "Scanner" || IsWarpGunnerType() || IsPsykerType();
}

// The leading :: is needed: inside the class the plain name finds this member, which takes no
// argument.
const TColour& TUnitType::GetRaceColour() const { return ::GetRaceColour(*this); }

// The name tests come first, so these types keep their fixed factor even with zero accuracy. For
// others, 3 degrees is stored as about 0.05236 radians, turned back into 3, and gives 9 / 3 = 3.
float TUnitType::GetRangeFactor() const {
  if (IsLobbingType() || IsWarpGunnerType()) {
    return 10.0f;
  }
  if (IsPsykerType()) {
    return 15.0f;
  }
  // Avoids dividing by zero or by a value very near it.
  if (accuracy_ > -0.0001f && accuracy_ < 0.0001f) {
    return 0.0f;
  }
  return 9.0f / (accuracy_ * 57.2957763671875f);
}

// ---------------------------------------------------------------------------
// TUnitTypeList

TUnitTypeList::TUnitTypeList(const std::string& text) { Load(text); }

// The old types are destroyed before the section is looked up, so a text without it leaves an
// empty table. Pointers obtained earlier from Find or At dangle after this call.
void TUnitTypeList::Load(const std::string& text) {
  types_.clear();
  TConfigParser parser(text);
  if (!parser.SelectSection(kSectionName)) {
    return;
  }
  // Done before the loop because each type's constructor translates its display name in this
  // section.
  GetStringTable()->EnsureSection(kLanguageSection);
  // Every following header is one type, whatever its name.
  while (parser.NextSection()) {
    types_.push_back(std::make_unique<TUnitType>(parser));
  }
}

// The match is exact, including case. The table keeps ownership, so the pointer lasts only until
// the type is removed or the table is cleared or reloaded.
const TUnitType* TUnitTypeList::Find(const std::string& name) const {
  for (const auto& type : types_) {
    if (type->GetName() == name) {
      return type.get();
    }
  }
  return nullptr;
}

// A miss and a match on the first type both give 0; callers that must tell them apart need Find.
int32_t TUnitTypeList::IndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < types_.size(); ++i) {
    if (types_[i]->GetName() == name) {
      return static_cast<int32_t>(i);
    }
  }
  return 0;
}

const TUnitType* TUnitTypeList::At(int32_t index) const {
  // Negative values are refused before the cast, which would turn them into huge indices. On an
  // empty table index 0, as IndexOf returns it, gives null.
  if (index < 0 || index >= Count()) {
    return nullptr;
  }
  return types_[static_cast<std::size_t>(index)].get();
}
