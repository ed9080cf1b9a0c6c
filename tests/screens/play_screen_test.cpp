// The campaign menu through the whole program: its rows from the scenario
// folders and their styles from the game files, the difficulty switches,
// the confirmation dialogues (modal, deaf to the click that opened them),
// the single-player mode as the only one it starts levels in, and the wait
// message drawn before a level loads.
#include "screens/play_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "display/display.h"
#include "display/map_view.h"
#include "display/text/font_manager.h"
#include "platform/sdl_keys.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/single_player_mode.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "screens/battle_screens.h"  // tests/screens
#include "screens/hot_seat_screens.h"  // tests/screens
#include "support/fixed_font.h"
#include "support/sanitizer_sample.h"
#include "support/screen_harness.h"
#include "ui/button.h"
#include "ui/switches.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr uint32_t kEscape = 0x1B;
constexpr const char* kWaitText = "Please wait";


std::string Scenario(int32_t campaign, int32_t scenario) {
  return "SinglePlayer/Campaign" + std::to_string(campaign) + "/Scenario" + std::to_string(scenario);
}

std::string Game(int32_t campaign, int32_t scenario, int32_t level) {
  return Scenario(campaign, scenario) + "/Level" + std::to_string(level) + "/00000001/";
}

// Turns 1 to `turns` of a game, the last one's status given.
void Play(TTempFolder& folder, const std::string& game, int32_t turns, const std::string& lastStatus) {
  for (int32_t turn = 1; turn <= turns; ++turn) {
    folder.Write(game + "results1_G00000001_T" + std::to_string(turn) + ".dvx", "results");
    folder.Write(game + "status_G00000001_T" + std::to_string(turn) + ".dvx",
                 turn == turns ? lastStatus : "gameover = f\nwinner = 0\n");
  }
}

const std::string kWon = "gameover = t\nwinner = 1\n";
const std::string kUnderWay = "gameover = f\nwinner = 0\n";


// Campaign 1: scenarios 1, 2, 3 and 5 (no 4); campaign 2: six scenarios;
// campaign 3: a folder without scenarios; no campaign 4.
void WriteCampaigns(TTempFolder& folder) {
  std::filesystem::remove_all(folder.Path("SinglePlayer"));
  for (const int32_t scenario : {1, 2, 3, 5}) {
    folder.Write(Scenario(1, scenario) + "/scenario.cfg",
                 "# a scenario\n[Description]\nTitle = One-" + std::to_string(scenario) + "\n");
  }
  for (int32_t scenario = 1; scenario <= 6; ++scenario) {
    folder.Write(Scenario(2, scenario) + "/scenario.cfg",
                 "# a scenario\n[Description]\nTitle = Two-" + std::to_string(scenario) + "\n");
  }
  folder.MakeFolder("SinglePlayer/Campaign3");
  // Won at level 1, under way at level 1.
  Play(folder, Game(1, 1, 1), 3, kWon);
  Play(folder, Game(2, 1, 1), 2, kUnderWay);
}

struct TRow {
  std::string title;
  float x;
  float y;
  int32_t state;
  bool operator==(const TRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TRow& row) {
  return out << row.title << " at (" << row.x << ", " << row.y << ") state " << row.state;
}

std::vector<TRow> Rows(TScreen& screen) {
  std::vector<TRow> rows;
  for (std::size_t i = 0; i < screen.ChildCount(); ++i) {
    auto* item = dynamic_cast<TSwitchItem*>(screen.ChildAt(i));
    if (item == nullptr) continue;
    EXPECT_EQ(item->ChildCount(), 4u);
    auto* title = dynamic_cast<TText*>(item->ChildAt(0));
    if (title == nullptr) continue;
    rows.push_back({title->GetText(), title->GetPositionSpec().GetX(), title->GetPositionSpec().GetY(),
                    item->GetIndex()});
  }
  return rows;
}

// The widget of the class placed at (x, y) from the centre, directly on the
// node; null when there is none.
template <class Widget>
Widget* PlacedAt(TNode& node, float x, float y) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    auto* widget = dynamic_cast<Widget*>(node.ChildAt(i));
    if (widget != nullptr && widget->GetPositionSpec().GetX() == x && widget->GetPositionSpec().GetY() == y) {
      return widget;
    }
  }
  return nullptr;
}

void CollectWidgets(TNode& node, std::vector<TWidget*>& widgets);

class PlayScreenTest : public ::testing::Test {
 protected:
  explicit PlayScreenTest(HarnessSetup setup = battle_screens::ShippedInterface()) : harness_(Prepared(std::move(setup))) {
    harness_.Frame();
  }

  static HarnessSetup Prepared(HarnessSetup setup) {
    if (!setup.prepare) setup.prepare = WriteCampaigns;
    return setup;
  }

