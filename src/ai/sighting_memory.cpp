/*
 * Holds the list of sighting records and changes it in steps that lean on each other. BeginUpdate
 * clears the current marks, RefreshFromWorld sets them again, and the event, matching and order
 * steps then read them, so running those steps out of turn would work on stale marks. ForgetOld
 * goes by time alone and saves the newest dropped place. Write and Read share one byte layout and
 * must change together.
 */
#include "ai/sighting_memory.h"

#include <algorithm>
#include <cmath>

#include "ai/ai_stream.h"
#include "app/data_stream.h"
#include "app/log.h"
#include "sim/event_list.h"
#include "world/finite_values.h"

namespace {

constexpr float kExpectOrderEndBelow = 50.0f;

// Bytes of one record as Write lays it out: two ids, two points, strength, danger, the current
// byte and the time. A field added there has to be counted here.
std::size_t RecordBytes(const TDataStream& stream) { return 4 + 4 + 2 * AIPointBytes(stream) + 4 + 4 + 1 + 4; }

}  // namespace

TSightingRecord* TSightingMemory::At(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return records_[static_cast<std::size_t>(index)].get();
}

TSightingRecord* TSightingMemory::FindByObjectId(int32_t objectId) const {
  for (const auto& record : records_) {
    if (record->objectId == objectId) return record.get();
  }
  return nullptr;
}

// Passing -1 finds the first record not yet matched to a unit, not null.
TSightingRecord* TSightingMemory::FindByUnitId(int32_t unitId) const {
  for (const auto& record : records_) {
    if (record->unitId == unitId) return record.get();
  }
  return nullptr;
}

TSightingRecord* TSightingMemory::FindByTargetKey(int32_t key) const {
  // A record with neither an object nor a unit has the key -1 and would otherwise be taken for a
  // target.
  if (key == -1) return nullptr;
  for (const auto& record : records_) {
    if (record->TargetKey() == key) return record.get();
  }
  return nullptr;
}

void TSightingMemory::Forget(int32_t objectId) {
  const auto found = std::find_if(records_.begin(), records_.end(),
                                  [objectId](const auto& record) { return record->objectId == objectId; });
  if (found != records_.end()) records_.erase(found);
}

// Does not look for an existing record; the callers do that first. The new record is not current,
// and the reference stays good as the list grows because each record has its own allocation.
TSightingRecord& TSightingMemory::Add(int32_t unitId, int32_t objectId, const TSighting& seen, float time) {
  auto record = std::make_unique<TSightingRecord>();
  record->unitId = unitId;
  record->objectId = objectId;
  record->lastPosition = seen.position;
  record->expectedPosition = seen.position;
  record->strength = seen.strength;
  record->danger = seen.danger;
  record->time = time;
  records_.push_back(std::move(record));
  return *records_.back();
}

void TSightingMemory::BeginUpdate() {
  for (const auto& record : records_) {
    record->current = 0;
    record->expectedPosition = record->lastPosition;
  }
}

void TSightingMemory::RefreshFromWorld(const TSighting& seen, float now) {
  TSightingRecord* record = FindByObjectId(seen.id);
  if (record == nullptr) {
    record = &Add(-1, seen.id, seen, now);
  } else {
    // A known object keeps the danger it was first given.
    record->lastPosition = seen.position;
    record->expectedPosition = seen.position;
    record->strength = seen.strength;
    record->time = now;
  }
  // Set after both branches, since Add leaves a new record not current.
  record->current = 1;
}

void TSightingMemory::RecordSightingEvent(const TSighting& seen, float eventTime, bool destroyed) {
  if (destroyed) return;
  // Tested before the current mark, so an object without endurance is dropped even if the world
  // showed it this turn.
  if (std::fabs(seen.strength) <= kTolerance) {
    Forget(seen.id);
    return;
  }
  TSightingRecord* record = FindByObjectId(seen.id);
  if (record == nullptr) {
    Add(-1, seen.id, seen, eventTime);
    return;
  }
  // What the world showed this turn is newer than any event of the last.
  if (record->IsCurrent()) return;
  // Danger and the current mark stay as they were, so MatchUnit and ExpectOrderEnd pass this
  // record over.
  record->lastPosition = seen.position;
  record->expectedPosition = seen.position;
  record->strength = seen.strength;
  record->time = eventTime;
}

void TSightingMemory::MatchUnit(int32_t unitId, const TVector3& position) {
  for (const auto& record : records_) {
    // Place is the only link between the seen object and the unit's id, and more than one record
    // there may receive the same id.
    if (record->IsCurrent() && record->lastPosition.IsWithin(position, kTolerance)) record->unitId = unitId;
  }
}

