// The command table's rows whose targets are the screen manager, the intro
// screen and the campaign menu: each function adds its builders by name.
// A command of one screen class built on a screen of another class does
// nothing (a null command, with a line in the log).
#pragma once

#include "screens/commands/command_rows.h"

// "SetNextInterface" (a screen name), "Back" and "LeaveBeforeBattle".
void AddScreenManagerRows(TCommandRows& rows);
// "QuitGame", "SetPlayerName", "SetPrimaryEmail", "SetPassword",
// "ValidateLeaveIntro", "SavePlayerInfo", "IssueChallenge", "BountyScreen".
void AddIntroScreenRows(TCommandRows& rows);
// "QuitTutorial", the campaign menu's return to the front end, from any
// screen (the tutorial's too).
void AddTutorialMenuRows(TCommandRows& rows);
// "ConfirmSelection" of the language screen.
void AddLanguageSelectionRows(TCommandRows& rows);