  // The single-player mode on its menu, by the front end's button.
  void OpenMenu() {
    ASSERT_EQ(harness_.ScreenName(), "Intro Screen");
    // The button asks for the missions' folder as its screen thinks.
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement("PlayMenu"));
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), TPlayScreen::kScreenName);
    ASSERT_EQ(TGame::Instance()->GetModeNumber(), kSinglePlayerMode);
  }

  TPlayScreen& Menu() { return dynamic_cast<TPlayScreen&>(harness_.Screen()); }
  TSinglePlayerMode& Mode() { return dynamic_cast<TSinglePlayerMode&>(*TGame::Instance()->GetCurrentMode()); }

  // Clicks just inside a picture placed by its top-left corner.
  void ClickCorner(const TWidget& widget) {
    harness_.Click(static_cast<int32_t>(widget.ScreenPosition().x) + 2,
                   static_cast<int32_t>(widget.ScreenPosition().y) + 2);
  }
  // The round button of the row at (x, y).
  void ClickRow(float x, float y) {
    TButton* button = PlacedAt<TButton>(Menu(), x, y);
    ASSERT_NE(button, nullptr) << x << ", " << y;
    ClickCorner(*button);
  }
  TNode* Dialogue() { return dynamic_cast<TNode*>(Menu().FindByName(TPlayScreen::kConfirmationName)); }
  // The row whose titles stand at the height.
  TSwitchItem* RowAt(float y) {
    for (std::size_t i = 0; i < Menu().ChildCount(); ++i) {
      auto* item = dynamic_cast<TSwitchItem*>(Menu().ChildAt(i));
      if (item != nullptr && PlacedAt<TText>(*item, -290.0f, y) != nullptr) return item;
    }
    return nullptr;
  }
  // The dialogue's button at the height, clicked in its middle.
  void ClickDialogueButton(float y) {
    ASSERT_NE(Dialogue(), nullptr);
    TButton* button = PlacedAt<TButton>(*Dialogue(), 0.0f, y);
    ASSERT_NE(button, nullptr) << y;
    harness_.Click(static_cast<int32_t>(button->ScreenPosition().x), static_cast<int32_t>(button->ScreenPosition().y) + 2);
  }
  TSwitch& DifficultySwitch(float x) {
    TRadio* radio = nullptr;
    for (std::size_t i = 0; i < Menu().ChildCount() && radio == nullptr; ++i) {
      radio = dynamic_cast<TRadio*>(Menu().ChildAt(i));
    }
    EXPECT_NE(radio, nullptr);
    TSwitch* found = radio != nullptr ? PlacedAt<TSwitch>(*radio, x, -205.0f) : nullptr;
    EXPECT_NE(found, nullptr) << x;
    return *found;
  }

  ScreenHarness harness_;
};

TEST_F(PlayScreenTest, RowsFollowTheFoldersAndTheirTitlesTheStatus) {
  OpenMenu();
  const std::vector<TRow> expected = {
      {"One-1", -290, -140, TPlayScreen::kStateFinished}, {"One-2", -290, -110, TPlayScreen::kStateStart},
      {"One-3", -290, -80, TPlayScreen::kStateUnable},    {"Two-1", -290, 50, TPlayScreen::kStateContinue},
      {"Two-2", -290, 80, TPlayScreen::kStateUnable},     {"Two-3", -290, 110, TPlayScreen::kStateUnable},
      {"Two-4", -290, 140, TPlayScreen::kStateUnable},    {"Two-5", -290, 170, TPlayScreen::kStateUnable},
  };
  EXPECT_EQ(Rows(Menu()), expected);
  // Each row's button stands left of its title.
  for (const TRow& row : expected) EXPECT_NE(PlacedAt<TButton>(Menu(), -320.0f, row.y), nullptr) << row;

  // The title is drawn once, in the style of its status.
  harness_.Frame();
  const std::vector<std::pair<std::string, std::string>> faces = {
      {"One-1", "FaceR"}, {"One-2", "FaceG"}, {"One-3", "Face5"}, {"Two-1 (turn 2)", "Face1"}};
  for (const auto& [title, face] : faces) {
    EXPECT_EQ(harness_.FacesOf(title), std::vector<std::string>{face}) << title;
  }
  for (const char* text : {"Single Player", "Campaign One", "Campaign Two", "Difficulty:", "Easy", "Normal", "Hard",
                           "Main Menu", "Help"}) {
    EXPECT_TRUE(harness_.Drew(text)) << text;
  }
  // Campaign 3 has no scenario and campaign 4 no folder: no heading stands
  // over an empty column.
  for (const char* text : {"Campaign Three", "Campaign Four"}) EXPECT_FALSE(harness_.Drew(text)) << text;

  // A game played since the menu was built shows at the next state pass
  // (the battle modes draw a frame before its pass).
  Play(harness_.Folder(), Game(1, 2, 1), 4, kWon);
  harness_.Frame(2);
  EXPECT_EQ(harness_.FacesOf("One-2"), std::vector<std::string>{"FaceR"});
  EXPECT_EQ(harness_.FacesOf("One-3"), std::vector<std::string>{"FaceG"});
}

TEST_F(PlayScreenTest, TheDifficultyChosenHoldsThroughTheHelpScreen) {
  OpenMenu();
  EXPECT_TRUE(DifficultySwitch(-130).IsPressed());
  EXPECT_FALSE(DifficultySwitch(130).IsPressed());
  ClickCorner(DifficultySwitch(130));
  harness_.Frame();
  EXPECT_TRUE(Mode().IsDifficulty(3));
  EXPECT_FALSE(DifficultySwitch(-130).IsPressed());
  // Nothing was played at level 3.
  EXPECT_EQ(Rows(Menu())[0].state, TPlayScreen::kStateStart);
  EXPECT_EQ(Rows(Menu())[3].state, TPlayScreen::kStateStart);

  auto* help = dynamic_cast<TButton*>(Menu().FindByName(TPlayScreen::kHelpButtonName));
  ASSERT_NE(help, nullptr);
  ClickCorner(*help);
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), TPlayScreen::kHelpScreenName);
  harness_.Press(kEscape);
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), TPlayScreen::kScreenName);
  EXPECT_TRUE(DifficultySwitch(130).IsPressed());
  EXPECT_FALSE(DifficultySwitch(-130).IsPressed());
  EXPECT_EQ(Rows(Menu())[0].state, TPlayScreen::kStateStart);
  EXPECT_EQ(Rows(Menu())[3].state, TPlayScreen::kStateStart);
}

// Campaign 3's rows stand under the dialogue's buttons: scenario 4's button
// under "Start it again", scenario 3's under the first.
// The menu over the campaigns the game ships, on the smallest screen: no
// part of it, buttons, texts or the banner, stands off the screen.
class ShippedCampaignsMenuTest : public PlayScreenTest {
 protected:
  ShippedCampaignsMenuTest() : PlayScreenTest(ShippedCampaigns()) {}
  static HarnessSetup ShippedCampaigns() {
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.prepare = [](TTempFolder&) {};
    setup.userSettings += "  WindowWidth = 640\n  WindowHeight = 480\n";
    return setup;
  }
};

