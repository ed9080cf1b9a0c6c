// Mode 1: two players at one machine. Each side has its own battle session;
// once both have sent their orders the turn is computed here by the server
// code on the files of the game folder, and both sessions are rebuilt from
// the results. The tutorial and single-player modes derive from it and reuse
// its sessions, its turn exchange and its frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/game_mode.h"
#include "session/playback_pace.h"

class TBattle;
class TBattleSession;
class TDataStream;
class TPlayerController;
class TServerBattle;
class TSessionMute;

class THotSeatMode : public TGameMode {
 public:
  // Every game computed on this machine has this id: its files lie in the
  // game folder of that name.
  static constexpr const char* kGameId = "00000001";
  static constexpr const char* kGamesFolder = "Games\\";
  static constexpr const char* kMapsConfig = "Configs\\maps.cfg";

  THotSeatMode();
  ~THotSeatMode() override;

  void Update() override;
  void Enter() override {}
  int GetModeNumber() const override { return modeNumber_; }
  // The player whose session is current; none while the turn is computed.
  int GetLocalPlayer() const override;
  bool IsBusy() const override { return opponentMoving_; }
  // The second side moves with a controller; a second person at this
  // machine is no computer at work.
  bool IsComputerSideMoving() const override { return opponentMoving_ && HasSideController(); }
  bool IsComputingAsServer() const override { return computing_; }
  std::string GetFailure() const override { return failure_; }
  // The game stops at once, or in the next frame when the session is busy
  // with a turn: the player goes back to the mode's menu and is told why
  // (that the disk is full, when a save found no room); the game's files
  // stay as they are, so that it can be continued.
  void OnSessionFailure(const std::string& reason) override;
  // What the player is told of a game that cannot go on.
  static std::string StoppedGameText(const std::string& reason, bool noRoom);
  // The players confirmed the scenario: the game starts.
  void ProcessScenarioConfig() override { WriteGameStart(); }

  // A text of the "Interface" section ("@" and its number) in the player's
  // language.
  static std::string InterfaceText(const char* reference);
  virtual std::string GetPlayer1Name() const;
  virtual std::string GetPlayer2Name() const;

  // --- sessions -------------------------------------------------------------------
  int32_t GetSessionCount() const { return static_cast<int32_t>(sessions_.size()); }
  TBattleSession& GetSideSession(int32_t side) const;
  TBattleSession& GetCurrentSession() const;
  // The current side's session; null while the sessions are being rebuilt.
  TBattleSession* GetSession() const override;
  TServerBattle& GetServerBattle() const { return *server_; }
  // The server battle: it holds the game as its last computation left it.
  const TBattle* GetGameBattle() const override;
  // The battle shown: the server battle while it computes, else the
  // current side's session.
  TBattle& GetViewSession() const;

  // --- the game ---------------------------------------------------------------------
  const std::string& GetGamesFolder() const { return gamesFolder_; }
  // Games folder + id + "\".
  std::string GameFolderPath(const std::string& gameId) const;
  // The "[GameStart]" text of the current session's record with the map.
  std::string GameStartText(const std::string& map) const;
  // Starts a game from the current session's set-up (the players confirmed
  // it on the scenario screen). False, with GetFailure, when no game began.
  bool WriteGameStart();
  // Computes the first turn into the game folder and loads both sides.
  bool StartLocalGame(const std::string& gameId, const std::string& setup);
  // Computes one turn from both sides' orders files and reloads both sides.
  // With the side that conceded, that side is seated on the game-over
  // screen rather than the seat handed on.
  bool ExchangeTurn(const std::string& gameId, int32_t conceding = -1);
  // The map of the current record's choice: the record's own when the data
  // has it, else one picked at random among the non-tutorial maps; empty
  // (with GetFailure) when there is none to pick.
  std::string ChooseMap();
  // Back to the front end.
  void ExitScenario() override;
  // Two people at one machine are each told the end of the battle on their
  // own seat: the seat told first hands it on to the other. A side played
  // by a controller has no one to tell.
  bool SeatNextForGameEnd() override;
  bool HasSeatToTellOfEnd() const override { return SeatToTellOfEnd() >= 0; }
  // Two people at one machine hand the seat on between their deployments
  // and their orders; the tutorial and the campaign go on with the one player.
  std::string ScreenAfterDeployment() const override;
  std::string ScreenAfterOrders() const override;

  // --- a game taken up again, a game given up (hot_seat_resume.cpp) -----------------
  // The last turn whose results both sides have in the game folder; -1
  // when the folder holds none.
  int32_t StoredTurn() const;
  // Whether the game folder holds a game that is not over: one the player
  // may continue, and that a new game would delete.
  bool HasGameInProgress() const;
  // Takes the stored game up where it stood: both sides load their results
  // of the last computed turn, and the seat is the first side's, or the
  // second's when the first side's orders of that turn are stored. False,
  // with GetFailure, when there is no game to continue.
  bool ContinueSavedGame();
  // The seated side gives the game up; the next frame sends the concession
  // without its unsent orders (and no orders for a second side that has not
  // moved) and computes the turn, which ends the game with the opponent the
  // winner; the conceding seat is shown the end at once.
  void Concede() { concedePending_ = true; }
  bool IsConcessionPending() const { return concedePending_; }

  // While the server code computes a turn, every battle of the mode keeps
  // the events of the unfinished turn when the turn restarts: the stops
  // recorded before its first tick reach the players' results.
  bool KeepsEvents() const { return computing_; }

