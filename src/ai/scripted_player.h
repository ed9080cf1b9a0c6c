// The tutorial's opponent. It plays side 1 as a person would, by keys and
// mouse clicks on the screens: first the short list of phase lines of the
// tutorial's configuration ("Choose", "Deploy", "Move", "Fire", the
// reactions, "EndTurn"), a chunk per frame; once they are used up, at
// random: a random race, units placed at random on its deploy squares,
// and each turn every unit sent at its nearest enemy or at a map object on
// the way to a roaming goal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/scripted_unit.h"
#include "app/vector3.h"
#include "session/player_controller.h"

class TBattle;
class TGameObject;
class TCompoundVolume;

class TScriptedPlayer : public TPlayerController {
 public:
  // A random placement draws at most this many tiles per map tile before
  // it gives up on finding a free deploy square.
  static constexpr int32_t kDeployDrawsPerTile = 16;
  // A unit this near its goal picks a new one.
  static constexpr float kGoalReached = 5.0f;

  TScriptedPlayer();
  ~TScriptedPlayer() override;
  TScriptedPlayer(const TScriptedPlayer&) = delete;
  TScriptedPlayer& operator=(const TScriptedPlayer&) = delete;

  // The "Instructions" section of the configuration file as the phase
  // lines, from the first. A file that cannot be read, or has no such
  // section, leaves no lines (logged): the play is then random from the
  // start. False when the file cannot be read.
  bool LoadInstructions(const std::string& path);
  // The same from configuration text.
  void SetInstructionsText(const std::string& configText);

  bool IsIdle(TBattleSession& /*battle*/) override { return false; }
  void Update(TBattleSession& battle) override;

  // Runs the lines from the next one on; true right after a line that stops
  // the run ("Choose", "EndTurn"), false when the lines are used up.
  bool RunScriptLines(TBattleSession& battle);
  // The turn's orders are done: "D" and "S".
  void EndScriptedTurn();

  const std::vector<std::string>& Lines() const { return lines_; }
  int32_t LineIndex() const { return lineIndex_; }
  bool IsRaceChosen() const { return raceChosen_; }
  bool IsDeployed() const { return deployed_; }
  bool IsTurnPending() const { return turnPending_; }
  int32_t TargetId() const { return targetId_; }
  const TVector3& TargetPoint() const { return *targetPoint_; }
  int32_t UnitCount() const { return static_cast<int32_t>(units_.size()); }
  const TScriptedUnit& UnitAt(int32_t index) const { return *units_.at(static_cast<std::size_t>(index)); }

 private:
  // One phase line; true when it stops the run.
  bool RunLine(const std::vector<std::string>& fields, TBattleSession& battle);
  // The i-th unit of the side when it is there to play; null otherwise.
  TScriptedUnit* LiveUnit(int32_t index, const TBattle& battle) const;
  void ClickAt(const TVector3& point, char button);
  void OrderUnit(const std::vector<std::string>& fields, TBattleSession& battle, char button);
  void SetReaction(const std::vector<std::string>& fields, TBattleSession& battle, bool combat);

  void StartTurn(TBattleSession& battle);
  void MakeUnits(const TBattleSession& battle);
  void PlayAtRandom(TBattleSession& battle);
  void DeployAtRandom(TBattleSession& battle);
  // The index of a free deploy square of the side not yet refused (its
  // centre in place), or -1 when none is left.
  int32_t DrawDeployPlace(TBattleSession& battle, const std::vector<bool>& refused, TVector3& place);
  bool IsDeployPlace(TBattleSession& battle, const TGameObject* tile);
  void SelectNextUnit(TBattleSession& battle);
  void ActWithSelectedUnit(TBattleSession& battle);

  int32_t targetId_ = -1;
  std::unique_ptr<TVector3> targetPoint_;
  int32_t unitIndex_ = 0;
  bool turnPending_ = true;
  bool needNextUnit_ = false;
  bool raceChosen_ = false;
  bool deployed_ = false;
  // The middle of the square where a random placement is tried.
  std::unique_ptr<TVector3> deployCentre_;
  std::vector<std::unique_ptr<TScriptedUnit>> units_;
  std::vector<std::string> lines_;
  int32_t lineIndex_ = 0;
};

// The phase lines of configuration text: the "Instructions" section split
// into lines, trimmed, blanks dropped; none without the section.
std::vector<std::string> InstructionLines(const std::string& configText);
