/*
 * Adds the builders for the map-view, race-choice and map-designer commands. Each builder tests
 * the owning screen's class when the command is made and binds the operation only if the test
 * passes; otherwise the result is a null command. The rows differ in where the argument comes
 * from: the script line for words and numbers, or nowhere for plain callbacks and results.
 */
#include "screens/commands/map_view_screen_rows.h"

#include <memory>
#include <string>

#include "screens/choose_race_screen.h"
#include "screens/commands/screen_commands.h"
#include "screens/map_designer_screen.h"
#include "screens/map_view_screen.h"
#include "ui/commands/command.h"

namespace {

using screen_commands::ScreenArgument;
using screen_commands::ScreenCallback;
using screen_commands::ScreenResult;
using screen_commands::ScreenOfClass;

// The word comes from the script line.
template <class Screen, class Operation>
TCommandTable::Builder ScreenWord(const std::string& name, Operation operation) {
  // Captured by value because the builder runs after this function has returned.
  return [name, operation](const TCommandTargets& targets, const TCommandArguments& arguments)
             -> std::unique_ptr<TCommand> {
    Screen* screen = ScreenOfClass<Screen>(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeScriptArgumentCommand<int32_t, std::string>(screen, operation, arguments);
  };
}

}  // namespace

// Every map-view screen scrolls and zooms: the class test takes the screens
// derived from it.
void AddMapViewScreenRows(TCommandRows& rows) {
  // Tested against its own class, so other map-view screens get a null command for this name.
  rows["ChooseRace"] = ScreenWord<TChooseRaceScreen>("ChooseRace", &TChooseRaceScreen::ChooseRace);
  rows["Scroll"] = ScreenWord<TMapViewScreen>("Scroll", &TMapViewScreen::Scroll);
  rows["ZoomIn"] = ScreenCallback<TMapViewScreen>("ZoomIn", &TMapViewScreen::ZoomIn);
  rows["ZoomOut"] = ScreenCallback<TMapViewScreen>("ZoomOut", &TMapViewScreen::ZoomOut);
  rows["StandardZoom"] = ScreenCallback<TMapViewScreen>("StandardZoom", &TMapViewScreen::StandardZoom);
}

void AddMapDesignerScreenRows(TCommandRows& rows) {
  using S = TMapDesignerScreen;
  rows["GetPosition"] = ScreenResult<S, std::string>("GetPosition", &S::GetPosition);
  // The template arguments after the screen are the result, then the script argument: here a
  // number goes in and a text comes out.
  rows["SelectedTile"] = ScreenArgument<S, std::string, int32_t>("SelectedTile", &S::SelectedTile);
  rows["SetPlacementTile"] = ScreenArgument<S, int32_t, int32_t>("SetPlacementTile", &S::SetPlacementTile);
  rows["SetPlacementType"] = ScreenArgument<S, int32_t, std::string>("SetPlacementType", &S::SetPlacementType);
  rows["GetPlacementType"] = ScreenArgument<S, bool, std::string>("GetPlacementType", &S::GetPlacementType);
}
