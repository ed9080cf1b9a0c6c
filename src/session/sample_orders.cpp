/*
 * Plays a player's turn files into a fresh simulator, then makes the next turn's orders from a
 * fixed script and saves them. WriteSampleOrders finds the script, loads the files one after
 * another and hands the simulator to a TOrderWriter. On turn 1 the writer is fed from the script's
 * table, on later turns by the function of the battle, which picks units by type and place in the
 * list. The finished list goes to SaveOrdersFile together with the record.
 */
#include "session/sample_orders.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "session/orders_file.h"
#include "session/turn_file_reader.h"
#include "sim/game_record.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/order_list.h"
#include "units/psychic_orders.h"
#include "units/rules_orders.h"
#include "units/walk_orders.h"
#include "units/warp_attack_order.h"
#include "world/unit_type.h"

namespace {

struct TDeployment {
  const char* type;
  TVector3 at;
};

struct TSide {
  const char* race;
  std::vector<TDeployment> deploy;
};

// The sides are indexed by player number, 0 or 1, which WriteSampleOrders checks before it takes
// one.
struct TScript {
  const char* name;
  TSide sides[2];
};

// The names are compared again in WriteSampleOrders to choose the orders after turn 1. A battle
// added here without a branch there would be given the orders of ArmourOrders.
const TScript kScripts[] = {
    {"infantry",
     {{"marn", {{"Grunt", {4, 18, 0}}, {"Grunt", {8, 18, 0}}, {"Grenadier", {6, 18, 0}}}},
      {"grey", {{"Psyker", {4, 31, 0}}, {"Warp Gunner", {8, 31, 0}}, {"Scanner", {6, 31, 0}}}}}},
    {"armour",
     {{"mech", {{"Missile Tank", {18, 1, 0}}, {"Spiker", {22, 1, 0}}}},
      {"spwn", {{"Goo Spitter", {6, 27, 0}}, {"Drone", {10, 28, 0}}}}}},
    {"rounds",
     {{"marn", {{"Grenadier", {6, 18, 0}}, {"Marine HQ", {10, 18, 0}}, {"Grunt", {4, 18, 0}}}},
      {"grey", {{"Scanner", {6, 31, 0}}}}}},
};

// The match is exact, case included. The pointer leads into the constant table, so it stays valid
// for the whole run.
const TScript* FindScript(const std::string& battle) {
  for (const TScript& script : kScripts) {
    if (battle == script.name) return &script;
  }
  return nullptr;
}

// The player's units of the type, in list order.
std::vector<Combatant*> UnitsOf(const TWorld& world, int32_t player, const std::string& type) {
  std::vector<Combatant*> units;
  TCombatantList& list = world.GetUnits();
  for (int32_t i = 0; i < list.Count(); ++i) {
    Combatant* unit = list.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == player && unit->GetType().GetName() == type) units.push_back(unit);
  }
  return units;
}

// The first enemy unit the player sees; null when none.
const Combatant* FirstEnemy(const TWorld& world, int32_t player) {
  TCombatantList& list = world.GetUnits();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const Combatant* unit = list.UnitAt(i);
    // The owner alone is tested, so what can be found depends on which units the turn files put
    // into the world.
    if (unit != nullptr && unit->GetOwner() != player) return unit;
  }
  return nullptr;
}

class TOrderWriter {
 public:
  // The simulator is held by reference and must outlive the writer.
  TOrderWriter(TTurnSimulator& sim, int32_t player) : sim_(sim), player_(player) {}

  template <class TOrderClass, class... TArgs>
  void Give(const char* type, std::size_t index, TArgs&&... args) {
    // The index counts from 0 among the player's units of this type as the list stands now, not as
    // they were deployed. With a single Grunt left in the list, that one is index 0, whichever it
    // was at the landing.
    const std::vector<Combatant*> units = UnitsOf(sim_.GetWorld(), player_, type);
    // A unit that is not there gets no order and no error is raised, so the scripts can name units
    // that may have been lost.
    if (index >= units.size()) return;
    orders_.Add(std::make_unique<TOrderClass>(units[index]->GetId(), sim_.GetResolver(), std::forward<TArgs>(args)...));
  }
  void Deploy(const TDeployment& deployment) {
    // No unit exists yet to be named by its id, so the order carries the type and the player
    // instead.
    orders_.Add(std::make_unique<TDeployOrder>(deployment.type, player_, sim_.GetResolver(), deployment.at));
  }
  // Where the first enemy in sight stands, or the fallback.
  TVector3 EnemyAt(const TVector3& fallback) const {
    const Combatant* enemy = FirstEnemy(sim_.GetWorld(), player_);
    return enemy == nullptr ? fallback : enemy->Position();
  }
  const TOrderList& Orders() const { return orders_; }

 private:
  TTurnSimulator& sim_;
  int32_t player_;
  TOrderList orders_;
};

