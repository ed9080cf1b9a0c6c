/*
 * Smoke works out its density from a start time and an initial density and expires once that
 * reaches zero. A TSmokeRecord copies these values from a smoke, writes and reads them in one
 * fixed order and spawns a smoke from them again; cloning takes the same way through the stream.
 * TSmokeList keeps one shown flag, which decides whether its smokes' visuals carry the display
 * mark.
 */
#include "sim/smoke.h"

#include "app/random.h"
#include "display/effect_visuals.h"

namespace {

constexpr std::string_view kVisualGroup = "Effects";
constexpr std::string_view kVisualName = "Smoke";

}  // namespace

// --- Smoke -------------------------------------------------------------------

Smoke::Smoke(const TVector3& position, float startTime, float initialDensity)
    : TGameObject(position),
      startTime_(startTime),
      initialDensity_(initialDensity),
      density_(initialDensity),
      // Drawn here, not by the visual library, so that runs with and without
      // a display draw alike.
      visualStartTime_(startTime - GetRandom()->Float(kVisualOffsetRange)) {
  visual_ = BuildEffectVisual(Position(), kVisualGroup, kVisualName, visualStartTime_, kNewVisualDrawParameter);
}

Smoke::~Smoke() = default;

void Smoke::Update(float time) {
  // Counted from the initial density, not the current one, so skipped or repeated ticks add no
  // error: 0.5 started at time 10 gives about 0.3 at 12. A value from SetDensity therefore lasts
  // only until the next Update.
  density_ = initialDensity_ - (time - startTime_) * kThinningRate;
  if (density_ < 0.0f) density_ = 0.0f;
  // Nothing clears expired_ again, not even a later call with an earlier time.
  if (density_ <= 0.0f) expired_ = true;
}

std::unique_ptr<TGameObjectRecord> Smoke::MakeRecord() const { return std::make_unique<TSmokeRecord>(*this); }

bool Smoke::TakeDamage(float /*amount*/) { return false; }

float Smoke::SphereOverlap(const TVector3& /*centre*/, float /*radius*/) const { return kThinningRate * density_; }

// --- TSmokeRecord ------------------------------------------------------------

TSmokeRecord::TSmokeRecord(const Smoke& smoke)
    : TGameObjectRecord(smoke),
      startTime_(smoke.GetStartTime()),
      initialDensity_(smoke.GetInitialDensity()),
      density_(smoke.GetDensity()) {}

// Members are initialised in the order the class declares them, which has to stay the order in
// which Save writes them.
TSmokeRecord::TSmokeRecord(TDataStream& stream)
    : TGameObjectRecord(stream),
      startTime_(stream.ReadFloat()),
      initialDensity_(stream.ReadFloat()),
      density_(stream.ReadFloat()) {}

std::unique_ptr<TGameObjectRecord> TSmokeRecord::Read(TDataStream& stream, const TStringList& /*nameTable*/) {
  return effect_stream::ReadRecord<TSmokeRecord>(stream);
}

std::unique_ptr<TGameObject> TSmokeRecord::Spawn(const TGameData& /*gameData*/, TObjectList& /*list*/) const {
  auto smoke = std::make_unique<Smoke>(GetPosition(), startTime_, initialDensity_);
  smoke->SetId(GetId());
  ApplyFlags(*smoke);
  // The constructor has set the density to the initial one, so the saved value must be put in
  // afterwards.
  smoke->SetDensity(density_);
  return smoke;
}

std::unique_ptr<TGameObjectRecord> TSmokeRecord::Clone() const { return CloneThroughStream(*this); }

bool TSmokeRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TGameObjectRecord::Save(stream, idWriter, nameTable)) return false;
  stream.WriteFloat(startTime_);
  stream.WriteFloat(initialDensity_);
  stream.WriteFloat(density_);
  return true;
}

// --- TSmokeList --------------------------------------------------------------

void TSmokeList::Add(std::unique_ptr<TGameObject> object) {
  if (object == nullptr) return;
  // Fetched before the move, which leaves object null.
  TVisual* visual = object->GetVisual();
  TObjectList::Add(std::move(object));
  if (shown_) SetVisualDisplayMark(visual, true);
}

void TSmokeList::ToggleDisplay() {
  shown_ = !shown_;
  MarkEffectVisuals(*this, shown_);
}

void MarkEffectVisuals(TObjectList& list, bool shown) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    TVisual* visual = list.GetAt(i)->GetVisual();
    SetVisualDisplayMark(visual, shown);
    if (!shown) RefreshEffectVisual(visual);
  }
}
