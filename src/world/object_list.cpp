/*
 * Keeps the owned objects in insertion order and answers searches by id through an index that is
 * built at the first search. The index holds plain pointers, so each removal here calls Forget or
 * drops the index altogether. Deletions also move removals_, which lets a TObjectRef tell whether
 * its last answer still stands. Snapshots and streams take the same road: children become records,
 * and AddSpawned turns records back into children.
 */
#include "world/object_list.h"

#include <algorithm>
#include <limits>
#include <string>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/log.h"
#include "display/bounding_box.h"
#include "world/id_mapper.h"

TObjectList::TObjectList() = default;

// The flag hands Count, At and RemovalCount over to the Spanned hooks. Loops through GetAt then
// see the spanned objects, while FindById, TakeSnapshot and the removals as written here work on
// children_ alone.
TObjectList::TObjectList(TSpansLists) : spansLists_(true) {}

// Virtual calls from a destructor reach this class's versions, so a derived list's overrides do
// not run here.
TObjectList::~TObjectList() {
  DeleteAll();
  DeleteSnapshot();
}

void TObjectList::Add(std::unique_ptr<TGameObject> object) {
  if (object == nullptr) return;
  // emplace leaves an existing entry alone: with A and then B both numbered 5, the id 5 still
  // leads to A and idShared_ is set.
  if (byIdKnown_ && !byId_.emplace(object->GetId(), object.get()).second) idShared_ = true;
  children_.push_back(std::move(object));
}

void TObjectList::FileIds() const {
  byId_.clear();
  bool shared = false;
  // emplace stands left of the ||, so children are still filed after a shared id has been met.
  for (const auto& child : children_) {
    // A list read from a damaged record may hold empty places.
    if (child != nullptr) shared = !byId_.emplace(child->GetId(), child.get()).second || shared;
  }
  idShared_ = shared;
  byIdKnown_ = true;
}

// Must run before the child is destroyed, as it reads the child's id.
void TObjectList::Forget(const TGameObject& child) {
  if (!byIdKnown_) return;
  if (idShared_) {
    // Another child of the id may come first now.
    byIdKnown_ = false;
    return;
  }
  const auto filed = byId_.find(child.GetId());
  if (filed != byId_.end() && filed->second == &child) {
    byId_.erase(filed);
    return;
  }
  // Renumbered since it was filed: its old id must not lead to it once it
  // is gone.
  byIdKnown_ = false;
}

void TObjectList::RemoveById(int32_t id) {
  const auto found = std::find_if(children_.begin(), children_.end(),
                                  [id](const std::unique_ptr<TGameObject>& child) { return child->GetId() == id; });
  if (found == children_.end()) return;
  ++removals_;
  Forget(**found);
  children_.erase(found);
}

void TObjectList::Remove(const TGameObject* object) {
  const auto found = std::find_if(children_.begin(), children_.end(), [object](const auto& child) {
    return child.get() == object;
  });
  if (found == children_.end()) return;
  ++removals_;
  Forget(**found);
  children_.erase(found);
}

void TObjectList::RemoveEach(const std::unordered_set<const TGameObject*>& doomed) {
  if (doomed.empty()) return;
  // erase_if returns how many it erased: three deleted children move removals_ by 3, and a pass
  // that deletes none leaves it, so references keep what they found.
  removals_ += std::erase_if(children_, [this, &doomed](const auto& child) {
    if (doomed.count(child.get()) == 0) return false;
    Forget(*child);
    return true;
  });
}

void TObjectList::TakeSnapshot() {
  DeleteSnapshot();
  snapshot_.reserve(children_.size());
  for (const auto& child : children_) snapshot_.push_back(child->MakeRecord());
}

bool TObjectList::RestoreSnapshot(const TGameData& gameData) {
  DeleteAll();
  bool complete = true;
  // AddSpawned stands left of the &&, so the remaining records are still spawned after one has
  // failed.
  for (const auto& record : snapshot_) complete = AddSpawned(*record, gameData) && complete;
  return complete;
}

void TObjectList::Update(float time) {
  // Count is asked again on each pass, so a child appended during the loop is updated in the same
  // call.
  for (int32_t i = 0; i < Count(); ++i) GetAt(i)->Update(time);
}

