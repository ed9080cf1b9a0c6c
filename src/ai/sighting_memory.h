// What the computer opponent knows of the enemy's units, ammunition stores
// and eggs: where each was last seen, where it is expected, how strong and how
// dangerous it is, and when it was seen. Refreshed once per AI turn from what
// the world shows and from the last turn's sighting events; records not seen
// for a while are forgotten. Saved with the mission data.
//
// Update walks the battle and feeds each step below in its order; the
// steps themselves know nothing of the battle's lists.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/vector3.h"

class TBattle;
class TDataStream;
class TEventList;
class TGameObjectRecord;

struct TSightingRecord {
  int32_t unitId = -1;    // enemy unit it has been matched to, -1 when none
  int32_t objectId = -1;  // object that was seen, -1 when known only at the end game
  TVector3 lastPosition;
  TVector3 expectedPosition;
  float strength = 0.0f;
  float danger = 0.0f;
  uint8_t current = 0;  // refreshed from the world in this turn's update
  float time = 0.0f;

  bool IsCurrent() const { return current != 0; }
  // Known from the whole game at the end game: this side has no id for the
  // object, and its place is where the unit stands, not a guess.
  bool IsKnownAtEndGame() const { return objectId < 0 && unitId >= 0; }
  // The name a plan keeps for the record: the object's id, or, for a record
  // known at the end game, -2 minus the unit's id. Every such record would
  // otherwise share -1, which names no target, and a hunt of one of them
  // would find another or none.
  int32_t TargetKey() const {
    return IsKnownAtEndGame() && unitId < INT32_MAX ? -2 - unitId : objectId;
  }
};

// What one look at an object tells: its place, strength and danger.
struct TSighting {
  int32_t id = -1;
  TVector3 position;
  float strength = 0.0f;
  float danger = 0.0f;
};

class TSightingMemory {
 public:
  // Danger of a unit known only from a sighting event.
  static constexpr float kSightedDanger = 5.0f;
  // A record not seen for longer than this is forgotten.
  static constexpr float kForgetAfter = 40.0f;
  // Positions and endurances closer than this count as equal.
  static constexpr float kTolerance = 0.0001f;

  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  // Null for an index outside the records.
  TSightingRecord* At(int32_t index) const;
  TSightingRecord* FindByObjectId(int32_t objectId) const;
  TSightingRecord* FindByUnitId(int32_t unitId) const;
  // The record a plan names by its TargetKey; null for -1.
  TSightingRecord* FindByTargetKey(int32_t key) const;
  // Deletes the first record of the object.
  void Forget(int32_t objectId);
  void Clear() {
    records_.clear();
    lastSeen_.reset();
    lastSeenTime_ = 0.0f;
  }

  // Where an enemy object was last seen among the records forgotten so far:
  // once the memory is empty it is still the best place to look.
  const std::optional<TVector3>& LastSeen() const { return lastSeen_; }
  float LastSeenTime() const { return lastSeenTime_; }
  // Looked at and found empty.
  void ClearLastSeen() { lastSeen_.reset(); }

  // Once per AI turn, at the battle clock's time: the steps below over the
  // enemy's (side 0's) units, stores and eggs, the sighting events of the
  // last played turn and the battle's orders. The end game makes every enemy
  // unit known.
  void Update(const TBattle& battle, bool endGame) { Update(battle, battle, endGame); }
  // The same where the enemy's objects are matched, their queued orders read
  // and (at the end game) listed in the battle of the whole game: the
  // computer's own battle shows only the enemy objects it sees.
  void Update(const TBattle& battle, const TBattle& gameBattle, bool endGame);

  // The update's steps, in their order:
  // 1. nothing is current any more; the expectation falls back to the last place.
  void BeginUpdate();
  // 2. an enemy object the world shows now.
  void RefreshFromWorld(const TSighting& seen, float now);
  // 3. a sighting event of the last turn: a destroyed object is skipped, an
  //    object without endurance is forgotten, anything else is remembered
  //    without being current.
  void RecordSightingEvent(const TSighting& seen, float eventTime, bool destroyed);
  // 3. the placeholder of a destroyed object.
  void RecordDestroyed(int32_t objectId) { Forget(objectId); }
  // 4. an enemy object of the current game: current records at its place are
  //    matched to it.
  void MatchUnit(int32_t unitId, const TVector3& position);
  // 4. a current, matched record whose unit still has queued orders may be
  //    expected at their end; `draw` is a uniform number in [0, 100).
  void ExpectOrderEnd(TSightingRecord& record, float draw, const TVector3& orderEnd);
  // 5. at the end game every enemy unit is known.
  void KnowAtEndGame(const TSighting& unit, float now);
  // 6. drops the records not seen within the forgetting time; the newest of
  //    them becomes the last seen place.
  void ForgetOld(float now);

  // The records, then the last seen place. A stream of an older writer ends
  // after the records and knows no last seen place.
  void Write(TDataStream& stream) const;
  // A damaged list (a count the bytes cannot hold, a short read) is dropped
  // whole: the memory starts afresh and false is returned.
  bool Read(TDataStream& stream);

 private:
  TSightingRecord& Add(int32_t unitId, int32_t objectId, const TSighting& seen, float time);
  // Step 3 for the record a "Vision" event carries.
  void RecordVision(const TGameObjectRecord& record, float eventTime);

  bool ReadLastSeen(TDataStream& stream);

  std::vector<std::unique_ptr<TSightingRecord>> records_;
  std::optional<TVector3> lastSeen_;
  float lastSeenTime_ = 0.0f;
};

// Index of the first event of the most recently played turn, given the event
// indices at which each turn started: the second-to-last start, or 0 while
// fewer than two turns are recorded.
std::size_t LastTurnFirstEvent(const std::vector<int32_t>& turnStarts);
// The same for a battle's event list.
std::size_t LastTurnFirstEvent(const TEventList& events);
