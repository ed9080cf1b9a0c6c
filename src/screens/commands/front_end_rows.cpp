/*
 * Adds the rows of the start screen, the unit information pages and the turn requester. The first
 * two groups bind members of a screen class through the shared screen helpers. The third takes its
 * target from the game object, so its commands do not depend on which screen holds them.
 */
#include "screens/commands/front_end_rows.h"

#include <cstdint>
#include <string>

#include "screens/commands/screen_commands.h"
#include "screens/start_screen.h"
#include "screens/unit_information_screen.h"
#include "session/game.h"
#include "session/turn_requester.h"

using namespace screen_commands;

void AddStartScreenRows(TCommandRows& rows) {
  using S = TStartScreen;
  rows["CancelStart"] = ScreenCallback<S>("CancelStart", &S::CancelStart);
  rows["StartGame"] = ScreenCallback<S>("StartGame", &S::StartGame);
  // The template arguments are the screen, the result and the argument. The setter takes a number;
  // its getter also takes one and answers a bool about it, rather than returning the current
  // number. The opponent, game type and unit information pairs follow the same pattern.
  rows["SetAddress"] = ScreenArgument<S, int32_t, int32_t>("SetAddress", &S::SetAddress);
  rows["GetAddress"] = ScreenArgument<S, bool, int32_t>("GetAddress", &S::GetAddress);
  rows["SetOpponent"] = ScreenArgument<S, int32_t, int32_t>("SetOpponent", &S::SetOpponent);
  rows["GetOpponent"] = ScreenArgument<S, bool, int32_t>("GetOpponent", &S::GetOpponent);
  rows["SetGameType"] = ScreenArgument<S, int32_t, int32_t>("SetGameType", &S::SetGameType);
  rows["GetGameType"] = ScreenArgument<S, bool, int32_t>("GetGameType", &S::GetGameType);
  rows["SetOpponentEmail"] = ScreenTextSink<S>("SetOpponentEmail", &S::SetOpponentEmail);
  rows["SetOpponentName"] = ScreenTextSink<S>("SetOpponentName", &S::SetOpponentName);
  rows["GetOpponentEmail"] = ScreenResult<S, std::string>("GetOpponentEmail", &S::GetOpponentEmail);
  rows["GetOpponentName"] = ScreenResult<S, std::string>("GetOpponentName", &S::GetOpponentName);
}

void AddUnitInformationRows(TCommandRows& rows) {
  using S = TUnitInformationScreen;
  rows["SetUnitInfo"] = ScreenArgument<S, int32_t, int32_t>("SetUnitInfo", &S::SetUnitInfo);
  rows["GetUnitInfo"] = ScreenArgument<S, bool, int32_t>("GetUnitInfo", &S::GetUnitInfo);
}

void AddTurnRequesterRows(TCommandRows& rows) {
  using T = TTurnRequester;
  // This runs when a command is built, not when the rows are added, so the requester is the one
  // the game object gives at that moment.
  auto requester = [](const TCommandTargets&) { return TGame::Instance()->GetTurnRequester(); };
  using command_rows::CallbackRow;
  // The id is the text of the widget that runs the command, not an argument on the script line.
  rows["SetGameID"] = command_rows::WidgetTextRow<int32_t>(requester, &T::SetGameID);
  // Script name and method differ here, so a search for one does not find the other.
  rows["DoResend"] = CallbackRow(requester, &T::SendGameRequest);
  rows["RequestLastTurn"] = CallbackRow(requester, &T::RequestLastTurn);
  rows["RequestAllTurns"] = CallbackRow(requester, &T::RequestAllTurns);
  rows["SaveLastTurnRequest"] = CallbackRow(requester, &T::SaveLastTurnRequest);
  rows["SaveAllTurnsRequest"] = CallbackRow(requester, &T::SaveAllTurnsRequest);
}
