/*
 * Gathers the rows of three groups into one command table, built on the first call and shared by
 * reference from then on.
 */
#include "screens/screen_command_table.h"

#include "screens/commands/screen_rows.h"
#include "ui/commands/command_table.h"

const TCommandTable& ScreenCommandTable() {
  static const TCommandTable table = [] {
    TCommandRows rows;
    AddScreenManagerRows(rows);
    AddIntroScreenRows(rows);
    AddTutorialMenuRows(rows);
    TCommandTable built;
    for (auto& [name, builder] : rows) built.Add(name, std::move(builder));
    return built;
  }();
  return table;
}
