// Every shipped mission opens with a briefing of its goal: the first of its
// directions is a dialogue of the deployment turn, written in both shipped
// languages, and the player meets it on the deployment screen of a level
// started as the campaign menu starts it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/text_utils.h"
#include "program/mission_runner.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "mission_folder_test.h"
#include "program_window.h"
#include "ui/box_text.h"
#include "ui/widget.h"

namespace {

namespace fs = std::filesystem;

struct TMission {
  int32_t campaign;
  int32_t scenario;
};

std::ostream& operator<<(std::ostream& out, const TMission& m) {
  return out << "campaign " << m.campaign << " scenario " << m.scenario;
}

const TMission kShippedMissions[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5},
                                     {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}};

std::string ReadData(const std::string& relative) {
  std::ifstream in(fs::path(DVX_DATA_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ScenarioFile(const TMission& m) {
  return "SinglePlayer/Campaign" + std::to_string(m.campaign) + "/Scenario" + std::to_string(m.scenario) +
         "/scenario" + std::to_string(m.scenario) + ".cfg";
}

// The first line of the mission's "[Directions]", trimmed.
std::string FirstDirection(const TMission& m) {
  const std::string text = ReadData(ScenarioFile(m));
  const std::size_t section = text.find("[Directions]");
  if (section == std::string::npos) return std::string();
  for (const std::string& line : SplitString(text.substr(section + 12), "\n")) {
    const std::string trimmed = TrimText(line);
    if (!trimmed.empty()) return trimmed;
  }
  return std::string();
}

// The "@n" of a dialogue line's "Text = @n" field.
std::string TextId(const std::string& line) {
  const std::size_t at = line.find("Text = @");
  if (at == std::string::npos) return std::string();
  const std::size_t start = at + 8;
  std::size_t end = start;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  return line.substr(start, end - start);
}

// The entry "[id]" of a language's single-player texts: the lines up to the
// next entry, trimmed.
std::string LanguageText(const std::string& language, const std::string& id) {
  const std::string text = ReadData("Languages/" + language + "/SinglePlayer_" + language + ".cfg");
  const std::size_t entry = text.find("\n[" + id + "]\n");
  if (id.empty() || entry == std::string::npos) return std::string();
  const std::size_t start = entry + id.size() + 4;
  const std::size_t next = text.find("\n[", start);
  return TrimText(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
}

using program_window::CurrentScreenName;
using program_window::ShownElement;

// The boxed message of the open dialogue; empty when none is open.
std::string BriefingShown() {
  auto* dialogue = dynamic_cast<TNode*>(ShownElement("StandardDialogueID"));
  if (dialogue == nullptr) return std::string();
  for (std::size_t i = 0; i < dialogue->ChildCount(); ++i) {
    if (auto* box = dynamic_cast<TBoxText*>(dialogue->ChildAt(i))) return box->GetText();
  }
  return std::string();
}

TEST(MissionBriefingTextTest, EveryMissionsFirstDirectionIsABriefingInBothLanguages) {
  for (const TMission& mission : kShippedMissions) {
    const std::string line = FirstDirection(mission);
    EXPECT_TRUE(line.rfind("Dialogue Text |", 0) == 0) << mission << ": " << line;
    EXPECT_NE(line.find("| turn = 1"), std::string::npos) << mission << ": " << line;
    const std::string id = TextId(line);
    ASSERT_FALSE(id.empty()) << mission << ": " << line;
    for (const char* language : {"ENG", "DEU"}) {
      // A briefing says where to land and what to destroy: more than a title.
      EXPECT_GT(LanguageText(language, id).size(), 80U) << mission << " in " << language << ": @" << id;
    }
  }
}

class MissionBriefingTest : public MissionFolderTest, public ::testing::WithParamInterface<TMission> {};

TEST_P(MissionBriefingTest, TheDeploymentScreenOpensOnTheBriefing) {
  const TMission& mission = GetParam();
  TMissionSetup setup;
  setup.scenarioFolder =
      "SinglePlayer\\Campaign" + std::to_string(mission.campaign) + "\\Scenario" + std::to_string(mission.scenario);
  TMissionRunner runner(setup);
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  for (int32_t frame = 0; frame < 20 && BriefingShown().empty(); ++frame) runner.ProgramFrame();
  EXPECT_EQ(CurrentScreenName(), "Deployment Screen");
  const std::string expected = LanguageText("ENG", TextId(FirstDirection(mission)));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(TrimText(BriefingShown()), expected);
}

INSTANTIATE_TEST_SUITE_P(ShippedMissions, MissionBriefingTest, ::testing::ValuesIn(kShippedMissions));

// The first mission a newcomer meets, told in the player's words.
TEST_F(MissionFolderTest, TheFirstMissionsBriefingNamesItsGoal) {
  TMissionRunner runner(TMissionSetup{});
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  for (int32_t frame = 0; frame < 20 && BriefingShown().empty(); ++frame) runner.ProgramFrame();
  const std::string shown = BriefingShown();
  EXPECT_EQ(shown.rfind("The machines hold the Foundry.", 0), 0U) << shown;
  EXPECT_NE(shown.find("destroy every machine"), std::string::npos) << shown;
}

}  // namespace
