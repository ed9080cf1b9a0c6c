/*
 * Each event here makes one change to one unit, such as its ammunition, food, facing, place or
 * reactions. The constructor that takes a unit applies the change at once, while the one that
 * takes a stream only loads the fields, so an event read back changes nothing until its Apply is
 * called. Apply looks the unit up again through Subject, since the unit may be gone by then.
 * Fields are saved after the base part in the order the stream constructor reads them, and the
 * table at the end hands the static Read functions to the event factory under their type names.
 */
#include "sim/unit_events.h"

#include "app/data_stream.h"
#include "units/combatant.h"
#include "units/reaction_manager.h"
#include "world/bit_set.h"
#include "world/finite_values.h"
#include "world/id_mapper.h"
#include "world/unit_visual_state.h"
#include "world/weapon.h"

namespace {

// Only the unit's owner may see the event: a fresh set (one clear bit per
// side) with the owner's bit alone.
void MakeOwnerOnly(TEvent& event, const Combatant& unit) {
  // This replaces the flags instead of adding to them, so a side marked earlier loses its bit.
  event.AssignFlags(TBitSet());
  event.SetFlag(unit.GetOwner());
}

// The factory's reader of one type: the event, or null when its fields run
// past the end of the stream.
template <class TType>
std::unique_ptr<TEvent> ReadEvent(TDataStream& stream, const TEventFactoryContext& context) {
  // The constructors do the reading themselves, base part included, so the stream can be asked
  // about failure only once the event exists. A half-filled event is deleted on return without
  // having been applied.
  auto event = std::make_unique<TType>(stream, context);
  if (stream.HasFailed()) return nullptr;
  return event;
}

}  // namespace

// --- Ammo ----------------------------------------------------------------------

TAmmoEvent::TAmmoEvent(float time, Combatant& unit, TWorld& world, int32_t rounds)
    : TUnitEvent(time, unit, world), rounds_(rounds) {
  // The event has taken effect by the time the caller holds it. The rounds are added, not set, so
  // applying the same event again to the same unit would count them twice: 5 rounds would become
  // 10.
  Apply();
}

TAmmoEvent::TAmmoEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world), rounds_(static_cast<int32_t>(stream.ReadInt())) {}

void TAmmoEvent::Apply() {
  Combatant* unit = Subject();
  // The weapon is checked as well as the unit; for a unit without one the rounds are dropped.
  if (unit == nullptr || unit->GetWeapon() == nullptr) return;
  unit->GetWeapon()->AddAmmunition(rounds_);
}

bool TAmmoEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  // The base part goes first because the stream constructor hands the stream to TUnitEvent before
  // it reads its own field. If the base part fails, nothing more is written.
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  // The stream takes unsigned numbers. A count of -3 goes out as 4294967293, and the cast in the
  // stream constructor turns it back into -3.
  stream.WriteInt(static_cast<uint32_t>(rounds_));
  return true;
}

// The name table is not needed here but stays a parameter, because the reader table below holds
// every reader under one function pointer type.
std::unique_ptr<TEvent> TAmmoEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                         const TStringList& /*nameTable*/) {
  return ReadEvent<TAmmoEvent>(stream, context);
}

// --- Animation -----------------------------------------------------------------

TAnimationEvent::TAnimationEvent(float time, Combatant& unit, TWorld& world, const std::string& state)
    : TUnitEvent(time, unit, world), state_(state) {
  Apply();
}

TAnimationEvent::TAnimationEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world), state_(stream.ReadString()) {}

void TAnimationEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr) return;
  // The animator gets the event's own time, not the moment of the call, so an event applied late
  // still names the recorded start.
  unit->GetAnimator().SetState(state_, GetTime());
}

bool TAnimationEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  stream.WriteString(state_);
  return true;
}

std::unique_ptr<TEvent> TAnimationEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                              const TStringList& /*nameTable*/) {
  return ReadEvent<TAnimationEvent>(stream, context);
}

// --- Calorie -------------------------------------------------------------------

