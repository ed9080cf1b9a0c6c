/*
 * Implements five kinds of timed world event, which a computing side records and a replaying side
 * plays back. An event starts life in a recording constructor or in a stream constructor reached
 * through its Read function, and Apply then carries its change into the world, the game record or
 * the effect list. Save writes fields in exactly the order the stream constructor takes them, so
 * the two must change together. Stream constructors report trouble by failing the stream, which
 * Read turns into a null event. The pointers to what an event changes are not owned, and Apply
 * does nothing when they are null.
 */
#include "sim/world_events.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/log.h"
#include "display/bounding_box.h"
#include "sim/event_list.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "world/bit_set.h"
#include "world/deploy_tile.h"
#include "world/finite_values.h"
#include "world/game_object.h"
#include "world/id_mapper.h"
#include "world/map.h"
#include "world/object_record.h"
#include "world/sides.h"
#include "world/terrain_object.h"

namespace {

int32_t SideCount() { return TSides::Instance()->GetSideCount(); }

// One bit per side, every one set.
TBitSet EveryPlayer() {
  // Deployment squares and scores are public, so their recording constructors use this set.
  TBitSet bits;
  bits.SetAll(true);
  return bits;
}

// One bit per side, only the player's set.
TBitSet OnlyPlayer(int32_t player) {
  TBitSet bits;
  // A negative player leaves every bit clear, so nobody sees the event. Without the test, -1 would
  // be cast to the largest std::size_t and used as a bit index.
  if (player >= 0) bits.Set(static_cast<std::size_t>(player), true);
  return bits;
}

// The reader's event, or null when its fields did not read.
template <class TKind, class... TArgs>
std::unique_ptr<TEvent> ReadEvent(TDataStream& stream, TArgs&&... args) {
  // A constructor has no return value, so the stream's failed flag carries the verdict. A
  // half-filled event is destroyed here and does not reach the caller, which is why the stream
  // constructors may simply return early.
  auto event = std::make_unique<TKind>(stream, std::forward<TArgs>(args)...);
  if (stream.HasFailed()) return nullptr;
  return event;
}

// The ids of every object of the world, gathered in one pass: asking the
// world for each id in turn walks every list each time, which for the
// thousands of tiles a large map reveals at once grows with their square.
std::unordered_set<int32_t> HeldIds(const TWorld& world) {
  std::unordered_set<int32_t> ids;
  // The clamp keeps a negative count from turning into an enormous reservation when cast to an
  // unsigned size.
  ids.reserve(static_cast<std::size_t>(std::max(world.Count(), 0)));
  for (int32_t list = 0; list < TWorld::GetListCount(); ++list) {
    const TObjectList* objects = world.GetList(list);
    if (objects == nullptr) continue;
    for (int32_t i = 0; i < objects->Count(); ++i) ids.insert(objects->At(i)->GetId());
  }
  return ids;
}

float Axis(const TVector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The values one axis of an area walk takes: from the near side in whole
// steps while at least the tolerance short of the far side, the last step
// clamped onto it. Stops early once more than `limit` values are found.
std::vector<float> AxisSteps(float low, float high, int64_t limit) {
  // The near side is in the result from the start, so an axis with no extent still gives one
  // value. From 0 to 2.5 the walk gives 0, 1, 2, 2.5. From 0 to 2.00005 it gives 0, 1, 2, because
  // 2 is already within the tolerance of the far side.
  std::vector<float> values{low};
  float value = low;
  // The size test lets the row reach one value past the limit, 4097 for a limit of 4096. That one
  // extra is what lets AreaPoints tell a row that is too long from one that just fits, without
  // walking a huge area to its end.
  while (value <= high - TDeploymentEvent::kEdgeTolerance &&
         static_cast<int64_t>(values.size()) <= limit) {
    float next = std::min(value + TDeploymentEvent::kStep, high);
    // Far from the origin a step can vanish in rounding: the row then ends
    // on the far side instead of never moving.
    if (!(next > value)) next = high;
    value = next;
    values.push_back(value);
  }
  return values;
}

}  // namespace

// --- TDeploymentEvent -------------------------------------------------------------

TDeploymentEvent::TDeploymentEvent(float time, std::vector<std::unique_ptr<TAreaList>> areas, TWorld& world)
    : TEvent(time, EveryPlayer()), areas_(std::move(areas)), world_(&world) {
  // Both members are set by now, as Apply needs. The squares are therefore laid during
  // construction, and applying a recorded event again would lay a second set.
  Apply();
}

TDeploymentEvent::TDeploymentEvent(TDataStream& stream, TWorld* world) : TEvent(stream), world_(world) {
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // Every list holds at least its own 32-bit box count.
  if (!effect_stream::CountFits(stream, count, sizeof(int32_t))) return;
  // One list per side: another count would lay squares for sides that are not there.
  if (count != TSides::Instance()->GetSideCount()) {
    stream.SetFailed();
    return;
  }
  areas_.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto list = std::make_unique<TAreaList>();
    // One bad list spoils the whole event: the lists already stored go away with it when ReadEvent
    // sees the failed stream.
    if (!list->Load(stream)) {
      stream.SetFailed();
      return;
    }
    areas_.push_back(std::move(list));
  }
}

