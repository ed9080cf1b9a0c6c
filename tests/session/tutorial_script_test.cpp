// The tutorial's directions as read from its script file, and the battles of
// the four tutorials.
#include "session/tutorial_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config_parser.h"

namespace {

using Lines = std::vector<std::string>;

// One script text and the directions expected from it; `what` only labels the case in a failure's
// trace.
struct TDirectionsCase {
  const char* what;
  std::string text;
  Lines lines;
};

// The whole list is compared, so order and count matter as well as the text. Trimming touches only
// the ends of a line: "\tDelay | 2\r" gives "Delay | 2", with the spaces around its bar kept for
// SplitFields to deal with. A missing section, an empty one and a header without its closing
// bracket all give an empty list.
TEST(TutorialScriptTest, TheDirectionsAreTheTrimmedLinesOfTheirSection) {
  const TDirectionsCase cases[] = {
      {"plain", "# a script\n[Directions]\nStartGame\nExit\n", {"StartGame", "Exit"}},
      {"blanks, tabs and CR around lines; blank lines dropped",
       "# a script\r\n[Directions]\r\n\r\n  \tStartGame  \r\n\r\n\tDelay | 2\r\n", {"StartGame", "Delay | 2"}},
      {"the next section ends them", "# a script\n[Directions]\nStartGame\n[Instructions]\nChoose|2\n",
       {"StartGame"}},
      {"after another section", "# a script\n[Instructions]\nEndTurn\n[Directions]\nExit\n", {"Exit"}},
      {"no such section", "# a script\n[Instructions]\nEndTurn\n", {}},
      {"an empty section", "# a script\n[Directions]\n", {}},
      {"no text at all", "", {}},
      {"a section never closed", "# a script\n[Directions\nStartGame\n", {}},
  };
  for (const TDirectionsCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tutorial_script::ReadDirections(c.text), c.lines);
  }
}

TEST(TutorialScriptTest, ALineSplitsIntoTrimmedFieldsAtTheBars) {
  // Only the bar separates fields, so the comma in "10, 20" leaves a map place as one field.
  EXPECT_EQ(tutorial_script::SplitFields("Condition | Order |Movement| 10, 20"),
            (Lines{"Condition", "Order", "Movement", "10, 20"}));
  EXPECT_EQ(tutorial_script::SplitFields("Exit"), (Lines{"Exit"}));
  // A bar with nothing after it adds no empty field at the end.
  EXPECT_EQ(tutorial_script::SplitFields("Highlight|"), (Lines{"Highlight"}));
}

// What differs from one tutorial to the next; the settings shared by all four stand in the table
// inside the test.
struct TSetupCase {
  int32_t tutorial;
  const char* map;
  int32_t forcePoints1;
  int32_t forcePoints2;
  const char* nameReference;
};

TEST(TutorialScriptTest, EachTutorialFightsItsOwnBattle) {
  const TSetupCase cases[] = {
      {1, "TutorialMaps/Tutorial1", 3, 4, "@86"},
      {2, "TutorialMaps/Tutorial2", 3, 7, "@88"},
      {3, "TutorialMaps/Tutorial3", 4, 7, "@90"},
      {4, "TutorialMaps/Tutorial4", 20, 26, "@270"},
  };
  for (const TSetupCase& c : cases) {
    SCOPED_TRACE(c.tutorial);
    EXPECT_EQ(tutorial_script::ScenarioNameReference(c.tutorial), c.nameReference);
    const std::string text = tutorial_script::SetupText(c.tutorial, "First Steps");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It pins the order of the header and the first keys, which the lookups by key below
    // would not notice.
    EXPECT_EQ(text.rfind("[GameStart]\nscenario = WipeOut\nmap = ", 0), 0u) << text;
    TConfigParser setup(text);
    // The reads below depend on the selected section, so the test stops here if it is absent.
    ASSERT_TRUE(setup.SelectSection("GameStart"));
    const struct {
      const char* key;
      std::string value;
    } values[] = {{"scenario", "WipeOut"},
                  {"map", c.map},
                  {"player1", "Marines"},
                  {"player2", "Machina"},
                  {"forcePoints1", std::to_string(c.forcePoints1)},
                  {"forcePoints2", std::to_string(c.forcePoints2)},
                  {"maxFPPerUnit1", "4"},
                  {"maxFPPerUnit2", "4"},
                  {"turnLimit", "30"},
                  {"scenarioName", "First Steps"}};
    for (const auto& value : values) {
      // Fresh for each key, so a failed read cannot pass on the value of the key before.
      std::string read;
      EXPECT_TRUE(setup.GetString(value.key, read)) << value.key;
      EXPECT_EQ(read, value.value) << value.key;
    }
  }
}

