// The level's directions under the single-player mode, over screens that
// stand in for the real ones: dialogue boxes by turn, the player's
// deployments by turn and difficulty, strictly in order, and the lines a
// continued level skips.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/key_map.h"
#include "app/mouse.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "session/player_controller.h"
#include "session/single_player_mode.h"
#include "sim/clock.h"
#include "single_player_screens.h"
#include "support/game_folder_test.h"
#include "units/order_list.h"
#include "world/sides.h"

namespace {

const std::string kBox = "CentrePosX = 100, CentrePosY = 100 | CentrePosX = 300, CentrePosY = 250";

std::string DialogueLine(const std::string& text, int32_t turn) {
  return "Dialogue Text | " + kBox + " | Text = " + text + " | turn = " + std::to_string(turn);
}

std::string DeployLine(const std::string& type, const std::string& levels, int32_t turn) {
  return "Deploy | " + type + " | 4, 17 | level = " + levels + " | turn = " + std::to_string(turn);
}

class SinglePlayerDirectionsTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    TSides::Free();
    GetStringTable()->SetLanguage("ENG");
    auto screens = std::make_unique<TSinglePlayerStandInScreens>();
    screens_ = screens.get();
    InstallScreenHost(std::move(screens));
    mode_ = std::make_unique<TSinglePlayerMode>();
  }
  void TearDown() override {
    mode_.reset();
    InstallScreenHost(nullptr);
    TSides::Free();
    DestroyStringTable();
    GameFolderTest::TearDown();
  }

  void SetTurn(int32_t turn) { mode_->GetCurrentSession().GetTurnClock().SetTurn(turn); }
  void Directions(const std::vector<std::string>& lines) {
    std::string body;
    for (const std::string& line : lines) body += line + "\n";
    mode_->SetDirections(body);
  }
  // The dialogue on show has its button pressed.
  void PressDialogueButton() { screens_->elements[TSinglePlayerMode::kDialogueElement] = true; }

  TSinglePlayerStandInScreens* screens_ = nullptr;
  std::unique_ptr<TSinglePlayerMode> mode_;
};

TEST_F(SinglePlayerDirectionsTest, AKeyedFieldGivesWhatFollowsTheKeyAndItsEquals) {
  struct TCase {
    std::string field;
    std::string key;
    std::string value;
    int32_t number;
  };
  const std::vector<TCase> cases = {
      {"turn = 3", "turn", "3", 3},
      {"turn=  7.9", "turn", "7.9", 7},
      {"turn = -2.5", "turn", "-2.5", -2},
      {"turn =", "turn", "", 0},
      // Only the first "=" goes: a text may hold more.
      {"Text = a = b", "Text", "a = b", 0},
      // Without the key the first "=" still goes.
      {"level = 1,3", "turn", "level  1,3", 0},
      {"CentrePosX = 1e12", "CentrePosX", "1e12", 2147483647},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(TSinglePlayerMode::GetKeyValue(c.field, c.key), c.value);
    EXPECT_EQ(TSinglePlayerMode::GetKeyInteger(c.field, c.key), c.number);
  }
}