// Defined here because the header merely declares TAreaList, and destroying the owned lists needs
// the complete type.
TDeploymentEvent::~TDeploymentEvent() = default;

// Works out the steps of the three axes first and combines them only after the total is known to
// fit. An area from (0, 0, 0) to (2, 1, 0) has 3, 2 and 1 steps, so 6 points, starting (0, 0, 0),
// (1, 0, 0), (2, 0, 0), (0, 1, 0).
bool TDeploymentEvent::AreaPoints(const TBoundingBox& area, std::vector<TVector3>& out) {
  out.clear();
  std::vector<float> steps[3];
  int64_t total = 1;
  for (int axis = 0; axis < 3; ++axis) {
    const float low = Axis(area.Min(), axis);
    const float high = Axis(area.Max(), axis);
    // A NaN corner would fail the comparison in AxisSteps and pass as a single value, so it has to
    // be caught before the walk.
    if (!std::isfinite(low) || !std::isfinite(high)) return false;
    steps[axis] = AxisSteps(low, high, kMaxSquares);
    total *= static_cast<int64_t>(steps[axis].size());
    // Testing after each axis keeps the product small: at most 4096 times 4097 before the refusal,
    // far inside 64 bits. Nothing has been put in the output yet, so a refused area leaves it
    // empty.
    if (total > kMaxSquares) return false;
  }
  out.reserve(static_cast<std::size_t>(total));
  for (float z : steps[2]) {
    for (float y : steps[1]) {
      for (float x : steps[0]) out.emplace_back(x, y, z);
    }
  }
  return true;
}

void TDeploymentEvent::Apply() {
  if (world_ == nullptr) return;
  std::vector<TVector3> points;
  // Counts the squares of all players together, since the limit is for the whole event and not for
  // one side.
  int64_t laid = 0;
  for (std::size_t player = 0; player < areas_.size(); ++player) {
    const TAreaList& list = *areas_[player];
    for (std::size_t i = 0; i < list.Count(); ++i) {
      // AreaPoints has to run first, as it fills the points whose number is then added. An area is
      // laid whole or not at all, and a later, smaller one may still fit: with 4000 laid, an area
      // of 200 is skipped, while one of 96 after it brings the total to exactly 4096.
      if (!AreaPoints(*list.At(i), points) || laid + static_cast<int64_t>(points.size()) > kMaxSquares) {
        WriteLog("Deployment: an area of player " + std::to_string(player) + " is out of bounds and is skipped\n");
        continue;
      }
      laid += static_cast<int64_t>(points.size());
      for (const TVector3& point : points) {
        // The list's place in the vector is the owning side, so the order of the lists carries
        // meaning and must survive saving and loading.
        world_->Add(std::make_unique<DeployTile>(RoundVector(point), static_cast<int32_t>(player)));
      }
    }
  }
}

