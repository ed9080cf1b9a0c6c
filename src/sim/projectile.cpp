/*
 * Runs a weapon's shot from firing to detonation and turns it into a record that can be saved and
 * spawned again. Construction sets up flight, integrity and hit shape, then adds visual and sound;
 * damage wears the integrity down until Detonate marks the shot destroyed. A tailed shot also sets
 * off the shots it links to by id. Spawning first builds a fresh shot from the weapon type and
 * then lets Restore overwrite its state with the saved values, so Restore must come after
 * construction.
 */
#include "sim/projectile.h"

#include "app/random.h"
#include "display/effect_visuals.h"
#include "world/game_data.h"
#include "world/volume.h"
#include "world/weapon.h"

namespace {

// Lobbed shots make their first bounce noise no earlier than this after firing.
constexpr float kFirstBounceDelay = 0.1f;

// One switch shared by all shots in the program, not a setting of a single shot.
bool gQuiet = false;

// Decides both whether the flight is bent by gravity and, in HitDamage, whether a direct hit does
// damage, so the two stay in step.
bool HasGravity(const TWeaponType& weapon) {
  return weapon.IsAffectedByGravity() || weapon.IsLobbing();
}

// All missiles share one visual name; a weapon named "Goo Spitter" that is no missile would give
// "Goo Spitter Projectile".
std::string VisualNameFor(const TWeaponType& weapon) {
  if (weapon.IsMissile()) return "Missile";
  return weapon.GetName() + " Projectile";
}

// The type name must match exactly: an object reporting another name gives null, even if its class
// derives from Projectile.
Projectile* AsProjectile(TGameObject* object) {
  return object != nullptr && object->TypeName() == Projectile::kTypeName ? static_cast<Projectile*>(object)
                                                                          : nullptr;
}

// A weapon name index into the stream's name table; "" (and the stream
// failed) for an index outside it.
std::string ReadNameIndex(TDataStream& stream, const TStringList& nameTable) {
  // The index is unsigned, so only the upper bound needs a check.
  const uint16_t index = stream.ReadShort();
  if (stream.HasFailed() || index >= nameTable.Count()) {
    stream.SetFailed();
    return std::string();
  }
  return nameTable.At(index);
}

}  // namespace

// --- Projectile --------------------------------------------------------------

Projectile::Projectile(const TWeaponType& weapon, const TVector3& start, const TVector3& direction, float fireTime)
    : Projectile(weapon, start, direction, fireTime, TUnseen{}) {
  Show(fireTime);
}

// Builds the shot without visual or sound; the other constructors add those through Show. The
// weapon is kept by address and must outlive the shot.
Projectile::Projectile(const TWeaponType& weapon, const TVector3& start, const TVector3& direction, float fireTime,
                       TUnseen /*unseen*/)
    : TMobileObject(start, weapon.GetSpeed(), direction, fireTime, HasGravity(weapon)),
      integrity_(weapon.GetIntegrity()),
      weapon_(&weapon),
      fireTime_(fireTime),
      lastBounceTime_(fireTime + kFirstBounceDelay) {
  SetUp();
}

Projectile::Projectile(const TWeaponType& weapon, const TVector3& start, float fireTime,
                       const std::vector<TVector3>& path, const std::vector<float>& times)
    : Projectile(weapon, start, path.empty() ? TVector3() : path.front(), fireTime) {
  pathPoints_ = path;
  pathTimes_ = times;
  // A time for every point: a point without one is never reached.
  if (pathTimes_.size() < pathPoints_.size()) pathPoints_.resize(pathTimes_.size());
  // Together with the trim above, this cuts both lists to the shorter length: five points with
  // three times leave three of each, and so do three points with five times.
  pathTimes_.resize(pathPoints_.size());
}

Projectile::~Projectile() = default;

void Projectile::SetUp() {
  // Lobbed shots bounce and never ricochet.
  if (weapon_->IsLobbing()) {
    // Replaces the weapon's own integrity, which the initializer list has just set.
    integrity_ = kLobbedIntegrity;
    lobbed_ = true;
  }
  // The shape the projectile system tests against what the shot meets.
  GetLofVolume().Add(std::make_unique<TSphereVolume>(&Position(), TVector3(), kRadius));
}

void Projectile::Show(float fireTime) {
  // The visual's parts take the direction once the library builds visuals;
  // its render flag is the library's business too.
  visual_ = BuildEffectVisual(Position(), weapon_->GetVisualName(), VisualNameFor(*weapon_), fireTime,
                              kNewVisualDrawParameter);
  sound_.Make(weapon_->GetName() + " Weapon", Position());
}

std::unique_ptr<TGameObjectRecord> Projectile::MakeRecord() const {
  return std::make_unique<TProjectileRecord>(*this);
}

// Each hit costs one point whatever its amount: an integrity of 2.5 goes to 1.5, 0.5 and -0.5, so
// the third hit detonates the shot. The result is false even then; the destroyed mark tells the
// outcome.
bool Projectile::TakeDamage(float /*amount*/) {
  integrity_ -= 1.0f;
  if (integrity_ <= 0.0f) Detonate();
  return false;
}