// A box from (100, 100) to (300, 250): its text from (120, 120) to
// (280, 190), the button at (200, 210), its caption at (200, 214).
TEST_F(SinglePlayerDirectionsTest, ADialogueBoxIsLaidOutFromItsCorners) {
  const std::vector<std::string> lines = TSinglePlayerMode::DialoguePanelLines(
      {"Dialogue Text", "CentrePosX = 100, CentrePosY = 100", "CentrePosX = 300, CentrePosY = 250", "Text = Hold",
       "turn = 1"});
  const std::vector<std::string> expected = {
      "Dialogue Panel | CentrePosX = 100, CentrePosY = 100 | CentrePosX = 300, CentrePosY = 250 | ResizeBox",
      "Box Text | CentrePosX = 120 , CentrePosY = 120 | Text = Hold | Style = ^1 | Centred = false | "
      "Command0 = Null | CentrePosX = 280 , CentrePosY = 190",
      "Button | CentrePosX = 200 , CentrePosY = 210 | Centred_Button | Null | ID = Dialogue",
      "Text | CentrePosX = 200 , CentrePosY = 214 | Text = @64 | Style = ^3 | Centred = true",
  };
  EXPECT_EQ(lines, expected);
  // The middle is halved toward zero.
  const std::vector<std::string> odd = TSinglePlayerMode::DialoguePanelLines(
      {"Dialogue Text", "CentrePosX = -101, CentrePosY = 0", "CentrePosX = 0, CentrePosY = 50", "Text = x", "turn = 1"});
  ASSERT_EQ(odd.size(), 4U);
  EXPECT_EQ(odd[2], "Button | CentrePosX = -50 , CentrePosY = 10 | Centred_Button | Null | ID = Dialogue");
  // Missing corners make no box.
  EXPECT_TRUE(TSinglePlayerMode::DialoguePanelLines(
                  {"Dialogue Text", "CentrePosX = 100", "CentrePosX = 300, CentrePosY = 250", "Text = x", "turn = 1"})
                  .empty());
  EXPECT_TRUE(TSinglePlayerMode::DialoguePanelLines({"Dialogue Text", kBox}).empty());
}

// A dialogue's text is looked up in the campaigns' texts.
TEST_F(SinglePlayerDirectionsTest, ADialogueTextReferenceIsTranslatedInTheCampaignTexts) {
  folder_.Write("Languages/ENG/SinglePlayer_ENG.cfg", "# texts\n[1]\nThe yard is quiet.\n");
  DestroyStringTable();
  GetStringTable()->SetLanguage("ENG");
  const std::vector<std::string> lines = TSinglePlayerMode::DialoguePanelLines(
      {"Dialogue Text", "CentrePosX = 0, CentrePosY = 0", "CentrePosX = 200, CentrePosY = 150", "Text = @1",
       "turn = 1"});
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_NE(lines[1].find("| Text = The yard is quiet. |"), std::string::npos) << lines[1];
}

// The dialogue of the shown turn opens; the next waits until its button
// is pressed, and a dialogue of a later turn waits for its turn.
TEST_F(SinglePlayerDirectionsTest, DialoguesOpenOneAtATimeAtTheirTurn) {
  Directions({DialogueLine("first", 1), DialogueLine("second", 1), DialogueLine("third", 2)});
  SetTurn(1);
  mode_->DeploymentDialogue();
  ASSERT_EQ(screens_->added.size(), 1U);
  EXPECT_NE(screens_->added[0][1].find("Text = first"), std::string::npos);
  EXPECT_TRUE(screens_->HasElement(TSinglePlayerMode::kDialogueNode));
  EXPECT_EQ(mode_->GetDirectionIndex(), 1U);
  // The box stays until its button is pressed.
  mode_->DeploymentDialogue();
  EXPECT_EQ(screens_->added.size(), 1U);
  PressDialogueButton();
  mode_->DeploymentDialogue();
  ASSERT_EQ(screens_->added.size(), 2U);
  EXPECT_NE(screens_->added[1][1].find("Text = second"), std::string::npos);
  PressDialogueButton();
  mode_->DeploymentDialogue();
  // Turn 2's dialogue waits for turn 2; the pressed box is gone.
  EXPECT_EQ(screens_->added.size(), 2U);
  EXPECT_FALSE(screens_->HasElement(TSinglePlayerMode::kDialogueNode));
  EXPECT_EQ(mode_->GetDirectionIndex(), 2U);
  SetTurn(2);
  mode_->DeploymentDialogue();
  EXPECT_EQ(screens_->added.size(), 3U);
  EXPECT_EQ(mode_->GetDirectionIndex(), 3U);
}