bool TDeploymentEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TEvent::Save(stream, idWriter, nameTable)) return false;
  // The stream constructor refuses a count that differs from the number of sides, so an event
  // saved with fewer or more lists does not read back.
  stream.WriteInt(static_cast<uint32_t>(areas_.size()));
  for (const auto& list : areas_) list->Save(stream);
  return true;
}

std::unique_ptr<TEvent> TDeploymentEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                               const TStringList& /*nameTable*/) {
  return ReadEvent<TDeploymentEvent>(stream, context.world);
}

// --- TRevealMapEvent ----------------------------------------------------------------

TRevealMapEvent::TRevealMapEvent(float time, std::vector<std::string> names, std::vector<int32_t> ids,
                                 std::vector<TVector3> positions, TWorld& world, int32_t player)
    : TEvent(time, OnlyPlayer(player)),
      names_(std::move(names)),
      ids_(std::move(ids)),
      positions_(std::move(positions)),
      world_(&world) {
  // Measures the members, since the parameters have been moved from. The three vectors run in
  // parallel, and Apply and Save index or write them as one table, so they must be equally long: 5
  // names, 4 ids and 5 positions leave 4 entries.
  const std::size_t count = std::min({names_.size(), ids_.size(), positions_.size()});
  names_.resize(count);
  ids_.resize(count);
  positions_.resize(count);
}

TRevealMapEvent::TRevealMapEvent(TDataStream& stream, TWorld* world, const TStringList& nameTable)
    : TEvent(stream), world_(world) {
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // The stream holds all names, then all ids, then all points, but the bytes per entry add up the
  // same: 2 for the index, 4 for the id and a point whose size depends on the stream. Checking the
  // count against this comes before any memory is reserved for it.
  const std::size_t entryBytes = sizeof(uint16_t) + sizeof(int32_t) + effect_stream::PointBytes(stream);
  if (!effect_stream::CountFits(stream, count, entryBytes)) return;
  const auto size = static_cast<std::size_t>(count);
  names_.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    const uint16_t index = stream.ReadShort();
    if (index >= nameTable.Count()) {
      stream.SetFailed();
      return;
    }
    names_.push_back(nameTable.At(index));
  }
  ids_.reserve(size);
  for (std::size_t i = 0; i < size; ++i) ids_.push_back(static_cast<int32_t>(stream.ReadInt()));
  positions_.reserve(size);
  for (std::size_t i = 0; i < size; ++i) positions_.emplace_back(stream);
}

TRevealMapEvent::~TRevealMapEvent() = default;

void TRevealMapEvent::Apply() {
  if (world_ == nullptr) return;
  const TGameData& gameData = world_->GetGameData();
  const int32_t sides = SideCount();
  // Taken once before the loop, so the loop itself must add the ids of the tiles it places.
  std::unordered_set<int32_t> held = HeldIds(*world_);
  const TMap& map = world_->GetMap();
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // The tile is shown already (a turn replayed over a world that kept it,
    // or an id named twice): a second object under the same id would shadow
    // the first.
    if (held.contains(ids_[i])) continue;
    std::unique_ptr<TTerrainObject> tile = CreateTerrainObject(names_[i], gameData, positions_[i], GetTime());
    if (tile == nullptr) continue;
    // The tile is marked as seen by every side, although the event itself is addressed to one
    // player.
    for (int32_t side = 0; side < sides; ++side) tile->SetFlag(side, true);
    // The id has to be in place before the world takes the tile, so that the tile goes in under
    // the id the entry names.
    tile->SetId(ids_[i]);
    tile->Update(GetTime());
    // Ownership moves into the world below, so a plain pointer is kept to read the final id. It is
    // followed only if the map has grown, because a refused tile may already be deleted.
    const TTerrainObject* added = tile.get();
    const int32_t before = map.Count();
    world_->Add(std::move(tile));
    // The world may renumber an id no file may carry; the id it gave counts.
    if (map.Count() > before) held.insert(added->GetId());
  }
}

