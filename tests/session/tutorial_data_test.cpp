// The four shipped tutorials as data: each script line is a command the
// tutorial mode knows with the fields it reads, every dialogue line builds an
// element, every text named exists in English and German, every element,
// unit type and order named exists, the scripted opponent's phase lines fit
// its race, its landing ground and its force points, and every file of each
// tutorial's map loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ai/node_graph.h"
#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/bounding_box.h"
#include "session/tutorial_script.h"
#include "sim/scenario.h"
#include "ui/commands/command_interpreter.h"
#include "ui/interface_loader.h"
#include "ui/widget.h"
#include "units/order_factory.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData(DVX_DATA_DIR);
constexpr int32_t kTutorials = 4;
// The screens the tutorial's directions run on.
const char* const kTutorialScreens[] = {"Tutorial Menu", "Choose Race Screen", "Deployment Screen", "Game Screen"};
// The element every dialogue of the directions is closed with.
constexpr const char* kDialogueButton = "Dialogue";
// The race keys of the race screen, '1' to '4'.
const char* const kRaces[] = {"marn", "mech", "grey", "spwn"};
// The least force points that keep a deployment from being sent (the
// cheapest of the first five unit types).
constexpr int32_t kSendLimit = 6;

std::string ReadData(const fs::path& relative) {
  TTextBuffer text;
  EXPECT_TRUE(text.Load((kData / relative).string())) << relative;
  return text.Text();
}

std::string ScriptText(int32_t n) { return ReadData(fs::path("Configs") / ("tutorial" + std::to_string(n) + ".cfg")); }

// A section's lines as the mode and the scripted player read them: split at
// line ends, trimmed, blank lines dropped; each line cut at "|", trimmed.
std::vector<std::vector<std::string>> SectionLines(const std::string& text, const std::string& section) {
  TConfigParser parser(text);
  std::vector<std::vector<std::string>> lines;
  if (!parser.SelectSection(section)) return lines;
  for (const std::string& line : SplitString(parser.GetSectionBody(), "\n")) {
    std::vector<std::string> fields;
    for (const std::string& field : SplitString(line, "|")) fields.push_back(TrimText(field));
    lines.push_back(fields);
  }
  return lines;
}

std::vector<std::string> RawLines(const std::string& text, const std::string& section) {
  TConfigParser parser(text);
  if (!parser.SelectSection(section)) return {};
  return SplitString(parser.GetSectionBody(), "\n");
}

bool IsNumber(const std::string& text) {
  static const std::regex number("-?[0-9]+(\\.[0-9]+)?");
  return std::regex_match(text, number);
}

// "x,y" or "x,y,z" of decimal numbers.
bool IsPoint(const std::string& text) {
  const std::vector<std::string> parts = SplitString(text, ",");
  if (parts.size() < 2 || parts.size() > 3) return false;
  for (const std::string& part : parts) {
    if (!IsNumber(part)) return false;
  }
  return true;
}

// The element names ("ID = ...") of the tutorial's screens.
std::set<std::string> TutorialElementNames() {
  const std::string text = ReadData("Configs/Interface.cfg");
  std::set<std::string> names;
  for (const char* screen : kTutorialScreens) {
    TConfigParser parser(text);
    EXPECT_TRUE(parser.SelectSection(screen)) << screen;
    for (const std::string& line : SplitString(parser.GetSectionBody(), "\n")) {
      const std::string id = TInterfaceLoader::ReadId(SplitString(line, "|"));
      if (!id.empty()) names.insert(id);
    }
  }
  return names;
}

class TutorialData {
 public:
  TutorialData()
      : gameData_(ReadData("Configs/Drannoc Data.cfg"), "city", ReadData("Configs/cityData.cfg"),
                  ReadData("Configs/Weapons.cfg")) {}
  const TGameData& Game() const { return gameData_; }

  // The n-th unit type of the race in the table's order, as the deployment
  // screen's slot keys choose it.
  const TUnitType* Slot(const std::string& race, int32_t slot) const {
    int32_t seen = 0;
    for (int32_t i = 0; i < gameData_.GetUnitTypeCount(); ++i) {
      const TUnitType* type = gameData_.GetUnitType(i);
      if (type == nullptr || type->GetRace() != race) continue;
      if (seen++ == slot) return type;
    }
    return nullptr;
  }

