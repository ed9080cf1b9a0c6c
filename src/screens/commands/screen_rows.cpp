#include "screens/commands/screen_rows.h"

#include <memory>
#include <string>

#include "app/log.h"
#include "screens/intro_screen.h"
#include "screens/language_selection_screen.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/screen_host.h"
#include "ui/commands/command.h"
#include "ui/commands/command_functors.h"

namespace {

// The owning screen when it is of the class; else null, told in the log.
template <class Screen>
Screen* ScreenOfClass(const TCommandTargets& targets, const std::string& commandName) {
  if (targets.screen != nullptr && targets.screen->GetTypeName() == Screen::kTypeName) {
    return static_cast<Screen*>(targets.screen);
  }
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


}  // namespace

void AddScreenManagerRows(TCommandRows& rows) {
  rows["SetNextInterface"] = [](const TCommandTargets&, const TCommandArguments& arguments) {
    return std::unique_ptr<TCommand>(MakeScriptArgumentCommand<int32_t, std::string>(
        TScreenManager::Instance(), &TScreenManager::RequestScreen, arguments));
  };
  rows["Back"] = [](const TCommandTargets&, const TCommandArguments&) {
    return MakeCallbackCommand(TScreenManager::Instance(), &TScreenManager::RequestPreviousScreen);
  };
}

void AddIntroScreenRows(TCommandRows& rows) {
  rows["QuitGame"] = ScreenCallback<TIntroScreen>("QuitGame", &TIntroScreen::QuitGame);
  rows["SetPlayerName"] = ScreenTextSink<TIntroScreen>("SetPlayerName", &TIntroScreen::SetPlayerName);
  rows["SetPrimaryEmail"] = ScreenTextSink<TIntroScreen>("SetPrimaryEmail", &TIntroScreen::SetPrimaryEmail);
  rows["SetPassword"] = ScreenTextSink<TIntroScreen>("SetPassword", &TIntroScreen::SetPassword);
  rows["ValidateLeaveIntro"] = ScreenCallback<TIntroScreen>("ValidateLeaveIntro", &TIntroScreen::ValidateLeaveIntro);
  rows["SavePlayerInfo"] = ScreenCallback<TIntroScreen>("SavePlayerInfo", &TIntroScreen::SavePlayerInfo);
  rows["IssueChallenge"] = ScreenCallback<TIntroScreen>("IssueChallenge", &TIntroScreen::IssueChallenge);
  rows["BountyScreen"] = ScreenCallback<TIntroScreen>("BountyScreen", &TIntroScreen::BountyScreen);
}

void AddTutorialMenuRows(TCommandRows& rows) {
  // Any screen may hold it: the tutorial's screens all lead back this way.
  rows["QuitTutorial"] = [](const TCommandTargets&, const TCommandArguments&) {
    return MakeCallbackCommand(TGame::Instance(), &TGame::ReturnToFrontEnd);
  };
}

void AddLanguageSelectionRows(TCommandRows& rows) {
  rows["ConfirmSelection"] =
      ScreenCallback<TLanguageSelectionScreen>("ConfirmSelection", &TLanguageSelectionScreen::ConfirmSelection);
}