bool TRevealMapEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  // The names enter the table in the order of first use, the type name
  // first; all of them are interned before anything is written, so a table
  // that cannot take a name leaves the stream as it was.
  if (nameTable.IndexOf(std::string(TypeName())) < 0) return false;
  std::vector<uint16_t> indices;
  indices.reserve(names_.size());
  for (const std::string& name : names_) {
    const int16_t index = nameTable.IndexOf(name);
    if (index < 0) return false;
    // The index is known not to be negative here, so the cast to 16 unsigned bits keeps its value.
    indices.push_back(static_cast<uint16_t>(index));
  }
  if (!TEvent::Save(stream, idWriter, nameTable)) return false;
  stream.WriteInt(static_cast<uint32_t>(names_.size()));
  for (uint16_t index : indices) stream.WriteShort(index);
  // The ids go through the id writer instead of being written directly, while the stream
  // constructor reads them back as plain 32-bit numbers.
  for (int32_t id : ids_) idWriter.WriteId(stream, id);
  for (const TVector3& position : positions_) position.Write(stream);
  return true;
}

std::unique_ptr<TEvent> TRevealMapEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                              const TStringList& nameTable) {
  return ReadEvent<TRevealMapEvent>(stream, context.world, nameTable);
}

// --- TScoreEvent ---------------------------------------------------------------------

TScoreEvent::TScoreEvent(float time, float score, int32_t player, TGameRecord* record)
    : TEvent(time, EveryPlayer()), score_(score), player_(player), record_(record) {
  Apply();
}

TScoreEvent::TScoreEvent(TDataStream& stream, TGameRecord* record) : TEvent(stream), record_(record) {
  score_ = stream.ReadFloat();
  RequireFinite(stream, score_);
  player_ = static_cast<int32_t>(stream.ReadInt());
}

TScoreEvent::~TScoreEvent() = default;

void TScoreEvent::Apply() {
  // The score replaces the side's value and is not added to it, so applying the event again leaves
  // the same result.
  if (record_ != nullptr) record_->SetSideValue(score_, player_);
}

bool TScoreEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TEvent::Save(stream, idWriter, nameTable)) return false;
  stream.WriteFloat(score_);
  stream.WriteInt(static_cast<uint32_t>(player_));
  return true;
}

std::unique_ptr<TEvent> TScoreEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                          const TStringList& /*nameTable*/) {
  return ReadEvent<TScoreEvent>(stream, context.gameRecord);
}

// --- TSpecialEffectEvent ---------------------------------------------------------------

TSpecialEffectEvent::TSpecialEffectEvent(float time, const TBitSet& visibility, const TVector3& position,
                                         const std::string& name, const std::string& visualName,
                                         TSpecialEffectList* effects)
    : TEvent(time, visibility), position_(position), name_(name), visualName_(visualName), effects_(effects) {}

TSpecialEffectEvent::TSpecialEffectEvent(TDataStream& stream, TSpecialEffectList* effects)
    : TEvent(stream), effects_(effects) {
  position_.Read(stream);
  RequireFinite(stream, position_);
  name_ = stream.ReadString();
  // Save tests the same version limit. If the two differed, every field after this one would be
  // read from the wrong place. For an older stream the visual name stays empty.
  if (stream.GetVersion() > kVisualNameAbove) visualName_ = stream.ReadString();
}

TSpecialEffectEvent::~TSpecialEffectEvent() = default;

void TSpecialEffectEvent::Apply() {
  if (effects_ == nullptr) return;
  // The effect starts at the event's own time, so a replay gives it the same start as the recorded
  // one.
  effects_->Add(std::make_unique<TSpecialEffectObject>(position_, name_, visualName_, GetTime()));
}

