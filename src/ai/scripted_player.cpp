#include "ai/scripted_player.h"

#include <utility>
#include <vector>

#include "ai/player_input.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "display/interface_cursor.h"
#include "session/battle_session.h"
#include "session/landing_rule.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/unit_type.h"
#include "world/map.h"

TScriptedPlayer::TScriptedPlayer()
    : targetPoint_(std::make_unique<TVector3>()), deployCentre_(std::make_unique<TVector3>()) {}

TScriptedPlayer::~TScriptedPlayer() = default;

void TScriptedPlayer::Update(TBattleSession& battle) {
  // The script names map points, not pictures: its clicks take what stands
  // on the point itself.
  if (TInterfaceCursor* cursor = battle.GetCursor()) cursor->SetPictureAim(false);
  if (turnPending_ && deployed_) StartTurn(battle);
  if (RunScriptLines(battle)) return;
  PlayAtRandom(battle);
}

void TScriptedPlayer::EndScriptedTurn() {
  unitIndex_ = 0;
  turnPending_ = true;
  PressKey('D');
  PressKey('S');
}

// A new turn of the side after the deployment: the game screen turns to the
// orders, and at the first such turn the side's units are taken on.
void TScriptedPlayer::StartTurn(TBattleSession& battle) {
  RunScreenFrame();
  PressKey('O');
  RunScreenFrame();
  if (units_.empty()) MakeUnits(battle);
  turnPending_ = false;
}

void TScriptedPlayer::MakeUnits(const TBattleSession& battle) {
  // The session's own side: the side whose turn it is while the controller
  // plays.
  const int32_t side = battle.GetPlayerNumber();
  const TCombatantList& list = battle.GetCombatantList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const Combatant* unit = list.UnitAt(i);
    if (unit == nullptr || unit->GetOwner() != side) continue;
    units_.push_back(std::make_unique<TScriptedUnit>(unit->GetId()));
    units_.back()->PickRoamPoint(battle);
  }
}

void TScriptedPlayer::PlayAtRandom(TBattleSession& battle) {
  if (!raceChosen_) {
    PressKey('1' + RandomInt(3));
    raceChosen_ = true;
    return;
  }
  if (battle.GetScenarioForcePoints() > 0 && !deployed_) {
    DeployAtRandom(battle);
    return;
  }
  while (!turnPending_) {
    if (battle.GetCombatantList().GetSelected() == nullptr || needNextUnit_) {
      SelectNextUnit(battle);
      // A selection that did not take must still move the walk on.
      if (!turnPending_ && battle.GetCombatantList().GetSelected() == nullptr) ActWithSelectedUnit(battle);
    } else {
      ActWithSelectedUnit(battle);
    }
  }
}

// While force points remain: the send key (which sends only once nothing
// more can be bought), the previous unit type, and a click on a free deploy
// square. A click that places nothing (a square the piece does not fit, a
// type the points cannot buy) rules that square out and the next is tried:
// the deployment ends with points unspent only once no square is left.
void TScriptedPlayer::DeployAtRandom(TBattleSession& battle) {
  std::vector<bool> refused(battle.GetMap().Tiles().size(), false);
  while (battle.GetScenarioForcePoints() > 0) {
    PressKey('D');
    PressKey('A');
    TVector3 place;
    const int32_t tile = DrawDeployPlace(battle, refused, place);
    if (tile < 0) break;
    const int32_t before = battle.GetScenarioForcePoints();
    CentreViewOn(place);
    MoveMouseToViewCentre();
    RunScreenFrame();
    ClickMouse('l');
    if (battle.GetScenarioForcePoints() >= before) refused[static_cast<std::size_t>(tile)] = true;
  }
  if (const int32_t left = battle.GetScenarioForcePoints(); left > 0) {
    WriteLog("Scripted player: no more units could be placed; " + IntToString(left) +
             " force points are left unspent.\n");
    if (TScenario* scenario = battle.GetSimulator().GetScenario()) scenario->ClearSharedForcePoints();
  }
  deployed_ = true;
  EndScriptedTurn();
}

// A square on which some unit type of the side's race may land, as the
// landing rule answers the deployment screen that the click goes to.
bool TScriptedPlayer::IsDeployPlace(TBattleSession& battle, const TGameObject* tile) {
  if (tile == nullptr) return false;
  *deployCentre_ = LandingSquareOf(tile->Position());
  const int32_t player = battle.GetGameRecord().GetPlayerNumber();
  if (!battle.GetWorld().GetDeployTiles().AnyCovers(*deployCentre_, player)) return false;
  const TGameData& data = battle.GetWorld().GetGameData();
  const std::string race = battle.GetGameRecord().GetRace();
  for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
    const TUnitType* type = data.GetUnitType(i);
    if (type == nullptr || type->GetRace() != race) continue;
    if (SessionLandingRefusal(battle, type->GetName(), *deployCentre_) == TLandingRefusal::kNone) return true;
  }
  return false;
}

// Random draws first, so that games differ; then every square in turn, so
// that a free square is found however few are left.
int32_t TScriptedPlayer::DrawDeployPlace(TBattleSession& battle, const std::vector<bool>& refused,
                                         TVector3& place) {
  const auto& tiles = battle.GetMap().Tiles();
  if (tiles.empty()) return -1;
  const auto tileCount = static_cast<int32_t>(tiles.size());
  const auto usable = [&](int32_t index) {
    const auto at = static_cast<std::size_t>(index);
    return !(at < refused.size() && refused[at]) && IsDeployPlace(battle, tiles[at].get());
  };
  const int64_t draws = static_cast<int64_t>(tileCount) * kDeployDrawsPerTile;
  for (int64_t draw = 0; draw < draws; ++draw) {
    const int32_t index = RandomInt(tileCount - 1);
    if (!usable(index)) continue;
    place = *deployCentre_;
    return index;
  }
  for (int32_t index = 0; index < tileCount; ++index) {
    if (!usable(index)) continue;
    place = *deployCentre_;
    return index;
  }
  return -1;
}

void TScriptedPlayer::SelectNextUnit(TBattleSession& battle) {
  for (int32_t i = unitIndex_; i < UnitCount(); ++i) {
    if (Combatant* unit = units_[static_cast<std::size_t>(i)]->GetUnit(battle)) {
      battle.GetCombatantList().Select(unit);
      needNextUnit_ = false;
      return;
    }
  }
  EndScriptedTurn();
}

void TScriptedPlayer::ActWithSelectedUnit(TBattleSession& battle) {
  if (unitIndex_ >= UnitCount()) {
    EndScriptedTurn();
    return;
  }
  TScriptedUnit& scripted = *units_[static_cast<std::size_t>(unitIndex_)];
  const Combatant* unit = scripted.GetUnit(battle);
  if (unit != nullptr && unit == battle.GetCombatantList().GetSelected()) {
    targetId_ = scripted.FindNearestEnemy(battle);
    if (targetId_ < 0) {
      if (unit->Position().DistanceTo(scripted.Goal()) <= kGoalReached) scripted.PickRoamPoint(battle);
      targetId_ = scripted.FindObjectTowardGoal(battle);
    }
    const TGameObject* target = battle.GetWorld().FindById(targetId_);
    if (target == nullptr) target = battle.GetMap().FindById(targetId_);
    if (target != nullptr) ClickAt(target->Position(), 'l');
  }
  needNextUnit_ = true;
  ++unitIndex_;
}