TEST_F(ShippedCampaignsMenuTest, EveryPartStandsOnA640By480Screen) {
  OpenMenu();
  harness_.Frame();
  const TDisplay* display = TMapView::Instance()->GetDisplay();
  ASSERT_EQ(display->GetWidth(), 640);
  ASSERT_EQ(display->GetHeight(), 480);
  auto onScreen = [](float x, float y) { return x >= 0.0f && x <= 640.0f && y >= 0.0f && y <= 480.0f; };
  std::vector<TWidget*> widgets;
  CollectWidgets(Menu(), widgets);
  ASSERT_GT(widgets.size(), 20u);
  for (TWidget* widget : widgets) {
    const TVector3 at = widget->ScreenPosition();
    EXPECT_TRUE(onScreen(at.x, at.y)) << "a widget stands at " << at.x << ", " << at.y;
    if (auto* text = dynamic_cast<TText*>(widget); text != nullptr && !text->GetText().empty()) {
      const float left = text->IsCentred() ? at.x - text->GetWidth() * 0.5f : at.x;
      EXPECT_TRUE(onScreen(left, at.y) && onScreen(left + text->GetWidth(), at.y)) << text->GetText();
    }
  }
  // The bronze band framing the smallest screen runs along rows 2 to 4; the
  // title stands below it.
  TText* title = nullptr;
  for (TWidget* widget : widgets) {
    if (auto* text = dynamic_cast<TText*>(widget); text != nullptr && text->GetText() == "Single Player") title = text;
  }
  ASSERT_NE(title, nullptr);
  EXPECT_GE(title->ScreenPosition().y, 5.0f);
  // Only the shipped campaigns have headings.
  EXPECT_TRUE(harness_.Drew("Campaign One"));
  EXPECT_TRUE(harness_.Drew("Campaign Two"));
  EXPECT_FALSE(harness_.Drew("Campaign Three"));
  EXPECT_FALSE(harness_.Drew("Campaign Four"));
  // The help button is reached on this screen and opens the help.
  auto* help = dynamic_cast<TButton*>(Menu().FindByName(TPlayScreen::kHelpButtonName));
  ASSERT_NE(help, nullptr);
  ClickCorner(*help);
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), TPlayScreen::kHelpScreenName);
}

// The button beside Help says where it leads, and leads there.
TEST_F(PlayScreenTest, TheWayBackReadsMainMenuAndLeadsToIt) {
  OpenMenu();
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Main Menu"));
  EXPECT_FALSE(harness_.Drew("Quit"));
  ASSERT_TRUE(harness_.ClickElement(TPlayScreen::kMainMenuButtonName));
  harness_.Frame(2);
  EXPECT_EQ(harness_.ScreenName(), "Intro Screen");
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), kFrontEndMode);
}

class PlayScreenDialogueTest : public PlayScreenTest {
 protected:
  PlayScreenDialogueTest() : PlayScreenTest(CampaignThreeSetup()) {}

  static HarnessSetup CampaignThreeSetup() {
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.prepare = [](TTempFolder& folder) {
      WriteCampaigns(folder);
      for (int32_t scenario = 1; scenario <= 4; ++scenario) {
        folder.Write(Scenario(3, scenario) + "/scenario.cfg", "# a scenario\n[Description]\nTitle = Three\n");
      }
      Play(folder, Game(3, 3, 1), 2, kUnderWay);
      Play(folder, Game(3, 4, 1), 5, kWon);
    };
    return setup;
  }

  bool WonGameIsWhole() { return std::filesystem::exists(harness_.Folder().Path(Game(3, 4, 1) + "status_G00000001_T5.dvx")); }
};

TEST_F(PlayScreenDialogueTest, TheClickThatOpensADialogueCannotPressItsButtons) {
  OpenMenu();
  ClickRow(0.0f, -50.0f);
  ASSERT_NE(Dialogue(), nullptr);
  EXPECT_TRUE(Menu().IsDialogueOpen());
  EXPECT_TRUE(Menu().IsOpenGuarded());
  EXPECT_EQ(Menu().GetSelectedLevel(), "SinglePlayer\\Campaign3\\Scenario4");
  // Whatever that click reaches of the dialogue does nothing.
  for (const float y : {-100.0f, -50.0f, 0.0f}) {
    TButton* button = PlacedAt<TButton>(*Dialogue(), 0.0f, y);
    ASSERT_NE(button, nullptr);
    button->Fire();
  }
  EXPECT_TRUE(WonGameIsWhole());
  EXPECT_EQ(Menu().FindByName(TPlayScreen::kWaitName), nullptr);
  EXPECT_FALSE(Menu().IsClosePending());
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Review the won game"));
  EXPECT_TRUE(harness_.Drew("Start it again"));
  EXPECT_TRUE(harness_.Drew("Cancel"));

  // The next click closes it, on the frame after.
  ClickDialogueButton(0.0f);
  EXPECT_FALSE(Menu().IsOpenGuarded());
  EXPECT_TRUE(Menu().IsClosePending());
  EXPECT_NE(Dialogue(), nullptr);
  harness_.Frame();
  EXPECT_EQ(Dialogue(), nullptr);
  EXPECT_FALSE(Menu().IsDialogueOpen());

  // The menu hears the mouse again: the game under way asks to continue.
  ClickRow(0.0f, -80.0f);
  ASSERT_NE(Dialogue(), nullptr);
  EXPECT_EQ(Menu().GetSelectedLevel(), "SinglePlayer\\Campaign3\\Scenario3");
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Continue the mission"));
  EXPECT_TRUE(WonGameIsWhole());
}

