#include "world/surrogate.h"

#include <algorithm>

#include "app/data_stream.h"
#include "app/files.h"

namespace {

// Streams from 1.17 on carry the sight weight.
constexpr float kTrackingWeightAbove = 1.1699f;

// Objects tell their kind by type name; the list may hold only surrogates,
// but a stray object of another kind is left alone.
Surrogate* AsSurrogate(TGameObject* object) {
  // Comparing the type name is what makes the static_cast valid; null comes back as null.
  return object != nullptr && object->TypeName() == Surrogate::kTypeName ? static_cast<Surrogate*>(object) : nullptr;
}

}  // namespace

// --- Surrogate ---------------------------------------------------------------

Surrogate::Surrogate(const TGameObject& object)
    : TGameObject(object.Position()),
      keptRecord_(object.MakeRecord()),
      visibility_(object.GetVisibility()),
      aimPoint_(std::make_unique<TVector3>()),
      trackingWeight_(object.GetSightWeight()) {
  object.GetAimPoint(*aimPoint_);
  AssignFlags(object.GetCurrentFlags());
}

Surrogate::~Surrogate() = default;

void Surrogate::Update(float /*time*/) {}

std::unique_ptr<TGameObjectRecord> Surrogate::MakeRecord() const { return std::make_unique<SurrogateRecord>(*this); }

bool Surrogate::TakeDamage(float /*amount*/) { return false; }

bool Surrogate::IsDestroyed() const {
  // A bit set of size zero counts as destroyed too, since the loop then finds nothing to keep the
  // surrogate.
  const TBitSet& bits = GetCurrentFlags();
  for (std::size_t i = 0; i < bits.Size(); ++i) {
    if (bits.Test(i)) return false;
  }
  return true;
}

void Surrogate::SetFlag(int32_t index, bool value) {
  // The own bit goes in before the links are followed, so that where links lead back here the
  // TestFlag check below can end the round. Clearing a bit stays local.
  TGameObject::SetFlag(index, value);
  if (!value) return;
  for (const auto& link : links_) {
    TGameObject* linked = link->Resolve();
    // A link that resolves to nothing is passed over, and an object that has the bit already is
    // left alone, its lock included.
    if (linked == nullptr || linked->TestFlag(index)) continue;
    // A locked object was left out of this sight pass; it takes part again.
    if (linked->GetFlagSet().IsLocked()) {
      linked->GetFlagSet().Unlock();
      linked->CommitFlags();
    }
    linked->SetFlag(index, value);
  }
}

void Surrogate::CommitFlags() { MergeObjectFlags(); }

// Appends nothing. The base handling can leave a surrogate behind, and a surrogate that goes must
// not be replaced by another.
void Surrogate::HandleDestroyed(TNewObjects& /*newObjects*/, const TGameData& /*gameData*/, float /*time*/) {}

float Surrogate::GetRadius() const { return 0.0f; }

void Surrogate::GetAimPoint(TVector3& out) const { out = *aimPoint_; }

void Surrogate::AddLink(std::unique_ptr<TObjectRef> reference) {
  if (reference != nullptr) links_.push_back(std::move(reference));
}

// Only the first link with the id is dropped, and the objects are linked even when none had it.
// Links with ids 5, 7, 5 asked to replace 5 become 7, 5 and the new ones, which is why Relink asks
// again afterwards.
void Surrogate::ReplaceLink(int32_t id, const std::vector<TGameObject*>& objects) {
  const auto found = std::find_if(links_.begin(), links_.end(),
                                  [id](const std::unique_ptr<TObjectRef>& link) { return link->GetId() == id; });
  if (found != links_.end()) links_.erase(found);
  for (TGameObject* object : objects) AddLink(std::make_unique<TObjectRef>(object));
}

// The id the object bore before it went, under which other surrogates may still link to it.
// TSurrogateList::Add takes -1 to mean that there is nothing to relink.
int32_t Surrogate::KeptRecordId() const { return keptRecord_->GetId(); }

void Surrogate::SetLinksOwner(TObjectList* list) {
  for (const auto& link : links_) link->SetOwner(list);
}

