// Plays a single-player mission: the whole program runs around the real
// screens, in the single-player mode, which starts the level at the
// difficulty as the campaign menu would. Side 1 is the mode's computer
// opponent and plays as it always does, by the screens' keys; side 0 is a
// stand-in for the player, ticked while its side is seated: a passive one
// that lands its force at random and then only ends each turn, or the
// tutorial's scripted opponent in random play, or the same opponent
// landing a whole force by scripted lines first (program/attacking_player.h).
// The person at the machine confirms the end of each of the player's turns
// (and would pass a seat's splash screen). The game runs until it is over or
// its turn limit has passed.
//
// The runner's frames stand for a display's 30 a second: while it runs, the
// program's clock moves on by a frame's time from one frame to the next and
// stands still within a frame, so that a turn plays back in the same frames
// however fast the machine runs them (a test's own tick source, when one is
// set, is kept).
//
// The program opens its window and sound on the devices the environment
// chooses, which the runner leaves as it finds them: the process that
// plays without a window chooses the headless ones before
// (platform::PreferHeadlessDevices).
//
// The runner works in the current folder, which must be a copy of the data
// set that it may write into (the level's game folder, the opponent's
// files). One runner at a time: the program's singletons are its.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/single_player_mode.h"

class Combatant;
class TAIPlayer;
class TBattleSession;
class TPlayerController;
class TGameApplication;
class TMissionMode;

struct TMissionSetup {
  // The scenario folder, from the data set's folder.
  std::string scenarioFolder = "SinglePlayer\\Campaign1\\Scenario1";
  // The difficulty level, 1 to 3.
  int32_t level = 1;
  // The game's random numbers start from here once the game has begun.
  uint32_t seed = 1;
  enum class ESideZero { kPassive, kScripted, kAttacking };
  ESideZero sideZero = ESideZero::kPassive;
  // Off: nothing is drawn while the game runs (the runner's own frames
  // cost no drawing).
  bool drawing = false;
  // The level's game is taken up from its files where it was left, as the
  // campaign menu's Continue does, instead of starting afresh.
  bool continueLevel = false;
  // Each turn's living units of both sides, with their places, are printed
  // as the turn begins: what a mission's tuning needs to see.
  bool trace = false;
};

struct TMissionOutcome {
  // The game ended by its rules.
  bool over = false;
  // The winning side; -1 for a draw or a game not over.
  int32_t winner = -1;
  // The turns played, the deployment turn first: the turn the game ended in.
  int32_t turns = 0;
  // Why the run stopped without the game's end; empty when it ended.
  std::string failure;
  // Each side's score and living units when the run stopped: what decides a
  // game at the turn limit, and how near the other games came to it.
  float scores[2] = {0.0f, 0.0f};
  int32_t livingUnits[2] = {0, 0};
};

class TMissionRunner {
 public:
  explicit TMissionRunner(TMissionSetup setup);
  ~TMissionRunner();
  TMissionRunner(const TMissionRunner&) = delete;
  TMissionRunner& operator=(const TMissionRunner&) = delete;

  // The program, the mode and both players; the game started and the
  // player's deployment screen up. False, with the failure, when the
  // mission cannot begin.
  bool Start();
  // One frame of the program, then the seat's person: a splash screen is
  // passed, else side 0's player takes its step when its side is seated.
  void Frame();
  // Frames until the game is over, its turn limit has passed, or (when
  // given) side 1 is seated at the start of that turn.
  TMissionOutcome Run(int32_t stopAtComputerTurn = 0);
  // After the game's end: the person watches the turn that ended it played
  // back and passes the game-over screen that follows, which in the
  // campaign leads back to its menu. False, with the failure, when the menu
  // does not come up.
  bool ReturnToMenu();
  // One frame of the program with nobody acting at the machine.
  void ProgramFrame();

  // Replaces the computer opponent by a fresh one of the factory that
  // takes up the mission from its saved files, as a level in progress is
  // continued; false when the files do not read.
  bool ContinueComputerFromFiles();

  const std::string& GetFailure() const { return failure_; }
  // The computer opponent; null before Start.
  TAIPlayer* Computer() const { return computer_; }
  TSinglePlayerMode& Mode() const;
  // The level's game folder, where the turn files and the opponent's
  // files lie.
  const std::string& GameFolder() const { return gameFolder_; }
  // The turn of the game being played: 1 is the deployment.
  int32_t Turn() const;
  int32_t SeatedSide() const;
  bool IsOver() const;
  int32_t TurnLimit() const { return turnLimit_; }

 private:
  // The scores the game record holds and the units each side has left.
  void TakeStandings(TMissionOutcome& outcome) const;
  void PrintUnits() const;
  std::vector<const Combatant*> LivingUnits() const;
  static constexpr uint64_t kFramesPerSecond = 30;

  bool Fail(const std::string& why);
  void StartProgram();
  // One frame of the program, a frame's time after the one before.
  void RunProgramFrame();

  TMissionSetup setup_;
  std::string scenarioFile_;
  std::string levelFolder_;
  std::string gameFolder_;
  int32_t turnLimit_ = 0;
  bool programStarted_ = false;
  TGameApplication* application_ = nullptr;
  TMissionMode* mode_ = nullptr;
  TAIPlayer* computer_ = nullptr;
  std::unique_ptr<TPlayerController> sideZero_;
  std::string failure_;
  // The frames run, by which the program's clock moves; whether the runner
  // set that clock.
  uint64_t frames_ = 0;
  bool ownsClock_ = false;
};