// The questions name the mission they ask about; a locked mission says what
// opens it.
TEST_F(PlayScreenDialogueTest, TheQuestionsNameTheMissionAndALockedOneSaysWhatOpensIt) {
  OpenMenu();
  ClickRow(0.0f, -80.0f);
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("The mission \"Three\" is under way."));
  ClickDialogueButton(0.0f);
  harness_.Frame();
  ClickRow(0.0f, -50.0f);
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("The mission \"Three\" is won."));
  ClickDialogueButton(0.0f);
  harness_.Frame();
  ASSERT_EQ(Dialogue(), nullptr);

  ClickRow(0.0f, -110.0f);
  harness_.Frame();
  EXPECT_EQ(Dialogue(), nullptr);
  EXPECT_TRUE(harness_.Manager().IsQuestionShown());
  const std::string drawn = harness_.DrawnJoined();
  EXPECT_NE(drawn.find("The mission \"Three\" is not open yet: it opens once the mission before it is won at this "
                       "difficulty."),
            std::string::npos)
      << drawn;
  EXPECT_EQ(Menu().FindByName(TPlayScreen::kWaitName), nullptr);
}

TEST_F(PlayScreenDialogueTest, AnOpenDialogueAloneHearsTheMouseAndTheKeys) {
  OpenMenu();
  ClickRow(0.0f, -50.0f);
  ASSERT_NE(Dialogue(), nullptr);
  harness_.Frame();
  // A playable scenario's button and a difficulty switch behind the dialogue.
  ClickRow(-320.0f, -110.0f);
  ClickCorner(DifficultySwitch(0));
  harness_.Frame();
  EXPECT_EQ(Menu().FindByName(TPlayScreen::kWaitName), nullptr);
  EXPECT_TRUE(Mode().IsDifficulty(1));
  // The menu's escape key would leave for the front end: with the dialogue
  // open it answers as the dialogue's Cancel does.
  harness_.Press(kEscape);
  harness_.Frame(2);
  EXPECT_EQ(harness_.ScreenName(), TPlayScreen::kScreenName);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), kSinglePlayerMode);
  ASSERT_EQ(Dialogue(), nullptr);
  EXPECT_TRUE(WonGameIsWhole());
  harness_.Press(kEscape);
  harness_.Frame(2);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 0);
  EXPECT_EQ(harness_.ScreenName(), "Intro Screen");
}

// Escape is the Cancel of both questions: the mission under way and the won
// one stay as they are, the menu stays, and hears the mouse again.
TEST_F(PlayScreenDialogueTest, EscapeAnswersEitherQuestionAsItsCancel) {
  OpenMenu();
  for (const float row : {-80.0f, -50.0f}) {
    SCOPED_TRACE(row);
    ClickRow(0.0f, row);
    harness_.Frame();
    ASSERT_NE(Dialogue(), nullptr);
    EXPECT_TRUE(harness_.Drew("Cancel"));
    harness_.Press(kEscape);
    harness_.Frame(2);
    EXPECT_EQ(Dialogue(), nullptr);
    EXPECT_FALSE(Menu().IsDialogueOpen());
    EXPECT_EQ(harness_.ScreenName(), TPlayScreen::kScreenName);
    EXPECT_EQ(Menu().FindByName(TPlayScreen::kWaitName), nullptr);
  }
  EXPECT_TRUE(WonGameIsWhole());
  EXPECT_TRUE(std::filesystem::exists(harness_.Folder().Path(Game(3, 3, 1) + "status_G00000001_T2.dvx")));
}

// The difficulty is chosen once: leaving the menu for the front end and
// coming back (a new single-player mode) keeps it.
TEST_F(PlayScreenTest, TheDifficultyChosenHoldsOnTheNextVisitToTheMenu) {
  OpenMenu();
  ClickCorner(DifficultySwitch(0));
  harness_.Frame();
  ASSERT_TRUE(Mode().IsDifficulty(2));
  TButton* quit = PlacedAt<TButton>(Menu(), -80.0f, 210.0f);
  ASSERT_NE(quit, nullptr);
  harness_.Click(static_cast<int32_t>(quit->ScreenPosition().x), static_cast<int32_t>(quit->ScreenPosition().y) + 2);
  harness_.Frame(2);
  ASSERT_EQ(harness_.ScreenName(), "Intro Screen");
  OpenMenu();
  EXPECT_TRUE(Mode().IsDifficulty(2));
  EXPECT_TRUE(DifficultySwitch(0).IsPressed());
  EXPECT_FALSE(DifficultySwitch(-130).IsPressed());
  // Level 2 was never played: the first rows start afresh.
  EXPECT_EQ(Rows(Menu())[0].state, TPlayScreen::kStateStart);
}

// The program run again after Normal was chosen opens the menu at Normal:
// the mission under way at Normal shows as under way, and is taken up at
// Normal.
TEST(PlayScreenRerunTest, TheDifficultyChosenHoldsAfterTheProgramIsRunAgain) {
  const auto openMenu = [](ScreenHarness& harness) {
    harness.Frame(2);
    ASSERT_TRUE(harness.ClickElement("PlayMenu"));
    harness.Frame();
    ASSERT_EQ(harness.ScreenName(), TPlayScreen::kScreenName);
  };
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.prepare = [](TTempFolder& folder) {
    WriteCampaigns(folder);
    Play(folder, Game(1, 1, 2), 2, kUnderWay);
  };
  std::string settings;
  {
    ScreenHarness first(setup);
    ASSERT_NO_FATAL_FAILURE(openMenu(first));
    auto& menu = dynamic_cast<TPlayScreen&>(first.Screen());
    // Easy: scenario 1 was won at Easy.
    EXPECT_EQ(Rows(menu)[0].state, TPlayScreen::kStateFinished);
    TRadio* radio = nullptr;
    for (std::size_t i = 0; i < menu.ChildCount() && radio == nullptr; ++i) radio = dynamic_cast<TRadio*>(menu.ChildAt(i));
    ASSERT_NE(radio, nullptr);
    TSwitch* normal = PlacedAt<TSwitch>(*radio, 0.0f, -205.0f);
    ASSERT_NE(normal, nullptr);
    first.Click(static_cast<int32_t>(normal->ScreenPosition().x) + 2, static_cast<int32_t>(normal->ScreenPosition().y) + 2);
    first.Frame();
    ASSERT_EQ(TPlayScreen::CurrentDifficulty(), 2);
    settings = first.Folder().Read("Configs/UserData.cfg");
  }
  setup.userSettings = settings;
  ScreenHarness again(setup);
  ASSERT_NO_FATAL_FAILURE(openMenu(again));
  EXPECT_EQ(TPlayScreen::CurrentDifficulty(), 2);
  EXPECT_EQ(Rows(again.Screen())[0].state, TPlayScreen::kStateContinue);
}

