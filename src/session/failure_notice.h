// A failure of work the player waited for (a game's start, a turn, a saved
// game), told where he looks: over the screen on show, with one answer that
// leads back to it, and in the log.
#pragma once

#include <string>

void TellFailureOnScreen(const std::string& text);
