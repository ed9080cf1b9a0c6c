// The screens as the game modes and sessions know them: the screen manager
// behind the session's screen host interface. The program's entry installs
// it.
#pragma once

#include <memory>

#include "session/screen_host.h"

std::unique_ptr<TScreenHost> MakeScreenManagerHost();