 private:
  TGameData gameData_;
};

// The tutorial's battle as its "[GameStart]" section sets it up.
std::unique_ptr<TScenario> BattleSetUp(int32_t n) {
  TConfigParser parser(ScriptText(n));
  EXPECT_TRUE(parser.SelectSection("GameStart")) << n;
  return TScenario::ParseGameStart(parser);
}

std::string MapFile(int32_t n, const std::string& extension) {
  return (kData / "TutorialMaps" / ("Tutorial" + std::to_string(n) + extension)).string();
}

std::vector<std::unique_ptr<TAreaList>> DeployAreas(int32_t n) {
  std::vector<std::unique_ptr<TAreaList>> lists;
  TDataStream stream;
  if (!stream.LoadFromFile(MapFile(n, ".ara"))) return lists;
  const auto count = static_cast<int32_t>(stream.ReadInt());
  for (int32_t i = 0; i < count && i < 8 && !stream.HasFailed(); ++i) {
    lists.push_back(std::make_unique<TAreaList>());
    if (!lists.back()->Load(stream)) lists.back()->Clear();
  }
  return lists;
}

bool OnList(const TAreaList& list, const TVector3& point) { return list.FindContaining(point) != nullptr; }

class TutorialDataTest : public ::testing::TestWithParam<int32_t> {
 protected:
  int32_t N() const { return GetParam(); }
};

TEST_P(TutorialDataTest, TheBattleIsAWipeOutOfMarinesAndMachinaOnTheTutorialsOwnMap) {
  const std::unique_ptr<TScenario> scenario = BattleSetUp(N());
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(scenario->TypeName(), "WipeOut");
  EXPECT_EQ(scenario->GetMapName(), "TutorialMaps/Tutorial" + std::to_string(N()));
  EXPECT_EQ(scenario->GetPlayerName(0), "Marines");
  EXPECT_EQ(scenario->GetPlayerName(1), "Machina");
  EXPECT_GT(scenario->GetTurnLimit(), 0);
  // Each side can buy at least one unit of its race.
  TutorialData data;
  for (int32_t player = 0; player < 2; ++player) {
    const char* race = player == 0 ? "marn" : "mech";
    bool affordable = false;
    for (int32_t slot = 0; const TUnitType* type = data.Slot(race, slot); ++slot) {
      const auto cost = static_cast<int32_t>(type->GetCost());
      affordable = affordable || (cost <= scenario->GetForcePoints(player) && cost <= scenario->GetMaxFPPerUnit(player));
    }
    EXPECT_TRUE(affordable) << "player " << player + 1;
  }
}

TEST_P(TutorialDataTest, EveryFileOfTheMapLoads) {
  TutorialData data;
  TMap map(1, 1);
  ASSERT_TRUE(LoadMapFile(MapFile(N(), ".map"), const_cast<TGameData&>(data.Game()), map));
  EXPECT_GT(map.Count(), 0);
  const auto inside = [&map](const TVector3& point) {
    return point.x >= 0.0f && point.y >= 0.0f && point.x <= static_cast<float>(map.GetWidth() - 1) &&
           point.y <= static_cast<float>(map.GetHeight() - 1);
  };

  const std::vector<std::unique_ptr<TAreaList>> deploy = DeployAreas(N());
  ASSERT_EQ(deploy.size(), 2U);
  for (const auto& list : deploy) EXPECT_GT(list->Count(), 0U);

  TDataStream vision;
  ASSERT_TRUE(vision.LoadFromFile(MapFile(N(), ".vsn")));
  TAreaList areas;
  EXPECT_TRUE(areas.Load(vision));
  EXPECT_GT(areas.Count(), 0U);

  // Four kinds of points, each a count and the points' coordinates.
  TDataStream points;
  ASSERT_TRUE(points.LoadFromFile(MapFile(N(), ".pts")));
  int32_t pointCount = 0;
  for (int32_t kind = 0; kind < 4; ++kind) {
    const auto count = static_cast<int32_t>(points.ReadInt());
    ASSERT_LE(static_cast<std::size_t>(count) * 12, points.Remaining()) << "kind " << kind;
    for (int32_t i = 0; i < count; ++i) {
      TVector3 point;
      point.x = points.ReadFloat();
      point.y = points.ReadFloat();
      point.z = points.ReadFloat();
      EXPECT_TRUE(inside(point)) << point.x << ", " << point.y;
    }
    pointCount += count;
  }
  EXPECT_FALSE(points.HasFailed());
  EXPECT_EQ(points.Remaining(), 0U);
  EXPECT_GT(pointCount, 0);

  TNodeGraph graph;
  ASSERT_TRUE(graph.Load(MapFile(N(), ".nde")));
  ASSERT_GT(graph.NodeCount(), 1);
  for (int32_t i = 0; i < graph.NodeCount(); ++i) {
    EXPECT_TRUE(inside(graph.NodePosition(i))) << "node " << i;
    EXPECT_GT(graph.Node(i)->ConnectionCount(), 0) << "node " << i;
  }
}

