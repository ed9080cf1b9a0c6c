// Every name the game's command interpreter knows, in the order it tries
// them: the built-in commands with the structural words "Null" and
// "Composite" at their places. The order is part of the scripts' meaning
// (the first equal name wins), so it is written here once and every table
// of the game is built by walking it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

const std::vector<std::string>& GameCommandNames();

// The index of the name in that order (from 0); -1 for a name not in it.
int GameCommandIndex(const std::string& name);
