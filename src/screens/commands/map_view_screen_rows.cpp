#include "screens/commands/map_view_screen_rows.h"

#include <memory>
#include <string>

#include "app/log.h"
#include "screens/choose_race_screen.h"
#include "screens/map_view_screen.h"
#include "ui/commands/command.h"
#include "ui/commands/command_functors.h"

namespace {

// The owning screen when it is one of the class or of a class derived from
// it (every map-view screen scrolls); else null, told in the log.
template <class Screen>
Screen* ScreenOfKind(const TCommandTargets& targets, const std::string& commandName) {
  if (auto* screen = dynamic_cast<Screen*>(targets.screen)) return screen;
  const std::string where = targets.screen != nullptr ? "\"" + targets.screen->GetScreenName() + "\"" : "no screen";
  WriteLog("The command " + commandName + " belongs to a screen of class " + std::string(Screen::kTypeName) +
           ", not to " + where + "; it does nothing there\n");
  return nullptr;
}

template <class Screen, class Operation>
TCommandTable::Builder Callback(const std::string& name, Operation operation) {
  return [name, operation](const TCommandTargets& targets, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    Screen* screen = ScreenOfKind<Screen>(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeCallbackCommand(screen, operation);
  };
}

// The word comes from the script line.
template <class Screen, class Operation>
TCommandTable::Builder WordArgument(const std::string& name, Operation operation) {
  return [name, operation](const TCommandTargets& targets, const TCommandArguments& arguments)
             -> std::unique_ptr<TCommand> {
    Screen* screen = ScreenOfKind<Screen>(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeScriptArgumentCommand<int32_t, std::string>(screen, operation, arguments);
  };
}

}  // namespace

void AddMapViewScreenRows(TCommandRows& rows) {
  rows["ChooseRace"] = WordArgument<TChooseRaceScreen>("ChooseRace", &TChooseRaceScreen::ChooseRace);
  rows["Scroll"] = WordArgument<TMapViewScreen>("Scroll", &TMapViewScreen::Scroll);
  rows["ZoomIn"] = Callback<TMapViewScreen>("ZoomIn", &TMapViewScreen::ZoomIn);
  rows["ZoomOut"] = Callback<TMapViewScreen>("ZoomOut", &TMapViewScreen::ZoomOut);
  rows["StandardZoom"] = Callback<TMapViewScreen>("StandardZoom", &TMapViewScreen::StandardZoom);
}