// A mission under way says so in words, not in its colour alone: its row
// names the turn the game goes on at, as its game screen counts it, in
// the player's language; a mission not under way names none.
TEST(PlayScreenUnderWayTest, AMissionUnderWayNamesItsTurnInWords) {
  struct TCase {
    const char* language;
    const char* atTurn2;
    const char* atTurn3;
  };
  const TCase cases[] = {{"ENG", "Two-1 (turn 2)", "Two-1 (turn 3)"}, {"DEU", "Two-1 (Zug 2)", "Two-1 (Zug 3)"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.prepare = WriteCampaigns;
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + c.language + "\n";
    ScreenHarness harness(setup);
    harness.Frame(2);
    ASSERT_TRUE(harness.ClickElement("PlayMenu"));
    harness.Frame(2);
    ASSERT_EQ(harness.ScreenName(), TPlayScreen::kScreenName);
    EXPECT_EQ(harness.FacesOf(c.atTurn2), std::vector<std::string>{"Face1"}) << harness.DrawnJoined();
    // The won and the open missions name no turn.
    EXPECT_EQ(harness.FacesOf("One-1"), std::vector<std::string>{"FaceR"});
    EXPECT_EQ(harness.FacesOf("One-2"), std::vector<std::string>{"FaceG"});
    // A turn played since shows at the next pass.
    Play(harness.Folder(), Game(2, 1, 1), 3, kUnderWay);
    harness.Frame(2);
    EXPECT_EQ(harness.FacesOf(c.atTurn3), std::vector<std::string>{"Face1"}) << harness.DrawnJoined();
    EXPECT_FALSE(harness.Drew(c.atTurn2));
  }
}

// A click on a mission's title does what its round button does: a won
// mission asks whether to play it again; a mission not yet open does
// nothing.
TEST_F(PlayScreenTest, AClickOnAMissionsTitleChoosesTheMission) {
  OpenMenu();
  harness_.Frame();
  const auto clickTitle = [this](float y) {
    TSwitchItem* row = RowAt(y);
    ASSERT_NE(row, nullptr) << y;
    TText* title = PlacedAt<TText>(*row, -290.0f, y);
    ASSERT_NE(title, nullptr) << y;
    ASSERT_GT(title->GetWidth(), 8.0f);
    harness_.Click(static_cast<int32_t>(title->ScreenPosition().x) + 4,
                   static_cast<int32_t>(title->ScreenPosition().y) + 2);
  };
  // "One-3" is not open yet: the player is told, and OK (Return) closes it.
  clickTitle(-80.0f);
  harness_.Frame();
  EXPECT_EQ(Dialogue(), nullptr);
  EXPECT_TRUE(harness_.Manager().IsQuestionShown());
  EXPECT_EQ(harness_.ScreenName(), TPlayScreen::kScreenName);
  harness_.Press(0x0D);
  harness_.Frame();
  // "One-1" was won.
  clickTitle(-140.0f);
  harness_.Frame();
  ASSERT_NE(Dialogue(), nullptr);
  EXPECT_NE(PlacedAt<TButton>(*Dialogue(), 0.0f, -50.0f), nullptr);
}

// The test scenarios list no force points, so the mode refuses each start:
// the wait message goes again and the menu stays usable.
TEST_F(PlayScreenTest, ALevelTheModeRefusesLeavesTheMenuUsable) {
  OpenMenu();
  ClickRow(-320.0f, -110.0f);
  EXPECT_NE(TGame::Instance()->GetModeFailure(), "");
  EXPECT_EQ(Menu().FindByName(TPlayScreen::kWaitName), nullptr);
  harness_.Frame(2);
  EXPECT_EQ(harness_.ScreenName(), TPlayScreen::kScreenName);

  // Scenario 1 was won: start it again from its dialogue.
  ClickRow(-320.0f, -140.0f);
  harness_.Frame();
  ClickDialogueButton(-50.0f);
  EXPECT_EQ(Menu().FindByName(TPlayScreen::kWaitName), nullptr);
  EXPECT_TRUE(std::filesystem::exists(harness_.Folder().Path(Game(1, 1, 1) + "status_G00000001_T3.dvx")));
  harness_.Frame();
  EXPECT_EQ(Dialogue(), nullptr);
  EXPECT_EQ(harness_.ScreenName(), TPlayScreen::kScreenName);
}

// The menu outside the single-player mode starts nothing.
TEST_F(PlayScreenTest, OutsideTheSinglePlayerModeNothingStarts) {
  ASSERT_EQ(TGame::Instance()->GetModeNumber(), 0);
  TGame::Instance()->RequestScreen(TPlayScreen::kScreenName);
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), TPlayScreen::kScreenName);
  ClickRow(-320.0f, -110.0f);
  harness_.Frame();
  EXPECT_EQ(Menu().FindByName(TPlayScreen::kWaitName), nullptr);
  EXPECT_EQ(harness_.ScreenName(), TPlayScreen::kScreenName);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 0);
  // The difficulty switches reach no mode: level 1 stays.
  ClickCorner(DifficultySwitch(130));
  harness_.Frame();
  EXPECT_EQ(Rows(Menu())[0].state, TPlayScreen::kStateFinished);
  TTextBuffer log;
  ASSERT_TRUE(log.Load(GetLogPath()));
  EXPECT_TRUE(ContainsText(log.Text(), "the start of SinglePlayer\\Campaign1\\Scenario2 is not done"));
}

