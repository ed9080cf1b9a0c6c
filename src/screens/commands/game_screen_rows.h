// The command table's rows of the game screen, and those of the shown
// session that only its panel reads.
#pragma once

#include "screens/commands/command_rows.h"

// The playback, mode, order, fire-mode, vision and warp commands of
// TGameScreen. Built on a screen of another class they do nothing.
void AddGameScreenRows(TCommandRows& rows);
// "TurnText", "TimeText" and "EstimatedTime" of the shown session.
void AddBattlePanelRows(TCommandRows& rows);
