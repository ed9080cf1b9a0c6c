// The command table's rows of the front end's challenge, turn requests and
// unit pages: the start screen's choices, the unit information pages and
// the game object's turn requester.
#pragma once

#include "screens/commands/command_rows.h"

// "CancelStart", "StartGame", "SetAddress", "GetAddress", "SetOpponent",
// "GetOpponent", "SetGameType", "GetGameType", "SetOpponentEmail",
// "GetOpponentEmail", "SetOpponentName", "GetOpponentName".
void AddStartScreenRows(TCommandRows& rows);
// "SetUnitInfo" and "GetUnitInfo".
void AddUnitInformationRows(TCommandRows& rows);
// "SetGameID", "DoResend", "RequestLastTurn", "RequestAllTurns",
// "SaveLastTurnRequest", "SaveAllTurnsRequest": any screen may hold them.
void AddTurnRequesterRows(TCommandRows& rows);
