// The memory's update over a whole battle, once per AI turn: the steps of
// TSightingMemory in their order, fed from the battle's lists and events.
#include <cstdint>
#include <functional>

#include "ai/player_input.h"
#include "ai/sighting_memory.h"
#include "ai/unit_weapon.h"
#include "session/battle.h"
#include "sim/clock.h"
#include "sim/event.h"
#include "sim/event_list.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/combatant_template.h"
#include "units/order_list.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/surrogate.h"

namespace {

// The human side: the computer always plays side 1.
constexpr int32_t kEnemy = 0;
// Half the draws expect a unit at the end of its orders.
constexpr float kDrawScale = 100.0f;

using TSightingVisit = std::function<void(const TSighting&)>;

// Whether the object is one of the enemy's and, as asked, still standing or
// destroyed: a destroyed unit stays in the battle's lists, and a record that
// took it for seen sent the whole force on at a body.
bool IsEnemy(const TGameObject& object, int32_t owner, bool destroyed) {
  return owner == kEnemy && object.IsDestroyed() == destroyed;
}

// The enemy's units with their weapon's damage as their danger.
void ForEachEnemyUnit(const TBattle& battle, bool destroyed, const TSightingVisit& visit) {
  const TCombatantList& units = battle.GetCombatantList();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || !IsEnemy(*unit, unit->GetOwner(), destroyed)) continue;
    visit({unit->GetId(), unit->Position(), unit->GetEndurance(), UnitWeaponDamage(*unit)});
  }
}

// The enemy's ammunition stores and eggs, whose supply is their strength;
// they do no harm.
template <class TObject>
void ForEachEnemyStore(const TObjectList& list, bool destroyed, const TSightingVisit& visit) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const auto* object = dynamic_cast<const TObject*>(list.GetAt(i));
    if (object == nullptr || !IsEnemy(*object, object->GetOwner(), destroyed)) continue;
    visit({object->GetId(), object->Position(), object->GetEndurance(), 0.0f});
  }
}

void ForEachEnemyObject(const TBattle& battle, bool destroyed, const TSightingVisit& visit) {
  ForEachEnemyUnit(battle, destroyed, visit);
  ForEachEnemyStore<AmmoDump>(battle.GetWorld().GetAmmoDumps(), destroyed, visit);
  ForEachEnemyStore<Egg>(battle.GetWorld().GetEggs(), destroyed, visit);
}

}  // namespace

void TSightingMemory::RecordVision(const TGameObjectRecord& record, float eventTime) {
  const std::string_view type = record.TypeName();
  // The side's own objects come in "Vision" events too, as each lands: taken
  // for the enemy's, they sent the whole force back to hunt its own units.
  if (const auto* unit = dynamic_cast<const TCombatantTemplate*>(&record)) {
    if (unit->GetOwner() != kEnemy) return;
    RecordSightingEvent({record.GetId(), record.GetPosition(), unit->GetHealth(), kSightedDanger}, eventTime, false);
  } else if (const auto* dump = dynamic_cast<const AmmoDumpRecord*>(&record)) {
    if (dump->GetOwner() != kEnemy) return;
    RecordSightingEvent({record.GetId(), record.GetPosition(), dump->GetEndurance(), 0.0f}, eventTime, false);
  } else if (const auto* egg = dynamic_cast<const EggRecord*>(&record)) {
    if (egg->GetOwner() != kEnemy) return;
    RecordSightingEvent({record.GetId(), record.GetPosition(), egg->GetEndurance(), 0.0f}, eventTime, false);
  } else if (type == Surrogate::kTypeName) {
    const auto& surrogate = static_cast<const SurrogateRecord&>(record);
    const TGameObjectRecord* destroyed = surrogate.GetNestedRecord();
    RecordDestroyed(destroyed != nullptr ? destroyed->GetId() : record.GetId());
  }
}

void TSightingMemory::Update(const TBattle& battle, const TBattle& gameBattle, bool endGame) {
  const float now = battle.GetTurnClock().GetTime();
  BeginUpdate();
  ForEachEnemyObject(battle, false, [this, now](const TSighting& seen) { RefreshFromWorld(seen, now); });
  const TEventList& events = battle.GetEventList();
  for (auto i = static_cast<int32_t>(LastTurnFirstEvent(events)); i < events.GetEventCount(); ++i) {
    const auto* vision = dynamic_cast<const TVisionEvent*>(events.GetEvent(i));
    if (vision != nullptr) RecordVision(vision->GetRecord(), vision->GetTime());
  }
  // The last turn's looks saw them standing; the world shows them destroyed.
  ForEachEnemyObject(battle, true, [this](const TSighting& gone) { RecordDestroyed(gone.id); });
  ForEachEnemyObject(gameBattle, false, [this](const TSighting& object) { MatchUnit(object.id, object.position); });
  const TOrderList& orders = gameBattle.GetOrderList();
  for (const auto& record : records_) {
    if (!record->IsCurrent()) continue;
    // Drawn for every current record, so that the draws keep their order.
    const float draw = RandomFloat(kDrawScale);
    if (!orders.HasOrders(record->unitId)) continue;
    if (const std::optional<TVector3> end = orders.EndPosition(record->unitId)) ExpectOrderEnd(*record, draw, *end);
  }
  if (endGame) ForEachEnemyUnit(gameBattle, false, [this, now](const TSighting& unit) { KnowAtEndGame(unit, now); });
  ForgetOld(now);
}
