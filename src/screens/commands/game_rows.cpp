// Rows bound to the game object, its current mode and the record of the
// current game.
//
// A mode or a record is looked up when the command is built, but a mode
// switch deletes the mode (and its sessions and records) while the screen
// that holds the command may still run it before the screens switch. Those
// commands therefore act only while what they were built on is still the
// game's current mode or record; otherwise they do nothing and answer
// false, 0 or the empty text.
#include <cstdint>
#include <string>

#include "screens/commands/command_rows.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/map_designer_mode.h"
#include "session/tutorial_mode.h"
#include "sim/game_record.h"

namespace {

using namespace command_rows;

TGame* Game(const TCommandTargets&) { return TGame::Instance(); }

// What a mode or record command is bound to: the game, with the mode or
// record of the moment.
struct TBound {
  TGameMode* mode = nullptr;
  uint64_t modeSerial = 0;
  TGameRecord* record = nullptr;
};

bool IsCurrent(TGame* game, const TBound& bound) {
  return bound.mode != nullptr && game->GetModeSerial() == bound.modeSerial &&
         (bound.record == nullptr || game->GetGameRecord() == bound.record);
}

TBound BoundMode() {
  TGame* game = TGame::Instance();
  return TBound{game->GetCurrentMode(), game->GetModeSerial(), nullptr};
}

TBound BoundRecord() {
  TBound bound = BoundMode();
  bound.record = TGame::Instance()->GetGameRecord();
  if (bound.record == nullptr) bound.mode = nullptr;
  return bound;
}

// A builder whose command runs the mode's operation while that mode is current.
template <class Operation>
TCommandTable::Builder ModeCallbackRow(Operation operation) {
  return [operation](const TCommandTargets&, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    const TBound bound = BoundMode();
    auto call = [bound, operation](TGame* game) {
      if (IsCurrent(game, bound)) operation(*bound.mode);
    };
    return MakeCallbackCommand(TGame::Instance(), call);
  };
}

// The designer mode's rows: the operation runs while the mode the command
// was built in is current and is the designer; otherwise the command does
// nothing and answers 0 or the empty text.
template <class Operation>
auto DesignerCall(Operation operation) {
  const TBound bound = BoundMode();
  return [bound, operation](TGame* game, const auto&... argument) {
    auto* designer = IsCurrent(game, bound) ? dynamic_cast<TMapDesignerMode*>(bound.mode) : nullptr;
    using Result = decltype(operation(*designer, argument...));
    if constexpr (std::is_void_v<Result>) {
      if (designer != nullptr) operation(*designer, argument...);
    } else {
      return designer != nullptr ? operation(*designer, argument...) : Result{};
    }
  };
}

template <class Operation>
TCommandTable::Builder DesignerCallbackRow(Operation operation) {
  return [operation](const TCommandTargets&, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    return MakeCallbackCommand(TGame::Instance(), DesignerCall(operation));
  };
}

// The text comes from the start screen's edit box; 0 is answered.
template <class Operation>
TCommandTable::Builder DesignerTextRow(Operation operation) {
  return [operation](const TCommandTargets&, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    auto store = [operation](TMapDesignerMode& designer, const std::string& text) {
      operation(designer, text);
      return int32_t{0};
    };
    return MakeArgumentCommand<int32_t, std::string>(TGame::Instance(), DesignerCall(store));
  };
}

template <class Operation>
TCommandTable::Builder DesignerResultRow(Operation operation) {
  return [operation](const TCommandTargets&, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    return MakeResultCommand<std::string>(TGame::Instance(), DesignerCall(operation));
  };
}

// Record rows: the operation takes the record (and the argument).
template <CommandResultKind Result, class Operation>
TCommandTable::Builder RecordResultRow(Operation operation) {
  return [operation](const TCommandTargets&, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    const TBound bound = BoundRecord();
    auto call = [bound, operation](TGame* game) -> Result {
      return IsCurrent(game, bound) ? Result(operation(*bound.record)) : Result{};
    };
    return MakeResultCommand<Result>(TGame::Instance(), call);
  };
}

template <CommandResultKind Result, CommandArgumentKind Argument, class Operation>
auto RecordCall(Operation operation) {
  const TBound bound = BoundRecord();
  return [bound, operation](TGame* game, const Argument& argument) -> Result {
    return IsCurrent(game, bound) ? Result(operation(*bound.record, argument)) : Result{};
  };
}

template <CommandResultKind Result, CommandArgumentKind Argument, class Operation>
TCommandTable::Builder RecordArgumentRow(Operation operation) {
  return [operation](const TCommandTargets&, const TCommandArguments& arguments) -> std::unique_ptr<TCommand> {
    return MakeScriptArgumentCommand<Result, Argument>(TGame::Instance(), RecordCall<Result, Argument>(operation),
                                                       arguments);
  };
}

template <class Operation>
TCommandTable::Builder RecordWidgetTextRow(Operation operation) {
  return [operation](const TCommandTargets&, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    return MakeArgumentCommand<int32_t, std::string>(TGame::Instance(), RecordCall<int32_t, std::string>(operation));
  };
}

// Setters answer 0.
template <class Value>
auto Setter(void (TGameRecord::*set)(Value)) {
  return [set](TGameRecord& record, const std::remove_cvref_t<Value>& value) {
    (record.*set)(value);
    return int32_t{0};
  };
}

template <class Value, class Answer>
auto Getter(Answer (TGameRecord::*get)(Value) const) {
  return [get](TGameRecord& record, const std::remove_cvref_t<Value>& value) { return (record.*get)(value); };
}

template <class Answer>
auto Reader(Answer (TGameRecord::*read)() const) {
  return [read](TGameRecord& record) { return (record.*read)(); };
}

void AddAccountRows(TCommandRows& rows) {
  // The account is the game object's, so these also serve screens made
  // while no battle is shown.
  rows["GetPlayerName"] = ResultRow<std::string>(Game, &TGame::GetPlayerName);
  rows["GetPrimaryEmail"] = ResultRow<std::string>(Game, &TGame::GetPrimaryEmail);
  rows["GetPassword"] = ResultRow<std::string>(Game, &TGame::GetPassword);
}

void AddModeSwitchRows(TCommandRows& rows) {
  rows["RebuildGamesScreen"] = CallbackRow(Game, &TGame::RebuildGamesScreen);
  rows["StartMapDesigner"] = CallbackRow(Game, &TGame::StartMapDesigner);
  rows["ExitDesigner"] = CallbackRow(Game, &TGame::ExitDesigner);
  rows["HotseatGame"] = CallbackRow(Game, &TGame::HotseatGame);
  rows["InitialScreen"] = CallbackRow(Game, &TGame::InitialScreen);
  rows["PlayMenu"] = CallbackRow(Game, &TGame::PlayMenu);
  rows["TutorialMenu"] = CallbackRow(Game, &TGame::TutorialMenu);
  rows["CanPlay"] = ResultRow<bool>(Game, &TGame::CanPlay);
  rows["PlayText"] = ResultRow<std::string>(Game, &TGame::PlayText);
}

void AddOutsideRows(TCommandRows& rows) {
  rows["FreeChallenge"] = CallbackRow(Game, &TGame::FreeChallenge);
  rows["SendFree"] = CallbackRow(Game, &TGame::SendFree);
  rows["SaveFree"] = CallbackRow(Game, &TGame::SaveFree);
  rows["Website"] = CallbackRow(Game, &TGame::Website);
  rows["WebInterface"] = CallbackRow(Game, &TGame::WebInterface);
}

}  // namespace

