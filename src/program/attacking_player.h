// A stand-in for the person playing a mission who means to win: it lands a
// whole force by the deployment screen's keys and clicks, a unit on each
// deploy square from those nearest the enemy's zone, an ammunition
// store first when the points allow, then the side's fighters in turn;
// what the squares cannot take is left to a random placement. From the
// first turn on, every unit goes at its nearest enemy, as the scripted
// opponent plays.
#pragma once

#include <memory>
#include <string>

#include "session/player_controller.h"

class TBattleSession;
class TScriptedPlayer;

class TAttackingPlayer : public TPlayerController {
 public:
  TAttackingPlayer();
  ~TAttackingPlayer() override;
  TAttackingPlayer(const TAttackingPlayer&) = delete;
  TAttackingPlayer& operator=(const TAttackingPlayer&) = delete;

  bool IsIdle(TBattleSession& /*battle*/) override { return false; }
  void Update(TBattleSession& battle) override;

  // The phase lines of the landing, made at the first update.
  const std::string& Instructions() const { return instructions_; }

 private:
  std::unique_ptr<TScriptedPlayer> player_;
  std::string instructions_;
  bool planned_ = false;
};

// The "Instructions" section that lands the force of `points` on the
// player's deploy squares of the battle.
std::string AttackingDeployment(const TBattleSession& battle, int32_t player, int32_t points);
