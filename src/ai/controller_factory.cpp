/*
 * Hands out the controllers through the session's interface: a scripted player loads its
 * instructions from the given file before it is returned, a computer player is returned as
 * constructed, and the caller owns either one.
 */
#include "ai/controller_factory.h"

#include <string>

#include "ai/ai_player.h"
#include "ai/scripted_player.h"

namespace {

class TAIControllerFactory : public TPlayerControllerFactory {
 public:
  std::unique_ptr<TPlayerController> MakeScriptedPlayer(const std::string& configFile) override {
    auto player = std::make_unique<TScriptedPlayer>();
    player->LoadInstructions(configFile);
    return player;
  }
  std::unique_ptr<TPlayerController> MakeComputerPlayer() override { return std::make_unique<TAIPlayer>(); }
};

}  // namespace

std::unique_ptr<TPlayerControllerFactory> MakeControllerFactory() { return std::make_unique<TAIControllerFactory>(); }
