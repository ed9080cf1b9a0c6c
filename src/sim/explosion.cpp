/*
 * Runs a blast from its start sound to its end, turns its scheduled hits into damage events and
 * copies it to and from a saved record. Hits enter hits_ from the ray casting or from a spawning
 * record, and leave it when due, through CollectDamage as events or through DropDueHits without
 * effect. The list passes its calls on to those of its elements that are explosions. The record's
 * Save and its stream constructor must agree on field order and on the version test for the warp
 * byte.
 */
#include "sim/explosion.h"

#include <algorithm>

#include "display/effect_visuals.h"
#include "display/visual_registry.h"
#include "sim/damage_event.h"
#include "sim/smoke.h"
#include "sim/world.h"
#include "sound/effect_sounds.h"

namespace {

// A hit is due while its time is below the asked time plus this, so small rounding differences do
// not delay it.
constexpr float kTolerance = 0.0001f;
constexpr float kLightIntensity = 1.0f;
// Stream bytes of one hit: target id, amount, time.
constexpr std::size_t kHitBytes = 3 * 4;

constexpr std::string_view kSmallSound = "Small Explosion";
constexpr std::string_view kLargeSound = "Large Explosion";

// The type name is compared before the static cast, so null and objects of another type name give
// null and the list loops skip them.
Explosion* AsExplosion(TGameObject* object) {
  return object != nullptr && object->TypeName() == Explosion::kTypeName ? static_cast<Explosion*>(object) : nullptr;
}

}  // namespace

// --- Explosion ---------------------------------------------------------------

Explosion::Explosion(const TVector3& position, float damage, float radius, float startTime, bool warp)
    : TGameObject(position),
      damage_(damage),
      radius_(radius),
      startTime_(startTime),
      warp_(warp),
      light_(Position(), kLightIntensity) {
  // Its playback rate, render flag and sprite scale are the visual's once
  // the library builds one.
  visual_ = BuildEffectVisual(Position(), warp_ ? "greyVisual" : "Effects", warp_ ? "Implosion" : "Explosion",
                              startTime_, kNewVisualDrawParameter);
  sound_.Start(GetSoundName(), Position(), startTime_, GetSoundVolume());
  SetSeenByAll(*this);
}

Explosion::~Explosion() = default;

// Radius 5 lasts 3, radius 20 lasts 6. The front needs only radius / 10 to cross the blast, 2 for
// radius 20, so it arrives well before the explosion finishes.
float Explosion::DurationFor(float radius) { return 3.0f * std::max(radius / 10.0f, 1.0f); }

float Explosion::VisualScaleFor(float damage) { return damage < 12.0f ? damage / 12.0f : 1.0f; }

std::string_view Explosion::GetSoundName() const {
  return warp_ || damage_ < kLargeBlastDamage ? kSmallSound : kLargeSound;
}

// Only the small sound is scaled: damage 5 gives (0.33 + 1) * 0.5 = 0.67. The cap matters for
// implosions alone, from damage 15 up, as other small blasts stay below damage 10.
float Explosion::GetSoundVolume() const {
  if (GetSoundName() == kLargeSound) return 1.0f;
  return std::min(1.0f, (damage_ / 15.0f + 1.0f) * 0.5f);
}

void Explosion::Update(float time) {
  sound_.Update(time);
  if (startTime_ + GetDuration() < time) finished_ = true;
  // A blast that is over stays in its list while a turn plays back, and in
  // the turn's saved state: it is no longer drawn, or its last picture would
  // hang over the ground into the next turn.
  if (finished_) SetMapVisualShown(visual_.get(), false);
}

std::unique_ptr<TGameObjectRecord> Explosion::MakeRecord() const {
  return std::make_unique<TExplosionRecord>(*this);
}

bool Explosion::TakeDamage(float /*amount*/) { return false; }

// Gives the first match, which matters because AddHit does not merge duplicates. The pointer is
// valid only until hits_ changes.
const TExplosionHit* Explosion::FindHit(int32_t targetId) const {
  const auto found = std::find_if(hits_.begin(), hits_.end(),
                                  [targetId](const TExplosionHit& hit) { return hit.targetId == targetId; });
  return found != hits_.end() ? &*found : nullptr;
}

void Explosion::DropDueHits(float time) {
  hits_.erase(std::remove_if(hits_.begin(), hits_.end(),
                             [time](const TExplosionHit& hit) { return hit.time < time + kTolerance; }),
              hits_.end());
}