void Surrogate::PullFlag(int32_t index) {
  // A locked flag set takes nothing over here, whereas SetFlag unlocks a locked object to push a
  // bit into it.
  if (TestFlag(index) || GetFlagSet().IsLocked()) return;
  const bool seenThroughLink = std::any_of(links_.begin(), links_.end(), [index](const auto& link) {
    const TGameObject* linked = link->Resolve();
    return linked != nullptr && linked->TestFlag(index);
  });
  // The linked object has the bit already: nothing to pass back.
  if (seenThroughLink) TGameObject::SetFlag(index, true);
}

// --- SurrogateRecord ---------------------------------------------------------

SurrogateRecord::SurrogateRecord(const Surrogate& surrogate)
    : TGameObjectRecord(surrogate),
      nested_(surrogate.keptRecord_->Clone()),
      visibility_(surrogate.visibility_),
      trackingWeight_(surrogate.trackingWeight_) {
  // Only ids are kept, so the record does not depend on the linked objects staying alive; Spawn
  // makes new references from them.
  linkIds_.reserve(surrogate.links_.size());
  for (const auto& link : surrogate.links_) linkIds_.push_back(link->GetId());
}

// The order of the reads has to match Save: base fields, nested record, link count, ids,
// visibility, then the weight.
SurrogateRecord::SurrogateRecord(TDataStream& stream, const TStringList& nameTable)
    : TGameObjectRecord(stream), nested_(CreateObjectRecord(stream, nameTable)) {
  if (nested_ == nullptr) {
    stream.SetFailed();
    return;
  }
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // The count is checked against the bytes left before anything is reserved, so a damaged count
  // cannot ask for a huge block. With 12 bytes left a count of 3 passes and 4 fails.
  if (stream.HasFailed() || count < 0 || static_cast<std::size_t>(count) > stream.Remaining() / sizeof(int32_t)) {
    stream.SetFailed();
    return;
  }
  linkIds_.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) linkIds_.push_back(static_cast<int32_t>(stream.ReadInt()));
  visibility_ = stream.ReadFloat();
  // The threshold lies just under 1.17, so a version rounded slightly below 1.17 still passes
  // while 1.16 does not. Without the field the weight stays 0.
  if (stream.GetVersion() > kTrackingWeightAbove) trackingWeight_ = stream.ReadFloat();
}

SurrogateRecord::~SurrogateRecord() = default;

std::unique_ptr<TGameObjectRecord> SurrogateRecord::Read(TDataStream& stream, const TStringList& nameTable) {
  auto record = std::make_unique<SurrogateRecord>(stream, nameTable);
  // The constructor can only mark the stream; the half-read record is thrown away here.
  if (stream.HasFailed()) return nullptr;
  return record;
}

std::unique_ptr<TGameObject> SurrogateRecord::Spawn(const TGameData& gameData, TObjectList& list) const {
  if (nested_ == nullptr) return nullptr;
  // The record holds no aim point, so the object has to exist for a moment for the constructor to
  // copy from.
  std::unique_ptr<TGameObject> destroyed = nested_->Spawn(gameData, list);
  if (destroyed == nullptr) return nullptr;
  auto surrogate = std::make_unique<Surrogate>(*destroyed);
  // The temporary goes as soon as it is copied. A terrain tile, for one, was put into the map view
  // when it was spawned and leaves it again here.
  destroyed.reset();
  surrogate->SetId(GetId());
  // Flags come before links: with no link in place yet, restoring them cannot push bits into other
  // objects.
  ApplyFlags(*surrogate);
  for (int32_t id : linkIds_) surrogate->AddLink(std::make_unique<TObjectRef>(id, &list));
  return surrogate;
}

std::unique_ptr<TGameObjectRecord> SurrogateRecord::Clone() const { return CloneThroughStream(*this); }

