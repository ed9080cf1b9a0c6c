// The rows of the game's command table, by target: each maps a built-in
// name to the builder that binds its command. One function per target
// family adds its rows; the table takes the rows in the order of the names
// (command_names.h).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "ui/commands/command_functors.h"
#include "ui/commands/command_table.h"

using TCommandRows = std::map<std::string, TCommandTable::Builder>;

// The battle session shown when the screen was made. Without one, each of
// its commands does nothing and answers false, 0 or the empty text.
void AddSessionRows(TCommandRows& rows);
// The game object: the account, the modes and their first screens, the web
// pages and the free challenge.
void AddGameRows(TCommandRows& rows);
// The current game mode and the game record of the current game, as they
// are when the command is built.
void AddGameModeRows(TCommandRows& rows);
void AddGameRecordRows(TCommandRows& rows);
// Sound, the mail server setting of the application, the display settings
// of the map view, the message stream and the version.
void AddSettingsRows(TCommandRows& rows);

namespace command_rows {

// A fetch gives the target from what the interpreter holds; it runs once,
// when the command is built.
template <class Fetch>
using TargetOf = std::remove_pointer_t<std::invoke_result_t<Fetch, const TCommandTargets&>>;

template <class Fetch, class Operation>
TCommandTable::Builder CallbackRow(Fetch fetch, Operation operation) {
  return [fetch, operation](const TCommandTargets& targets, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    return MakeCallbackCommand<TargetOf<Fetch>>(fetch(targets), operation);
  };
}

template <CommandResultKind Result, class Fetch, class Operation>
TCommandTable::Builder ResultRow(Fetch fetch, Operation operation) {
  return [fetch, operation](const TCommandTargets& targets, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    return MakeResultCommand<Result, TargetOf<Fetch>>(fetch(targets), operation);
  };
}

// The argument is read from the script line by its kind.
template <CommandResultKind Result, CommandArgumentKind Argument, class Fetch, class Operation>
TCommandTable::Builder ArgumentRow(Fetch fetch, Operation operation) {
  return [fetch, operation](const TCommandTargets& targets,
                            const TCommandArguments& arguments) -> std::unique_ptr<TCommand> {
    return MakeScriptArgumentCommand<Result, Argument, TargetOf<Fetch>>(fetch(targets), operation, arguments);
  };
}

// The text comes from the widget that runs the command; the line gives none.
template <CommandResultKind Result, class Fetch, class Operation>
TCommandTable::Builder WidgetTextRow(Fetch fetch, Operation operation) {
  return [fetch, operation](const TCommandTargets& targets, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    return MakeArgumentCommand<Result, std::string, TargetOf<Fetch>>(fetch(targets), operation);
  };
}

}  // namespace command_rows