// If a child filed under 7 now holds 9, a search for 7 meets the mismatch, files the list again
// and gives null unless another child holds 7.
TGameObject* TObjectList::FindById(int32_t id) const {
  if (!byIdKnown_) FileIds();
  auto filed = byId_.find(id);
  if (filed != byId_.end() && filed->second->GetId() != id) {
    // Renumbered in the list: filed again under the ids the children hold.
    FileIds();
    filed = byId_.find(id);
  }
  return filed != byId_.end() ? filed->second : nullptr;
}

// Appends to out without clearing it, so one vector can gather from several calls.
void TObjectList::CollectInArea(std::vector<TGameObject*>& out, const TBoundingBox& box) const {
  const TBoundingBox::TRadiusTest test = box.RadiusTest();
  for (int32_t i = 0; i < Count(); ++i) {
    TGameObject* child = GetAt(i);
    if (test.Holds(child->Position(), child->GetRadius())) out.push_back(child);
  }
}

void TObjectList::CollectWithinRadius(std::vector<TGameObject*>& out, const TVector3& centre, float r) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TGameObject* child = GetAt(i);
    if (child->Position().DistanceTo(centre) <= r) out.push_back(child);
  }
}

bool TObjectList::Save(TDataStream& stream, TStringList& nameTable) const {
  TRawIdMapper ids;
  stream.WriteInt(static_cast<uint32_t>(Count()));
  for (int32_t i = 0; i < Count(); ++i) {
    const std::unique_ptr<TGameObjectRecord> record = GetAt(i)->MakeRecord();
    if (record == nullptr || !record->Save(stream, ids, nameTable)) return false;
  }
  return true;
}

bool TObjectList::Load(TDataStream& stream, const TGameData& gameData, const TStringList& nameTable) {
  DeleteAll();
  // A count above 2147483647 turns negative in the cast and is refused. With 100 bytes left and 22
  // as the smallest record, at most 4 records are believed, which bounds the loop below.
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // Every record takes at least its base fields: a larger count is corrupt.
  if (stream.HasFailed() || count < 0 ||
      static_cast<std::size_t>(count) > stream.Remaining() / TObjectRecordFactory::kMinRecordBytes) {
    stream.SetFailed();
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::unique_ptr<TGameObjectRecord> record = CreateObjectRecord(stream, nameTable);
    if (record == nullptr) return false;
    if (!AddSpawned(*record, gameData)) {
      // CreateObjectRecord marks the stream itself when it fails; a failed spawn comes after the
      // reading, so the mark is set here.
      stream.SetFailed();
      return false;
    }
  }
  return true;
}

void TObjectList::BeginTurn() {}

void TObjectList::HandleDestroyedAll(TNewObjects& newObjects, const TGameData& gameData, float time) {
  for (int32_t i = 0; i < Count(); ++i) GetAt(i)->HandleDestroyed(newObjects, gameData, time);
}

void TObjectList::RefreshVisuals() {
  for (int32_t i = 0; i < Count(); ++i) GetAt(i)->RefreshVisual();
}

void TObjectList::EmitEffectsAll(TNewObjects& out, const TGameData& gameData, float time) {
  for (int32_t i = 0; i < Count(); ++i) GetAt(i)->EmitEffects(out, gameData, time);
}

void TObjectList::RemoveDestroyed() {
  // One pass, each child asked once in order, the others keeping theirs.
  removals_ += std::erase_if(children_, [this](const auto& child) {
    if (!child->IsDestroyed()) return false;
    Forget(*child);
    return true;
  });
}

void TObjectList::DeleteAll() {
  // Moves by one however many children go, since a reference checks for a difference and not for
  // its size.
  ++removals_;
  children_.clear();
  byId_.clear();
  byIdKnown_ = false;
}

void TObjectList::DeleteSnapshot() { snapshot_.clear(); }

const TGameObjectRecord* TObjectList::SnapshotAt(int32_t index) const {
  if (index < 0 || index >= SnapshotCount()) return nullptr;
  return snapshot_[static_cast<std::size_t>(index)].get();
}

bool TObjectList::AddSpawned(const TGameObjectRecord& record, const TGameData& gameData) {
  std::unique_ptr<TGameObject> object = record.Spawn(gameData, *this);
  if (object == nullptr) {
    WriteLog("Object of type " + std::string(record.TypeName()) + " could not be made from its record\n");
    return false;
  }
  // Add is virtual, so a derived list's own version also receives objects made from records.
  Add(std::move(object));
  return true;
}
