// Mode 2: one game file received from the game server, opened by the
// session of player index 0 and played back frame by frame.
#pragma once

#include <memory>
#include <string>

#include "session/game_mode.h"
#include "session/playback_pace.h"

class TBattleSession;

class TReceivedGameMode : public TGameMode {
 public:
  static constexpr const char* kOrdersScreen = "Send Orders Screen";

  explicit TReceivedGameMode(std::string fileName);
  ~TReceivedGameMode() override;

  void Update() override;
  // Loads the file into the session.
  void Enter() override;
  int GetModeNumber() const override { return kReceivedGameMode; }
  int GetLocalPlayer() const override;
  std::string GetFailure() const override;
  // While the file is opened, a failure is its refusal: the opener tells
  // the player (TGame::OpenReceivedFile) and the run goes on.
  void OnSessionFailure(const std::string& reason) override;
  bool TellsSessionFailures() const override { return opening_; }
  TBattleSession* GetSession() const override { return session_.get(); }
  // A game played by mail sends its deployment and its orders from the
  // orders screen.
  std::string ScreenAfterDeployment() const override { return kOrdersScreen; }
  std::string ScreenAfterOrders() const override { return kOrdersScreen; }
  bool SendsOrdersFromOrdersScreen() const override { return true; }
  const std::string& GetFileName() const { return fileName_; }
  // The screen the mode asked for once the file was read; empty when the
  // program is about to end.
  const std::string& GetRequestedScreen() const { return requestedScreen_; }

 private:
  // Shows the session's failure once (unless the session showed it) and
  // ends the run with a failure status; false when there is none.
  bool ReportFailure();

  std::unique_ptr<TBattleSession> session_;
  std::string fileName_;
  std::string requestedScreen_;
  std::string reported_;
  bool opening_ = false;
  // The turn plays back by the real clock, not by the frames drawn: a turn
  // of 10.0 takes ten seconds at the clock's rate 1.
  TPlaybackPace pace_;
};