// A note that marks a square for an order waits for that order on that
// square, and one that names a reaction waits for that reaction: the
// condition after a map mark names the marked point, and a reaction
// ("Rules") names its value.
TEST_P(TutorialDataTest, AnOrderTheNoteMarksOrNamesIsAskedForAsMarked) {
  const std::vector<std::vector<std::string>> lines = SectionLines(ScriptText(N()), "Directions");
  std::string marked;
  int32_t checked = 0;
  for (const std::vector<std::string>& f : lines) {
    if (f.size() >= 3 && f[0] == "Highlight") marked = f[1] == "Position" ? f[2] : std::string();
    if (f.size() < 3 || f[0] != "Condition" || f[1].rfind("Order", 0) != 0) continue;
    std::string line;
    for (const std::string& field : f) line += (line.empty() ? "" : " | ") + field;
    SCOPED_TRACE(line);
    if (f[2] == "Rules") {
      EXPECT_EQ(f.size(), 4U) << "the reaction the note names is not asked for";
      ++checked;
    }
    const bool placed = f[2] == "Deploy" || f[2] == "Movement" || f[2] == "OpportunityAttack";
    if (!placed || marked.empty()) continue;
    ASSERT_EQ(f.size(), 4U) << "the square the note marks is not asked for";
    EXPECT_EQ(ParseVector3(f[3]).x, ParseVector3(marked).x);
    EXPECT_EQ(ParseVector3(f[3]).y, ParseVector3(marked).y);
    ++checked;
  }
  if (N() < kTutorials) {
    EXPECT_GT(checked, 0) << "the lesson asks for no marked order";
  }
}