TCalorieEvent::TCalorieEvent(float time, Combatant& unit, TWorld& world, float amount)
    : TUnitEvent(time, unit, world), amount_(amount) {
  Apply();
}

TCalorieEvent::TCalorieEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world), amount_(stream.ReadFloat()) {
  // NaN and infinity survive any later addition, so the amount is checked where it enters from the
  // stream. The other constructor takes its amount as given.
  RequireFinite(stream, amount_);
}

void TCalorieEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr) return;
  // A difference, not a new total: the result depends on the food the unit has when the event is
  // applied, so events must be applied once each.
  unit->AddFood(amount_);
}

bool TCalorieEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  stream.WriteFloat(amount_);
  return true;
}

std::unique_ptr<TEvent> TCalorieEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                            const TStringList& /*nameTable*/) {
  return ReadEvent<TCalorieEvent>(stream, context);
}

// --- Facing --------------------------------------------------------------------

TFacingEvent::TFacingEvent(float time, Combatant& unit, TWorld& world, int32_t facing)
    : TUnitEvent(time, unit, world), facing_(facing) {
  Apply();
}

TFacingEvent::TFacingEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world), facing_(static_cast<int32_t>(stream.ReadInt())) {}

void TFacingEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr) return;
  // The facing is a value to take on, not a turn to add, so the outcome does not depend on how the
  // unit faced before.
  unit->SetFacing(facing_);
}

bool TFacingEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  stream.WriteInt(static_cast<uint32_t>(facing_));
  return true;
}

std::unique_ptr<TEvent> TFacingEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                           const TStringList& /*nameTable*/) {
  return ReadEvent<TFacingEvent>(stream, context);
}

// --- Heal ----------------------------------------------------------------------

THealEvent::THealEvent(float time, Combatant& unit, TWorld& world, float amount)
    : TUnitEvent(time, unit, world), amount_(amount) {
  Apply();
}

THealEvent::THealEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world), amount_(stream.ReadFloat()) {
  RequireFinite(stream, amount_);
}

void THealEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr) return;
  // Relative like the food amount, and passed on without a limit of its own.
  unit->AddEndurance(amount_);
}

bool THealEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  stream.WriteFloat(amount_);
  return true;
}

std::unique_ptr<TEvent> THealEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                         const TStringList& /*nameTable*/) {
  return ReadEvent<THealEvent>(stream, context);
}

// --- LayEgg --------------------------------------------------------------------

TLayEggEvent::TLayEggEvent(float time, Combatant& unit, TWorld& world) : TUnitEvent(time, unit, world) { Apply(); }

// There is nothing to read after the base part. A field added to this event would need both a read
// here and a matching write in a Save of its own, or every later item in the stream would be read
// from the wrong place.
TLayEggEvent::TLayEggEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world) {}

void TLayEggEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr) return;
  // Anything but a queen with a whole portion of food is left as it was.
  unit->ConsumeFood();
}

std::unique_ptr<TEvent> TLayEggEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                           const TStringList& /*nameTable*/) {
  return ReadEvent<TLayEggEvent>(stream, context);
}

// --- Movement ------------------------------------------------------------------

TMovementEvent::TMovementEvent(float time, Combatant& unit, TWorld& world, const TVector3& destination,
                               const TVector3& position)
    : TUnitEvent(time, unit, world), destination_(destination), position_(position) {
  Apply();
}

TMovementEvent::TMovementEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world) {
  // Destination first, then position, as Save writes them. Both have the same form, so swapping
  // them on one side only would still read without failing, but would put the unit at its goal and
  // send it back to its start.
  destination_.Read(stream);
  position_.Read(stream);
  RequireFinite(stream, destination_);
  RequireFinite(stream, position_);
}

void TMovementEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr) return;
  // The unit is put at the recorded position before it is sent off, so the walk does not begin
  // from wherever it had got to by itself. With the event's time passed along, the walk is also
  // dated to the recorded moment, however late Apply is called.
  unit->SetPosition(position_);
  unit->MoveToward(destination_, GetTime());
}

