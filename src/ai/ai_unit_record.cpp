/*
 * Keeps the AI's per-unit records and weighs the two sides' forces. Records are read and written
 * in a layout that the stream's version decides, so Write, the reading constructor and
 * LeastRecordBytes must agree on field order and sizes. Within a turn, SaveState and RestoreState
 * bracket a plan that may overwrite a standing assignment. CheckEndGame sums both forces through
 * ForceOf, sets the caller's flag and activates the records when the balance is met.
 */
#include "ai/ai_unit_record.h"

#include <algorithm>

#include "ai/ai_stream.h"
#include "app/data_stream.h"
#include "session/battle.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/unit_type.h"

namespace {

// Streams up to 2.249 end the record after the point.
constexpr float kLateFieldsAbove = 2.249f;

bool HasLateFields(const TDataStream& stream) { return stream.GetVersion() > kLateFieldsAbove; }

// The least a record takes in the stream's form: id, name length, active
// byte, state and point, and the late fields where the version has them.
std::size_t LeastRecordBytes(const TDataStream& stream) {
  // The name counts as empty here, with just its length. With 12-byte points this gives 25 bytes,
  // or 45 with the late fields; the oldest streams, with 16-byte points, need 29.
  const std::size_t early = 4 + 4 + 1 + 4 + AIPointBytes(stream);
  return HasLateFields(stream) ? early + 4 + 4 + AIPointBytes(stream) : early;
}

}  // namespace

TAIUnitRecord::TAIUnitRecord(int32_t unitId, const std::string& name) : unitId_(unitId), name_(name) {}

TAIUnitRecord::TAIUnitRecord(TDataStream& stream) {
  unitId_ = static_cast<int32_t>(stream.ReadInt());
  name_ = stream.ReadString();
  active_ = stream.ReadByte();
  state_ = static_cast<int32_t>(stream.ReadInt());
  point_.Read(stream);
  // An older record keeps the defaults: targetId_ of -1 and savedState_ of 0, so a later
  // RestoreState changes nothing.
  if (!HasLateFields(stream)) return;
  targetId_ = static_cast<int32_t>(stream.ReadInt());
  savedState_ = static_cast<int32_t>(stream.ReadInt());
  savedPoint_.Read(stream);
}

void TAIUnitRecord::Write(TDataStream& stream) const {
  stream.WriteInt(static_cast<uint32_t>(unitId_));
  stream.WriteString(name_);
  stream.WriteByte(active_);
  stream.WriteInt(static_cast<uint32_t>(state_));
  point_.Write(stream);
  if (!HasLateFields(stream)) return;
  stream.WriteInt(static_cast<uint32_t>(targetId_));
  stream.WriteInt(static_cast<uint32_t>(savedState_));
  savedPoint_.Write(stream);
}

void TAIUnitRecord::SaveState() {
  // Other states return early and leave an earlier save as it was, so a plan's own state never
  // replaces the standing assignment.
  if (state_ != kAIScriptAssignment && state_ != kAIMoveObjective) return;
  savedState_ = state_;
  savedPoint_ = point_;
}

void TAIUnitRecord::RestoreState() {
  // Zero can mark an empty save because SaveState stores just the two assignment states, neither
  // of which is 0.
  if (savedState_ == 0) return;
  state_ = savedState_;
  point_ = savedPoint_;
  // Emptying the save makes a second RestoreState do nothing until SaveState runs again.
  savedState_ = 0;
}

bool ReadAIUnitRecords(TDataStream& stream, TAIUnitRecordList& records) {
  return ReadAIList(
      stream, LeastRecordBytes(stream), records,
      [](TDataStream& in) { return std::make_unique<TAIUnitRecord>(in); }, "unit records");
}

void WriteAIUnitRecords(TDataStream& stream, const TAIUnitRecordList& records) {
  stream.WriteInt(static_cast<uint32_t>(records.size()));
  for (const auto& record : records) record->Write(stream);
}

bool IsEndGameBalance(float ownForce, float enemyForce) {
  // Without the first test an enemy force of 0 would count as outweighed, even by an own force of
  // 0. Against an enemy force of 100, an own force of 150 is enough and 149 is not.
  return enemyForce > 0.0f && ownForce >= kEndGameAdvantage * enemyForce;
}

void ActivateAll(const std::vector<std::unique_ptr<TAIUnitRecord>>& records) {
  for (const auto& record : records) record->SetActive(true);
}

namespace {

template <typename Visit>
void ForEachLivingUnitOf(const TBattle& battle, int32_t owner, Visit visit) {
  const TCombatantList& units = battle.GetCombatantList();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == owner) visit(*unit);
  }
}

}  // namespace

float ForceOf(const TBattle& battle, int32_t owner) {
  float force = 0.0f;
  ForEachLivingUnitOf(battle, owner, [&force](const Combatant& unit) {
    const float full = unit.GetType().GetEndurance();
    // A unit at 30 of 60 endurance adds half its cost. The clamp keeps endurance above the type's
    // full value from adding more than the cost, and a type without endurance counts in full,
    // which also avoids dividing by zero.
    const float left = full > 0.0f ? std::clamp(unit.GetEndurance() / full, 0.0f, 1.0f) : 1.0f;
    force += unit.GetType().GetCost() * left;
  });
  return force;
}

void CheckEndGame(const TBattle& battle, const TBattle& gameBattle, bool& endGame,
                  const std::vector<std::unique_ptr<TAIUnitRecord>>& records) {
  // The computer plays side 1 against side 0.
  endGame = IsEndGameBalance(ForceOf(battle, 1), ForceOf(gameBattle, 0));
  // Nothing here reverses the activation: when the balance falls back the flag clears, but the
  // records stay active.
  if (endGame) ActivateAll(records);
}

void CheckEndGame(const TBattle& battle, bool& endGame, const std::vector<std::unique_ptr<TAIUnitRecord>>& records) {
  CheckEndGame(battle, battle, endGame, records);
}

bool IsDoorOrForceField(const std::string& name) {
  return name.find("mil_door_red") != std::string::npos || name.find("field_") != std::string::npos;
}
