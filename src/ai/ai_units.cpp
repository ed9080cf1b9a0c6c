// The opponent's bookkeeping of its units and the movement that lasts longer
// than one command: every new unit of the computer side gets its record,
// tied to the "Deploy" line that brought it in; door and force-field
// sightings reach the node graph; patrollers walk their routes and units
// with an objective walk toward it, turn after turn.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "ai/ai_world_lookup.h"
#include "ai/node_graph.h"
#include "ai/patrol_route.h"
#include "ai/sighting_memory.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "sim/clock.h"
#include "sim/event_list.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/game_data.h"
#include "world/terrain_object.h"
#include "world/terrain_type.h"
#include "world/unit_type.h"

namespace {

// Script ids made for units that no "Deploy" line explains: the type name
// and the smallest free number below this.
constexpr int32_t kGeneratedIds = 50;
// The most legs a patroller is given in one turn.
constexpr int32_t kMostPatrolLegs = 10;
// Points agree within this on every axis.
constexpr float kSamePoint = 0.0001f;

// The fields of a "Deploy" line; a seventh may ask for an inactive unit.
constexpr std::size_t kDeployFields = 6;
constexpr std::size_t kDeployFieldsWithFlag = 7;

// A number of the script truncated toward zero; none for a value that no
// turn or level can have.
std::optional<int32_t> TruncatedNumber(const std::string& text) {
  constexpr double kLargest = 1.0e6;
  const double value = std::trunc(StringToFloat(text));
  if (!std::isfinite(value) || std::fabs(value) > kLargest) return std::nullopt;
  return static_cast<int32_t>(value);
}

bool ListsLevel(const std::string& field, int32_t level) {
  for (const std::string& item : SplitString(GetFieldValue(field, "level"), ",")) {
    if (TruncatedNumber(item) == level) return true;
  }
  return false;
}

// A "Deploy" line of the type, the level and the turn; a line short of its
// fields is no candidate.
bool IsDeployCandidate(const std::vector<std::string>& fields, const std::string& typeName, int32_t level,
                       int32_t deployTurn) {
  return fields.size() >= kDeployFields && fields[0] == "Deploy" && fields[1] == typeName &&
         ListsLevel(fields[4], level) && TruncatedNumber(GetFieldValue(fields[5], "turn")) == deployTurn;
}

bool AsksInactive(const std::vector<std::string>& fields) {
  return fields.size() == kDeployFieldsWithFlag && fields[6].find("Deactivate") != std::string::npos;
}

float TypeSpeed(const TGameObject& object) {
  const Combatant* unit = AsCombatant(&object);
  return unit != nullptr ? unit->GetType().GetSpeed() : 0.0f;
}

}  // namespace

const TGameObject* FindStandingObject(const TBattle& battle, int32_t id) {
  const TGameObject* object = battle.GetWorld().FindById(id);
  return object != nullptr && !object->IsDestroyed() ? object : nullptr;
}

// --- records ----------------------------------------------------------------------------------

void TAIPlayer::UpdateUnitRecords(TBattleSession& battle) {
  const TCombatantList& units = battle.GetCombatantList();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == kOwnPlayer) SetUpUnit(*unit, battle);
  }
  TWorld& world = battle.GetWorld();
  const TAmmoDumpList& dumps = world.GetAmmoDumps();
  for (int32_t i = 0; i < dumps.Count(); ++i) {
    const auto* dump = dynamic_cast<const AmmoDump*>(dumps.GetAt(i));
    if (dump == nullptr || dump->GetOwner() != kOwnPlayer) continue;
    // A regenerator is a place every walker may want to reach.
    if (FindUnitRecord(dump->GetId()) < 0 && dump->GetType().IsRegeneratorType()) {
      nodeGraph_->AddHubAt(dump->Position(), world);
    }
    SetUpUnit(*dump, battle);
  }
}

namespace {

// The "Deploy" line that brought the object in: the line of its type, level
// and deploy turn at its very place, else the one nearest to it (the earlier
// of two as near), passing over lines whose script id is already taken;
// null when there is none.
const std::vector<std::string>* FindDeployLine(const TAIPlayer& player, const TGameObject& object,
                                               const std::vector<std::vector<std::string>>& lines,
                                               int32_t level, int32_t deployTurn) {
  const std::string typeName = object.SubtypeName();
  const std::vector<std::string>* nearest = nullptr;
  float nearestDistance = 0.0f;
  for (const std::vector<std::string>& fields : lines) {
    if (!IsDeployCandidate(fields, typeName, level, deployTurn)) continue;
    if (player.FindUnitById(GetFieldValue(fields[2], "id")) >= 0) continue;
    const TVector3 place = ParseVector3(fields[3]);
    if (place.IsWithin(object.Position(), kSamePoint)) return &fields;
    // A unit pushed aside on deployment still takes the line nearest to it.
    const float distance = place.DistanceTo(object.Position());
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = &fields;
      nearestDistance = distance;
    }
  }
  return nearest;
}

// The type name and the smallest number no record uses; empty when all are.
std::string FreeGeneratedId(const TAIPlayer& player, const std::string& typeName) {
  for (int32_t n = 0; n < kGeneratedIds; ++n) {
    std::string scriptId = typeName + IntToString(n);
    if (player.FindUnitById(scriptId) < 0) return scriptId;
  }
  return std::string();
}

}  // namespace

