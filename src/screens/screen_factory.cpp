// The one place that names every screen class.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "screens/bounty_screen.h"
#include "screens/choose_race_screen.h"
#include "screens/deployment_screen.h"
#include "screens/game_over_screen.h"
#include "screens/game_screen.h"
#include "screens/intro_screen.h"
#include "screens/language_selection_screen.h"
#include "screens/map_designer_screen.h"
#include "screens/play_screen.h"
#include "screens/scenario_screen.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "screens/send_screens.h"
#include "screens/settings_screen.h"
#include "screens/start_screen.h"
#include "screens/tutorial_menu_screen.h"
#include "screens/unit_information_screen.h"

namespace {

using Maker = std::function<std::unique_ptr<TScreen>(const std::string& name)>;

// Ties a screen name to the function that makes its class.
struct TScreenClass {
  const char* name;
  // Null: the class is not in this build yet and the name gives a plain
  // screen of its section.
  Maker make;
};

// Drops the requested name, so the class must give its base the screen name itself, as
// TScenarioScreen does with kScreenName. That name has to match the row's: the manager's history
// stores GetScreenName and passes it back here when the player returns.
template <class Screen>
Maker Fixed() {
  return [](const std::string&) -> std::unique_ptr<TScreen> { return std::make_unique<Screen>(); };
}

// Hands the requested name to the constructor, which lets one class serve several sections, as the
// four information rows do.
template <class Screen>
Maker Named() {
  return [](const std::string& name) -> std::unique_ptr<TScreen> { return std::make_unique<Screen>(name); };
}

// In the order the names are compared.
const std::array<TScreenClass, 19>& ScreenClasses() {
  // The count is part of the type and must follow the rows. Set too high, it would leave entries
  // with a null name, which Create must not compare with a string.
  static const std::array<TScreenClass, 19> classes = {{
      {"Choose Race Screen", Fixed<TChooseRaceScreen>()},
      {"Deployment Screen", Fixed<TDeploymentScreen>()},
      {"Game Screen", Fixed<TGameScreen>()},
      {"Intro Screen", Fixed<TIntroScreen>()},
      {"Map Designer", Fixed<TMapDesignerScreen>()},
      {"Send Screen", Fixed<TSendScreen>()},
      {"Send Orders Screen", Fixed<TSendOrdersScreen>()},
      {"Start Screen", Fixed<TStartScreen>()},
      {"Marines Information", Named<TUnitInformationScreen>()},
      {"Spawn Information", Named<TUnitInformationScreen>()},
      {"Machina Information", Named<TUnitInformationScreen>()},
      {"Greys Information", Named<TUnitInformationScreen>()},
      {"Language Selection", Fixed<TLanguageSelectionScreen>()},
      {"Play", Fixed<TPlayScreen>()},
      {"Tutorial Menu", Fixed<TTutorialMenuScreen>()},
      {"Bounty Screen", Fixed<TBountyScreen>()},
      {"Settings Screen", Fixed<TSettingsScreen>()},
      {"Scenario Screen", Fixed<TScenarioScreen>()},
      {"Game Over Screen", Fixed<TGameOverScreen>()},
  }};
  return classes;
}

}  // namespace

// Takes the first row whose name matches exactly, case included; a name without a row falls
// through to the base factory's plain TScreen.
std::unique_ptr<TScreen> TGameScreenFactory::Create(const std::string& screenName) {
  for (const TScreenClass& screenClass : ScreenClasses()) {
    if (screenName == screenClass.name) {
      // Calling an empty std::function would throw, so such a row leaves the loop for the plain
      // screen instead.
      if (screenClass.make) return screenClass.make(screenName);
      break;
    }
  }
  return TScreenFactory::Create(screenName);
}
