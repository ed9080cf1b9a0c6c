// The controller of a battle's side 1 when the computer plays that side: the
// tutorial's scripted opponent and the computer opponent of the missions.
// Both live above the session, so the session only knows this interface;
// the program's entry installs the factory that makes them. A battle game
// mode on one machine owns its controller and ticks it every frame in which
// side 1 is to move.
#pragma once

#include <memory>
#include <string>

class TBattleSession;

class TPlayerController {
 public:
  virtual ~TPlayerController() = default;

  // Whether the controller has nothing to do this frame.
  virtual bool IsIdle(TBattleSession& battle) = 0;
  // One step of play; it acts through the keys and the mouse only.
  virtual void Update(TBattleSession& battle) = 0;

  // The computer opponent's mission, by the single-player mode: the
  // scenario file and the data folder when a level starts, then the saved
  // state (false when it did not read whole) when a level in progress is
  // continued. The other controllers have no missions.
  virtual void LoadMission(const std::string& /*scenarioFile*/, const std::string& /*folder*/) {}
  virtual bool LoadState() { return false; }

  // Once a frame while side 1 is to move: Update unless idle.
  void Tick(TBattleSession& battle) {
    if (!IsIdle(battle)) Update(battle);
  }
};

// Makes the controllers for the game modes.
class TPlayerControllerFactory {
 public:
  virtual ~TPlayerControllerFactory() = default;

  // The tutorial's scripted opponent, its phase lines read from the
  // "Instructions" section of the configuration file (none when the file or
  // the section is missing: it then plays at random).
  virtual std::unique_ptr<TPlayerController> MakeScriptedPlayer(const std::string& configFile) = 0;
  // The computer opponent of the single-player missions, without a mission
  // until LoadMission.
  virtual std::unique_ptr<TPlayerController> MakeComputerPlayer() = 0;
};

// Takes the factory; null removes it.
void InstallPlayerControllerFactory(std::unique_ptr<TPlayerControllerFactory> factory);
// Null when none is installed.
TPlayerControllerFactory* GetPlayerControllerFactory();

// The scripted opponent of the installed factory; null (logged) when no
// factory is installed.
std::unique_ptr<TPlayerController> MakeScriptedPlayer(const std::string& configFile);
// The computer opponent of the installed factory; null (logged) when no
// factory is installed.
std::unique_ptr<TPlayerController> MakeComputerPlayer();
