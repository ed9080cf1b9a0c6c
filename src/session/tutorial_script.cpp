/*
 * Turns a tutorial's number or config text into the strings a lesson runs on, and rewrites
 * positions inside screen element lines. The battle setup comes either from a fixed table indexed
 * by tutorial number or from the config text's own section, and both routes produce the same kind
 * of section with the scenario name as its last line. The position functions share one scanner
 * that finds each number after a key, so measuring and moving agree on what counts as a position.
 * Nothing is kept between calls.
 */
#include "session/tutorial_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/config_parser.h"
#include "app/text_utils.h"

namespace tutorial_script {

namespace {

// The battle of each tutorial: the map and both sides' force points.
struct TBattleSetup {
  const char* map;
  int32_t forcePoints1;
  int32_t forcePoints2;
  const char* scenarioName;
};

// Indexed by tutorial number less kFirstTutorial, so the order matters and each number up to
// kLastTutorial needs a row: tutorial 4 reads index 3, with 20 and 26 force points.
constexpr TBattleSetup kBattles[] = {
    {"TutorialMaps/Tutorial1", 3, 4, "@86"},
    {"TutorialMaps/Tutorial2", 3, 7, "@88"},
    {"TutorialMaps/Tutorial3", 4, 7, "@90"},
    {"TutorialMaps/Tutorial4", 20, 26, "@270"},
};

const TBattleSetup* BattleOf(int32_t tutorial) {
  if (tutorial < kFirstTutorial || tutorial > kLastTutorial) return nullptr;
  return &kBattles[tutorial - kFirstTutorial];
}

}  // namespace

std::string ScriptFileName(int32_t tutorial) { return "Configs\\tutorial" + IntToString(tutorial) + ".cfg"; }

// A missing section and an empty one both give an empty list, so a caller can't tell them apart.
std::vector<std::string> ReadDirections(const std::string& configText) {
  TConfigParser parser(configText);
  if (!parser.SelectSection(kDirectionsSection)) return {};
  return SplitString(parser.GetSectionBody(), "\n");
}

std::vector<std::string> SplitFields(const std::string& line) { return SplitString(line, "|"); }

std::string SetupText(int32_t tutorial, const std::string& scenarioName) {
  const TBattleSetup* battle = BattleOf(tutorial);
  if (battle == nullptr) return std::string();
  std::string text = "[GameStart]\n";
  text += "scenario = WipeOut\n";
  text += std::string("map = ") + battle->map + "\n";
  text += "player1 = Marines\n";
  text += "player2 = Machina\n";
  text += "forcePoints1 = " + IntToString(battle->forcePoints1) + "\n";
  text += "forcePoints2 = " + IntToString(battle->forcePoints2) + "\n";
  text += "maxFPPerUnit1 = 4\n";
  text += "maxFPPerUnit2 = 4\n";
  text += "turnLimit = 30\n";
  text += "scenarioName =" + scenarioName;
  return text;
}

// The section header is written again here in front of the body, so the result has the shape
// SetupText gives.
std::string SetupTextOf(const std::string& configText, const std::string& scenarioName) {
  TConfigParser parser(configText);
  if (!parser.SelectSection(kGameStartSection)) return std::string();
  return std::string("[") + kGameStartSection + "]\n" + parser.GetSectionBody() + "\nscenarioName =" + scenarioName;
}

std::string ScenarioNameReference(int32_t tutorial) {
  const TBattleSetup* battle = BattleOf(tutorial);
  return battle != nullptr ? battle->scenarioName : std::string();
}

std::string LanguageSection(int32_t tutorial) { return "Tutorial" + IntToString(tutorial); }

namespace {

constexpr const char* kMiddleKey = "CentrePosY";
constexpr const char* kEdgeKey = "RelPosY";
constexpr const char* kAcrossKey = "CentrePosX";

// Each "key = number" of the line, by where it stands.
struct TPlace {
  // Offset of the key's first character; end is one past the number's last, so [key, end) is the
  // stretch Rekeyed replaces.
  std::size_t key;
  std::size_t end;
  float y;
};

// Places come out left to right and never overlap, which Rekeyed's copying relies on. A key not
// followed by "=" and a number is passed over.
std::vector<TPlace> Places(const std::string& line, const std::string& key) {
  std::vector<TPlace> places;
  for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + key.size())) {
    std::size_t pos = at + key.size();
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    // One optional sign, then digits and dots. The cast matters because isdigit is undefined for
    // negative char values.
    std::size_t end = pos;
    if (end < line.size() && (line[end] == '-' || line[end] == '+')) ++end;
    while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) != 0 || line[end] == '.')) ++end;
    if (end == pos) continue;
    places.push_back({at, end, static_cast<float>(StringToFloat(line.substr(pos, end - pos)))});
  }
  return places;
}

// Each "key = value" of the lines as "newKey = value + shift".
std::vector<std::string> Rekeyed(const std::vector<std::string>& lines, const char* key, const char* newKey,
                                 float shift) {
  std::vector<std::string> placed;
  placed.reserve(lines.size());
  for (const std::string& line : lines) {
    std::string moved;
    std::size_t from = 0;
    for (const TPlace& place : Places(line, key)) {
      moved += line.substr(from, place.key - from);
      // Rounds to a whole number, halves away from zero: "CentrePosY = -40.5" with shift 100
      // becomes "RelPosY = 60" (59.5 rounded).
      moved += std::string(newKey) + " = " + IntToString(static_cast<int64_t>(std::lround(place.y + shift)));
      from = place.end;
    }
    placed.push_back(moved + line.substr(from));
  }
  return placed;
}

}  // namespace

// The first match sets both bounds, so their incoming values don't matter; without a match they
// are left untouched.
bool Extent(const std::vector<std::string>& lines, const std::string& key, float& least, float& greatest) {
  bool found = false;
  for (const std::string& line : lines) {
    for (const TPlace& place : Places(line, key)) {
      least = found ? std::min(least, place.y) : place.y;
      greatest = found ? std::max(greatest, place.y) : place.y;
      found = true;
    }
  }
  return found;
}

std::vector<std::string> PlacedFromEdge(const std::vector<std::string>& lines, float shift) {
  return Rekeyed(lines, kMiddleKey, kEdgeKey, shift);
}

// The key keeps its name, so repeated calls add up their shifts, whereas a second PlacedFromEdge
// finds no key left to change.
std::vector<std::string> MovedAcross(const std::vector<std::string>& lines, float shift) {
  return Rekeyed(lines, kAcrossKey, kAcrossKey, shift);
}

}  // namespace tutorial_script