// Fonts that note, for each drawing of the wait message, whether a file of
// the last game was still in the level's game folder.
class ProbingFont : public testing_fonts::FixedFont {
 public:
  ProbingFont(testing_fonts::TextJournal& journal, std::string probe, std::vector<bool>& seen)
      : FixedFont(journal), probe_(std::move(probe)), seen_(seen) {}
  bool DrawText(float x, float y, float z, float scaleX, float scaleY, const TColour* colour,
                const std::string& text) override {
    if (text.find(kWaitText) != std::string::npos) seen_.push_back(std::filesystem::exists(probe_));
    return FixedFont::DrawText(x, y, z, scaleX, scaleY, colour, text);
  }

 private:
  std::string probe_;
  std::vector<bool>& seen_;
};

class ProbingFontFactory : public TFontFactory {
 public:
  ProbingFontFactory(testing_fonts::TextJournal& journal, std::string probe, std::vector<bool>& seen)
      : journal_(journal), probe_(std::move(probe)), seen_(seen) {}
  std::unique_ptr<TFont> CreateFont() override { return std::make_unique<ProbingFont>(journal_, probe_, seen_); }

 private:
  testing_fonts::TextJournal& journal_;
  std::string probe_;
  std::vector<bool>& seen_;
};

// The shipped first mission: starting it empties its game folder, and the
// wait message is on the display before that.
TEST(PlayScreenWaitTest, TheWaitMessageIsDrawnBeforeTheLevelLoads) {
  const std::string probe = Game(1, 1, 1) + "left-over.txt";
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.fixedFonts = false;
  setup.prepare = [probe](TTempFolder& folder) { folder.Write(probe, "from the last game"); };
  ScreenHarness harness(setup);
  testing_fonts::TextJournal journal;
  std::vector<bool> seen;
  TConfigParser styles(testing_screens::HarnessStyles());
  TMapView::Instance()->GetFontManager()->LoadFonts(styles, true,
                                                    std::make_unique<ProbingFontFactory>(journal, probe, seen));
  harness.Frame();
  TGame::Instance()->AdoptMode(std::make_unique<TSinglePlayerMode>());
  TGame::Instance()->RequestScreen(TPlayScreen::kScreenName);
  harness.Frame();
  auto& menu = dynamic_cast<TPlayScreen&>(harness.Screen());
  ASSERT_EQ(menu.GetLevelState(TPlayScreen::ScenarioFolder(1, 1)), TPlayScreen::kStateStart);
  TButton* first = PlacedAt<TButton>(menu, -320.0f, -140.0f);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(seen.empty());

  harness.Click(static_cast<int32_t>(first->ScreenPosition().x) + 2, static_cast<int32_t>(first->ScreenPosition().y) + 2);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.front());
  EXPECT_FALSE(std::filesystem::exists(probe));
  auto& mode = dynamic_cast<TSinglePlayerMode&>(*TGame::Instance()->GetCurrentMode());
  EXPECT_NE(mode.GetSetupText(), "");
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Deployment Screen");
}