// Every directions line: the command, the fields it reads and what they name.
TEST_P(TutorialDataTest, EveryDirectionLineIsACommandWithWhatItNames) {
  const std::set<std::string> elements = TutorialElementNames();
  TutorialData data;
  const std::unique_ptr<TScenario> scenario = BattleSetUp(N());
  ASSERT_NE(scenario, nullptr);
  TMap map(1, 1);
  ASSERT_TRUE(LoadMapFile(MapFile(N(), ".map"), const_cast<TGameData&>(data.Game()), map));

  TInterfaceLoader loader("");
  RegisterWidgetTypes(loader);
  std::vector<std::string> problems;
  loader.SetReporter([&problems](const std::string& line) { problems.push_back(line); });
  TCommandInterpreter interpreter{std::string()};

  const std::vector<std::string> raw = RawLines(ScriptText(N()), "Directions");
  const std::vector<std::vector<std::string>> lines = SectionLines(ScriptText(N()), "Directions");
  ASSERT_EQ(raw.size(), lines.size());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), std::vector<std::string>{"StartGame"});

  std::set<std::string> dialogueElements;
  const auto knownElement = [&](const std::string& name) {
    return elements.count(name) != 0 || dialogueElements.count(name) != 0;
  };
  const auto onMap = [&map](const std::string& text) {
    if (!IsPoint(text)) return false;
    const TVector3 point = ParseVector3(text);
    return point.x >= 0.0f && point.y >= 0.0f && point.x < static_cast<float>(map.GetWidth()) &&
           point.y < static_cast<float>(map.GetHeight());
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string>& f = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + raw[i]);
    const std::string& command = f[0];
    if (command == "Node") {
      // The elements up to "End", each built by the interface loader.
      bool closed = false;
      bool hasButton = false;
      for (++i; i < lines.size(); ++i) {
        problems.clear();
        std::unique_ptr<TWidget> element = loader.CreateElement(raw[i], interpreter);
        if (element == nullptr) {
          closed = lines[i][0] == "End";
          break;
        }
        EXPECT_TRUE(problems.empty()) << raw[i] << ": " << (problems.empty() ? "" : problems.front());
        if (!element->GetName().empty()) dialogueElements.insert(element->GetName());
        hasButton = hasButton || element->GetName() == kDialogueButton;
      }
      EXPECT_TRUE(closed) << "a dialogue ends with \"End\"";
      // A dialogue the player closes is taken away once he has.
      if (hasButton) {
        ASSERT_LT(i + 1, lines.size());
        EXPECT_EQ(lines[i + 1][0], "ButtonText");
      }
    } else if (command == "StartGame" || command == "ClearHighlight" || command == "DisableControls" ||
               command == "EnableControls" || command == "DestroyDialogue" || command == "Exit") {
      EXPECT_EQ(f.size(), 1U);
    } else if (command == "ButtonText") {
      EXPECT_LE(f.size(), 2U);
    } else if (command == "Highlight") {
      ASSERT_EQ(f.size(), 3U);
      if (f[1] == "Position") {
        EXPECT_TRUE(onMap(f[2]));
      } else {
        EXPECT_EQ(f[1], "InterfaceObject");
        EXPECT_TRUE(knownElement(f[2])) << f[2];
      }
    } else if (command == "Disable" || command == "Enable") {
      ASSERT_EQ(f.size(), 2U);
      EXPECT_TRUE(knownElement(f[1])) << f[1];
    } else if (command == "Centre") {
      ASSERT_EQ(f.size(), 2U);
      EXPECT_TRUE(onMap(f[1]));
    } else if (command == "Delay") {
      ASSERT_EQ(f.size(), 2U);
      EXPECT_TRUE(IsNumber(f[1]));
    } else if (command == "Condition") {
      ASSERT_GE(f.size(), 3U);
      if (f[1] == "InterfaceObject") {
        EXPECT_EQ(f.size(), 3U);
        EXPECT_TRUE(knownElement(f[2])) << f[2];
      } else if (f[1] == "Order") {
        EXPECT_TRUE(TOrderFactory::IsKnownOrderName(f[2])) << f[2];
        // An attack on an element matches only with the target's type named.
        if (f[2] == "AttackElement") {
          ASSERT_EQ(f.size(), 4U);
          EXPECT_NE(data.Game().FindUnitType(f[3]), nullptr) << f[3];
        }
        // Attacks on a place match only at that place, which no player hits.
        EXPECT_NE(f[2], "AttackPosition");
      } else if (f[1] == "OrderOnSquare") {
        ASSERT_EQ(f.size(), 4U);
        EXPECT_TRUE(TOrderFactory::IsKnownOrderName(f[2])) << f[2];
        EXPECT_TRUE(onMap(f[3]));
      } else if (f[1] == "OrderInReach") {
        ASSERT_EQ(f.size(), 4U);
        EXPECT_EQ(f[2], "AttackElement");
        EXPECT_NE(data.Game().FindUnitType(f[3]), nullptr) << f[3];
      } else if (f[1] == "Selected") {
        EXPECT_EQ(f.size(), 3U);
        EXPECT_NE(data.Game().FindUnitType(f[2]), nullptr) << f[2];
      } else {
        EXPECT_EQ(f[1], "Time");
        EXPECT_EQ(f.size(), 3U);
        EXPECT_TRUE(IsNumber(f[2]));
      }
    } else {
      ADD_FAILURE() << "no command \"" << command << "\"";
    }
  }
  // The lessons before the last end by going back to the menu; the last
  // one ends with its battle.
  if (N() < kTutorials) {
    EXPECT_EQ(lines.back(), std::vector<std::string>{"Exit"});
  } else {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::vector<std::string>{"Exit"}), 0);
  }
}