// Dialogues open only for the player at this machine, on the deployment
// and game screens.
TEST_F(SinglePlayerDirectionsTest, DialoguesOpenOnlyOnTheBattleScreensOfThePlayer) {
  struct TCase {
    std::string screen;
    int32_t side;
    bool opens;
  };
  const std::vector<TCase> cases = {
      {"Game Screen", 0, true},   {"Deployment Screen", 0, true}, {"Choose Race Screen", 0, false},
      {"Game Over Screen", 0, false}, {"Game Screen", 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.screen + " side " + std::to_string(c.side));
    Directions({DialogueLine("hello", 0)});
    screens_->added.clear();
    screens_->elements.clear();
    screens_->screen = c.screen;
    TSides::Instance()->SetCurrentSide(c.side);
    mode_->DeploymentDialogue();
    EXPECT_EQ(screens_->added.size(), c.opens ? 1U : 0U);
    EXPECT_EQ(mode_->GetDirectionIndex(), c.opens ? 1U : 0U);
  }
  TSides::Instance()->SetCurrentSide(0);
}

// A dialogue line without its fields is passed over, never read past them.
TEST_F(SinglePlayerDirectionsTest, ADialogueLineWithMissingFieldsIsPassedOver) {
  Directions({"Dialogue Text | CentrePosX = 1, CentrePosY = 2 | turn = 1",
              "Dialogue Text | CentrePosX = 1 | CentrePosX = 300, CentrePosY = 250 | Text = x | turn = 1",
              "Dialogue Text", DialogueLine("whole", 1)});
  SetTurn(1);
  for (int frame = 0; frame < 4; ++frame) mode_->DeploymentDialogue();
  ASSERT_EQ(screens_->added.size(), 1U);
  EXPECT_NE(screens_->added[0][1].find("Text = whole"), std::string::npos);
  EXPECT_EQ(mode_->GetDirectionIndex(), 4U);
  // The same fields handed straight to the box build nothing either.
  mode_->BuildDialoguePanel({"Dialogue Text", "CentrePosX = 1"});
  EXPECT_EQ(screens_->added.size(), 1U);
}

// Another kind of line holds back the dialogues after it.
TEST_F(SinglePlayerDirectionsTest, ALineOfAnotherKindHoldsTheDialoguesAfterIt) {
  Directions({"Music | battle | turn = 1", DialogueLine("held", 1)});
  SetTurn(1);
  mode_->DeploymentDialogue();
  EXPECT_TRUE(screens_->added.empty());
  EXPECT_EQ(mode_->GetDirectionIndex(), 0U);
}

// Over a "Dialogue Text" of turn 0, a "Deploy" of turn 2 and a "Dialogue
// Text" of turn 5, turn 3 skips the first two lines.
TEST_F(SinglePlayerDirectionsTest, SkippingStopsAtTheFirstLineOfALaterTurn) {
  struct TCase {
    int32_t turn;
    uint32_t index;
  };
  const std::vector<std::string> lines = {DialogueLine("a", 0), DeployLine("Grunt", "1", 2), DialogueLine("b", 5)};
  for (const TCase& c : std::vector<TCase>{{3, 2}, {0, 1}, {2, 2}, {5, 3}}) {
    SCOPED_TRACE(c.turn);
    Directions(lines);
    mode_->SkipDirections(c.turn);
    EXPECT_EQ(mode_->GetDirectionIndex(), c.index);
  }
  // Lines of other kinds are passed over, and so are lines without fields.
  Directions({"Music | x | turn = 9", "Deploy | Grunt", DialogueLine("c", 4)});
  mode_->SkipDirections(1);
  EXPECT_EQ(mode_->GetDirectionIndex(), 2U);
}

