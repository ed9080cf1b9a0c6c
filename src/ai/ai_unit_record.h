// The computer opponent's record of one unit it commands: what the unit is
// doing, toward which point and which target, and the standing assignment
// of the script that a plan must not lose. Saved with the mission data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/vector3.h"

class TBattle;
class TDataStream;

// What an AI unit is doing; shared by the planner, the target choice and the
// order assignment.
enum EAIState : int32_t {
  kAIIdle = 0,
  kAIScriptAssignment = 1,
  kAIMoveObjective = 2,
  kAIScripted = 3,
  kAIExplore = 4,
  kAIAttack = 5,
  kAIRetreat = 6,
  kAIHunt = 7,
  kAIResupply = 8,
  kAIHeal = 9,
  kAIAwaitHealer = 10,
  kAIEatCorpse = 11,
  kAILayEgg = 12,
};

class TAIUnitRecord {
 public:
  TAIUnitRecord(int32_t unitId, const std::string& name);
  // Reads the stream form; the stream's failure flag tells a short read.
  explicit TAIUnitRecord(TDataStream& stream);

  void Write(TDataStream& stream) const;

  int32_t UnitId() const { return unitId_; }
  const std::string& Name() const { return name_; }
  bool IsActive() const { return active_ != 0; }
  void SetActive(bool active) { active_ = active ? 1 : 0; }
  int32_t State() const { return state_; }
  void SetState(int32_t state) { state_ = state; }
  const TVector3& Point() const { return point_; }
  void SetPoint(const TVector3& point) { point_ = point; }
  int32_t TargetId() const { return targetId_; }
  void SetTargetId(int32_t id) { targetId_ = id; }
  int32_t SavedState() const { return savedState_; }
  const TVector3& SavedPoint() const { return savedPoint_; }

  // Keeps a standing assignment (script assignment or objective move) so that
  // a plan for this turn can be undone afterwards.
  void SaveState();
  void RestoreState();
  void ClearSavedState() { savedState_ = 0; }

 private:
  int32_t unitId_ = -1;
  std::string name_;
  uint8_t active_ = 1;
  int32_t state_ = kAIIdle;
  TVector3 point_;
  int32_t targetId_ = -1;
  int32_t savedState_ = 0;
  TVector3 savedPoint_;
};


using TAIUnitRecordList = std::vector<std::unique_ptr<TAIUnitRecord>>;

// The records of the computer opponent's state file: a count, then each
// record. A damaged list (a count the bytes left cannot hold, a short
// record) is dropped whole: false, the list empty and the stream failed.
bool ReadAIUnitRecords(TDataStream& stream, TAIUnitRecordList& records);
void WriteAIUnitRecords(TDataStream& stream, const TAIUnitRecordList& records);

// The end game: the computer's force outweighs what is left of the enemy's
// by kEndGameAdvantage or more. The opponent then turns aggressive, every
// one of its units joins in and it looks for every enemy unit; a side merely
// down to a few units, facing a stronger enemy, is no reason to charge.
constexpr float kEndGameAdvantage = 1.5f;
bool IsEndGameBalance(float ownForce, float enemyForce);
// Every record active again, including those the script deactivated.
void ActivateAll(const std::vector<std::unique_ptr<TAIUnitRecord>>& records);
// The owner's living units weighed by their cost and what is left of their
// endurance.
float ForceOf(const TBattle& battle, int32_t owner);
// The end-game check at the start of an AI turn: the flag follows the
// balance of forces each turn; while it is set every record is active.
// The computer's own units are counted in its battle, the enemy's in the
// battle of the whole game: the computer's battle shows only the enemy units
// it sees.
void CheckEndGame(const TBattle& battle, const TBattle& gameBattle, bool& endGame,
                  const std::vector<std::unique_ptr<TAIUnitRecord>>& records);
// The same where the battle is the whole game's.
void CheckEndGame(const TBattle& battle, bool& endGame, const std::vector<std::unique_ptr<TAIUnitRecord>>& records);

// Map objects the opponent opens or walks through: red military doors and
// force fields, known by their names.
bool IsDoorOrForceField(const std::string& name);
