// The command table's rows of the screens that mail: the Send and Send
// Orders screens and the Bounty screen. Each binds the owning screen and
// builds a null command on a screen of another class.
#pragma once

#include "screens/commands/command_rows.h"

// "CancelSend" and "Send" serve both send screens; "SetMessage" and
// "SetOrdersMessage" write the game record's message from either;
// "SaveChallenge" belongs to the Send screen; "SendOrdersEmail",
// "SaveOrders" and "CancelSendOrders" to the Send Orders screen.
void AddSendScreenRows(TCommandRows& rows);
// "SendBountyChallenge", "SetBountyAddress", "SetBountyMessage".
void AddBountyScreenRows(TCommandRows& rows);