void AddGameRows(TCommandRows& rows) {
  AddAccountRows(rows);
  AddModeSwitchRows(rows);
  AddOutsideRows(rows);
}

void AddGameModeRows(TCommandRows& rows) {
  rows["ProcessScenarioConfig"] = ModeCallbackRow([](TGameMode& mode) { mode.ProcessScenarioConfig(); });
  rows["ExitScenario"] = ModeCallbackRow([](TGameMode& mode) { mode.ExitScenario(); });
  // The tutorial menu's buttons: the tutorial of the number, in the tutorial
  // mode only.
  rows["Tutorial"] = [](const TCommandTargets&, const TCommandArguments& arguments) -> std::unique_ptr<TCommand> {
    const TBound bound = BoundMode();
    auto call = [bound](TGame* game, const int32_t& tutorial) -> int32_t {
      auto* mode = dynamic_cast<TTutorialMode*>(bound.mode);
      if (mode != nullptr && IsCurrent(game, bound)) mode->StartTutorial(tutorial);
      return 0;
    };
    return MakeScriptArgumentCommand<int32_t, int32_t>(TGame::Instance(), call, arguments);
  };
  using D = TMapDesignerMode;
  rows["SaveMap"] = DesignerCallbackRow([](D& designer) { designer.SaveFromScreen(); });
  rows["LeaveDesigner"] = DesignerCallbackRow([](D& designer) { designer.LeaveFromScreen(false); });
  rows["AskLeaveDesigner"] = DesignerCallbackRow([](D& designer) { designer.LeaveFromScreen(true); });
  rows["CreateMap"] = DesignerCallbackRow([](D& designer) { designer.OpenTypedMap(); });
  rows["SetDesignerName"] = DesignerTextRow([](D& designer, const std::string& text) { designer.SetDesignerName(text); });
  rows["SetTerrainType"] = DesignerTextRow([](D& designer, const std::string& text) { designer.SetTerrainType(text); });
  rows["GetTerrainType"] = DesignerResultRow([](D& designer) { return designer.GetTerrainType(); });
  rows["SetXDimension"] = DesignerTextRow([](D& designer, const std::string& text) { designer.SetXDimension(text); });
  rows["GetXDimension"] = DesignerResultRow([](D& designer) { return designer.GetXDimension(); });
  rows["SetYDimension"] = DesignerTextRow([](D& designer, const std::string& text) { designer.SetYDimension(text); });
  rows["GetYDimension"] = DesignerResultRow([](D& designer) { return designer.GetYDimension(); });
}