void InfantryOrders(TOrderWriter& writer, int32_t player, int32_t turn) {
  if (player == 0) {
    const TVector3 target = writer.EnemyAt({8, 31, 0});
    // From its landing at 18 the grunt is sent to 21 on turn 2, and to 24 on any later turn.
    writer.Give<TMovementOrder>("Grunt", 0, TVector3(4, turn == 2 ? 21.0f : 24.0f, 0), false);
    writer.Give<TAttackPositionOrder>("Grunt", 1, target);
    writer.Give<TAttackPositionOrder>("Grenadier", 0, TVector3(6, 31, 0));
    return;
  }
  const TVector3 target = writer.EnemyAt({4, 17, 0});
  // The last argument is true on turn 2 and false on later turns.
  writer.Give<TToggleShieldOrder>("Scanner", 0, turn == 2);
  if (turn == 2) {
    writer.Give<TWarpAttackOrder>("Warp Gunner", 0, target);
    writer.Give<TPsychicAttackOrder>("Psyker", 0, target);
  } else {
    writer.Give<TMovementOrder>("Warp Gunner", 0, TVector3(10, 28, 0), false);
    writer.Give<TPsychicOrder>("Psyker", 0, target);
  }
}

void ArmourOrders(TOrderWriter& writer, int32_t player, int32_t turn) {
  if (player == 0) {
    // The fallback is the spot where the table lands the other side's Goo Spitter.
    writer.Give<TAttackPositionOrder>("Missile Tank", 0, writer.EnemyAt({6, 27, 0}));
    writer.Give<TMovementOrder>("Spiker", 0, TVector3(22, turn == 2 ? 6.0f : 10.0f, 0), false);
    return;
  }
  if (turn == 2) {
    // Goo on open ground within range, then closer to the enemy.
    writer.Give<TAttackPositionOrder>("Goo Spitter", 0, TVector3(12, 22, 0));
    writer.Give<TMovementOrder>("Goo Spitter", 0, TVector3(10, 20, 0), false);
  } else {
    // The two orders are added the other way round from turn 2: here the walk comes before the
    // shot.
    writer.Give<TMovementOrder>("Goo Spitter", 0, TVector3(16, 12, 0), false);
    writer.Give<TAttackPositionOrder>("Goo Spitter", 0, writer.EnemyAt({18, 1, 0}));
  }
  writer.Give<TMovementOrder>("Drone", 0, TVector3(12, turn == 2 ? 22.0f : 16.0f, 0), false);
}

// The grenadier throws one grenade more than it carries at open ground; the
// grunt walks away from the enemy, farther than a turn takes it, and is then
// to fire at the ground there; the scanner waits.
void RoundsOrders(TOrderWriter& writer, int32_t player) {
  // Player 1 gets no orders after its deployment, but its file is still written, with an empty
  // list.
  if (player != 0) return;
  // Every throw is an order of its own, so the list holds nine for the same unit and the same
  // ground.
  for (int32_t shot = 0; shot < kRoundsBattleThrows; ++shot) {
    writer.Give<TAttackPositionOrder>("Grenadier", 0, TVector3(9, 21, 0));
  }
  writer.Give<TMovementOrder>("Grunt", 0, TVector3(4, 4, 0), false);
  writer.Give<TAttackPositionOrder>("Grunt", 0, TVector3(4, 2, 0));
}

}  // namespace

bool IsSampleBattle(const std::string& battle) { return FindScript(battle) != nullptr; }

bool WriteSampleOrders(const std::string& battle, const std::vector<std::string>& turnFiles,
                       const std::string& output, std::string& error) {
  const TScript* script = FindScript(battle);
  if (script == nullptr) {
    error = "no scripted battle \"" + battle + "\"";
    return false;
  }
  if (turnFiles.empty()) {
    error = "no turn files";
    return false;
  }
  TTurnSimulator sim;
  TGameRecord record;
  TTurnFileHead head;
  for (const std::string& file : turnFiles) {
    // World, record and head carry over from file to file, so the files must be given in the order
    // of play. The first that fails ends the run before anything is written, with the message left
    // to LoadTurnFile.
    if (!LoadTurnFile(sim, record, file, head, error)) return false;
  }
  const int32_t player = record.GetPlayerNumber();
  // This must come before the side is looked up, as the number indexes an array of two.
  if (player < 0 || player > 1) {
    error = "the turn files name no player of a two-side battle";
    return false;
  }
  // The head is that of the last file loaded: if it says turn 2, the orders are for turn 3.
  const int32_t turn = head.turn + 1;
  const TSide& side = script->sides[player];
  record.FillFromPlayer();
  // Set after the record is filled, so that the race of the script is the one that stands.
  record.SetRace(side.race);

  TOrderWriter writer(sim, player);
  if (turn == 1) {
    for (const TDeployment& deployment : side.deploy) writer.Deploy(deployment);
  } else if (std::string(script->name) == "infantry") {
    InfantryOrders(writer, player, turn);
  } else if (std::string(script->name) == "rounds") {
    RoundsOrders(writer, player);
  } else {
    ArmourOrders(writer, player, turn);
  }
  if (!SaveOrdersFile(output, record, writer.Orders(), turn)) {
    error = "could not write " + output;
    return false;
  }
  return true;
}
