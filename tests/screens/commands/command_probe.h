// Builds a command from one script line with the game's own table and
// interpreter, and tells what kind of command came out: a callback, a bound
// result or a bound argument command, and the kind of its result (found by
// which getter writes its out-parameter).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "screens/commands/game_command_table.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"

namespace command_probe {

enum class TKind { kNull, kCallback, kResult, kArgument };
enum class TValue { kNone, kBool, kInt, kText };

inline std::unique_ptr<TCommand> Build(const std::string& line, TBattleSession* session = nullptr) {
  TGameCommandInterpreter interpreter(GetGameCommandTable(), nullptr, session, "# probe\n[Probe]\n" + line + "\n");
  return interpreter.Run("Probe");
}

inline TKind KindOf(TCommand& command) {
  if (command.IsNull()) return TKind::kNull;
  if (command.AsArgumentCommand() != nullptr) return TKind::kArgument;
  if (command.AsResultCommand() != nullptr) return TKind::kResult;
  return TKind::kCallback;
}

// The one getter that writes: two different starting values come back
// equal only from the getter of the command's own kind.
inline TValue ResultKindOf(TCommand& command) {
  TResultCommand* result = command.AsResultCommand();
  if (result == nullptr) return TValue::kNone;
  bool falseStart = false;
  bool trueStart = true;
  result->GetResult(falseStart);
  result->GetResult(trueStart);
  if (falseStart == trueStart) return TValue::kBool;
  int32_t one = 1;
  int32_t two = 2;
  result->GetResult(one);
  result->GetResult(two);
  if (one == two) return TValue::kInt;
  std::string a = "a";
  std::string b = "b";
  result->GetResult(a);
  result->GetResult(b);
  if (a == b) return TValue::kText;
  return TValue::kNone;
}

inline bool BoolOf(TCommand& command) {
  bool value = false;
  if (TResultCommand* result = command.AsResultCommand()) result->GetResult(value);
  return value;
}
inline int32_t IntOf(TCommand& command) {
  int32_t value = -12345;
  if (TResultCommand* result = command.AsResultCommand()) result->GetResult(value);
  return value;
}
inline std::string TextOf(TCommand& command) {
  std::string value = "<none>";
  if (TResultCommand* result = command.AsResultCommand()) result->GetResult(value);
  return value;
}

// Hands the command the text a widget would, then runs it.
inline void RunWithText(TCommand& command, const std::string& text) {
  if (TArgumentCommand* argument = command.AsArgumentCommand()) argument->SetArgument(text);
  command.Execute();
}

inline const char* Name(TKind kind) {
  switch (kind) {
    case TKind::kNull: return "null";
    case TKind::kCallback: return "callback";
    case TKind::kResult: return "result";
    case TKind::kArgument: return "argument";
  }
  return "?";
}
inline const char* Name(TValue value) {
  switch (value) {
    case TValue::kNone: return "none";
    case TValue::kBool: return "bool";
    case TValue::kInt: return "int";
    case TValue::kText: return "text";
  }
  return "?";
}

}  // namespace command_probe