bool TMovementEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  destination_.Write(stream);
  position_.Write(stream);
  return true;
}

std::unique_ptr<TEvent> TMovementEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                             const TStringList& /*nameTable*/) {
  return ReadEvent<TMovementEvent>(stream, context);
}

// --- Name ----------------------------------------------------------------------

TNameEvent::TNameEvent(float time, Combatant& unit, TWorld& world, const std::string& name)
    : TUnitEvent(time, unit, world), name_(name) {
  Apply();
}

// The name stands in the stream itself and is not looked up in the name table that Read receives.
TNameEvent::TNameEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world), name_(stream.ReadString()) {}

void TNameEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr) return;
  unit->SetName(name_);
}

bool TNameEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  stream.WriteString(name_);
  return true;
}

std::unique_ptr<TEvent> TNameEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                         const TStringList& /*nameTable*/) {
  return ReadEvent<TNameEvent>(stream, context);
}

// --- Resupply ------------------------------------------------------------------

TResupplyEvent::TResupplyEvent(float time, Combatant& unit, TWorld& world) : TUnitEvent(time, unit, world) {
  Apply();
}

TResupplyEvent::TResupplyEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world) {}

void TResupplyEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr || unit->GetWeapon() == nullptr) return;
  // One event stands for one call of ReloadOne and carries no count, so several reloads need
  // several events, whereas a single TAmmoEvent can carry many rounds.
  unit->GetWeapon()->ReloadOne();
}

std::unique_ptr<TEvent> TResupplyEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                             const TStringList& /*nameTable*/) {
  return ReadEvent<TResupplyEvent>(stream, context);
}

// --- Rules ---------------------------------------------------------------------

TRulesEvent::TRulesEvent(float time, Combatant& unit, TWorld& world, const std::string& policy,
                         const std::string& kind, TReactionManager* reactions)
    : TUnitEvent(time, unit, world), policy_(policy), kind_(kind), reactions_(reactions) {
  // Done only for an event made from a live unit, with the owner it has at that moment. The stream
  // constructor leaves the flags as the base constructor sets them.
  MakeOwnerOnly(*this, unit);
  Apply();
}

// The manager is not part of the saved form, so it comes from the reading context. The event only
// borrows the pointer, which must stay valid for as long as Apply may be called.
TRulesEvent::TRulesEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world), reactions_(context.reactionManager) {
  // Read in the body, where the statements fix the order of policy and kind whatever order the
  // class declares them in.
  policy_ = stream.ReadString();
  kind_ = stream.ReadString();
}

void TRulesEvent::Apply() {
  // Without a manager the event is still kept and can be saved, but changes nothing.
  if (reactions_ == nullptr) return;
  if (kind_ == kSightingKind) {
    // The sighting point is where the unit stands: a gone unit has none.
    const Combatant* unit = Subject();
    if (unit == nullptr) return;
    reactions_->SetSightingReaction(SubjectId(), policy_, unit->Position());
  } else if (kind_ == kCombatKind) {
    // Combat reactions need no place, so this one is set by id even when the unit is gone. A kind
    // that is neither of the two is passed over silently.
    reactions_->SetCombatReaction(SubjectId(), policy_);
  }
}

// Leaving the event out counts as success, so the caller does not take it for a failed save. The
// test comes before the base part, so this call writes nothing at all for such a stream; a version
// equal to kWrittenAbove is still too old.
bool TRulesEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  // Older readers know no such event and could not skip it.
  if (stream.GetVersion() <= kWrittenAbove) return true;
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  stream.WriteString(policy_);
  stream.WriteString(kind_);
  return true;
}

std::unique_ptr<TEvent> TRulesEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                          const TStringList& /*nameTable*/) {
  return ReadEvent<TRulesEvent>(stream, context);
}

// --- StopActions ---------------------------------------------------------------

TStopActionsEvent::TStopActionsEvent(float time, Combatant& unit, TWorld& world)
    : TUnitEvent(time, unit, world), position_(unit.Position()) {
  // The position was copied in the initialiser list, before this call resets the unit, so it is
  // the place where the unit stood when it was stopped.
  Apply();
}