// Hits stand in the order they were scheduled, not by time, so the whole vector is scanned and the
// events appended may be out of time order.
void Explosion::CollectDamage(float time, TWorld& world, std::vector<std::unique_ptr<TEvent>>& out) {
  std::size_t i = 0;
  while (i < hits_.size()) {
    const TExplosionHit& hit = hits_[i];
    if (!(hit.time < time + kTolerance)) {
      ++i;
      continue;
    }
    // A target destroyed or removed since the blast has nothing left to hurt.
    TGameObject* target = world.FindById(hit.targetId);
    if (target != nullptr && !target->IsDestroyed()) {
      out.push_back(std::make_unique<TDamageEvent>(hit.time, *target, world, hit.amount));
    }
    // Erased last because hit refers into the vector. The next hit moves into slot i, so i does
    // not advance.
    hits_.erase(hits_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// --- TExplosionRecord --------------------------------------------------------

TExplosionRecord::TExplosionRecord(const Explosion& explosion)
    : TGameObjectRecord(explosion),
      damage_(explosion.GetDamage()),
      radius_(explosion.GetBlastRadius()),
      startTime_(explosion.GetStartTime()),
      spread_(explosion.HasSpread()),
      warp_(explosion.IsWarp()),
      hits_(explosion.GetHits()) {}

// Members are initialised in the order the class declares them, so that order is also the order of
// the stream reads.
TExplosionRecord::TExplosionRecord(TDataStream& stream)
    : TGameObjectRecord(stream),
      damage_(stream.ReadFloat()),
      radius_(stream.ReadFloat()),
      startTime_(stream.ReadFloat()),
      spread_(stream.ReadByte() != 0) {
  if (stream.GetVersion() > effect_stream::kExplosionWarpAbove) warp_ = stream.ReadByte() != 0;
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // Checked before reserve, so a corrupt count cannot request a huge allocation; the record is
  // then left without hits.
  if (!effect_stream::CountFits(stream, count, kHitBytes)) return;
  hits_.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TExplosionHit hit;
    hit.targetId = static_cast<int32_t>(stream.ReadInt());
    hit.amount = stream.ReadFloat();
    hit.time = stream.ReadFloat();
    hits_.push_back(hit);
  }
}

std::unique_ptr<TGameObjectRecord> TExplosionRecord::Read(TDataStream& stream, const TStringList& /*nameTable*/) {
  return effect_stream::ReadRecord<TExplosionRecord>(stream);
}

// The constructor leaves the new explosion unspread, so the mark is restored here; otherwise the
// list's next Update would cast a finished blast again.
std::unique_ptr<TGameObject> TExplosionRecord::Spawn(const TGameData& /*gameData*/, TObjectList& /*list*/) const {
  auto explosion = std::make_unique<Explosion>(GetPosition(), damage_, radius_, startTime_, warp_);
  explosion->SetId(GetId());
  ApplyFlags(*explosion);
  explosion->SetSpread(spread_);
  for (const TExplosionHit& hit : hits_) explosion->AddHit(hit);
  return explosion;
}

std::unique_ptr<TGameObjectRecord> TExplosionRecord::Clone() const { return CloneThroughStream(*this); }

bool TExplosionRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TGameObjectRecord::Save(stream, idWriter, nameTable)) return false;
  stream.WriteFloat(damage_);
  stream.WriteFloat(radius_);
  stream.WriteFloat(startTime_);
  stream.WriteByte(spread_ ? 1 : 0);
  // Without this byte an implosion reads back as an ordinary explosion, since warp_ defaults to
  // false.
  if (stream.GetVersion() > effect_stream::kExplosionWarpAbove) stream.WriteByte(warp_ ? 1 : 0);
  stream.WriteInt(static_cast<uint32_t>(hits_.size()));
  for (const TExplosionHit& hit : hits_) {
    idWriter.WriteId(stream, hit.targetId);
    stream.WriteFloat(hit.amount);
    stream.WriteFloat(hit.time);
  }
  return true;
}

// --- TExplosionList ----------------------------------------------------------

void TExplosionList::Add(std::unique_ptr<TGameObject> object) {
  if (object == nullptr) return;
  // Must come before the move, which leaves object empty.
  if (visualFlag_) SetVisualDisplayMark(object->GetVisual(), true);
  TObjectList::Add(std::move(object));
}

// The flag flips first, so the existing visuals and those added later get the same state.
void TExplosionList::ToggleDisplay() {
  visualFlag_ = !visualFlag_;
  MarkEffectVisuals(*this, visualFlag_);
}

void TExplosionList::Update(TWorld& world) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Explosion* explosion = AsExplosion(GetAt(i))) explosion->Spread(world);
  }
}

void TExplosionList::CollectDamage(float time, TWorld& world, std::vector<std::unique_ptr<TEvent>>& out) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Explosion* explosion = AsExplosion(GetAt(i))) explosion->CollectDamage(time, world, out);
  }
}

void TExplosionList::DropDueHits(float time) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Explosion* explosion = AsExplosion(GetAt(i))) explosion->DropDueHits(time);
  }
}
