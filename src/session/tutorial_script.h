// The text side of a tutorial: its directions, read from the section
// "Directions" of the tutorial's script file, and the battle each of the
// four tutorials is fought on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tutorial_script {

constexpr int32_t kFirstTutorial = 1;
constexpr int32_t kLastTutorial = 4;
constexpr const char* kDirectionsSection = "Directions";
constexpr const char* kGameStartSection = "GameStart";

// "Configs\tutorial" + the number + ".cfg".
std::string ScriptFileName(int32_t tutorial);

// The lines of the section "Directions" of the config text, each trimmed;
// blank lines are dropped. None without the section.
std::vector<std::string> ReadDirections(const std::string& configText);

// The fields of a direction line, split at "|" and trimmed; field 0 is the
// command.
std::vector<std::string> SplitFields(const std::string& line);

// The "[GameStart]" text of the tutorial's battle with the scenario's
// display name; empty for a number that is no tutorial's.
std::string SetupText(int32_t tutorial, const std::string& scenarioName);

// The "[GameStart]" section of the script file's config text with the
// scenario's display name, when the file sets its tutorial's battle itself;
// empty when it has no such section.
std::string SetupTextOf(const std::string& configText, const std::string& scenarioName);

// The reference of the tutorial's scenario name in the language section
// "Interface"; empty for a number that is no tutorial's.
std::string ScenarioNameReference(int32_t tutorial);

// "Tutorial" + the number: the language section of the tutorial's texts.
std::string LanguageSection(int32_t tutorial);

// The least and greatest value of the key ("CentrePosX" or "CentrePosY")
// over the element lines (a note's box is the extent of its lines); false
// when no line has the key.
bool Extent(const std::vector<std::string>& lines, const std::string& key, float& least, float& greatest);
// The element lines placed from an edge of the screen instead of its
// middle: each "CentrePosY = y" becomes "RelPosY = y + shift", measured
// from the bottom where that is below 0 and from the top where it is
// above; the rest of each line stays as it is.
std::vector<std::string> PlacedFromEdge(const std::vector<std::string>& lines, float shift);
// The element lines moved across the screen: each "CentrePosX = x" becomes
// "CentrePosX = x + shift"; the rest of each line stays as it is.
std::vector<std::string> MovedAcross(const std::vector<std::string>& lines, float shift);

}  // namespace tutorial_script
