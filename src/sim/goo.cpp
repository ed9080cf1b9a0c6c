/*
 * Runs goo patches and the explosions that scatter them, and carries both through saved games. An
 * explosion holds pending patches with a due time; HandleDestroyed turns the due ones into Goo
 * objects, while DropDueHits discards them. Both use the same test, so after DropDueHits at a
 * given time HandleDestroyed finds nothing left to create for that time. The record classes copy
 * an object's state, write and read it in one fixed order, and rebuild the object in Spawn.
 * TGooList answers where goo lies and how much damage has built up since its clock was started.
 */
#include "sim/goo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/random.h"
#include "display/effect_visuals.h"
#include "display/visual_registry.h"
#include "sound/effect_sounds.h"
#include "world/finite_values.h"

namespace {

constexpr std::string_view kVisualGroup = "spwnVisual";
constexpr std::string_view kExplosionVisual = "GooExplosion";
constexpr std::string_view kExplosionSound = "Goo Explosion";
constexpr float kDueTolerance = 0.0001f;

bool SamePoint(const TVector3& a, const TVector3& b) { return a.IsWithin(b, kDueTolerance); }

// The tolerance absorbs rounding in the sums that produce times: at time 2.0 a patch due at
// 2.00005 already counts, one due at 2.001 does not.
bool IsDue(float dueTime, float time) { return dueTime < time + kDueTolerance; }

// From 2^22 on every float is a multiple of a half already; doubling such a
// coordinate could overflow to infinity, which no saved game may hold.
float SnapToHalf(float value) {
  constexpr float kAllHalves = 4194304.0f;
  // The test is negated so that NaN, which fails every comparison, is returned unchanged here
  // together with the large values.
  if (!(std::fabs(value) < kAllHalves)) return value;
  // Rounds to the nearest half, with ties going up: 1.3 gives floor(3.1) = 3 and so 1.5, 1.25 also
  // gives 1.5, and -1.25 gives -1.0.
  return std::floor(2.0f * value + 0.5f) * 0.5f;
}

// The type name is compared before the static_cast, which checks nothing itself. Null and objects
// of other types give null, so callers can pass list entries straight in.
Goo* AsGoo(TGameObject* object) {
  return object != nullptr && object->TypeName() == Goo::kTypeName ? static_cast<Goo*>(object) : nullptr;
}

GooExplosion* AsGooExplosion(TGameObject* object) {
  return object != nullptr && object->TypeName() == GooExplosion::kTypeName ? static_cast<GooExplosion*>(object)
                                                                             : nullptr;
}

}  // namespace

// --- Goo ---------------------------------------------------------------------

Goo::Goo(const TVector3& position, float startTime)
    : TGameObject(SnapToGrid(position)),
      startTime_(startTime),
      // Drawn here, not by the visual library, so that runs with and without
      // a display draw alike.
      visualNumber_(GetRandom()->Int(kVisualVariants - 1) + 1) {
  const std::string name = "Goo" + std::to_string(visualNumber_);
  // Position() is the snapped centre, not the constructor's argument, so the picture stands where
  // the patch is found.
  visual_ = BuildEffectVisual(Position(), kVisualGroup, name, startTime_, kBehindVisualDrawParameter);
}

Goo::~Goo() = default;

// Height is dropped, so patches lie at z = 0. Snapping a point that is already snapped leaves it
// alone, which lets Spawn pass a saved position through the constructor again.
TVector3 Goo::SnapToGrid(const TVector3& position) {
  return TVector3(SnapToHalf(position.x), SnapToHalf(position.y), 0.0f);
}

// Strength is worked out from the start time instead of being lowered step by step, so the number
// of updates does not matter. There is no lower limit here: the value falls below zero once the
// patch has dried long enough.
void Goo::Update(float time) { strength_ = kFullStrength - (time - startTime_) * kDryingRate; }

std::unique_ptr<TGameObjectRecord> Goo::MakeRecord() const { return std::make_unique<TGooRecord>(*this); }

bool Goo::TakeDamage(float amount) {
  // Damage is summed apart from strength_, because the next Update overwrites strength_ and would
  // lose anything subtracted from it.
  damageTaken_ += amount;
  return IsDestroyed();
}

void Goo::Renew(float time) {
  // The start time has to move along with the strength, or the next Update would bring the dried
  // value back.
  startTime_ = time;
  strength_ = kFullStrength;
  damageTaken_ = 0.0f;
}

void Goo::RestoreState(float strength, float damageTaken) {
  strength_ = strength;
  damageTaken_ = damageTaken;
}

// --- TGooRecord --------------------------------------------------------------

TGooRecord::TGooRecord(const Goo& goo)
    : TGameObjectRecord(goo),
      startTime_(goo.GetStartTime()),
      strength_(goo.GetGooStrength()),
      damageTaken_(goo.GetDamageTaken()) {}