// The debug switch lets "S" turn the game screen to the orders on the
// computer's turn instead of reaching the screen; elsewhere the key goes
// on to the screens.
TEST_F(SinglePlayerDirectionsTest, TheDebugSendKeyTurnsTheComputersGameScreenToItsOrders) {
  struct TCase {
    bool debug;
    int32_t side;
    std::string screen;
    bool givingOrders;
    bool turned;
  };
  const std::vector<TCase> cases = {
      {true, 1, "Game Screen", false, true},       {true, 1, "Game Screen", true, false},
      {false, 1, "Game Screen", false, false},     {true, 0, "Game Screen", false, false},
      {true, 1, "Deployment Screen", false, false},
  };
  TKeyMap& keys = *GetKeyMap();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.debug) + " side " + std::to_string(c.side) + " " + c.screen);
    mode_->SetDebugMode(c.debug);
    TSides::Instance()->SetCurrentSide(c.side);
    screens_->screen = c.screen;
    screens_->givingOrders = c.givingOrders;
    keys.OnKeyDown('S');
    // The release is published at once, as the window's message does.
    keys.OnKeyUp('S');
    const int turned = screens_->turnedToOrders;
    const int passed = screens_->keyUpdates;
    mode_->OnKeyEvent();
    EXPECT_EQ(screens_->turnedToOrders - turned, c.turned ? 1 : 0);
    EXPECT_EQ(screens_->keyUpdates - passed, c.turned ? 0 : 1);
  }
  TSides::Instance()->SetCurrentSide(0);
}

// The same for a button release over the send button.
TEST_F(SinglePlayerDirectionsTest, TheDebugSendButtonTurnsTheComputersGameScreenToItsOrders) {
  struct TCase {
    std::string underMouse;
    bool right;
    bool turned;
  };
  const std::vector<TCase> cases = {{"SendButton", false, true}, {"SendButton", true, true}, {"MapButton", false, false}};
  mode_->SetDebugMode(true);
  TSides::Instance()->SetCurrentSide(1);
  TMouse& mouse = *GetMouse();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.underMouse);
    screens_->underMouse = c.underMouse;
    if (c.right) {
      mouse.SetRightButton(true);
      mouse.SetRightButton(false);
    } else {
      mouse.SetLeftButton(true);
      mouse.SetLeftButton(false);
    }
    const int turned = screens_->turnedToOrders;
    const int passed = screens_->mouseUpdates;
    mode_->OnMouseEvent();
    EXPECT_EQ(screens_->turnedToOrders - turned, c.turned ? 1 : 0);
    EXPECT_EQ(screens_->mouseUpdates - passed, c.turned ? 0 : 1);
  }
  // A press is no send.
  screens_->underMouse = "SendButton";
  mouse.SetLeftButton(true);
  const int turned = screens_->turnedToOrders;
  mode_->OnMouseEvent();
  mouse.SetLeftButton(false);
  EXPECT_EQ(screens_->turnedToOrders, turned);
  TSides::Instance()->SetCurrentSide(0);
}

// The first line a level played from its start never reaches.
TEST(SinglePlayerDirectionsOrderTest, TheFirstLineHeldBackForEverIsFound) {
  struct TCase {
    std::string name;
    std::vector<std::string> lines;
    int32_t blocked;
  };
  const std::vector<TCase> cases = {
      {"none", {}, -1},
      {"in order", {DialogueLine("a", 1), DeployLine("Grunt", "1", 1), DeployLine("Grunt", "2", 1),
                    DialogueLine("b", 2), DialogueLine("c", 2), DeployLine("Grunt", "1", 4)}, -1},
      // The Part's example: a deployment of turn 1 behind a dialogue of turn 2.
      {"passed turn", {DialogueLine("a", 2), DeployLine("Grunt", "1", 1), DialogueLine("b", 3)}, 1},
      // A turn's dialogues come before its orders are sent, not after.
      {"dialogue after its turn's send", {DeployLine("Grunt", "1", 2), DialogueLine("a", 2)}, 1},
      {"turn 0", {DialogueLine("a", 0)}, 0},
      {"other kind", {DialogueLine("a", 1), "Music | x | turn = 2", DialogueLine("b", 3)}, 1},
      {"missing fields", {DeployLine("Grunt", "1", 1), "Deploy | Grunt | turn = 2"}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TSinglePlayerMode::FirstBlockedDirection(c.lines), c.blocked);
  }
}