bool SurrogateRecord::Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const {
  if (!TGameObjectRecord::Save(stream, idWriter, nameTable)) return false;
  // A failure here comes after the base fields were saved, so the caller must discard what the
  // stream holds.
  if (nested_ == nullptr || !nested_->Save(stream, idWriter, nameTable)) return false;
  stream.WriteInt(static_cast<uint32_t>(linkIds_.size()));
  // The reading constructor takes each id back with ReadInt, so what the mapper writes has to keep
  // that size.
  for (int32_t id : linkIds_) idWriter.WriteId(stream, id);
  stream.WriteFloat(visibility_);
  if (stream.GetVersion() > kTrackingWeightAbove) stream.WriteFloat(trackingWeight_);
  return true;
}

// --- TSurrogateList ----------------------------------------------------------

namespace {

bool HoldsLink(const Surrogate& surrogate, int32_t id) {
  return std::any_of(surrogate.GetLinks().begin(), surrogate.GetLinks().end(),
                     [id](const auto& link) { return link->GetId() == id; });
}

}  // namespace

void TSurrogateList::Add(std::unique_ptr<TGameObject> object) {
  if (object == nullptr) return;
  Surrogate* added = AsSurrogate(object.get());
  // The index is brought up to date before the object joins the list. Otherwise a rebuild would
  // already file the new surrogate, and FileLinks below would file it a second time.
  FileHolders();
  TObjectList::Add(std::move(object));
  if (added == nullptr) return;
  // Relinking comes before the new surrogate's own links are filed, so it is not among the holders
  // and is not linked to itself.
  if (added->KeptRecordId() != -1) Relink(*added);
  FileLinks(*added);
}

void TSurrogateList::FileHolders() {
  // The index holds raw pointers, so a removal since it was built makes it unusable and it is
  // filed from scratch. Additions do not, because Add files them itself.
  if (holdersKnown_ && holdersAtRemovals_ == RemovalCount()) return;
  holders_.clear();
  for (int32_t i = 0; i < Count(); ++i) {
    if (Surrogate* surrogate = AsSurrogate(GetAt(i))) FileLinks(*surrogate);
  }
  holdersAtRemovals_ = RemovalCount();
  holdersKnown_ = true;
}

void TSurrogateList::FileLinks(Surrogate& surrogate) {
  linksExamined_ += surrogate.GetLinks().size();
  for (const auto& link : surrogate.GetLinks()) holders_[link->GetId()].push_back(&surrogate);
}

void TSurrogateList::Relink(Surrogate& added) {
  // A link to the object that just went now leads to what stands in for it.
  const int32_t goneId = added.KeptRecordId();
  const auto filed = holders_.find(goneId);
  if (filed == holders_.end()) return;
  std::vector<Surrogate*> holders = std::move(filed->second);
  // The entry goes as a whole; those that still hold the id after relinking are put back below.
  holders_.erase(filed);
  // One filed twice (two links with the id) is relinked once, as a walk of
  // the list would; which goes first changes nothing, each keeps its links.
  std::sort(holders.begin(), holders.end());
  holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
  const std::vector<TGameObject*> replacement = {&added};
  std::vector<Surrogate*> stillHolding;
  std::vector<Surrogate*> relinked;
  for (Surrogate* holder : holders) {
    linksExamined_ += holder->GetLinks().size();
    if (!HoldsLink(*holder, goneId)) continue;
    holder->ReplaceLink(goneId, replacement);
    relinked.push_back(holder);
    // A surrogate with two links to the gone id loses one per call, so it stays filed under that
    // id as well as under the new one.
    if (HoldsLink(*holder, goneId)) stillHolding.push_back(holder);
  }
  if (!stillHolding.empty()) holders_[goneId] = std::move(stillHolding);
  // The relinked surrogates now hold the new one's id. Filing them under it lets a later surrogate
  // that stands in for that id find them.
  std::vector<Surrogate*>& addedHolders = holders_[added.GetId()];
  addedHolders.insert(addedHolders.end(), relinked.begin(), relinked.end());
}

void TSurrogateList::SetLinksOwnerAll(TObjectList* list) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Surrogate* surrogate = AsSurrogate(GetAt(i))) surrogate->SetLinksOwner(list);
  }
}

void TSurrogateList::PullFlagAll(int32_t index) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Surrogate* surrogate = AsSurrogate(GetAt(i))) surrogate->PullFlag(index);
  }
}