void Projectile::Detonate() { destroyed_ = true; }

// A plain shot holds no links to other objects, so there is nothing to rebind; TailedProjectile
// does the work in its own version.
void Projectile::SetReferenceList(TObjectList* /*list*/) {}

float Projectile::GetWeaponSpeed() const { return weapon_->GetSpeed(); }

// The test for a usable speed is written as a negation so that NaN counts as out of range too, and
// it guards the division.
bool Projectile::IsOutOfRange(float time) const {
  const float speed = weapon_->GetSpeed();
  // The loader refuses such weapons; a shot that cannot fly has no range.
  if (!(speed > 0.0f)) return true;
  // Range is measured as flying time: range 10 at speed 4 allows 2.5 time units, so a shot fired
  // at 20 is still in range at 22.5 and out of it just after.
  return time - fireTime_ > weapon_->GetRange() / speed;
}

// Shots under gravity do no damage by hitting directly.
float Projectile::HitDamage() const { return HasGravity(*weapon_) ? 0.0f : weapon_->GetDamage(); }

float Projectile::RollDamage() const {
  const float damage = HitDamage();
  // Half to one and a half times the hit damage: 8 gives 4 to 12. For a shot under gravity both
  // bounds are 0.
  return GetRandom()->FloatRange(0.5f * damage, 1.5f * damage);
}

bool Projectile::CanBeDeflected() const { return !weapon_->IsWarp(); }

void Projectile::SetQuiet(bool quiet) { gQuiet = quiet; }

bool Projectile::IsQuiet() { return gQuiet; }

// --- TailedProjectile --------------------------------------------------------

TailedProjectile::TailedProjectile(const TWeaponType& weapon, const TVector3& start, const TVector3& direction,
                                   float fireTime)
    : Projectile(weapon, start, direction, fireTime) {}

TailedProjectile::~TailedProjectile() = default;

std::unique_ptr<TGameObjectRecord> TailedProjectile::MakeRecord() const {
  return std::make_unique<TTailedProjectileRecord>(*this);
}

void TailedProjectile::Detonate() {
  // This shot is marked before any link is followed. Links that resolve to nothing, or to an
  // object with another type name, are passed over.
  Projectile::Detonate();
  for (const auto& link : tail_) {
    Projectile* tail = AsProjectile(link->Resolve());
    // A tail that leads back to this one is already going off.
    if (tail != nullptr && tail != this && !tail->IsDestroyed()) tail->Detonate();
  }
}

// Links find their targets by id in a list, so they have to be pointed at the new list when the
// shot's list changes.
void TailedProjectile::SetReferenceList(TObjectList* list) {
  for (const auto& link : tail_) link->SetOwner(list);
}

// Only an id link is kept; the shot does not own its tail, and Detonate copes with one that is
// gone.
void TailedProjectile::AddTail(int32_t id, TObjectList* list) {
  tail_.push_back(std::make_unique<TObjectRef>(id, list));
}

// --- TProjectileRecord -------------------------------------------------------

TProjectileRecord::TProjectileRecord(const Projectile& projectile)
    : TMobileObjectRecord(projectile),
      weaponName_(projectile.GetWeapon().GetName()),
      integrity_(projectile.GetIntegrity()),
      fireTime_(projectile.GetFireTime()),
      collisionFlag_(projectile.GetCollisionFlag()),
      pathIndex_(projectile.GetPathIndex()),
      pathPoints_(projectile.GetPathPoints()),
      pathTimes_(projectile.GetPathTimes()) {}

// Members are initialized in the order the class declares them, not the order written here, so the
// declarations must follow the order in which Save writes the values.
TProjectileRecord::TProjectileRecord(TDataStream& stream, const TStringList& nameTable)
    : TMobileObjectRecord(stream),
      weaponName_(ReadNameIndex(stream, nameTable)),
      integrity_(stream.ReadFloat()),
      fireTime_(stream.ReadFloat()),
      collisionFlag_(stream.ReadByte() != 0) {
  // Streams up to this version carry no path; the lists stay empty and Spawn then takes the
  // constructor without a path.
  if (stream.GetVersion() <= effect_stream::kProjectilePathAbove) return;
  pathIndex_ = stream.ReadInt();
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // Checked before the lists are reserved, so a count the stream cannot back never sizes them.
  // Each entry is a point and one float.
  if (!effect_stream::CountFits(stream, count, effect_stream::PointBytes(stream) + sizeof(float))) return;
  pathPoints_.reserve(static_cast<std::size_t>(count));
  pathTimes_.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    pathPoints_.emplace_back(stream);
    pathTimes_.push_back(stream.ReadFloat());
  }
}

std::unique_ptr<TGameObjectRecord> TProjectileRecord::Read(TDataStream& stream, const TStringList& nameTable) {
  return effect_stream::ReadRecord<TProjectileRecord>(stream, nameTable);
}

