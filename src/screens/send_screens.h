// The two screens that end a road by mail. The Send screen ends a
// challenge: the player adds a message and mails the challenge request to
// the game server or saves it to send by hand. The Send Orders screen ends a
// turn: the orders file is mailed or saved. The mailing and the files are
// the session's; the screens choose when to ask for them and where to go
// next. Their buttons only raise request flags, carried out in the screen's
// next frame, so no screen switch happens inside a command.
#pragma once

#include <string>
#include <string_view>

#include "screens/screen.h"

class TBattleSession;

// What both screens share: the cancel and send requests and the message the
// request to the server carries.
class TSendRequestScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TSendRequestScreen";

  void CancelSend() { cancelRequested_ = true; }
  void Send() { sendRequested_ = true; }
  // The game record's message ("message" of the server request); 0. Without
  // a game record there is nothing to write it into, and the log says so.
  int SetMessage(const std::string& text);

  bool IsCancelRequested() const { return cancelRequested_; }
  bool IsSendRequested() const { return sendRequested_; }

 protected:
  // The section is loaded by the class's own constructor.
  explicit TSendRequestScreen(const std::string& screenName);
  // The message box of this screen stops hearing the stream before the next
  // screen's box takes it.
  static void Leave(const std::string& screenName);
  void ClearSendRequest() { sendRequested_ = false; }

 private:
  bool cancelRequested_ = false;
  bool sendRequested_ = false;
};

class TSendScreen : public TSendRequestScreen {
 public:
  static constexpr std::string_view kTypeName = "TSendScreen";
  static const char* const kScreenName;

  TSendScreen();
  ~TSendScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }
  // Cancel leaves for the scenario set-up and wins over a send of the same
  // frame; each send request is one attempt through a fresh session.
  void Think() override;

  // At once: the challenge request is saved for manual sending by the
  // session shown, or by a fresh one where none is shown (the front end).
  void SaveChallenge();
};

class TSendOrdersScreen : public TSendRequestScreen {
 public:
  static constexpr std::string_view kTypeName = "TSendOrdersScreen";
  static const char* const kScreenName;
  // The groups of elements swapped once the orders are written: the way
  // back to the orders goes, the way to the main menu comes.
  static const char* const kCancelGroup;
  static const char* const kDoneGroup;

  TSendOrdersScreen();
  ~TSendOrdersScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }
  // Cancel returns to the screen before while the orders are not written,
  // and then wins over a send or save of the same frame; a send or save asks
  // the session shown to finish the orders. Orders of the turn already
  // mailed (from this window or another) are told, and a second set goes
  // only when the player says so.
  void Think() override;

  void SaveOrders() { saveRequested_ = true; }
  // Saved or mailed: cancel no longer leaves.
  bool AreOrdersDone() const { return ordersDone_; }

 private:
  void ShowOrdersDone();
  // Shows the question when the orders of this turn were mailed before;
  // false when they were not, and the send or save may go.
  bool AskBeforeSecondSet(const TBattleSession& session, bool send);

  bool saveRequested_ = false;
  bool ordersDone_ = false;
  // The player agreed to mail (or to save) a second set: it goes, and a
  // try after a mail that failed is not asked about again. Each is its
  // own question: a save writes over the file that was mailed.
  bool secondSendAgreed_ = false;
  bool secondSaveAgreed_ = false;
};
