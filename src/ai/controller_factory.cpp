#include "ai/controller_factory.h"

#include <string>

#include "ai/scripted_player.h"

namespace {

class TAIControllerFactory : public TPlayerControllerFactory {
 public:
  std::unique_ptr<TPlayerController> MakeScriptedPlayer(const std::string& configFile) override {
    auto player = std::make_unique<TScriptedPlayer>();
    player->LoadInstructions(configFile);
    return player;
  }
};

}  // namespace

std::unique_ptr<TPlayerControllerFactory> MakeControllerFactory() { return std::make_unique<TAIControllerFactory>(); }
