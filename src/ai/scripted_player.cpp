#include "ai/scripted_player.h"

#include <utility>

#include "ai/player_input.h"
#include "app/log.h"
#include "display/interface_cursor.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "session/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/deploy_tile.h"
#include "world/egg.h"
#include "world/map.h"
#include "world/volume.h"
#include "world/world.h"

namespace {

// The body a random placement must find room for.
constexpr float kDeployRadius = 0.9f;
constexpr float kDeployHeight = 0.3f;

// One of the player's units, dumps or eggs stands at the point.
bool IsTakenBySide(const TBattleSession& battle, const TVector3& point, int32_t player) {
  const TWorld& world = battle.GetWorld();
  const Combatant* unit = world.GetUnits().FindAtPoint(point);
  const AmmoDump* dump = world.GetAmmoDumps().FindAtPoint(point);
  const Egg* egg = world.GetEggs().FindAtPoint(point);
  return (unit != nullptr && unit->GetOwner() == player) || (dump != nullptr && dump->GetOwner() == player) ||
         (egg != nullptr && egg->GetOwner() == player);
}

}  // namespace

TScriptedPlayer::TScriptedPlayer()
    : targetPoint_(std::make_unique<TVector3>()),
      deployCentre_(std::make_unique<TVector3>()),
      deployVolume_(std::make_unique<TCompoundVolume>()) {
  deployVolume_->Add(
      std::make_unique<TSphereVolume>(deployCentre_.get(), TVector3(0.0f, 0.0f, kDeployHeight), kDeployRadius));
}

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
// square. A place that cannot be found, or a click that places nothing,
// would repeat for ever: the deployment then ends with the points unspent,
// as the computer opponent ends its own.
void TScriptedPlayer::DeployAtRandom(TBattleSession& battle) {
  while (battle.GetScenarioForcePoints() > 0) {
    PressKey('D');
    PressKey('A');
    TVector3 place;
    if (!DrawDeployPlace(battle, place)) break;
    const int32_t before = battle.GetScenarioForcePoints();
    CentreViewOn(place);
    MoveMouseToViewCentre();
    RunScreenFrame();
    ClickMouse('l');
    if (battle.GetScenarioForcePoints() >= before) break;
  }
  if (const int32_t left = battle.GetScenarioForcePoints(); left > 0) {
    WriteLog("Scripted player: no more units could be placed; " + IntToString(left) +
             " force points are left unspent.\n");
    if (TScenario* scenario = battle.GetSimulator().GetScenario()) scenario->ClearSharedForcePoints();
  }
  deployed_ = true;
  EndScriptedTurn();
}

bool TScriptedPlayer::DrawDeployPlace(const TBattleSession& battle, TVector3& place) {
  const TMap& map = battle.GetMap();
  const auto& tiles = map.Tiles();
  if (tiles.empty()) return false;
  const TDeployTileList& deployTiles = battle.GetWorld().GetDeployTiles();
  const int32_t player = battle.GetGameRecord().GetPlayerNumber();
  const auto tileCount = static_cast<int32_t>(tiles.size());
  const int64_t draws = static_cast<int64_t>(tileCount) * kDeployDrawsPerTile;
  for (int64_t draw = 0; draw < draws; ++draw) {
    const TGameObject* tile = tiles[static_cast<std::size_t>(RandomInt(tileCount - 1))].get();
    if (tile == nullptr) continue;
    *deployCentre_ = tile->Position();
    if (!deployTiles.AnyCovers(*deployCentre_, player)) continue;
    if (!map.IsPlaceFree(*deployCentre_, *deployVolume_)) continue;
    // A click where one of the side's own pieces stands picks it up again.
    if (IsTakenBySide(battle, *deployCentre_, player)) continue;
    place = *deployCentre_;
    return true;
  }
  return false;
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
