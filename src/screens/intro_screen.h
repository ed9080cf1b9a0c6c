// The front end's home: the player's account (name, e-mail address,
// password) is entered here, and the ways out that need it (a challenge, an
// invitation) are refused with a message while any of the three is empty.
// The account is written to "player.dat" whenever the screen goes away. Tab
// moves the editing from one edit box to the next.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screens/screen.h"

class TEditBox;

class TIntroScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TIntroScreen";
  static const char* const kScreenName;
  static const char* const kAccountFile;

  TIntroScreen();
  // Saves the account first.
  ~TIntroScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }
  void HandleKeys() override;

  // With the account complete these ask for the screen; else the account
  // message is shown.
  void IssueChallenge();
  void BountyScreen();
  // Only an incomplete account keeps the player here: the message is shown.
  void ValidateLeaveIntro();
  // False, told in the log and the message stream, when the file could not
  // be written; the file written before then stays as it was.
  bool SavePlayerInfo();
  // The Save button: the same gate as the ways out, then the save, and the
  // player is told that the account was saved. An address the game server's
  // mail cannot reach is refused with the reason, and nothing is written.
  void SaveAccount();
  void QuitGame();
  // Escape: the player is asked before the program ends.
  void AskQuitGame();
  // Change the account in memory only; 0.
  int SetPlayerName(const std::string& text);
  int SetPrimaryEmail(const std::string& text);
  int SetPassword(const std::string& text);

  static bool IsAccountComplete();
  static void ShowAccountMessage();

 private:
  // The edit boxes of the screen in the order of their lines.
  std::vector<TEditBox*> EditBoxes() const;
  void MoveEditing(TEditBox& from);

  // The box that tab took the editing from while the key was down; the
  // editing moves on when tab is let go.
  TEditBox* tabbedFrom_ = nullptr;
};