// The shipped first mission without its map: the player is told, in the
// language he chose, which mission cannot start and which file to restore,
// in the form the path has on this system; the log names the campaign
// mission as what failed, not a hot-seat game. OK leads back to the menu.
TEST(PlayScreenMissingMapTest, AMissionWithoutItsMapNamesTheMissionAndTheFileInThePlayersLanguage) {
  struct TCase {
    const char* language;
    std::string before;
    std::string after;
  };
  const TCase cases[] = {
      {"ENG", "The mission \"Landing at the Foundry\" cannot start: the file ",
       " of its map is missing. Restore that file from a copy of the game, or install the game again."},
      {"DEU", "Die Mission \"Landung an der Gie\xdf" "erei\" kann nicht beginnen: die Datei ",
       " ihrer Karte fehlt. Stelle diese Datei aus einer Kopie des Spiels wieder her oder installiere das Spiel neu."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + c.language + "\n";
    setup.prepare = [](TTempFolder& folder) { std::filesystem::remove(folder.Path("Map/Foundry.map")); };
    ScreenHarness harness(setup);
    // The button asks for the missions' folder as its screen thinks.
    harness.Frame(2);
    ASSERT_TRUE(harness.ClickElement("PlayMenu"));
    harness.Frame();
    ASSERT_EQ(harness.ScreenName(), TPlayScreen::kScreenName);
    auto& menu = dynamic_cast<TPlayScreen&>(harness.Screen());
    TButton* first = PlacedAt<TButton>(menu, -320.0f, -140.0f);
    ASSERT_NE(first, nullptr);
    harness.Click(static_cast<int32_t>(first->ScreenPosition().x) + 2,
                  static_cast<int32_t>(first->ScreenPosition().y) + 2);
    harness.Frame(2);
    ASSERT_TRUE(harness.Manager().IsQuestionShown());
    const std::string file = harness.Folder().Path("Map").string() + "/Foundry.map";
    EXPECT_EQ(harness.Manager().GetQuestionText(), c.before + file + c.after);
    const std::string told = harness.DrawnJoined();
    EXPECT_NE(told.find(c.before.substr(0, 20)), std::string::npos) << told;
    const std::string log = harness.Folder().Read("VorhelmDocs/DVX.log");
    EXPECT_NE(log.find("Campaign mission: the map file Map/Foundry.map of the mission is missing"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Hot-seat:"), std::string::npos) << log;
    harness.Press(0x0D);
    harness.Frame();
    EXPECT_FALSE(harness.Manager().IsQuestionShown());
    EXPECT_EQ(harness.ScreenName(), TPlayScreen::kScreenName);
  }
}

// A mission whose map is there but damaged is named with the reason the
// computation gives, in a sentence of the player's language.
TEST(PlayScreenMissingMapTest, AMissionWhoseMapDoesNotLoadIsNamedWithTheReason) {
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings = "[APP]\n  SMTPServer = NotSet\n  Language = DEU\n";
  setup.prepare = [](TTempFolder& folder) { folder.Write("Map/Foundry.map", "no map"); };
  ScreenHarness harness(setup);
  harness.Frame(2);
  ASSERT_TRUE(harness.ClickElement("PlayMenu"));
  harness.Frame();
  auto& menu = dynamic_cast<TPlayScreen&>(harness.Screen());
  TButton* first = PlacedAt<TButton>(menu, -320.0f, -140.0f);
  ASSERT_NE(first, nullptr);
  harness.Click(static_cast<int32_t>(first->ScreenPosition().x) + 2, static_cast<int32_t>(first->ScreenPosition().y) + 2);
  harness.Frame(2);
  ASSERT_TRUE(harness.Manager().IsQuestionShown());
  const std::string told = harness.Manager().GetQuestionText();
  EXPECT_EQ(told.rfind("Die Mission \"Landung an der Gie\xdf" "erei\" konnte nicht gestartet werden: the map Map/Foundry.map does not load", 0), 0u)
      << told;
}

// Where the player's units stand in the seated battle, by their ids.
std::vector<std::tuple<int32_t, float, float>> OwnUnitsPlaces() {
  std::vector<std::tuple<int32_t, float, float>> places;
  const TCombatantList& units = hot_seat_screens::Seated().GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == 0) places.emplace_back(unit->GetId(), unit->Position().x, unit->Position().y);
  }
  return places;
}

// The turn received played back on the game screen to its end.
void PlayBackTheTurn(ScreenHarness& harness) {
  // A turn taken up again plays back at once; one just received waits for Play.
  if (hot_seat_screens::Seated().GetTurnClock().IsPaused()) {
    ASSERT_TRUE(harness.ClickElement("Play"));
  }
  harness.Frame();
  for (int32_t frame = 0; frame < 3000 && !hot_seat_screens::Seated().GetTurnClock().IsPaused(); ++frame) {
    harness.Frame();
  }
  ASSERT_TRUE(hot_seat_screens::Seated().GetTurnClock().IsPaused()) << "the playback never ended";
}

// A mission left part-way survives the refusal of its missing map: the
// refused start deletes nothing of its game, and once the map is back the
// game goes on at the turn it was left, its units where they stood.
TEST(PlayScreenMissingMapTest, AMissionLeftPartWayGoesOnOnceItsMapIsBack) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  harness.Frame();
  hot_seat_screens::TSeats seats(harness);
  ASSERT_NO_FATAL_FAILURE(seats.DeployFirstMission());
  // The first turn's orders: a walk for the first unit, sent; the computer
  // gives its own and the turn is computed.
  ASSERT_NO_FATAL_FAILURE(PlayBackTheTurn(harness));
  harness.Press('O');
  harness.Frame(2);
  ASSERT_TRUE(hot_seat_screens::Seated().IsOnOrdersTurn());
  harness.Press(platform::VK_TAB);
  harness.Frame();
  const Combatant* walker = hot_seat_screens::Seated().GetCombatantList().GetSelected();
  ASSERT_NE(walker, nullptr);
  harness.ClickWorld(TVector3(walker->Position().x + 2.5f, walker->Position().y + 0.5f, 0.0f));
  harness.Frame();
  harness.Press('S');
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("ConfirmFinish"));
  const std::string game = harness.Folder().Path("SinglePlayer/Campaign1/Scenario1/Level1/00000001/").string();
  for (int32_t frame = 0; frame < 3000 && !std::filesystem::exists(game + "status_G00000001_T2.dvx"); ++frame) {
    harness.Frame();
  }
  ASSERT_TRUE(seats.FramesUntil(TGameScreen::kScreenName, 3000)) << harness.ScreenName();
  const int32_t leftAt = hot_seat_screens::Seated().GetTurn();
  ASSERT_EQ(leftAt, 2);
  ASSERT_NO_FATAL_FAILURE(PlayBackTheTurn(harness));
  const auto places = OwnUnitsPlaces();
  ASSERT_FALSE(places.empty());
  // Left by the battle's menu for the campaign menu.
  harness.Press(platform::VK_ESCAPE);
  harness.Frame();
  ASSERT_NO_FATAL_FAILURE(seats.Answer(0));
  ASSERT_TRUE(seats.FramesUntil(TPlayScreen::kScreenName, 10)) << harness.ScreenName();

  // The mission under way, picked and answered (0 goes on with it, 1 starts
  // it again).
  const auto pick = [&harness](std::size_t answer) {
    TButton* first = hot_seat_screens::FirstMissionButton(harness.Screen());
    ASSERT_NE(first, nullptr);
    harness.Click(static_cast<int32_t>(first->ScreenPosition().x) + 2,
                  static_cast<int32_t>(first->ScreenPosition().y) + 2);
    harness.Frame();
    auto* dialogue = dynamic_cast<TNode*>(harness.Screen().FindByName(TPlayScreen::kConfirmationName));
    ASSERT_NE(dialogue, nullptr) << "the mission is not under way";
    TButton* button = PlacedAt<TButton>(*dialogue, 0.0f, answer == 0 ? -100.0f : -50.0f);
    ASSERT_NE(button, nullptr);
    harness.Click(static_cast<int32_t>(button->ScreenPosition().x), static_cast<int32_t>(button->ScreenPosition().y) + 2);
    harness.Frame(2);
  };
  const std::filesystem::path map = harness.Folder().Path("Map/Foundry.map");
  const std::filesystem::path aside = harness.Folder().Path("Foundry.map.kept");
  std::filesystem::rename(map, aside);
  ASSERT_NO_FATAL_FAILURE(pick(1));
  ASSERT_TRUE(harness.Manager().IsQuestionShown());
  EXPECT_EQ(harness.Manager().GetQuestionText().rfind("The mission \"Landing at the Foundry\" cannot start: the file ", 0),
            0u)
      << harness.Manager().GetQuestionText();
  harness.Press(0x0D);
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), TPlayScreen::kScreenName);

  std::filesystem::rename(aside, map);
  ASSERT_NO_FATAL_FAILURE(pick(0));
  ASSERT_TRUE(seats.FramesUntil(TGameScreen::kScreenName, 10)) << harness.ScreenName();
  EXPECT_EQ(hot_seat_screens::Seated().GetTurn(), leftAt);
  ASSERT_NO_FATAL_FAILURE(PlayBackTheTurn(harness));
  EXPECT_EQ(OwnUnitsPlaces(), places);
}

