// The top-level modes of the program, created by number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "world/game_mode_number.h"

class TBattle;
class TBattleSession;
class TGameRecord;
struct TPlayerAct;

class TGameMode {
 public:
  virtual ~TGameMode() = default;

  virtual void Update() = 0;
  virtual void Enter() = 0;
  // Draws the mode's view and paces the frame.
  virtual void Render();
  virtual int GetModeNumber() const = 0;
  virtual void OnRedraw() {}
  virtual int GetLocalPlayer() const { return -1; }
  // True while the mode must keep running with the window in the background.
  virtual bool IsBusy() const { return false; }
  // Whether a computer side plays its turn now: its controller needs
  // frames, whatever the screen shows.
  virtual bool IsComputerSideMoving() const { return false; }
  // The battle modes that compute turns locally set this while they do.
  virtual bool IsComputingAsServer() const { return false; }
  // The level number of the mode: the single-player mode's difficulty
  // level (1 to 3); 1 for the modes without levels.
  virtual int32_t GetCurrentModeData() const { return 1; }
  // Why the mode could not do the work it was entered for; empty when it
  // did (or has none).
  virtual std::string GetFailure() const { return std::string(); }
  // The battle session shown to the player at this machine; null when none is.
  virtual TBattleSession* GetSession() const { return nullptr; }
  // The battle of the whole current game, every side's objects in it, when
  // the mode computes the game's turns here; null when the mode holds only
  // a side's view of it.
  virtual const TBattle* GetGameBattle() const { return nullptr; }
  // The record of the game the mode plays: the shown session's.
  virtual TGameRecord* GetGameRecord() const;
  // The scenario screen's confirmation and leave: the base goes on to the
  // "Send Screen" and back to the "Start Screen".
  virtual void ProcessScenarioConfig();
  virtual void ExitScenario();
  // The player at this machine sends the deployment or a turn's orders:
  // just before the screen finishes them, the single-player mode adds the
  // deployments its level gives for the turn. The other modes add none.
  virtual void StartDeployment() {}
  // Where the player goes once he has sent his deployment, and once he has
  // sent a turn's orders, at this machine.
  virtual std::string ScreenAfterDeployment() const;
  virtual std::string ScreenAfterOrders() const;
  // Whether sent orders go out from the orders screen, by mail or saved for
  // mailing, rather than being finished as the player sends them.
  virtual bool SendsOrdersFromOrdersScreen() const { return false; }
  // The seated player leaves the news that the battle is over: when a
  // player at this machine has yet to be told, the mode seats him and
  // answers true (his turn to learn it comes next); otherwise false, and
  // the game is left.
  virtual bool SeatNextForGameEnd() { return false; }
  // Whether SeatNextForGameEnd would seat another player now.
  virtual bool HasSeatToTellOfEnd() const { return false; }
  // Starts the mode's lessons afresh (the tutorial); the other modes have
  // nothing to reset.
  virtual void Reset() {}
  // A battle session of the mode cannot go on: a file of its game does not
  // read or cannot be written. The base ends the run with a non-zero
  // status; a mode that keeps its games on this machine keeps the player in
  // the program instead.
  virtual void OnSessionFailure(const std::string& reason);
  // Whether the mode tells the player of a session's failure itself, on its
  // screens, rather than by a message box.
  virtual bool TellsSessionFailures() const { return false; }
  // Whether the player may do what the screen is about to do; every mode
  // but a lesson lets it all be done. When told, a refusal is made known
  // to the player (else the screen only looks, as when it seeks the next
  // act that is let be).
  virtual bool Allows(const TPlayerAct& /*act*/, bool /*tell*/ = true) { return true; }
  // Each key and mouse event the game object hears goes to the screens.
  virtual void OnKeyEvent();
  virtual void OnMouseEvent();

  void SetDrawEnabled(bool enabled) { drawEnabled_ = enabled; }
  bool IsDrawEnabled() const { return drawEnabled_; }

  // The zoom level the player last chose on one of the mode's map screens;
  // -1 before any choice. A battle makes a fresh screen every turn, and the
  // player keeps the view he chose from turn to turn.
  int32_t GetChosenZoomLevel() const { return chosenZoomLevel_; }
  void SetChosenZoomLevel(int32_t level) { chosenZoomLevel_ = level; }

 private:
  bool drawEnabled_ = true;
  int32_t chosenZoomLevel_ = -1;
};

// The front end. Its record collects the challenge the player
// prepares; it is new each time the front end is entered.
class TIntroMode : public TGameMode {
 public:
  TIntroMode();
  ~TIntroMode() override;

  void Update() override;
  void Render() override;
  void Enter() override {}
  int GetModeNumber() const override { return kFrontEndMode; }
  TGameRecord* GetGameRecord() const override { return record_.get(); }

 private:
  std::unique_ptr<TGameRecord> record_;
};

// The modes the program may be switched into by number (the front end's
// buttons and TGame::SetMode ask).
bool IsGameModeAvailable(int modeNumber);
// The modes this build can create, null for a number it cannot; the
// argument is the server mode's list of files.
std::unique_ptr<TGameMode> CreateGameMode(int modeNumber, const std::string& argument = std::string());