void TAIPlayer::SetUpUnit(const TGameObject& object, TBattleSession& battle) {
  if (FindUnitRecord(object.GetId()) >= 0) return;
  // The deploy order went out in the previous computer turn.
  const int32_t deployTurn = battle.GetTurnClock().GetTurn() - 1;
  const std::vector<std::vector<std::string>>& lines = SectionLines("Instructions");
  const std::vector<std::string>* line = FindDeployLine(*this, object, lines, GetDifficulty(), deployTurn);
  if (line == nullptr) {
    const std::string scriptId = FreeGeneratedId(*this, object.SubtypeName());
    if (!scriptId.empty()) records_.push_back(std::make_unique<TAIUnitRecord>(object.GetId(), scriptId));
    return;
  }
  const std::string scriptId = GetFieldValue((*line)[2], "id");
  auto record = std::make_unique<TAIUnitRecord>(object.GetId(), scriptId);
  // Stores and eggs are never commanded.
  record->SetActive(object.TypeName() == Combatant::kTypeName && !AsksInactive(*line));
  record->SetState(kAIIdle);
  records_.push_back(std::move(record));
  // The script names a deployed unit by its id, as it names a group.
  auto group = std::make_unique<TAIGroup>(scriptId);
  group->AddMember(scriptId);
  groups_.push_back(std::move(group));
}

void TAIPlayer::ResetCommandedUnits() {
  for (const auto& record : records_) {
    if (record->State() == kAIScripted) record->SetState(kAIIdle);
  }
}

// --- the node graph -------------------------------------------------------------------------

void TAIPlayer::ScanDoorsAndFields(TBattleSession& battle) {
  TWorld& world = battle.GetWorld();
  const TGameData& data = world.GetGameData();
  const TEventList& events = battle.GetEventList();
  for (auto i = static_cast<int32_t>(LastTurnFirstEvent(events)); i < events.GetEventCount(); ++i) {
    const auto* vision = dynamic_cast<const TVisionEvent*>(events.GetEvent(i));
    if (vision == nullptr) continue;
    const auto* tile = dynamic_cast<const TMapTileRecord*>(&vision->GetRecord());
    if (tile == nullptr) continue;
    const TTerrainType* type = data.FindTerrainType(tile->GetTerrainTypeName());
    // The ground and doors that open and close change no way through.
    if (type == nullptr || type->IsGround() || type->IsDoorState()) continue;
    nodeGraph_->QueueNodesNear(tile->GetPosition(), IsDoorOrForceField(type->GetName()));
  }
  nodeGraph_->ProcessPendingNodes(world);
}

// --- movement upkeep ----------------------------------------------------------------------

namespace {

// This turn's legs of the route: up to ten points, as many as about one
// turn's walk reaches.
void WalkPatrolLegs(TAIPlayer& player, TPatrolRoute& route, const TGameObject& unit, TBattleSession& battle) {
  const float speed = TypeSpeed(unit);
  TVector3 from = unit.Position();
  float travelled = 0.0f;
  for (int32_t leg = 0; leg < kMostPatrolLegs; ++leg) {
    const std::optional<TVector3> target = route.GetCurrentPoint(unit.GetId());
    if (!target) break;
    player.StepTo(unit.GetId(), *target, battle);
    route.Advance(unit.GetId());
    // A unit that cannot move gives no measure of the turn: one leg only.
    if (speed <= 0.0f) break;
    travelled += from.DistanceTo(*target) / speed;
    from = *target;
    if (travelled >= TTurnClock::kTurnLength) break;
  }
}

}  // namespace

void TAIPlayer::FollowPatrolRoutes(TBattleSession& battle) {
  const auto routeOf = [this](int32_t unitId) -> TPatrolRoute* {
    for (const auto& route : routes_) {
      if (route->HasUnit(unitId)) return route.get();
    }
    return nullptr;
  };
  // Each patroller's progress as the last turn left it.
  for (const auto& record : records_) {
    if (record->State() != kAIScriptAssignment) continue;
    TPatrolRoute* route = routeOf(record->UnitId());
    if (route == nullptr) continue;
    if (FindStandingObject(battle, record->UnitId()) == nullptr) {
      route->RemoveUnit(record->UnitId());
      record->SetState(kAIIdle);
      continue;
    }
    route->UpdateFromMovementEvents(record->UnitId(), battle.GetEventList());
  }
  // This turn's walks are measured from there next turn; without it each
  // turn would replay its movement from where the unit joined the route.
  for (const auto& route : routes_) route->MarkTurnStart();
  for (const auto& record : records_) {
    if (record->State() != kAIScriptAssignment) continue;
    TPatrolRoute* route = routeOf(record->UnitId());
    const TGameObject* unit = FindStandingObject(battle, record->UnitId());
    if (route != nullptr && unit != nullptr) WalkPatrolLegs(*this, *route, *unit, battle);
  }
}

void TAIPlayer::ContinueObjectiveMoves(TBattleSession& battle) {
  for (const auto& record : records_) {
    if (record->State() != kAIMoveObjective) continue;
    const TGameObject* unit = FindStandingObject(battle, record->UnitId());
    if (unit == nullptr || unit->Position().IsWithin(record->Point(), kSamePoint)) {
      record->SetState(kAIIdle);
      continue;
    }
    MoveAlongNodePath(record->UnitId(), record->Point(), battle, false);
  }
}