void CollectWidgets(TNode& node, std::vector<TWidget*>& widgets) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    TWidget* child = node.ChildAt(i);
    widgets.push_back(child);
    if (auto* inner = dynamic_cast<TNode*>(child)) CollectWidgets(*inner, widgets);
  }
}

// The menu as a player sees it, with the display's own pictures and fonts:
// every text is laid out in a font of its style and stands on the display,
// every button has its picture and shows its state. (With DVX_SCREENSHOT
// set, the last frame is written there.)
TEST(PlayScreenLookTest, EveryTextHasItsFontAndEveryButtonShowsItsState) {
  if (sanitizer_sample::kActive) GTEST_SKIP() << "the look of the menu is checked in the normal build";
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.harnessPictures = false;
  setup.fixedFonts = false;
  setup.prepare = [](TTempFolder& folder) {
    const char* const titles[] = {"Through the Gate", "The Long Yard", "Night at the Smelters", "Last Light"};
    for (int32_t scenario = 2; scenario <= 5; ++scenario) {
      // Scenario 3 opens before scenario 2 is won.
      folder.Write(Scenario(1, scenario) + "/scenario.cfg",
                   std::string("# a scenario\n[Description]\nTitle = ") + titles[scenario - 2] + "\n" +
                       (scenario == 3 ? "Always Playable = YES\n" : ""));
    }
    // A second campaign of three scenarios in place of the shipped one.
    std::filesystem::remove_all(folder.Path("SinglePlayer/Campaign2"));
    for (int32_t scenario = 1; scenario <= 3; ++scenario) {
      folder.Write(Scenario(2, scenario) + "/scenario.cfg",
                   "# a scenario\n[Description]\nTitle = Beyond the Ridge " + std::to_string(scenario) + "\n");
    }
    Play(folder, Game(1, 1, 1), 4, kWon);
    Play(folder, Game(1, 2, 1), 2, kUnderWay);
  };
  ScreenHarness harness(setup);
  harness.Frame();
  TGame::Instance()->AdoptMode(std::make_unique<TSinglePlayerMode>());
  TGame::Instance()->RequestScreen(TPlayScreen::kScreenName);
  harness.Frame(3);
  auto& menu = dynamic_cast<TPlayScreen&>(harness.Screen());
  const std::vector<int32_t> states = {TPlayScreen::kStateFinished, TPlayScreen::kStateContinue,
                                       TPlayScreen::kStateStart,    TPlayScreen::kStateUnable,
                                       TPlayScreen::kStateUnable,   TPlayScreen::kStateStart,
                                       TPlayScreen::kStateUnable,   TPlayScreen::kStateUnable};
  std::vector<int32_t> shown;
  for (const TRow& row : Rows(menu)) shown.push_back(row.state);
  EXPECT_EQ(shown, states);

  std::vector<TWidget*> widgets;
  CollectWidgets(menu, widgets);
  int32_t texts = 0;
  int32_t pressed = 0;
  for (TWidget* widget : widgets) {
    const TVector3 at = widget->ScreenPosition();
    EXPECT_GE(at.x, 0.0f);
    EXPECT_GE(at.y, 0.0f);
    EXPECT_LT(at.x, static_cast<float>(TWidget::DisplayWidth()));
    EXPECT_LT(at.y, static_cast<float>(TWidget::DisplayHeight()));
    if (auto* text = dynamic_cast<TText*>(widget)) {
      ++texts;
      EXPECT_NE(text->GetRun(), nullptr) << "\"" << text->GetText() << "\" in " << text->GetStyle();
      EXPECT_NE(text->GetText().substr(0, 1), "@") << text->GetText();
    }
    if (auto* button = dynamic_cast<TButton*>(widget)) {
      ASSERT_NE(button->GetVisual(), nullptr);
      EXPECT_EQ(button->GetLook(), button->IsPressed() ? TButton::kDownLook : TButton::kUpLook);
      if (button->IsPressed()) ++pressed;
    }
  }
  // Title, selector, the headings of the two campaigns, eight rows of four
  // styles, two labels.
  EXPECT_EQ(texts, 1 + 4 + 2 + 8 * 4 + 2);
  // The first difficulty alone.
  EXPECT_EQ(pressed, 1);

  // The won mission asks first; the dialogue's texts have their font too.
  TButton* won = PlacedAt<TButton>(menu, -320.0f, -140.0f);
  ASSERT_NE(won, nullptr);
  harness.Click(static_cast<int32_t>(won->ScreenPosition().x) + 2, static_cast<int32_t>(won->ScreenPosition().y) + 2);
  harness.Frame(2);
  auto* dialogue = dynamic_cast<TNode*>(menu.FindByName(TPlayScreen::kConfirmationName));
  ASSERT_NE(dialogue, nullptr);
  std::vector<TWidget*> parts;
  CollectWidgets(*dialogue, parts);
  std::vector<std::string> labels;
  for (TWidget* part : parts) {
    if (auto* text = dynamic_cast<TText*>(part)) {
      EXPECT_NE(text->GetRun(), nullptr) << text->GetText();
      labels.push_back(text->GetText());
    }
    if (auto* button = dynamic_cast<TButton*>(part)) {
      EXPECT_NE(button->GetVisual(), nullptr);
    }
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"The mission \"Landing at the Foundry\" is won.", "Review the won game",
                                              "Start it again", "Cancel"}));
}

}  // namespace