// C++ initialises members in the order the class declares them, not in the order of this list, so
// the declarations must follow the order in which Save writes.
TGooRecord::TGooRecord(TDataStream& stream)
    : TGameObjectRecord(stream),
      startTime_(stream.ReadFloat()),
      strength_(stream.ReadFloat()),
      damageTaken_(stream.ReadFloat()) {}

std::unique_ptr<TGameObjectRecord> TGooRecord::Read(TDataStream& stream, const TStringList& /*nameTable*/) {
  return effect_stream::ReadRecord<TGooRecord>(stream);
}

std::unique_ptr<TGameObject> TGooRecord::Spawn(const TGameData& /*gameData*/, TObjectList& /*list*/) const {
  // The constructor draws a new visual number, as the record holds none. RestoreState then puts
  // back the saved strength and damage, and SetId the saved id.
  auto goo = std::make_unique<Goo>(GetPosition(), startTime_);
  goo->RestoreState(strength_, damageTaken_);
  goo->SetId(GetId());
  ApplyFlags(*goo);
  return goo;
}

std::unique_ptr<TGameObjectRecord> TGooRecord::Clone() const { return CloneThroughStream(*this); }

bool TGooRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TGameObjectRecord::Save(stream, idWriter, nameTable)) return false;
  stream.WriteFloat(startTime_);
  stream.WriteFloat(strength_);
  stream.WriteFloat(damageTaken_);
  return true;
}

// --- TGooList ----------------------------------------------------------------

bool TGooList::Load(TDataStream& stream, const TGameData& gameData, const TStringList& nameTable) {
  // A clock started before the load does not carry over: GooDamageSince gives 0 until
  // StartGooClock is called again.
  clockSet_ = false;
  clockTime_ = 0.0f;
  return TObjectList::Load(stream, gameData, nameTable);
}

// Compares with snapped centres, so the position should have gone through SnapToGrid: a patch
// dropped at (1.2, 3.4) lies at (1.0, 3.5) and is not found under its first coordinates.
Goo* TGooList::FindAt(const TVector3& position) const {
  for (int32_t i = 0; i < Count(); ++i) {
    Goo* goo = AsGoo(GetAt(i));
    if (goo != nullptr && SamePoint(goo->Position(), position)) return goo;
  }
  return nullptr;
}

bool TGooList::IsGooNear(const TVector3& point, float distance) const {
  int32_t id = -1;
  return FindGooNear(point, distance, id);
}

bool TGooList::FindGooNear(const TVector3& point, float distance, int32_t& id) const {
  // A patch covers its whole cell, however small the asker.
  const float reach = std::max(distance, Goo::kReach) + kDueTolerance;
  for (int32_t i = 0; i < Count(); ++i) {
    Goo* goo = AsGoo(GetAt(i));
    // The first patch in list order within reach is reported, which need not be the nearest.
    if (goo != nullptr && goo->Position().DistanceTo(point) <= reach) {
      id = goo->GetId();
      return true;
    }
  }
  id = -1;
  return false;
}

// Tests the two ends of the move, not the ground between them.
bool TGooList::TouchesGoo(const TVector3& from, const TVector3& to, float size) const {
  return IsGooNear(from, size) || IsGooNear(to, size);
}

void TGooList::StartGooClock(float time) {
  clockTime_ = time;
  clockSet_ = true;
}

float TGooList::GooDamageSince(float time) const {
  if (!clockSet_) return 0.0f;
  // Asking does not advance the clock, so a caller that has charged the damage must start the
  // clock again or the same span counts twice. Started at 2.0 and asked at 2.5, it gives half of
  // kGooDamage.
  return (time - clockTime_) * Goo::kGooDamage;
}

// --- GooExplosion ------------------------------------------------------------

GooExplosion::GooExplosion(const TVector3& position, float radius, float startTime)
    : TGameObject(position), radius_(radius), startTime_(startTime) {
  visual_ = BuildEffectVisual(Position(), kVisualGroup, kExplosionVisual, startTime_, kNewVisualDrawParameter);
  sound_.Start(kExplosionSound, Position(), startTime_);
  SetSeenByAll(*this);
}

GooExplosion::~GooExplosion() = default;

void GooExplosion::Update(float time) {
  sound_.Update(time);
  // The end is judged by time alone, so a blast rebuilt from its record, with a new visual, is
  // hidden again by its first update past the end.
  if (startTime_ + kDuration < time) finished_ = true;
  // A blast that is over stays in its list while a turn plays back, and in
  // the turn's saved state: it is no longer drawn, or its last picture would
  // hang over the ground into the next turn.
  if (finished_) SetMapVisualShown(visual_.get(), false);
}

std::unique_ptr<TGameObjectRecord> GooExplosion::MakeRecord() const {
  return std::make_unique<TGooExplosionRecord>(*this);
}

// The amount is ignored, so damage does not change a blast; the result only reports its present
// state.
bool GooExplosion::TakeDamage(float /*amount*/) { return IsDestroyed(); }

