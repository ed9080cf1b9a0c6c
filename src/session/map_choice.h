// The maps a local game may be played on: every map of the map folder, the
// shipped ones and those made in the designer alike, so that a map saved in
// the designer can be chosen on the set-up screen and drawn at random.
#pragma once

#include <string>
#include <vector>

// The names (without ".map") of the map files of the folder, sorted without
// regard to case; maps whose names hold "tutorial" are the lessons' own and
// are left out. Empty when the folder is missing.
std::vector<std::string> PlayableMaps(const std::string& folder);

// A map's name as the folder spells its file (the maps' own case, whatever
// case a set-up named it in), so that every map shows alike; a name the
// folder does not hold is shown as it is, trimmed.
std::string ShownMapName(const std::string& folder, const std::string& name);
