// The command table of the game's screens: every built-in name that has a
// row, in the order of the names.
#pragma once

#include <string>
#include <vector>

#include "screens/commands/command_rows.h"
#include "ui/commands/command_table.h"

// Every row of every target family.
TCommandRows GameCommandRows();
// The table of the rows whose names are in the order, walked in that order;
// rows under other names are left out. `added` receives the names taken.
TCommandTable BuildCommandTable(const TCommandRows& rows, std::vector<std::string>* added = nullptr);
// The game's table, built on first use.
const TCommandTable& GetGameCommandTable();