void GooExplosion::HandleDestroyed(TNewObjects& newObjects, const TGameData& gameData, float time) {
  TGameObject::HandleDestroyed(newObjects, gameData, time);
  // Goo already on a patch has been turned into a renewal by the resolver
  // earlier in the tick; what is still due lands on bare ground.
  auto due = [time](const TPendingGoo& goo) { return IsDue(goo.time, time); };
  for (const TPendingGoo& goo : pending_) {
    // The patch starts at its own due time, not at the tick's: one due at 3.0 and handled at 3.05
    // has been drying since 3.0.
    if (due(goo)) newObjects.push_back(std::make_unique<Goo>(goo.position, goo.time));
  }
  // Erasing waits until the loop is done, as it would invalidate the loop's iterators. Patches due
  // later stay for a later call.
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), due), pending_.end());
}

void GooExplosion::AddPendingGoo(const TVector3& position, float time) {
  const bool known = std::any_of(pending_.begin(), pending_.end(),
                                 [&position](const TPendingGoo& goo) { return SamePoint(goo.position, position); });
  // A point that is already pending keeps its first time, even if the new one is earlier.
  if (!known) pending_.push_back({position, time});
}

void GooExplosion::DropDueHits(float time) {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [time](const TPendingGoo& goo) { return IsDue(goo.time, time); }),
                 pending_.end());
}

// --- TGooExplosionRecord -----------------------------------------------------

TGooExplosionRecord::TGooExplosionRecord(const GooExplosion& explosion)
    : TGameObjectRecord(explosion),
      radius_(explosion.GetGooRadius()),
      startTime_(explosion.GetStartTime()),
      spread_(explosion.HasSpread()),
      pending_(explosion.GetPendingGoo()) {}

TGooExplosionRecord::TGooExplosionRecord(TDataStream& stream)
    : TGameObjectRecord(stream),
      radius_(stream.ReadFloat()),
      startTime_(stream.ReadFloat()),
      spread_(stream.ReadByte() != 0) {
  // A radius far beyond any weapon's would cost the spread without end.
  if (!(radius_ >= 0.0f && radius_ <= GooExplosion::kMaxGooRadius)) stream.SetFailed();
  RequireFinite(stream, startTime_);
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // An entry is one point and one float, as Save writes them. The count has to pass this check and
  // the limit below before reserve turns it into memory.
  if (!effect_stream::CountFits(stream, count, effect_stream::PointBytes(stream) + sizeof(float))) return;
  if (count > GooExplosion::kMaxPendingGoo) {
    stream.SetFailed();
    return;
  }
  pending_.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TPendingGoo goo;
    goo.position = TVector3(stream);
    goo.time = stream.ReadFloat();
    RequireFinite(stream, goo.position);
    RequireFinite(stream, goo.time);
    // Stops before the entry is added, so a damaged patch does not reach pending_.
    if (stream.HasFailed()) return;
    pending_.push_back(goo);
  }
}

std::unique_ptr<TGameObjectRecord> TGooExplosionRecord::Read(TDataStream& stream,
                                                             const TStringList& /*nameTable*/) {
  return effect_stream::ReadRecord<TGooExplosionRecord>(stream);
}

std::unique_ptr<TGameObject> TGooExplosionRecord::Spawn(const TGameData& /*gameData*/, TObjectList& /*list*/) const {
  auto explosion = std::make_unique<GooExplosion>(GetPosition(), radius_, startTime_);
  // The constructor takes neither the spread flag nor the pending patches, so both are put back
  // here; AddPendingGoo keeps their order.
  explosion->SetSpread(spread_);
  for (const TPendingGoo& goo : pending_) explosion->AddPendingGoo(goo.position, goo.time);
  explosion->SetId(GetId());
  ApplyFlags(*explosion);
  return explosion;
}

std::unique_ptr<TGameObjectRecord> TGooExplosionRecord::Clone() const { return CloneThroughStream(*this); }

bool TGooExplosionRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TGameObjectRecord::Save(stream, idWriter, nameTable)) return false;
  stream.WriteFloat(radius_);
  stream.WriteFloat(startTime_);
  stream.WriteByte(spread_ ? 1 : 0);
  // The number of patches goes first, since the reader needs it to know where the list ends.
  stream.WriteInt(static_cast<uint32_t>(pending_.size()));
  for (const TPendingGoo& goo : pending_) {
    goo.position.Write(stream);
    stream.WriteFloat(goo.time);
  }
  return true;
}

// --- TGooExplosionList -------------------------------------------------------

void TGooExplosionList::DropDueHits(float time) {
  for (int32_t i = 0; i < Count(); ++i) {
    // Entries that are not explosions come back as null and are passed over.
    if (GooExplosion* explosion = AsGooExplosion(GetAt(i))) explosion->DropDueHits(time);
  }
}