  // --- the controller of side 1 -----------------------------------------------------
  // The mode owns it and ticks it each frame in which side 1 is to move;
  // none in hot-seat play. A new one replaces (and deletes) the old one; one
  // replaced by a command its own keys ran lives until its tick returns.
  void SetSideController(std::unique_ptr<TPlayerController> controller);
  TPlayerController* GetSideController() const { return controller_.get(); }

  bool IsOpponentMoving() const { return opponentMoving_; }
  // Whether a person at this machine plays the seated side (side 1 has no
  // controller in hot-seat play), so that what the seat gave is asked about
  // before it is thrown away; a side the computer plays is never asked.
  bool IsSeatPlayedHere() const;
  bool IsComputing() const { return computing_; }
  // The screen the mode asked for last; the screens act on it.
  const std::string& GetRequestedScreen() const { return requestedScreen_; }

 protected:
  // For the modes derived from this one: their number and games folder.
  THotSeatMode(int modeNumber, std::string gamesFolder);

  void CreateSessions();
  void DestroySessions();
  // Fresh sessions, the first side seated, nothing pending: what a game that
  // could not be taken up or go on leaves. The failure stays readable.
  void ResetAfterFailure();
  void ClearFailure() { failure_.clear(); }
  void SetBattlesKeepEvents(bool keep);
  // The server code on a list of files (a new game or a turn), with the
  // mode computing meanwhile.
  bool Compute(const std::vector<std::string>& names);
  virtual bool RunServerCode(const std::vector<std::string>& names);
  // After a side change or a computed turn: the normal drawing comes back,
  // unless side 1 is now played by a controller, which thinks behind the
  // thinking panel (unless the mode skips it).
  void AfterTurnChange();
  // Whether a controller plays side 1 (the modes against the computer).
  virtual bool HasSideController() const { return controller_ != nullptr; }
  // The "please wait" dialogue, drawn at once, while a game starts.
  void ShowWaitDialog();
  // One frame of the thinking screen, with the thinking panel or without.
  void DrawThinkingFrame(bool withPanel);
  // A mode that plays its games in a folder of its own (a campaign level):
  // the turn exchange and the sessions made from now on look there.
  void SetGamesFolder(const std::string& folder);
  bool Fail(const std::string& message);
  // What the player is told of a game whose first turn could not be
  // computed, in his language, with the reason.
  virtual std::string StartFailureText(const std::string& reason) const;
  void RequestScreen(const std::string& screen);
  // Seats the side: its battle is the one shown from now on.
  void SetCurrentSide(int32_t side);
  // The draw layer of the game's own computation: a mode that changes the
  // server battle outside a computation does it in that layer.
  static uint32_t ServerLayer();
  bool LoadSideResults(int32_t side, const std::string& file, const std::string& playerName);

  // No thinking panel while the controller plays (a debugging aid).
  bool skipThinkingPanel_ = false;
  // How much of the map a new game shows each side (TServerBattle's reveal
  // modes): a campaign level may hide it from the player. Every server
  // battle the mode makes takes it.
  int32_t revealMode_ = 0;
  // What the thinking screen tells the player besides; none in hot-seat play.
  std::vector<std::string> messageLines_;

 private:
  // Empties the game folder and its orders folder; false when a folder
  // cannot be made.
  bool PrepareGameFolder(const std::string& folder);
  // Both sides load their turn file of the server's last computation.
  bool LoadResults(const std::string& folder, const std::string& suffix);
  // Whether the current session's orders of this turn are stored.
  bool CurrentOrdersStored() const;
  void OnOrdersSent();
  void CarryOutConcession();
  // A side other than the seated one not yet told that the battle is over;
  // -1 when there is none (or no one at this machine to tell).
  int32_t SeatToTellOfEnd() const;
  // The seat screen on show is made again for the side now seated.
  void RemakeSeatScreen();
  // The stop a session failure asked for: back to the menu, told why.
  void StopGame();
  // A turn that found no room on the disk: the players are told over the
  // screen they give their orders on again.
  // Orders that did not reach the disk: the side is told why and given
  // the orders again.
  void TellUnstoredOrders();
  void TellNoRoomForTurn(const std::string& problem);
  // A turn that could not be computed: the side that sent is seated again,
  // at its orders as it gave them (written by the order list).
  void KeepSeatAfterFailedTurn(int32_t sender, std::unique_ptr<TDataStream> given);

  int modeNumber_ = kHotSeatMode;
  std::unique_ptr<TPlayerController> controller_;
  // Sound stays off while the controller plays behind the thinking panel.
  std::unique_ptr<TSessionMute> controllerMute_;
  // The controller replaced while it was ticking, and whether one is.
  std::unique_ptr<TPlayerController> retiredController_;
  bool ticking_ = false;
  std::string gamesFolder_;
  bool computing_ = false;
  bool opponentMoving_ = false;
  bool concedePending_ = false;
  // By side: the seat has been told that the battle is over.
  std::vector<bool> toldOfEnd_;
  // A turn plays back by the real clock, not by the frames drawn.
  TPlaybackPace pace_;
  std::vector<std::unique_ptr<TBattleSession>> sessions_;
  std::unique_ptr<TServerBattle> server_;
  std::string requestedScreen_;
  std::string failure_;
  // A session failure that stops the game, and whether a save found no room.
  std::string stopReason_;
  bool stopNoRoom_ = false;
};

// The sections of a maps config whose names hold no "tutorial", in file
// order.
std::vector<std::string> NonTutorialMaps(const std::string& configText);