void TProjectileRecord::Restore(Projectile& projectile) const {
  projectile.SetPathIndex(pathIndex_);
  // The saved path already holds every bounce and re-aim the flight made.
  projectile.SetTrajectory(GetDirection(), GetStartPoint(), GetStartTime());
  // SetTrajectory is given no speed, so the saved one, which may differ from the weapon's, is put
  // in separately.
  projectile.GetTrajectory().SetSpeed(GetSpeed());
  // Overrides the full integrity given at construction, so hits taken before saving still count.
  projectile.SetIntegrity(integrity_);
  projectile.SetFireTime(fireTime_);
  // The saved position is where the shot was in flight, not the start point it was built with.
  projectile.SetPosition(GetPosition());
  projectile.SetId(GetId());
  ApplyFlags(projectile);
  projectile.SetCollisionFlag(collisionFlag_);
}

std::unique_ptr<TGameObject> TProjectileRecord::Spawn(const TGameData& gameData, TObjectList& /*list*/) const {
  const TWeaponType* weapon = gameData.FindWeaponType(weaponName_);
  // A weapon name unknown to the game data yields no shot at all.
  if (weapon == nullptr) return nullptr;
  std::unique_ptr<Projectile> projectile;
  if (pathPoints_.empty()) {
    // The constructor takes a single time for both firing and the start of flight; Restore then
    // sets each to its own saved value.
    projectile = std::make_unique<Projectile>(*weapon, GetStartPoint(), GetDirection(), GetStartTime());
  } else {
    projectile = std::make_unique<Projectile>(*weapon, GetStartPoint(), fireTime_, pathPoints_, pathTimes_);
  }
  Restore(*projectile);
  return projectile;
}

std::unique_ptr<TGameObjectRecord> TProjectileRecord::Clone() const { return CloneThroughStream(*this); }

bool TProjectileRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TMobileObjectRecord::Save(stream, idWriter, nameTable)) return false;
  const int16_t index = nameTable.IndexOf(weaponName_);
  // By now the base part has been written, so after a false result the stream holds an incomplete
  // record.
  if (index < 0) return false;
  stream.WriteShort(static_cast<uint16_t>(index));
  stream.WriteFloat(integrity_);
  stream.WriteFloat(fireTime_);
  stream.WriteByte(collisionFlag_ ? 1 : 0);
  // Must be the same test as in the reading constructor, or the two would disagree about where the
  // record ends. The path is left out for such streams and the save still succeeds.
  if (stream.GetVersion() <= effect_stream::kProjectilePathAbove) return true;
  stream.WriteInt(pathIndex_);
  stream.WriteInt(static_cast<uint32_t>(pathPoints_.size()));
  // Points and times are written in pairs, as they are read, which needs both lists to be equally
  // long.
  for (std::size_t i = 0; i < pathPoints_.size(); ++i) {
    pathPoints_[i].Write(stream);
    stream.WriteFloat(pathTimes_[i]);
  }
  return true;
}

// --- TTailedProjectileRecord -------------------------------------------------

TTailedProjectileRecord::TTailedProjectileRecord(const TailedProjectile& projectile)
    : TProjectileRecord(projectile) {
  for (const auto& link : projectile.GetTail()) {
    // Links with id -1 are left out, so the record can hold fewer tails than the shot.
    if (link->GetId() != -1) tailIds_.push_back(link->GetId());
  }
}

TTailedProjectileRecord::TTailedProjectileRecord(TDataStream& stream, const TStringList& nameTable)
    : TProjectileRecord(stream, nameTable) {
  // The tail count comes after the whole base record, including the path where the version has
  // one.
  const auto count = static_cast<int32_t>(stream.ReadInt());
  if (!effect_stream::CountFits(stream, count, sizeof(int32_t))) return;
  tailIds_.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) tailIds_.push_back(static_cast<int32_t>(stream.ReadInt()));
}

std::unique_ptr<TGameObjectRecord> TTailedProjectileRecord::Read(TDataStream& stream, const TStringList& nameTable) {
  return effect_stream::ReadRecord<TTailedProjectileRecord>(stream, nameTable);
}

std::unique_ptr<TGameObject> TTailedProjectileRecord::Spawn(const TGameData& gameData, TObjectList& list) const {
  const TWeaponType* weapon = gameData.FindWeaponType(GetWeaponName());
  if (weapon == nullptr) return nullptr;
  auto projectile = std::make_unique<TailedProjectile>(*weapon, GetStartPoint(), GetDirection(), GetStartTime());
  Restore(*projectile);
  // The ids are tied to the list passed in, where Detonate will later look the tails up.
  for (int32_t id : tailIds_) projectile->AddTail(id, &list);
  return projectile;
}

std::unique_ptr<TGameObjectRecord> TTailedProjectileRecord::Clone() const { return CloneThroughStream(*this); }

bool TTailedProjectileRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TProjectileRecord::Save(stream, idWriter, nameTable)) return false;
  stream.WriteInt(static_cast<uint32_t>(tailIds_.size()));
  // Tail ids go through the id writer, unlike the count, which is written as it stands.
  for (int32_t id : tailIds_) idWriter.WriteId(stream, id);
  return true;
}
