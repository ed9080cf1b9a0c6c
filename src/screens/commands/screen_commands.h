// Builders of the commands bound to the owning screen. Such a command binds
// an operation of one screen class (or of a base that several screen classes
// share), so the screen's class is tested when the command is built: on a
// screen of another class the command is a null command, told in the log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/log.h"
#include "screens/commands/command_rows.h"
#include "screens/screen.h"
#include "ui/commands/command.h"
#include "ui/commands/command_functors.h"

namespace screen_commands {

// The owning screen when it is of the class or derives from it; else null.
template <class Screen>
Screen* ScreenOfClass(const TCommandTargets& targets, const std::string& commandName) {
  if (auto* screen = dynamic_cast<Screen*>(targets.screen)) return screen;
  const std::string where = targets.screen != nullptr ? "\"" + targets.screen->GetScreenName() + "\"" : "no screen";
  WriteLog("The command " + commandName + " belongs to a screen of class " + std::string(Screen::kTypeName) +
           ", not to " + where + "; it does nothing there\n");
  return nullptr;
}

template <class Screen, class Operation>
TCommandTable::Builder ScreenCallback(const std::string& name, Operation operation) {
  return [name, operation](const TCommandTargets& targets, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    Screen* screen = ScreenOfClass<Screen>(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeCallbackCommand(screen, operation);
  };
}

// The text comes from the widget (an edit box hands it over when editing
// ends), so the line gives no argument.
template <class Screen, class Operation>
TCommandTable::Builder ScreenTextSink(const std::string& name, Operation operation) {
  return [name, operation](const TCommandTargets& targets, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    Screen* screen = ScreenOfClass<Screen>(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeArgumentCommand<int32_t, std::string>(screen, operation);
  };
}

// The argument is read from the script line by its kind (a radio button's
// number).
template <class Screen, CommandResultKind Result, CommandArgumentKind Argument, class Operation>
TCommandTable::Builder ScreenArgument(const std::string& name, Operation operation) {
  return [name, operation](const TCommandTargets& targets,
                           const TCommandArguments& arguments) -> std::unique_ptr<TCommand> {
    Screen* screen = ScreenOfClass<Screen>(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeScriptArgumentCommand<Result, Argument>(screen, operation, arguments);
  };
}

template <class Screen, CommandResultKind Result, class Operation>
TCommandTable::Builder ScreenResult(const std::string& name, Operation operation) {
  return [name, operation](const TCommandTargets& targets, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    Screen* screen = ScreenOfClass<Screen>(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeResultCommand<Result>(screen, operation);
  };
}

}  // namespace screen_commands
