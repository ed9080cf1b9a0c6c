// The command table's rows of the language screen.
#include "screens/commands/screen_commands.h"
#include "screens/commands/screen_rows.h"
#include "screens/language_selection_screen.h"

// Neither row reads an argument from the script line. The leave command's script name differs from
// its method, AskToLeave, so search for both when renaming.
void AddLanguageSelectionRows(TCommandRows& rows) {
  rows["ConfirmSelection"] = screen_commands::ScreenCallback<TLanguageSelectionScreen>(
      "ConfirmSelection", &TLanguageSelectionScreen::ConfirmSelection);
  rows["LeaveLanguageSelection"] = screen_commands::ScreenCallback<TLanguageSelectionScreen>(
      "LeaveLanguageSelection", &TLanguageSelectionScreen::AskToLeave);
}