TEST(TutorialScriptTest, ANumberOfNoTutorialHasNoBattle) {
  // The numbers just outside 1 to 4 on either side, and a negative one.
  for (const int32_t number : {0, 5, -1}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(tutorial_script::SetupText(number, "x"), "");
    EXPECT_EQ(tutorial_script::ScenarioNameReference(number), "");
  }
}

TEST(TutorialScriptTest, FilesAndLanguageSectionsAreNamedByTheNumber) {
  EXPECT_EQ(tutorial_script::ScriptFileName(3), "Configs\\tutorial3.cfg");
  EXPECT_EQ(tutorial_script::LanguageSection(2), "Tutorial2");
}

// A note's lines placed from the screen's bottom: every height moves by the
// shift and is counted from the bottom; widths and the rest stay.
TEST(TutorialScriptTest, ANotesLinesArePlacedFromTheBottomByTheirExtent) {
  const Lines note = {
      "Dialogue Panel | CentrePosX = -236, CentrePosY = -176 | CentrePosX = 236, CentrePosY = -104 | ResizeBox",
      "Box Text | CentrePosX = -220, CentrePosY = -162 | Text = @19 | Style = ^2 | CentrePosX = 220, CentrePosY = -112",
      "End"};
  float top = 0.0f;
  float bottom = 0.0f;
  // The extent runs over every line of the note: of the heights -176, -104, -162 and -112 it takes
  // the least and the greatest. "End" has no such key and is passed over.
  ASSERT_TRUE(tutorial_script::Extent(note, "CentrePosY", top, bottom));
  EXPECT_EQ(top, -176.0f);
  EXPECT_EQ(bottom, -104.0f);
  float left = 0.0f;
  float right = 0.0f;
  ASSERT_TRUE(tutorial_script::Extent(note, "CentrePosX", left, right));
  EXPECT_EQ(left, -236.0f);
  EXPECT_EQ(right, 236.0f);
  // With the key on no line there is no extent, and the result says so.
  EXPECT_FALSE(tutorial_script::Extent({"End"}, "CentrePosY", top, bottom));
  // The shift is added and the key renamed: CentrePosY = -176 becomes RelPosY = -196, since -176 -
  // 20 = -196.
  const Lines low = tutorial_script::PlacedFromEdge(note, -20.0f);
  EXPECT_EQ(low, (Lines{
      "Dialogue Panel | CentrePosX = -236, RelPosY = -196 | CentrePosX = 236, RelPosY = -124 | ResizeBox",
      "Box Text | CentrePosX = -220, RelPosY = -182 | Text = @19 | Style = ^2 | CentrePosX = 220, RelPosY = -132",
      "End"}));
  // Raised to stand 60 below the top of the screen.
  const Lines high = tutorial_script::PlacedFromEdge(note, 236.0f);
  // The shift is the wanted top less the note's own: 60 - (-176) = 236. The bottom follows to -104
  // + 236 = 132, so the panel stays 72 high.
  EXPECT_EQ(high, (Lines{
      "Dialogue Panel | CentrePosX = -236, RelPosY = 60 | CentrePosX = 236, RelPosY = 132 | ResizeBox",
      "Box Text | CentrePosX = -220, RelPosY = 74 | Text = @19 | Style = ^2 | CentrePosX = 220, RelPosY = 124",
      "End"}));
  // Moved to the left side of the screen, and placed high as well: each
  // across its own key.
  const Lines aside = tutorial_script::MovedAcross(high, -268.0f);
  // Unlike the heights, the widths keep their key: -236 - 268 = -504 and 236 - 268 = -32, still
  // 472 apart. The RelPosY values pass through unchanged.
  EXPECT_EQ(aside, (Lines{
      "Dialogue Panel | CentrePosX = -504, RelPosY = 60 | CentrePosX = -32, RelPosY = 132 | ResizeBox",
      "Box Text | CentrePosX = -488, RelPosY = 74 | Text = @19 | Style = ^2 | CentrePosX = -48, RelPosY = 124",
      "End"}));
}

}  // namespace