// Every shipped level's directions are reached, each in its turn.
TEST(SinglePlayerDirectionsOrderTest, EveryShippedLevelReachesAllItsDirections) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(DVX_DATA_DIR) / "SinglePlayer";
  int levels = 0;
  for (const auto& campaign : fs::directory_iterator(root)) {
    if (!campaign.is_directory()) continue;
    for (const auto& scenario : fs::directory_iterator(campaign.path())) {
      if (!scenario.is_directory()) continue;
      const std::string file = FindScenarioFile(scenario.path().string());
      if (file.empty()) continue;
      SCOPED_TRACE(file);
      ++levels;
      TConfigParser config(ReadScenarioText(file));
      std::vector<std::string> lines;
      if (config.SelectSection("Directions")) lines = SplitString(config.GetSectionBody(), "\n");
      EXPECT_EQ(TSinglePlayerMode::FirstBlockedDirection(lines), -1);
    }
  }
  EXPECT_GE(levels, 1);
}

// Every text a shipped level names ("@" and a number: its title, the sides'
// names, its dialogues) is there in every shipped language.
TEST(SinglePlayerDirectionsOrderTest, EveryShippedLevelsTextsAreInEveryLanguage) {
  namespace fs = std::filesystem;
  const fs::path data(DVX_DATA_DIR);
  std::vector<std::pair<std::string, std::string>> languages;
  for (const auto& folder : fs::directory_iterator(data / "Languages")) {
    const std::string code = folder.path().filename().string();
    TTextBuffer text;
    if (text.Load((folder.path() / ("SinglePlayer_" + code + ".cfg")).string())) languages.emplace_back(code, text.Text());
  }
  ASSERT_GE(languages.size(), 2u);
  int references = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data / "SinglePlayer")) {
    if (entry.path().extension() != ".cfg") continue;
    TTextBuffer scenario;
    ASSERT_TRUE(scenario.Load(entry.path().string()));
    const std::string& text = scenario.Text();
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
      const std::size_t end = text.find_first_not_of("0123456789", at + 1);
      const std::string number = text.substr(at + 1, end - at - 1);
      if (number.empty()) continue;
      ++references;
      for (const auto& [code, body] : languages) {
        TConfigParser language(body);
        EXPECT_TRUE(language.SelectSection(number) && !TrimText(language.GetSectionBody()).empty())
            << entry.path().string() << ": @" << number << " in " << code;
      }
    }
  }
  EXPECT_GE(references, 1);
}

// A controller that leaves the seat as it is.
class TIdleController : public TPlayerController {
 public:
  bool IsIdle(TBattleSession& /*battle*/) override { return true; }
  void Update(TBattleSession& /*battle*/) override {}
};

// Behind the thinking panel the computer's game screen goes straight to
// the orders, where the computer takes its turn; a developer with the
// debug switch watches the playback instead, and the player's own screen
// is the player's.
TEST_F(SinglePlayerDirectionsTest, TheComputersGameScreenTurnsToTheOrdersUnlessADeveloperWatches) {
  struct TCase {
    bool debug;
    int32_t side;
    bool controller;
    std::string screen;
    bool givingOrders;
    bool turned;
  };
  const std::vector<TCase> cases = {
      {false, 1, true, "Game Screen", false, true},        {false, 1, true, "Game Screen", true, false},
      {true, 1, true, "Game Screen", false, false},        {false, 0, true, "Game Screen", false, false},
      {false, 1, false, "Game Screen", false, false},      {false, 1, true, "Deployment Screen", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.debug) + " side " + std::to_string(c.side) + " " + c.screen);
    mode_->SetDebugMode(c.debug);
    mode_->SetSideController(c.controller ? std::make_unique<TIdleController>() : nullptr);
    TSides::Instance()->SetCurrentSide(c.side);
    screens_->screen = c.screen;
    screens_->givingOrders = c.givingOrders;
    const int turned = screens_->turnedToOrders;
    mode_->Update();
    EXPECT_EQ(screens_->turnedToOrders - turned, c.turned ? 1 : 0);
  }
  TSides::Instance()->SetCurrentSide(0);
}

}  // namespace