void TSightingMemory::ExpectOrderEnd(TSightingRecord& record, float draw, const TVector3& orderEnd) {
  if (record.IsCurrent() && draw < kExpectOrderEndBelow) record.expectedPosition = orderEnd;
}

void TSightingMemory::KnowAtEndGame(const TSighting& unit, float now) {
  TSightingRecord* record = FindByUnitId(unit.id);
  if (record != nullptr) {
    record->lastPosition = unit.position;
    return;
  }
  // With no object id, the record is named by its unit: unit 7 gets the target key -9.
  Add(unit.id, -1, unit, now);
}

void TSightingMemory::ForgetOld(float now) {
  std::erase_if(records_, [this, now](const auto& record) {
    if (record->time + kForgetAfter >= now) return false;
    // Records are not sorted by time, so the newest dropped one is kept by comparison; on a tie
    // the later in the list wins. Once the place has been cleared, the next dropped record is
    // taken whatever its time.
    if (!lastSeen_ || record->time >= lastSeenTime_) {
      lastSeen_ = record->lastPosition;
      lastSeenTime_ = record->time;
    }
    return true;
  });
}

void TSightingMemory::Write(TDataStream& stream) const {
  stream.WriteInt(static_cast<uint32_t>(records_.size()));
  for (const auto& record : records_) {
    stream.WriteInt(static_cast<uint32_t>(record->unitId));
    stream.WriteInt(static_cast<uint32_t>(record->objectId));
    record->lastPosition.Write(stream);
    record->expectedPosition.Write(stream);
    stream.WriteFloat(record->strength);
    stream.WriteFloat(record->danger);
    stream.WriteByte(record->current);
    stream.WriteFloat(record->time);
  }
  stream.WriteByte(lastSeen_ ? 1 : 0);
  // Written even when no place is known, so the layout after the records has the same fields
  // either way.
  lastSeen_.value_or(TVector3()).Write(stream);
  stream.WriteFloat(lastSeenTime_);
}

bool TSightingMemory::ReadLastSeen(TDataStream& stream) {
  lastSeen_.reset();
  lastSeenTime_ = 0.0f;
  if (stream.Remaining() == 0) return true;
  const uint8_t known = stream.ReadByte();
  TVector3 place;
  place.Read(stream);
  const float time = stream.ReadFloat();
  // The values wait in locals until they pass, so a damaged tail never reaches the members.
  if (stream.HasFailed() || known > 1 || !IsFinite(place) || !std::isfinite(time)) return false;
  if (known != 0) lastSeen_ = place;
  lastSeenTime_ = time;
  return true;
}

bool TSightingMemory::Read(TDataStream& stream) {
  records_.clear();
  int32_t count = 0;
  bool whole = ReadAICount(stream, RecordBytes(stream), count);
  for (int32_t i = 0; whole && i < count; ++i) {
    auto record = std::make_unique<TSightingRecord>();
    record->unitId = static_cast<int32_t>(stream.ReadInt());
    record->objectId = static_cast<int32_t>(stream.ReadInt());
    record->lastPosition.Read(stream);
    record->expectedPosition.Read(stream);
    record->strength = stream.ReadFloat();
    record->danger = stream.ReadFloat();
    record->current = stream.ReadByte();
    record->time = stream.ReadFloat();
    records_.push_back(std::move(record));
    whole = !stream.HasFailed();
  }
  if (whole && ReadLastSeen(stream)) return true;
  stream.SetFailed();
  records_.clear();
  lastSeen_.reset();
  WriteLog("The AI's sighting memory is damaged; it starts empty.\n");
  return false;
}

std::size_t LastTurnFirstEvent(const std::vector<int32_t>& turnStarts) {
  if (turnStarts.size() < 2) return 0;
  // Starts of 0, 12 and 30 give 12. A negative start is raised to 0 first, as the unsigned cast
  // would turn it into a huge index.
  return static_cast<std::size_t>(std::max(0, turnStarts[turnStarts.size() - 2]));
}

std::size_t LastTurnFirstEvent(const TEventList& events) {
  std::vector<int32_t> turnStarts;
  // The bound is inclusive, so the list holds one start more than the turn count: with two turns,
  // the second-to-last entry is start 1.
  for (int32_t i = 0; i <= events.GetTurnCount(); ++i) turnStarts.push_back(events.GetTurnStart(i));
  return LastTurnFirstEvent(turnStarts);
}