TEST_P(TutorialDataTest, EveryTextOfTheDirectionsIsInEnglishAndGerman) {
  const std::string text = ScriptText(N());
  TConfigParser parser(text);
  ASSERT_TRUE(parser.SelectSection("Directions"));
  const std::string body = parser.GetSectionBody();
  static const std::regex reference("@([0-9]+)");
  std::set<int32_t> numbers;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), reference); it != std::sregex_iterator(); ++it) {
    numbers.insert(std::stoi((*it)[1].str()));
  }
  ASSERT_FALSE(numbers.empty());
  for (const char* language : {"ENG", "DEU"}) {
    const std::string section = "Tutorial" + std::to_string(N());
    const TStringTableSection texts(
        (kData / "Languages" / language / (section + "_" + language + ".cfg")).string());
    for (const int32_t number : numbers) {
      const std::string shown = texts.At(number);
      EXPECT_FALSE(shown.empty()) << language << " @" << number;
      EXPECT_NE(shown, kStringTableOutOfRange) << language << " @" << number;
    }
  }
}

// The battle the mode starts is the one of the script file, named.
TEST_P(TutorialDataTest, TheModeStartsTheBattleOfTheScriptFile) {
  const std::string setup = tutorial_script::SetupTextOf(ScriptText(N()), "Lesson");
  TConfigParser parser(setup);
  const std::unique_ptr<TScenario> started = TScenario::ParseGameStart(parser);
  const std::unique_ptr<TScenario> written = BattleSetUp(N());
  ASSERT_NE(started, nullptr);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(started->GetMapName(), written->GetMapName());
  EXPECT_EQ(started->GetTurnLimit(), written->GetTurnLimit());
  for (int32_t player = 0; player < 2; ++player) {
    EXPECT_EQ(started->GetForcePoints(player), written->GetForcePoints(player));
    EXPECT_EQ(started->GetMaxFPPerUnit(player), written->GetMaxFPPerUnit(player));
  }
  EXPECT_NE(setup.find("\nscenarioName =Lesson"), std::string::npos);
}

TEST(TutorialSetupText, AScriptWithoutItsOwnBattleLeavesTheFixedOne) {
  EXPECT_EQ(tutorial_script::SetupTextOf("# a script\n[Directions]\nStartGame\n", "Lesson"), "");
  const std::string own =
      tutorial_script::SetupTextOf("# a script\n[GameStart]\nforcePoints1 = 9\n[Directions]\nExit\n", "Lesson");
  EXPECT_EQ(own, "[GameStart]\nforcePoints1 = 9\nscenarioName =Lesson");
}

// The scenario's name the mode gives each tutorial's battle.
TEST(TutorialDataNames, TheBattlesNamesAreInEnglishAndGerman) {
  for (const char* language : {"ENG", "DEU"}) {
    const TStringTableSection texts(
        (kData / "Languages" / language / (std::string("Interface_") + language + ".cfg")).string());
    for (const int32_t number : {86, 88, 90, 270}) {
      const std::string shown = texts.At(number);
      EXPECT_FALSE(shown.empty()) << language << " @" << number;
      EXPECT_NE(shown, kStringTableOutOfRange) << language << " @" << number;
    }
  }
}