TStopActionsEvent::TStopActionsEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world) {
  position_.Read(stream);
  RequireFinite(stream, position_);
}

void TStopActionsEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr) return;
  // The position is set last so that the recorded place holds, whatever the reset does to the
  // unit. On a later Apply this also corrects a unit that had walked further than the recorded
  // point.
  unit->ResetToStand();
  unit->SetPosition(position_);
}

bool TStopActionsEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  position_.Write(stream);
  return true;
}

std::unique_ptr<TEvent> TStopActionsEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                                const TStringList& /*nameTable*/) {
  return ReadEvent<TStopActionsEvent>(stream, context);
}

// --- ToggleShield --------------------------------------------------------------

TToggleShieldEvent::TToggleShieldEvent(float time, Combatant& unit, TWorld& world, bool on)
    : TUnitEvent(time, unit, world), on_(on) {
  MakeOwnerOnly(*this, unit);
  Apply();
}

// Any byte other than 0 reads as on, though Save writes only 1 or 0.
TToggleShieldEvent::TToggleShieldEvent(TDataStream& stream, const TEventFactoryContext& context)
    : TUnitEvent(stream, context.world), on_(stream.ReadByte() != 0) {}

void TToggleShieldEvent::Apply() {
  Combatant* unit = Subject();
  if (unit == nullptr) return;
  // The flag ends up as the unit's leave to fire. It is a state to set, not a flip, so applying
  // the event twice leaves the same result as once.
  unit->SetCanFire(on_);
}

bool TToggleShieldEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TUnitEvent::Save(stream, idWriter, nameTable)) return false;
  stream.WriteByte(on_ ? 1 : 0);
  return true;
}

std::unique_ptr<TEvent> TToggleShieldEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                                 const TStringList& /*nameTable*/) {
  return ReadEvent<TToggleShieldEvent>(stream, context);
}

// --- registration --------------------------------------------------------------

namespace {

// Holds a plain function pointer with the signature the Read functions share, which can stand in a
// constexpr table; the result type is taken from TEventReader so that the two agree.
struct TUnitEventReader {
  std::string_view name;
  TEventReader::result_type (*read)(TDataStream&, const TEventFactoryContext&, const TStringList&);
};

// A new unit event needs a row here, since both functions below know only the types in this table.
// The names are views of the classes' own constants, so no text is copied.
constexpr TUnitEventReader kUnitEventReaders[] = {
    {TAmmoEvent::kTypeName, &TAmmoEvent::Read},
    {TAnimationEvent::kTypeName, &TAnimationEvent::Read},
    {TCalorieEvent::kTypeName, &TCalorieEvent::Read},
    {TFacingEvent::kTypeName, &TFacingEvent::Read},
    {THealEvent::kTypeName, &THealEvent::Read},
    {TLayEggEvent::kTypeName, &TLayEggEvent::Read},
    {TMovementEvent::kTypeName, &TMovementEvent::Read},
    {TNameEvent::kTypeName, &TNameEvent::Read},
    {TResupplyEvent::kTypeName, &TResupplyEvent::Read},
    {TRulesEvent::kTypeName, &TRulesEvent::Read},
    {TStopActionsEvent::kTypeName, &TStopActionsEvent::Read},
    {TToggleShieldEvent::kTypeName, &TToggleShieldEvent::Read},
};

}  // namespace

// Adds every row to the one shared factory. Events of these types can be read through it only
// after this has run.
void RegisterUnitEventReaders() {
  TEventFactory& factory = TEventFactory::Instance();
  for (const TUnitEventReader& reader : kUnitEventReaders) factory.Register(reader.name, reader.read);
}

// Walks the same table as the registration, so the two cannot drift apart. Removal goes by name
// alone; the reader function is not compared.
void UnregisterUnitEventReaders() {
  TEventFactory& factory = TEventFactory::Instance();
  for (const TUnitEventReader& reader : kUnitEventReaders) factory.Unregister(reader.name);
}
