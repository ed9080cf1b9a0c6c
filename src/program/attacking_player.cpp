#include "program/attacking_player.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ai/scripted_player.h"
#include "app/text_utils.h"
#include "app/vector3.h"
#include "session/battle_session.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/unit_type.h"

namespace {

struct TChoice {
  int32_t key = 0;
  int32_t cost = 0;
  bool store = false;
};

// The race's unit types as the deployment screen numbers them.
std::vector<TChoice> RaceChoices(const TGameData& data, const std::string& race) {
  std::vector<TChoice> choices;
  for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
    const TUnitType* type = data.GetUnitType(i);
    if (type == nullptr || type->GetRace() != race) continue;
    const auto key = static_cast<int32_t>(choices.size());
    // Only the ammunition store's name tells it from the fighters.
    choices.push_back({key, static_cast<int32_t>(type->GetCost()), ContainsText(type->GetName(), "HQ")});
  }
  return choices;
}

// Every deploy square of the player (the zones are a row or two deep), those
// nearest the enemy's zone first.
std::vector<TVector3> DeploySquares(const TBattleSession& battle, int32_t player) {
  const TDeployTileList& tiles = battle.GetWorld().GetDeployTiles();
  TVector3 enemy;
  tiles.ZoneCentre(enemy, 1 - player);
  std::vector<TVector3> squares;
  for (const auto& tile : battle.GetMap().Tiles()) {
    if (tile == nullptr) continue;
    const TVector3& at = tile->Position();
    if (!tiles.AnyCovers(at, player)) continue;
    if (std::find_if(squares.begin(), squares.end(), [&](const TVector3& s) { return s.x == at.x && s.y == at.y; }) !=
        squares.end()) {
      continue;
    }
    squares.push_back(TVector3(at.x, at.y, 0.0f));
  }
  std::stable_sort(squares.begin(), squares.end(), [&enemy](const TVector3& a, const TVector3& b) {
    return a.DistanceTo(enemy) < b.DistanceTo(enemy);
  });
  return squares;
}

}  // namespace

std::string AttackingDeployment(const TBattleSession& battle, int32_t player, int32_t points) {
  const std::vector<TChoice> choices = RaceChoices(battle.GetWorld().GetGameData(), battle.GetGameRecord().GetRace());
  std::vector<TChoice> fighters;
  const TChoice* store = nullptr;
  for (const TChoice& choice : choices) {
    if (choice.store) {
      store = &choice;
    } else if (choice.cost > 0) {
      fighters.push_back(choice);
    }
  }
  // A digit first, so that the scripted player takes the race as chosen.
  std::string text = "[Instructions]\nChoose | 0\n";
  std::size_t next = 0;
  bool storeLanded = store == nullptr;
  for (const TVector3& square : DeploySquares(battle, player)) {
    const TChoice* pick = nullptr;
    if (!storeLanded && store->cost * 3 <= points) {
      pick = store;
      storeLanded = true;
    } else {
      for (std::size_t tried = 0; tried < fighters.size() && pick == nullptr; ++tried) {
        const TChoice& fighter = fighters[(next + tried) % fighters.size()];
        if (fighter.cost <= points) pick = &fighter;
      }
      ++next;
    }
    if (pick == nullptr) break;
    points -= pick->cost;
    text += "Deploy | " + IntToString(pick->key) + " | " + IntToString(static_cast<int32_t>(square.x)) + "," +
            IntToString(static_cast<int32_t>(square.y)) + "\n";
  }
  // Points all spent end the deployment here; any left over are placed at
  // random, which ends it.
  if (points == 0) text += "EndTurn\n";
  return text;
}

TAttackingPlayer::TAttackingPlayer() : player_(std::make_unique<TScriptedPlayer>()) {}

TAttackingPlayer::~TAttackingPlayer() = default;

void TAttackingPlayer::Update(TBattleSession& battle) {
  if (!planned_) {
    planned_ = true;
    instructions_ = AttackingDeployment(battle, battle.GetPlayerNumber(), battle.GetScenarioForcePoints());
    player_->SetInstructionsText(instructions_);
  }
  player_->Update(battle);
}
