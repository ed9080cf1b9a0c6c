// The first step of a challenge to another player through the game server:
// how the opponent is found (by e-mail address, by player name, or by the
// server), the kind of game and an address choice. Starting copies the
// choices and the player's account into the game record of the game shown
// and goes on to the set-up of the scenario. Each visit starts from a fresh
// record. The buttons only raise request flags, carried out in the screen's
// next frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screens/screen.h"

class TStartScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TStartScreen";
  static const char* const kScreenName;

  // Opponent choices.
  static constexpr int32_t kOpponentByEmail = 0;
  static constexpr int32_t kOpponentByName = 1;
  static constexpr int32_t kOpponentFoundByServer = 2;
  // The turn limit of a challenge to an opponent named by address.
  static constexpr int32_t kBasicChallengeTurns = 15;

  TStartScreen();
  ~TStartScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }
  // Cancel goes back to the intro screen; start fills the record and goes on
  // to the basic challenge (an opponent by address) or the scenario set-up.
  // The flags stay set, so a later frame on this screen does the same again.
  void Think() override;

  void CancelStart() { cancelRequested_ = true; }
  // Only with the entries complete; otherwise a message names the entry
  // that is missing.
  void StartGame();
  // An opponent by name needs the name, one by address the address; a
  // search by the server needs nothing.
  bool IsComplete() const;

  int SetAddress(int32_t choice);
  bool GetAddress(int32_t choice) const { return address_ == choice; }
  // Any number is kept; only 0, 1 and 2 mean an opponent choice.
  int SetOpponent(int32_t choice);
  bool GetOpponent(int32_t choice) const { return opponent_ == choice; }
  // 0 "league", 1 "friendly"; other numbers leave the match type alone.
  int SetGameType(int32_t type);
  bool GetGameType(int32_t type) const { return gameType_ == type; }
  int SetOpponentEmail(const std::string& text);
  int SetOpponentName(const std::string& text);
  std::string GetOpponentEmail() const { return opponentEmail_; }
  std::string GetOpponentName() const { return opponentName_; }

  bool IsCancelRequested() const { return cancelRequested_; }
  bool IsStartRequested() const { return startRequested_; }

  // Writes the choices and the account into the record of the game shown;
  // false when the current mode has none.
  bool FillGameRecord() const;

 private:
  int32_t address_ = 0;
  int32_t opponent_ = kOpponentByName;
  int32_t gameType_ = 0;
  bool cancelRequested_ = false;
  bool startRequested_ = false;
  std::string opponentEmail_;
  std::string opponentName_;
};
