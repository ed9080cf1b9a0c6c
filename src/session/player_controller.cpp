/*
 * Holds the one factory of the program and passes requests for controllers on to it. The factory
 * has to be installed first: until then, both makers return null, which their caller must check
 * for.
 */
#include "session/player_controller.h"

#include <utility>

#include "app/log.h"

namespace {

// A static inside the function is made at the first call, whatever the order in which source files
// are initialised.
std::unique_ptr<TPlayerControllerFactory>& FactoryCell() {
  static std::unique_ptr<TPlayerControllerFactory> factory;
  return factory;
}

}  // namespace

void InstallPlayerControllerFactory(std::unique_ptr<TPlayerControllerFactory> factory) {
  // The move destroys the factory installed before, so pointers to it must not be kept.
  FactoryCell() = std::move(factory);
}

TPlayerControllerFactory* GetPlayerControllerFactory() { return FactoryCell().get(); }

namespace {

// The installed factory; null, logged with what side 1 goes without, when
// there is none.
TPlayerControllerFactory* FactoryFor(const std::string& controller) {
  TPlayerControllerFactory* factory = GetPlayerControllerFactory();
  if (factory == nullptr) WriteLog("No player controllers are installed: side 1 has no " + controller + ".\n");
  return factory;
}

}  // namespace

std::unique_ptr<TPlayerController> MakeScriptedPlayer(const std::string& configFile) {
  TPlayerControllerFactory* factory = FactoryFor("scripted player");
  return factory != nullptr ? factory->MakeScriptedPlayer(configFile) : nullptr;
}

std::unique_ptr<TPlayerController> MakeComputerPlayer() {
  TPlayerControllerFactory* factory = FactoryFor("computer player");
  return factory != nullptr ? factory->MakeComputerPlayer() : nullptr;
}
