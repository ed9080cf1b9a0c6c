#include "screens/commands/screen_rows.h"

#include <memory>
#include <string>

#include "screens/commands/screen_commands.h"
#include "screens/intro_screen.h"
#include "screens/leave_questions.h"
#include "screens/play_screen.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/screen_host.h"
#include "ui/commands/command.h"
#include "ui/commands/command_functors.h"

using screen_commands::ScreenCallback;
using screen_commands::ScreenTextSink;

void AddScreenManagerRows(TCommandRows& rows) {
  rows["SetNextInterface"] = [](const TCommandTargets&, const TCommandArguments& arguments) {
    return std::unique_ptr<TCommand>(MakeScriptArgumentCommand<int32_t, std::string>(
        TScreenManager::Instance(), &TScreenManager::RequestScreen, arguments));
  };
  rows["Back"] = [](const TCommandTargets&, const TCommandArguments&) {
    return MakeCallbackCommand(TScreenManager::Instance(), &TScreenManager::RequestPreviousScreen);
  };
  // The race choice's and the deployment's way out: the question goes over
  // the screen on show, whichever it is.
  rows["LeaveBeforeBattle"] = [](const TCommandTargets&, const TCommandArguments&) {
    return MakeCallbackCommand(TScreenManager::Instance(), [](TScreenManager*) { AskToLeaveBeforeBattle(); });
  };
  // Escape on the designer's form, which asks before a typed name is lost.
  rows["LeaveDesignerForm"] = [](const TCommandTargets&, const TCommandArguments&) {
    return MakeCallbackCommand(TScreenManager::Instance(), [](TScreenManager*) { AskToLeaveDesignerForm(); });
  };
  // Escape on the screens that hand a hot-seat game to the other seat.
  rows["LeaveHandOver"] = [](const TCommandTargets&, const TCommandArguments&) {
    return MakeCallbackCommand(TScreenManager::Instance(), [](TScreenManager*) { AskToLeaveHandOver(); });
  };
}

void AddIntroScreenRows(TCommandRows& rows) {
  rows["QuitGame"] = ScreenCallback<TIntroScreen>("QuitGame", &TIntroScreen::QuitGame);
  rows["AskQuitGame"] = ScreenCallback<TIntroScreen>("AskQuitGame", &TIntroScreen::AskQuitGame);
  rows["SetPlayerName"] = ScreenTextSink<TIntroScreen>("SetPlayerName", &TIntroScreen::SetPlayerName);
  rows["SetPrimaryEmail"] = ScreenTextSink<TIntroScreen>("SetPrimaryEmail", &TIntroScreen::SetPrimaryEmail);
  rows["SetPassword"] = ScreenTextSink<TIntroScreen>("SetPassword", &TIntroScreen::SetPassword);
  rows["ValidateLeaveIntro"] = ScreenCallback<TIntroScreen>("ValidateLeaveIntro", &TIntroScreen::ValidateLeaveIntro);
  rows["SavePlayerInfo"] = ScreenCallback<TIntroScreen>("SavePlayerInfo", &TIntroScreen::SaveAccount);
  rows["IssueChallenge"] = ScreenCallback<TIntroScreen>("IssueChallenge", &TIntroScreen::IssueChallenge);
  rows["BountyScreen"] = ScreenCallback<TIntroScreen>("BountyScreen", &TIntroScreen::BountyScreen);
}

void AddTutorialMenuRows(TCommandRows& rows) {
  // The campaign menu's way out, which needs no menu: any screen may hold
  // it, and the tutorial's screens all lead back this way.
  rows["QuitTutorial"] = [](const TCommandTargets&, const TCommandArguments&) {
    return MakeCallbackCommand(TGame::Instance(), [](TGame*) { TPlayScreen::QuitTutorial(); });
  };
}
