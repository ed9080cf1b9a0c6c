/*
 * Gathers the rows of the target families and turns them into the ordered table of commands.
 * GameCommandRows collects, BuildCommandTable puts the rows in the order of GameCommandNames, and
 * GetGameCommandTable keeps one result.
 */
#include "screens/commands/game_command_table.h"

#include "screens/commands/command_names.h"
#include "screens/commands/deployment_screen_rows.h"
#include "screens/commands/front_end_rows.h"
#include "screens/commands/game_screen_rows.h"
#include "screens/commands/map_view_screen_rows.h"
#include "screens/commands/screen_rows.h"
#include "screens/commands/send_rows.h"

TCommandRows GameCommandRows() {
  TCommandRows rows;
  AddSessionRows(rows);
  AddGameRows(rows);
  AddGameModeRows(rows);
  AddGameRecordRows(rows);
  AddSettingsRows(rows);
  AddScreenManagerRows(rows);
  AddIntroScreenRows(rows);
  AddTutorialMenuRows(rows);
  AddMapViewScreenRows(rows);
  AddMapDesignerScreenRows(rows);
  AddDeploymentScreenRows(rows);
  AddGameScreenRows(rows);
  AddBattlePanelRows(rows);
  AddSendScreenRows(rows);
  AddBountyScreenRows(rows);
  AddLanguageSelectionRows(rows);
  AddStartScreenRows(rows);
  AddUnitInformationRows(rows);
  AddTurnRequesterRows(rows);
  return rows;
}

TCommandTable BuildCommandTable(const TCommandRows& rows, std::vector<std::string>* added) {
  TCommandTable table;
  // Walks the names, not the rows: the map sorts by text and would lose the order that scripts
  // rely on.
  for (const std::string& name : GameCommandNames()) {
    const auto row = rows.find(name);
    if (row == rows.end()) continue;
    // Add runs even when `added` is null; a name it refuses is not reported.
    if (table.Add(name, row->second) && added != nullptr) added->push_back(name);
  }
  return table;
}

const TCommandTable& GetGameCommandTable() {
  // Built once, on the first call, and const afterwards.
  static const TCommandTable table = BuildCommandTable(GameCommandRows());
  return table;
}
