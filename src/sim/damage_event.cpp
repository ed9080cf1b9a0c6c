/*
 * Applies harm to one object, looked up by id, and converts that harm to and from the event
 * stream. TObjectDamageEvent holds the target reference, the amount and the world, and its Apply
 * runs one sequence for both kinds: resolve, Harm, then report a destroyed tile. The derived
 * classes supply only Harm, which decides whether TakeDamage or LoseEndurance receives the amount.
 * Events built from a stream just store their fields, so their harm waits for a later Apply.
 * Reading works only after the two register functions have put the readers into the event factory.
 */
#include "sim/damage_event.h"

#include "app/data_stream.h"
#include "sim/world.h"
#include "world/game_object.h"
#include "world/id_mapper.h"
#include "world/object_ref.h"
#include "world/terrain_object.h"

namespace {

// A reader's event, or null when its fields ran past the stream's end.
template <class TKind>
std::unique_ptr<TEvent> ReadDamage(TDataStream& stream, const TEventFactoryContext& context) {
  auto event = std::make_unique<TKind>(stream, context.world);
  // A constructor cannot return failure, so the flag is checked once after the time, id and amount
  // are read; ReadEvents treats the null as a failed stream.
  if (stream.HasFailed()) return nullptr;
  return event;
}

}  // namespace

// --- TObjectDamageEvent --------------------------------------------------------

TObjectDamageEvent::TObjectDamageEvent(float time, const TGameObject& target, TWorld& world, float amount)
    : TEvent(time, target.GetCurrentFlags()),
      amount_(amount),
      target_(std::make_unique<TObjectRef>(target.GetId(), &world)),
      world_(&world) {}

// The id and amount are read in the body to keep stream order: members initialise in declaration
// order, and amount_ is declared before target_. After the factory's 2-byte type index come 4
// bytes each of time, id and amount, 14 in all.
TObjectDamageEvent::TObjectDamageEvent(TDataStream& stream, TWorld* world) : TEvent(stream), world_(world) {
  const auto id = static_cast<int32_t>(stream.ReadInt());
  amount_ = stream.ReadFloat();
  target_ = std::make_unique<TObjectRef>(id, world);
}

// Defined here because the header only forward-declares TObjectRef, and the unique_ptr needs the
// complete type to delete it.
TObjectDamageEvent::~TObjectDamageEvent() = default;

void TObjectDamageEvent::Apply() {
  TGameObject* target = ResolveTarget();
  if (target == nullptr) return;
  // Harm must precede the IsDestroyed test, which has to see the effect of this blow.
  Harm(*target, amount_);
  // A destroyed tile leaves the map at the end of the step; the map keeps
  // each id once, so a second blow does not queue it again.
  if (world_ != nullptr && target->TypeName() == TTerrainObject::kTypeName && target->IsDestroyed()) {
    world_->NotifyTileChanged(*target);
  }
}

// The field order must match the stream constructor. When the header fails, nothing has been
// written yet.
bool TObjectDamageEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TEvent::Save(stream, idWriter, nameTable)) return false;
  idWriter.WriteId(stream, GetTargetId());
  stream.WriteFloat(amount_);
  return true;
}

int32_t TObjectDamageEvent::GetTargetId() const { return target_->GetId(); }

TGameObject* TObjectDamageEvent::ResolveTarget() const { return target_->Resolve(); }

// --- TDamageEvent ----------------------------------------------------------------

TDamageEvent::TDamageEvent(float time, const TGameObject& target, TWorld& world, float amount)
    : TObjectDamageEvent(time, target, world, amount) {
  Apply();
}

TDamageEvent::TDamageEvent(TDataStream& stream, TWorld* world) : TObjectDamageEvent(stream, world) {}

// The result of TakeDamage is dropped; Apply asks IsDestroyed instead, and only for map tiles.
void TDamageEvent::Harm(TGameObject& target, float amount) const { target.TakeDamage(amount); }

std::unique_ptr<TEvent> TDamageEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                           const TStringList& /*nameTable*/) {
  return ReadDamage<TDamageEvent>(stream, context);
}

// --- TPsychicDamageEvent -----------------------------------------------------------

TPsychicDamageEvent::TPsychicDamageEvent(float time, const TGameObject& target, TWorld& world, float amount)
    : TObjectDamageEvent(time, target, world, amount) {
  // Runs here and not in the base constructor, where Harm is still pure virtual and the call would
  // not reach this class.
  Apply();
}

TPsychicDamageEvent::TPsychicDamageEvent(TDataStream& stream, TWorld* world) : TObjectDamageEvent(stream, world) {}

void TPsychicDamageEvent::Harm(TGameObject& target, float amount) const { target.LoseEndurance(amount); }

std::unique_ptr<TEvent> TPsychicDamageEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                                  const TStringList& /*nameTable*/) {
  return ReadDamage<TPsychicDamageEvent>(stream, context);
}

void RegisterDamageEventReader() { TEventFactory::Instance().Register(TDamageEvent::kTypeName, &TDamageEvent::Read); }

void RegisterPsychicDamageEventReader() {
  TEventFactory::Instance().Register(TPsychicDamageEvent::kTypeName, &TPsychicDamageEvent::Read);
}