// The opponent's phase lines: a race key, its landings on its own ground
// that spend its force points to the last (only then does it count as
// deployed and play its turns), its turns' moves on the map.
TEST_P(TutorialDataTest, TheOpponentsLinesFitItsRaceGroundAndForcePoints) {
  TutorialData data;
  const std::unique_ptr<TScenario> scenario = BattleSetUp(N());
  ASSERT_NE(scenario, nullptr);
  TMap map(1, 1);
  ASSERT_TRUE(LoadMapFile(MapFile(N(), ".map"), const_cast<TGameData&>(data.Game()), map));
  const std::vector<std::unique_ptr<TAreaList>> deploy = DeployAreas(N());
  ASSERT_EQ(deploy.size(), 2U);

  const std::vector<std::vector<std::string>> lines = SectionLines(ScriptText(N()), "Instructions");
  ASSERT_FALSE(lines.empty());
  std::string race;
  int32_t spent = 0;
  int32_t ends = 0;
  int32_t units = 0;
  for (const std::vector<std::string>& f : lines) {
    SCOPED_TRACE(f[0]);
    const std::string& command = f[0];
    if (command == "Choose") {
      ASSERT_EQ(f.size(), 2U);
      const int32_t key = StringToInt(f[1]);
      ASSERT_GE(key, 1);
      ASSERT_LE(key, 4);
      race = kRaces[key - 1];
    } else if (command == "Deploy") {
      ASSERT_EQ(f.size(), 3U);
      ASSERT_FALSE(race.empty()) << "the race comes first";
      EXPECT_EQ(ends, 0) << "landings belong to the deployment";
      const TUnitType* type = data.Slot(race, StringToInt(f[1]));
      ASSERT_NE(type, nullptr) << "slot " << f[1];
      EXPECT_LE(static_cast<int32_t>(type->GetCost()), scenario->GetMaxFPPerUnit(1)) << type->GetName();
      spent += static_cast<int32_t>(type->GetCost());
      ASSERT_TRUE(IsPoint(f[2]));
      EXPECT_TRUE(OnList(*deploy[1], ParseVector3(f[2]))) << f[2] << " is not on the opponent's ground";
      EXPECT_FALSE(OnList(*deploy[0], ParseVector3(f[2]))) << f[2];
      ++units;
    } else if (command == "Move" || command == "Fire") {
      ASSERT_EQ(f.size(), 3U);
      EXPECT_GT(ends, 0) << "units move once deployed";
      EXPECT_LT(StringToInt(f[1]), units);
      ASSERT_TRUE(IsPoint(f[2]));
      const TVector3 point = ParseVector3(f[2]);
      EXPECT_TRUE(point.x >= 0 && point.y >= 0 && point.x < map.GetWidth() && point.y < map.GetHeight()) << f[2];
    } else if (command == "CombatReaction" || command == "SightingReaction") {
      ASSERT_EQ(f.size(), 3U);
      const std::set<std::string> codes = command == "CombatReaction"
                                              ? std::set<std::string>{"HoldFire", "FireAtWill", "Pursue", "Retreat"}
                                              : std::set<std::string>{"continue", "halt", "retreat"};
      EXPECT_EQ(codes.count(f[2]), 1U) << f[2];
      EXPECT_LT(StringToInt(f[1]), units);
    } else {
      EXPECT_EQ(command, "EndTurn");
      EXPECT_EQ(f.size(), 1U);
      ++ends;
    }
  }
  EXPECT_EQ(race, "mech");
  EXPECT_EQ(spent, scenario->GetForcePoints(1)) << "force points left over keep the opponent from its turns";
  EXPECT_GE(ends, 2);
}

// The player's deployment can be sent only once fewer than six points are
// left: some choice of marines he may buy must get there.
TEST_P(TutorialDataTest, ThePlayersForcePointsCanBeSpentDownToASendableDeployment) {
  TutorialData data;
  const std::unique_ptr<TScenario> scenario = BattleSetUp(N());
  ASSERT_NE(scenario, nullptr);
  const int32_t points = scenario->GetForcePoints(0);
  std::vector<bool> reachable(static_cast<std::size_t>(points) + 1, false);
  reachable[0] = true;
  for (int32_t spent = 0; spent <= points; ++spent) {
    if (!reachable[static_cast<std::size_t>(spent)]) continue;
    for (int32_t slot = 0; const TUnitType* type = data.Slot("marn", slot); ++slot) {
      const auto cost = static_cast<int32_t>(type->GetCost());
      if (cost > 0 && cost <= scenario->GetMaxFPPerUnit(0) && spent + cost <= points) {
        reachable[static_cast<std::size_t>(spent + cost)] = true;
      }
    }
  }
  bool sendable = false;
  for (int32_t spent = 1; spent <= points; ++spent) {
    sendable = sendable || (reachable[static_cast<std::size_t>(spent)] && points - spent < kSendLimit);
  }
  EXPECT_TRUE(sendable);
}

INSTANTIATE_TEST_SUITE_P(Tutorials, TutorialDataTest, ::testing::Range(1, kTutorials + 1));

}  // namespace
