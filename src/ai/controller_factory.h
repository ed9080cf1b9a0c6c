// The controllers of side 1 as the game modes know them: the factory behind
// the session's player controller interface. The program's entry installs
// it.
#pragma once

#include <memory>

#include "session/player_controller.h"

std::unique_ptr<TPlayerControllerFactory> MakeControllerFactory();
