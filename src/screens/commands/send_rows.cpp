/*
 * Adds the builders for the mailing screens' commands. The class named in each row decides which
 * screens accept the command, and it may be narrower than the class that declares the operation.
 * Message and address rows are text sinks: their text comes from the widget, not the script line.
 */
#include "screens/commands/send_rows.h"

#include "screens/bounty_screen.h"
#include "screens/commands/screen_commands.h"
#include "screens/send_screens.h"

using screen_commands::ScreenCallback;
using screen_commands::ScreenTextSink;

void AddSendScreenRows(TCommandRows& rows) {
  rows["CancelSend"] = ScreenCallback<TSendRequestScreen>("CancelSend", &TSendRequestScreen::CancelSend);
  rows["Send"] = ScreenCallback<TSendRequestScreen>("Send", &TSendRequestScreen::Send);
  rows["SetMessage"] = ScreenTextSink<TSendRequestScreen>("SetMessage", &TSendRequestScreen::SetMessage);
  // Same operation as "SetMessage"; only the name reported in the log differs.
  rows["SetOrdersMessage"] = ScreenTextSink<TSendRequestScreen>("SetOrdersMessage", &TSendRequestScreen::SetMessage);
  rows["SaveChallenge"] = ScreenCallback<TSendScreen>("SaveChallenge", &TSendScreen::SaveChallenge);
  // Runs the shared Send, but the narrower class test makes it a null command on the plain Send
  // screen.
  rows["SendOrdersEmail"] = ScreenCallback<TSendOrdersScreen>("SendOrdersEmail", &TSendRequestScreen::Send);
  rows["SaveOrders"] = ScreenCallback<TSendOrdersScreen>("SaveOrders", &TSendOrdersScreen::SaveOrders);
  rows["CancelSendOrders"] = ScreenCallback<TSendOrdersScreen>("CancelSendOrders", &TSendRequestScreen::CancelSend);
}

void AddBountyScreenRows(TCommandRows& rows) {
  rows["SendBountyChallenge"] =
      ScreenCallback<TBountyScreen>("SendBountyChallenge", &TBountyScreen::SendBountyChallenge);
  rows["SetBountyAddress"] = ScreenTextSink<TBountyScreen>("SetBountyAddress", &TBountyScreen::SetBountyAddress);
  rows["SetBountyMessage"] = ScreenTextSink<TBountyScreen>("SetBountyMessage", &TBountyScreen::SetBountyMessage);
}