void AddGameRecordRows(TCommandRows& rows) {
  // Two names set the map: the scenario screen's and the start screen's.
  rows["SetMapName"] = RecordWidgetTextRow(Setter(&TGameRecord::SetMapName));
  rows["SetScenarioMapName"] = RecordWidgetTextRow(Setter(&TGameRecord::SetMapName));
  rows["GetScenarioMapName"] = RecordResultRow<std::string>(Reader(&TGameRecord::GetScenarioMapName));
  rows["SetScenarioType"] = RecordArgumentRow<int32_t, std::string>(Setter(&TGameRecord::SetScenarioType));
  rows["GetScenarioType"] = RecordArgumentRow<bool, std::string>(Getter(&TGameRecord::GetScenarioType));
  rows["SetFP"] = RecordArgumentRow<int32_t, int32_t>(Setter(&TGameRecord::SetFP));
  rows["GetFP"] = RecordArgumentRow<bool, int32_t>(Getter(&TGameRecord::GetFP));
  rows["SetMaxCost"] = RecordArgumentRow<int32_t, int32_t>(Setter(&TGameRecord::SetMaxCost));
  rows["GetMaxCost"] = RecordArgumentRow<bool, int32_t>(Getter(&TGameRecord::GetMaxCost));
  rows["SetTurns"] = RecordArgumentRow<int32_t, int32_t>(Setter(&TGameRecord::SetTurns));
  rows["GetTurns"] = RecordArgumentRow<bool, int32_t>(Getter(&TGameRecord::GetTurns));
  rows["SetClock"] = RecordArgumentRow<int32_t, int32_t>(Setter(&TGameRecord::SetClock));
  rows["GetClock"] = RecordArgumentRow<bool, int32_t>(Getter(&TGameRecord::GetClock));
  rows["ScenarioTypeText"] = RecordResultRow<std::string>(Reader(&TGameRecord::ScenarioTypeText));
  rows["InitialForceText"] = RecordResultRow<std::string>(Reader(&TGameRecord::InitialForceText));
  rows["MaxFPsPerUnitText"] = RecordResultRow<std::string>(Reader(&TGameRecord::MaxFPsPerUnitText));
  rows["TurnLimitText"] = RecordResultRow<std::string>(Reader(&TGameRecord::TurnLimitText));
  rows["TimeLimitText"] = RecordResultRow<std::string>(Reader(&TGameRecord::TimeLimitText));
  rows["GetBasicMap"] = RecordArgumentRow<bool, std::string>(
      [](TGameRecord& record, const std::string& map) { return record.GetBasicMap(map); });
  rows["SetBasicMap"] = RecordArgumentRow<int32_t, std::string>(Setter(&TGameRecord::SetBasicMap));
}