bool TSpecialEffectEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TEvent::Save(stream, idWriter, nameTable)) return false;
  position_.Write(stream);
  stream.WriteString(name_);
  if (stream.GetVersion() > kVisualNameAbove) stream.WriteString(visualName_);
  return true;
}

std::unique_ptr<TEvent> TSpecialEffectEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                                  const TStringList& /*nameTable*/) {
  return ReadEvent<TSpecialEffectEvent>(stream, context.specialEffects);
}

// --- TVisionEvent ------------------------------------------------------------------------

TVisionEvent::TVisionEvent(float time, const TGameObject& object, TWorld& world)
    : TEvent(time, object.GetCurrentFlags()), record_(object.MakeRecord()), world_(&world) {}

TVisionEvent::TVisionEvent(TDataStream& stream, TWorld* world, const TStringList& nameTable)
    : TEvent(stream), world_(world) {
  // When the event header did not read, the record factory is not given a stream whose position
  // means nothing.
  if (stream.HasFailed()) return;
  record_ = CreateObjectRecord(stream, nameTable);
  // Failing the stream makes Read return null, so an event that Read hands out has a record, which
  // GetRecord dereferences without a test.
  if (record_ == nullptr) stream.SetFailed();
}

TVisionEvent::~TVisionEvent() = default;

// One event serves for both appearing and vanishing, and whether the world holds the id decides
// which. Applying it twice therefore undoes it: if object 57 is present, the first call removes it
// and the second makes it again from the record.
void TVisionEvent::Apply() {
  if (world_ == nullptr || record_ == nullptr) return;
  const int32_t id = record_->GetId();
  if (world_->FindById(id) != nullptr) {
    world_->RemoveById(id);
    return;
  }
  std::unique_ptr<TGameObject> object = record_->Spawn(world_->GetGameData(), *world_);
  if (object == nullptr) {
    WriteLog("Vision: a \"" + std::string(record_->TypeName()) + "\" record does not spawn\n");
    return;
  }
  // The world may refuse the object (and delete it): look it up again.
  world_->Add(std::move(object));
  if (TGameObject* shown = world_->FindById(id)) shown->Update(GetTime());
}

bool TVisionEvent::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  // Tested before the header is written, so an event without a record leaves the stream untouched.
  if (record_ == nullptr) return false;
  if (!TEvent::Save(stream, idWriter, nameTable)) return false;
  return record_->Save(stream, idWriter, nameTable);
}

std::unique_ptr<TEvent> TVisionEvent::Read(TDataStream& stream, const TEventFactoryContext& context,
                                           const TStringList& nameTable) {
  return ReadEvent<TVisionEvent>(stream, context.world, nameTable);
}

// --- registration and the effect recorder ----------------------------------------------------

void RegisterWorldEventReaders() {
  // The other readers are registered here under the same constants their TypeName returns, so a
  // name and its reader cannot drift apart.
  RegisterPsychicDamageEventReader();
  TEventFactory& factory = TEventFactory::Instance();
  factory.Register(TDeploymentEvent::kTypeName, &TDeploymentEvent::Read);
  factory.Register(TRevealMapEvent::kTypeName, &TRevealMapEvent::Read);
  factory.Register(TScoreEvent::kTypeName, &TScoreEvent::Read);
  factory.Register(TSpecialEffectEvent::kTypeName, &TSpecialEffectEvent::Read);
  factory.Register(TVisionEvent::kTypeName, &TVisionEvent::Read);
}

TSpecialEffectList::TEffectRecorder MakeSpecialEffectRecorder(TEventList& events, TSpecialEffectList& effects) {
  return [&events, &effects](const TSpecialEffectObject& effect) {
    // The event is given the effect list for later use but is not applied. Applying it here would
    // put a second copy of the effect into the list that is just handing it over.
    events.Add(std::make_unique<TSpecialEffectEvent>(effect.GetStartTime(), effect.GetCurrentFlags(),
                                                     effect.Position(), effect.GetName(), effect.GetVisualGroup(),
                                                     &effects));
  };
}
