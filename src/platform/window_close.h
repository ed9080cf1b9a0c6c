// What a close request of the window says of who asked for it.
#pragma once

#include <cstdint>

namespace platform {

// WM_CLOSE's wParam: 0 when the player closes the window (its close button,
// the window manager's close); this when no player asks, and none can be
// asked (a termination signal, the frame limit of a scripted run).
constexpr uintptr_t CLOSE_UNATTENDED = 1;

}  // namespace platform
