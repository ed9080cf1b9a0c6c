/*
 * Fills the command table with builders keyed by script name. No screen or session is bound here:
 * a builder runs later, when a command is made for given targets and arguments. The game screen's
 * rows first test the owning screen's class, then bind one TGameScreen operation to it, or yield a
 * null command when the test fails. The battle panel's rows skip that test: they take the session
 * from the targets and work out a text from its clock, record, units and orders.
 */
#include "screens/commands/game_screen_rows.h"

#include <memory>
#include <string>

#include "app/text_utils.h"
#include "screens/commands/screen_commands.h"
#include "screens/game_screen.h"
#include "screens/rounds_text.h"
#include "session/battle_session.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "ui/commands/command.h"
#include "ui/commands/command_functors.h"
#include "units/combatant_list.h"
#include "units/order_list.h"

namespace {

using namespace command_rows;

// A failed class test is logged under commandName before null comes back, so callers only have to
// check the pointer.
TGameScreen* GameScreenOf(const TCommandTargets& targets, const std::string& commandName) {
  return screen_commands::ScreenOfClass<TGameScreen>(targets, commandName);
}

template <class Operation>
TCommandTable::Builder Callback(const std::string& name, Operation operation) {
  return screen_commands::ScreenCallback<TGameScreen>(name, operation);
}

// For yes-or-no operations without an argument: the result is fixed to bool and the script line's
// arguments are ignored, so a getter that needs a word goes through WithArgument instead.
template <class Operation>
TCommandTable::Builder Query(const std::string& name, Operation operation) {
  // The builder outlives this call, so name and operation are captured by value; the name is
  // needed again for the log line if the class test fails.
  return [name, operation](const TCommandTargets& targets, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    TGameScreen* screen = GameScreenOf(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    return MakeResultCommand<bool>(screen, operation);
  };
}

// The argument comes from the script line.
template <CommandResultKind Result, CommandArgumentKind Argument, class Operation>
TCommandTable::Builder WithArgument(const std::string& name, Operation operation) {
  return [name, operation](const TCommandTargets& targets,
                           const TCommandArguments& arguments) -> std::unique_ptr<TCommand> {
    TGameScreen* screen = GameScreenOf(targets, name);
    if (screen == nullptr) return std::make_unique<TNullCommand>();
    // Callers spell out Result and Argument, since neither can be deduced from the parameters.
    return MakeScriptArgumentCommand<Result, Argument>(screen, operation, arguments);
  };
}

template <class Operation>
TCommandTable::Builder Word(const std::string& name, Operation operation) {
  return WithArgument<int32_t, std::string>(name, operation);
}

TBattleSession* Session(const TCommandTargets& targets) { return targets.session; }

// The clock's turn "/" the turns of the game.
std::string TurnText(TBattleSession* session) {
  // Turn 3 of a game limited to 20 turns gives "3/20".
  return IntToString(session->GetTurnClock().GetTurn()) + "/" +
         IntToString(session->GetGameRecord().GetTurnLimit());
}

std::string TimeText(TBattleSession* session) { return FloatToString(session->GetTurnClock().GetTime(), 1); }

// Empty without a selected unit. Orders planned past the turn's end are
// cut there: their time is shown as a warning.
std::string EstimatedTime(TBattleSession* session) {
  const TCombatantList& units = session->GetCombatantList();
  // Leaves before the selected id is used to look up a plan.
  if (units.GetSelected() == nullptr) return std::string();
  const float planned = session->GetOrderList().PlannedTime(units.GetSelectedId());
  const std::string figure = FloatToString(planned, 1);
  // The unrounded time is compared, and strictly: with a turn length of 10, a plan of 10 stays
  // plain, while 10.04 is marked although it reads "10.0".
  return planned > session->GetTurnClock().GetTurnLength() ? AsWarning(figure) : figure;
}

}  // namespace

// Each name is given twice, as the table key and as the name for the log; keep the two equal, or a
// failed class test reports the wrong command.
void AddGameScreenRows(TCommandRows& rows) {
  rows["SetCombatReaction"] = Word("SetCombatReaction", &TGameScreen::SetCombatReaction);
  rows["SetSightingReaction"] = Word("SetSightingReaction", &TGameScreen::SetSightingReaction);
  rows["FirstTurn"] = Callback("FirstTurn", &TGameScreen::FirstTurn);
  rows["LastTurn"] = Callback("LastTurn", &TGameScreen::LastTurn);
  rows["AdjustTurn"] = WithArgument<int32_t, int32_t>("AdjustTurn", &TGameScreen::AdjustTurn);
  rows["NoPlayBack"] = Query("NoPlayBack", &TGameScreen::NoPlayBack);
  // Bound to the same operation as "NoPlayBack", so a change to that method alters both answers.
  rows["NoLastTurnBack"] = Query("NoLastTurnBack", &TGameScreen::NoPlayBack);
  rows["NoTurnBack"] = Query("NoTurnBack", &TGameScreen::NoTurnBack);
  rows["SetResults"] = Callback("SetResults", &TGameScreen::SetResults);
  rows["SetOrders"] = Callback("SetOrders", &TGameScreen::SetOrders);
  rows["SetTestOrders"] = Callback("SetTestOrders", &TGameScreen::SetTestOrders);
  rows["SendOrders"] = Callback("SendOrders", &TGameScreen::SendOrders);
  rows["Hold"] = Callback("Hold", &TGameScreen::Hold);
  rows["GameMenu"] = Callback("GameMenu", &TGameScreen::GameMenu);
  rows["Undo"] = Callback("Undo", &TGameScreen::Undo);
  rows["GetResults"] = Query("GetResults", &TGameScreen::GetResults);
  rows["GetOrders"] = Query("GetOrders", &TGameScreen::GetOrders);
  rows["GetTestOrders"] = Query("GetTestOrders", &TGameScreen::GetTestOrders);
  rows["SetPaused"] = Callback("SetPaused", &TGameScreen::SetPaused);
  rows["GetPaused"] = Query("GetPaused", &TGameScreen::GetPaused);
  rows["SetPlay"] = Callback("SetPlay", &TGameScreen::SetPlay);
  rows["GetPlay"] = Query("GetPlay", &TGameScreen::GetPlay);
  rows["SetHalfPlay"] = Callback("SetHalfPlay", &TGameScreen::SetHalfPlay);
  rows["GetHalfPlay"] = Query("GetHalfPlay", &TGameScreen::GetHalfPlay);
  rows["SetQuarterPlay"] = Callback("SetQuarterPlay", &TGameScreen::SetQuarterPlay);
  rows["GetQuarterPlay"] = Query("GetQuarterPlay", &TGameScreen::GetQuarterPlay);
  rows["SetFireMode"] = Word("SetFireMode", &TGameScreen::SetFireMode);
  // Unlike the other getters here it needs a word from the script line, hence WithArgument with a
  // bool result rather than Query.
  rows["GetFireMode"] = WithArgument<bool, std::string>("GetFireMode", &TGameScreen::GetFireMode);
  rows["CommitSuicide"] = Callback("CommitSuicide", &TGameScreen::CommitSuicide);
  rows["LayEgg"] = Callback("LayEgg", &TGameScreen::LayEgg);
  rows["Eat"] = Callback("Eat", &TGameScreen::Eat);
  rows["ToggleVisionChecking"] = Callback("ToggleVisionChecking", &TGameScreen::ToggleVisionChecking);
  rows["Shield"] = Word("Shield", &TGameScreen::Shield);
  rows["CanTurnWarpOn"] = Query("CanTurnWarpOn", &TGameScreen::CanTurnWarpOn);
  rows["CanTurnWarpOff"] = Query("CanTurnWarpOff", &TGameScreen::CanTurnWarpOff);
  rows["WarpMode"] = Word("WarpMode", &TGameScreen::WarpMode);
}

void AddBattlePanelRows(TCommandRows& rows) {
  rows["TurnText"] = ResultRow<std::string>(Session, TurnText);
  rows["TimeText"] = ResultRow<std::string>(Session, TimeText);
  rows["EstimatedTime"] = ResultRow<std::string>(Session, EstimatedTime);
}
