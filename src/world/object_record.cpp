/*
 * Writes the state of game objects to a stream and builds the matching record again when it is
 * read back. Save puts the index of the type name first; Create reads that index, looks the name
 * up in the stream's table, and turns the name into a slot that selects the registered reader. The
 * reader then takes the fields in the order Save wrote them, so each Save and its stream
 * constructor must change together. A reader may call Create again for a record inside its own,
 * and depth_ counts these levels.
 */
#include "world/object_record.h"

#include <array>

#include "world/game_object.h"
#include "world/surrogate.h"
#include "world/finite_values.h"

namespace {

// Tried in this order; the names are the static type names of the classes.
constexpr std::array<std::string_view, 15> kRecordTypeNames = {
    "Combatant", "Projectile",     "TailedProjectile", "Corpse", "MapTile",    "Surrogate", "Explosion", "Smoke",
    "AmmoDump",  "Special Effect", "Goo",              "GooExplosion", "Egg", "DeployTile", "Shield"};

// The result indexes readers_, so the name array and kTypeCount must stay equal in length. "Egg"
// gives 12, and a name that differs in any character gives -1. Slots are not written to streams,
// which carry name table indices.
int TypeSlot(std::string_view name) {
  for (std::size_t i = 0; i < kRecordTypeNames.size(); ++i) {
    if (kRecordTypeNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// Keeps the nesting count right on every way out of a reader.
class TNestingGuard {
 public:
  // Holds the factory's own counter by reference, so the level is given back on an early return or
  // an exception as well.
  explicit TNestingGuard(int& depth) : depth_(depth) { ++depth_; }
  ~TNestingGuard() { --depth_; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

 private:
  int& depth_;
};

std::unique_ptr<TGameObjectRecord> Failed(TDataStream& stream) {
  stream.SetFailed();
  return nullptr;
}

}  // namespace

// --- TGameObjectRecord -------------------------------------------------------

TGameObjectRecord::TGameObjectRecord(const TGameObject& object)
    : id_(object.GetId()),
      position_(object.Position()),
      bits_(object.GetCurrentFlags()) {}

// Members are initialised in the order the class declares them, which has to match the order of
// writes in Save: id, position, bits.
TGameObjectRecord::TGameObjectRecord(TDataStream& stream)
    : id_(static_cast<int32_t>(stream.ReadInt())),
      position_(stream),
      bits_(stream) {
  RequireFinite(stream, position_);
}

TGameObjectRecord::~TGameObjectRecord() = default;

bool TGameObjectRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  // The name is looked up before anything is written, so a refusal here adds nothing to the
  // stream.
  const int16_t index = nameTable.IndexOf(std::string(TypeName()));
  // A full table cannot name the type: the record would read back as another.
  if (index < 0) return false;
  stream.WriteShort(static_cast<uint16_t>(index));
  idWriter.WriteId(stream, id_);
  position_.Write(stream);
  bits_.Save(stream);
  return true;
}

void TGameObjectRecord::ApplyFlags(TGameObject& object) const { object.AssignFlags(bits_); }

// --- TMobileObjectRecord -----------------------------------------------------

TMobileObjectRecord::TMobileObjectRecord(const TMobileObject& object)
    : TGameObjectRecord(object),
      startPoint_(object.GetTrajectory().GetStart()),
      direction_(object.GetTrajectory().GetDirection()),
      startTime_(object.GetTrajectory().GetStartTime()),
      speed_(object.GetTrajectory().GetSpeed()) {}

// startTime_ is declared before speed_, and that order decides which float each one reads.
// Swapping the declarations would exchange the two values without any error.
TMobileObjectRecord::TMobileObjectRecord(TDataStream& stream)
    : TGameObjectRecord(stream),
      startPoint_(stream),
      direction_(stream),
      startTime_(stream.ReadFloat()),
      speed_(stream.ReadFloat()) {}

bool TMobileObjectRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TGameObjectRecord::Save(stream, idWriter, nameTable)) return false;
  // Points carry their component count in streams of the old layout.
  startPoint_.Write(stream);
  direction_.Write(stream);
  stream.WriteFloat(startTime_);
  stream.WriteFloat(speed_);
  return true;
}

// --- TObjectRecordFactory ----------------------------------------------------

TObjectRecordFactory::TObjectRecordFactory() {
  // Registered during construction, so the surrogate reader is in place before the first Create
  // can run.
  Register(Surrogate::StaticTypeName(), [](TDataStream& stream, const TStringList& nameTable) {
    return SurrogateRecord::Read(stream, nameTable);
  });
}

TObjectRecordFactory& TObjectRecordFactory::Instance() {
  // Built at the first call and shared from then on, so nested reads through CreateObjectRecord
  // count in the same depth_.
  static TObjectRecordFactory factory;
  return factory;
}

std::span<const std::string_view> TObjectRecordFactory::TypeNames() { return kRecordTypeNames; }

bool TObjectRecordFactory::IsKnownTypeName(std::string_view name) { return TypeSlot(name) >= 0; }

bool TObjectRecordFactory::Register(std::string_view typeName, TObjectRecordReader reader) {
  const int slot = TypeSlot(typeName);
  if (slot < 0) return false;
  // A later registration under the same name replaces the earlier reader.
  readers_[slot] = std::move(reader);
  return true;
}

void TObjectRecordFactory::Unregister(std::string_view typeName) {
  const int slot = TypeSlot(typeName);
  if (slot >= 0) readers_[slot] = nullptr;
}

bool TObjectRecordFactory::IsRegistered(std::string_view typeName) const {
  const int slot = TypeSlot(typeName);
  return slot >= 0 && readers_[slot] != nullptr;
}

std::unique_ptr<TGameObjectRecord> TObjectRecordFactory::Create(TDataStream& stream, const TStringList& nameTable) {
  // The index belongs to this stream's table: with 3 names, 0 to 2 are accepted and 3 fails.
  const uint16_t index = stream.ReadShort();
  if (stream.HasFailed() || index >= nameTable.Count()) return Failed(stream);
  const int slot = TypeSlot(nameTable.At(index));
  // Tested before the guard counts this record: depths 0 to 3 may enter, so four records can nest
  // and a fifth fails. An unregistered slot holds an empty function, which would throw if called.
  if (slot < 0 || readers_[slot] == nullptr || depth_ >= kMaxNesting) return Failed(stream);

  TNestingGuard guard(depth_);
  std::unique_ptr<TGameObjectRecord> record = readers_[slot](stream, nameTable);
  // A reader can return a record although the stream ran out midway; that record is dropped here,
  // so callers need to test for null alone.
  if (record == nullptr || stream.HasFailed()) return Failed(stream);
  return record;
}

std::unique_ptr<TGameObjectRecord> CreateObjectRecord(TDataStream& stream, const TStringList& nameTable) {
  return TObjectRecordFactory::Instance().Create(stream, nameTable);
}
