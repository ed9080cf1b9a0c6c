#include "session/player_controller.h"

#include <utility>

#include "app/log.h"

namespace {

std::unique_ptr<TPlayerControllerFactory>& FactoryCell() {
  static std::unique_ptr<TPlayerControllerFactory> factory;
  return factory;
}

}  // namespace

void InstallPlayerControllerFactory(std::unique_ptr<TPlayerControllerFactory> factory) {
  FactoryCell() = std::move(factory);
}

TPlayerControllerFactory* GetPlayerControllerFactory() { return FactoryCell().get(); }

std::unique_ptr<TPlayerController> MakeScriptedPlayer(const std::string& configFile) {
  TPlayerControllerFactory* factory = GetPlayerControllerFactory();
  if (factory == nullptr) {
    WriteLog("No player controllers are installed: side 1 has no scripted player.\n");
    return nullptr;
  }
  return factory->MakeScriptedPlayer(configFile);
}
