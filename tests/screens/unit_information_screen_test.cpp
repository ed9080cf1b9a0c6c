// The unit information pages as a player reads them: the race buttons, the
// unit buttons and keys, and the figures, description, ability lines and
// picture of each unit type in the formats of the page.
#include "screens/unit_descriptions.h"
#include "screens/unit_information_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/files.h"
#include "app/game_data.h"
#include "display/d3d/sprite_visuals.h"
#include "display/ddraw/direct_draw_visuals.h"
#include "display/visuals/visual_node.h"
#include "mail_screen_support.h"
#include "ui/button.h"
#include "ui/dialogue_panel.h"
#include "ui/text_widgets.h"
#include "ui/panel.h"
#include "world/unit_shapes.h"
#include "world/unit_type.h"

namespace {

using namespace mail_screens;
using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr const char* kFigures[] = {"UnitName",    "CostText",    "HealthText", "ArmourText",   "SpeedText",
                                    "DamageText",  "AttackTime",  "Accuracy",   "Ammunition",   "WeaponRange",
                                    "VisionRange", "ReactionTime", "Size"};

struct UnitCase {
  const char* pageButton;
  const char* unitButton;
  // In the order of kFigures.
  std::vector<std::string> figures;
  std::vector<std::string> abilities;
};

HarnessSetup PageSetup() {
  HarnessSetup setup = ShippedScreens();
  // The egg's button keeps this text of the interface.
  setup.interfaceTexts += "\n[1252]\nThe egg\n";
  return setup;
}

class UnitInformationTest : public ::testing::Test {
 protected:
  explicit UnitInformationTest(const HarnessSetup& setup = PageSetup()) : harness_(setup) {}
  void SetUp() override {
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement("UnitInformation"));
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Marines Information");
  }
  TUnitInformationScreen& Page() { return static_cast<TUnitInformationScreen&>(harness_.Screen()); }

 public:
  std::string Text(const std::string& element) { return Page().ElementText(element); }

 protected:
  bool Shown(const std::string& element) {
    TWidget* widget = Page().FindByName(element);
    return widget != nullptr && !widget->IsHidden();
  }

  ScreenHarness harness_;
};

// Every race's page through its button, a unit through its button, and the
// figures: whole numbers truncated, speed doubled with " m/s", times with
// " s", accuracy in degrees with two decimals, ranges doubled with " m",
// and the size in words.
TEST_F(UnitInformationTest, EachRacesUnitsShowTheirFiguresInThePagesFormats) {
  const UnitCase cases[] = {
      {"MarinesPage", "UnitSwitch1",
       {"Grunt", "4", "100", "3", "1.0 m/s", "22", "1.0 s", "3.00", "40", "24 m", "28 m", "0.4 s", "Medium"},
       {"Cheap enough to field in numbers."}},
      {"MarinesPage", "UnitSwitch2",
       {"Marine HQ", "8", "500", "10", "0.0 m/s", "0", "0.0 s", "0.00", "0", "0 m", "20 m", "1.0 s", "Massive"},
       {"Resupplies the marines' ammunition.", "Explodes when destroyed, dealing 80 damage."}},
      {"MachinaPage", "UnitSwitch0",
       {"Spiker", "6", "150", "9", "1.2 m/s", "18", "0.8 s", "4.00", "50", "18 m", "26 m", "0.3 s", "Large"},
       {"Explodes when destroyed, dealing 30 damage."}},
      {"GreysPage", "UnitSwitch2",
       {"Scanner", "4", "50", "0", "1.3 m/s", "8", "1.0 s", "6.00", "40", "16 m", "40 m", "0.2 s", "Small"},
       {"Scans for enemies within 12 squares.", "Heals once every 3.0 time units."}},
      {"SpawnPage", "UnitSwitch4",
       {"Goo Spitter", "5", "80", "2", "0.9 m/s", "30", "1.2 s", "6.00", "10", "20 m", "26 m", "0.4 s", "Medium"},
       {"Its goo deals 2 damage a turn to all but Drones.", "Senses enemies within 5 squares."}},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(std::string(c.pageButton) + " " + c.unitButton);
    ASSERT_TRUE(harness_.ClickElement(c.pageButton));
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement(c.unitButton));
    harness_.Frame();
    for (std::size_t i = 0; i < std::size(kFigures); ++i) EXPECT_EQ(Text(kFigures[i]), c.figures[i]) << kFigures[i];
    for (std::size_t j = 0; j < 4; ++j) {
      EXPECT_EQ(Text("SpecialAbility" + std::to_string(j)), j < c.abilities.size() ? c.abilities[j] : "") << j;
    }
    EXPECT_FALSE(Text("Description").empty());
    EXPECT_TRUE(harness_.Drew(c.figures[4])) << "the speed is drawn";
  }
}

// The page has buttons for the largest race: a smaller race's extra buttons
// go, the egg's keeps the interface text, and a key for a unit the race
// lacks changes nothing.
TEST_F(UnitInformationTest, TheUnitButtonsFollowTheRaceAndAUnitBeyondItIsIgnored) {
  EXPECT_EQ(Page().GetRace(), "marn");
  EXPECT_EQ(Text("UnitButton1"), "Grunt");
  for (const char* gone : {"Unit3", "Unit4", "Unit5"}) EXPECT_FALSE(Shown(gone));
  EXPECT_TRUE(Shown("Unit2"));
  harness_.Frame();
  EXPECT_FALSE(harness_.Drew("The egg")) << "the buttons the race lacks are not drawn";
  EXPECT_TRUE(harness_.Drew("Grenadier"));
  harness_.Press('6');
  harness_.Frame();
  EXPECT_EQ(Page().GetCurrentUnit(), 0);
  EXPECT_EQ(Text("UnitName"), "Grenadier");
  ASSERT_TRUE(harness_.ClickElement("SpawnPage"));
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Spawn Information");
  EXPECT_EQ(Text("UnitButton0"), "Guardian");
  EXPECT_EQ(Text("UnitButton1"), "Queen");
  EXPECT_EQ(Text("UnitButton2"), "The egg");
  EXPECT_EQ(Text("UnitButton5"), "Drone");
  EXPECT_TRUE(Shown("Unit5"));
  harness_.Press('5');
  harness_.Frame();
  EXPECT_EQ(Text("UnitName"), "Goo Spitter");
  auto* shown = dynamic_cast<TButton*>(Page().FindByName("UnitSwitch4"));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->IsPressed()) << "the button of the unit shown is down";
}

// Every unit of the data set, page by page, with its size in words of each
// language and its speed in metres a second (a square is 2 m).
struct SizeCase {
  const char* pageButton;
  const char* unitButton;
  const char* english;
  const char* german;
  const char* speed;
};

constexpr SizeCase kSizes[] = {
    {"MarinesPage", "UnitSwitch0", "Medium", "Mittel", "0.9 m/s"},
    {"MarinesPage", "UnitSwitch1", "Medium", "Mittel", "1.0 m/s"},
    {"MarinesPage", "UnitSwitch2", "Massive", "Gewaltig", "0.0 m/s"},
    {"MachinaPage", "UnitSwitch0", "Large", "Gro\xDF", "1.2 m/s"},
    {"MachinaPage", "UnitSwitch1", "Huge", "Riesig", "0.7 m/s"},
    {"MachinaPage", "UnitSwitch2", "Massive", "Gewaltig", "0.0 m/s"},
    {"GreysPage", "UnitSwitch0", "Medium", "Mittel", "1.0 m/s"},
    {"GreysPage", "UnitSwitch1", "Medium", "Mittel", "0.9 m/s"},
    {"GreysPage", "UnitSwitch2", "Small", "Klein", "1.3 m/s"},
    {"GreysPage", "UnitSwitch3", "Massive", "Gewaltig", "0.0 m/s"},
    {"SpawnPage", "UnitSwitch0", "Very large", "Sehr gro\xDF", "0.5 m/s"},
    {"SpawnPage", "UnitSwitch1", "Huge", "Riesig", "0.6 m/s"},
    {"SpawnPage", "UnitSwitch2", "Small", "Klein", "0.0 m/s"},
    {"SpawnPage", "UnitSwitch3", "Small", "Klein", "1.4 m/s"},
    {"SpawnPage", "UnitSwitch4", "Medium", "Mittel", "0.9 m/s"},
    {"SpawnPage", "UnitSwitch5", "Small", "Klein", "1.3 m/s"},
};

TEST_F(UnitInformationTest, EveryUnitHasASizeInWordsAndASpeedInMetresASecond) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(std::string(c.pageButton) + " " + c.unitButton);
    ASSERT_TRUE(harness_.ClickElement(c.pageButton));
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement(c.unitButton));
    harness_.Frame();
    EXPECT_EQ(Text("Size"), c.english);
    EXPECT_EQ(Text("SpeedText"), c.speed);
    EXPECT_TRUE(harness_.Drew(c.english));
  }
}

// The tab of the race shown stays down and does nothing; the others open
// their race, and each tells what it opens while the pointer rests on it.
TEST_F(UnitInformationTest, TheRaceTabShowsTheRaceAndTheTabsAnswerThePointer) {
  struct Tab {
    const char* button;
    const char* screen;
    const char* tooltip;
  };
  const Tab tabs[] = {{"MarinesPage", "Marines Information", "The marines' units"},
                      {"MachinaPage", "Machina Information", "The machina's units"},
                      {"GreysPage", "Greys Information", "The greys' units"},
                      {"SpawnPage", "Spawn Information", "The spawn's units"}};
  auto tabButton = [this](const char* name) {
    auto* button = dynamic_cast<TButton*>(Page().FindByName(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
  };
  for (const Tab& shown : tabs) {
    SCOPED_TRACE(shown.screen);
    ASSERT_TRUE(harness_.ClickElement(shown.button));
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), shown.screen);
    for (const Tab& tab : tabs) {
      TButton* button = tabButton(tab.button);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->IsPressed(), &tab == &shown) << tab.button;
    }
    // A click on the shown tab leaves the page and its unit as they are.
    ASSERT_TRUE(harness_.ClickElement(shown.button));
    harness_.Frame();
    EXPECT_EQ(harness_.ScreenName(), shown.screen);
    EXPECT_TRUE(tabButton(shown.button)->IsPressed());
  }
  for (const Tab& tab : tabs) {
    SCOPED_TRACE(tab.button);
    const TVector3 at = Page().FindByName(tab.button)->ScreenPosition();
    harness_.MoveMouse(static_cast<int32_t>(at.x) + 4, static_cast<int32_t>(at.y) + 4);
    harness_.Frame(2);
    EXPECT_TRUE(harness_.Drew(tab.tooltip));
  }
  harness_.MoveMouse(2, 2);
  harness_.Frame(2);
  for (const Tab& tab : tabs) EXPECT_FALSE(harness_.Drew(tab.tooltip)) << "the pointer left " << tab.button;
}

// A page whose descriptions give the first unit three ability lines and the
// second one: showing the second blanks all three before filling its one.
class UnitAbilityLinesTest : public UnitInformationTest {
 protected:
  UnitAbilityLinesTest() : UnitInformationTest(MakeSetup()) {}
  static HarnessSetup MakeSetup() {
    HarnessSetup setup = PageSetup();
    setup.prepare = [](TTempFolder& folder) {
      folder.Write("Configs/UnitDescriptions.cfg",
                   "# test descriptions\n[grey]\n"
                   "  UnitName0 = Psyker\n  UnitDescription0 = A test psyker\n"
                   "  Unit0SpecialAbility0 = First\n  Unit0SpecialAbility1 = Second, SCANRADIUS, squares\n"
                   "  Unit0SpecialAbility2 = Third\n"
                   "  UnitName1 = Warp Gunner\n  Unit1SpecialAbility0 = Only one\n"
                   "  UnitName2 = Scanner\n  Unit2SpecialAbility0 = Heals, HEALINGRATE, then, GOODAMAGE, rests\n");
      // A scanner as fast as a whole square a time unit.
      std::string units = folder.Read("Configs/Drannoc Data.cfg");
      const std::size_t scanner = units.find("[Scanner]");
      units.replace(units.find("Speed = 6.5", scanner), 11, "Speed = 10");
      folder.Write("Configs/Drannoc Data.cfg", units);
    };
    return setup;
  }
};

TEST_F(UnitAbilityLinesTest, AShorterListOfAbilitiesLeavesNothingOfTheUnitBefore) {
  ASSERT_TRUE(harness_.ClickElement("GreysPage"));
  harness_.Frame();
  EXPECT_EQ(Text("Description"), "A test psyker");
  EXPECT_EQ(Text("SpecialAbility0"), "First");
  EXPECT_EQ(Text("SpecialAbility1"), "Second 6 squares");
  EXPECT_EQ(Text("SpecialAbility2"), "Third");
  ASSERT_TRUE(harness_.ClickElement("UnitSwitch1"));
  harness_.Frame();
  EXPECT_EQ(Text("SpecialAbility0"), "Only one");
  EXPECT_EQ(Text("SpecialAbility1"), "");
  EXPECT_EQ(Text("SpecialAbility2"), "");
  EXPECT_EQ(Text("Description"), "") << "no description was given";
  ASSERT_TRUE(harness_.ClickElement("UnitSwitch2"));
  harness_.Frame();
  EXPECT_EQ(Text("SpecialAbility0"), "Heals 3.0 then 2 rests");
  EXPECT_EQ(Text("SpeedText"), "2.0 m/s");
  ASSERT_TRUE(harness_.ClickElement("UnitSwitch3"));
  harness_.Frame();
  EXPECT_EQ(Text("UnitName"), "Regenerator");
  EXPECT_EQ(Text("SpecialAbility0"), "") << "the descriptions end before the fourth unit";
}

TEST(UnitInformationAbilitiesTest, TokensAreWholeAndCaseSensitive) {
  EXPECT_EQ(ExpandUnitAbilities("a , b,, c", nullptr), "abc");
  EXPECT_EQ(ExpandUnitAbilities("x, HEALINGRATE, y", nullptr), "xy")
      << "a token without a unit type has no figure";
  EXPECT_EQ(ExpandUnitAbilities("healingrate, HEALINGRATEs", nullptr), "healingrateHEALINGRATEs");
  // Figures are truncated toward zero; one no integer holds shows as 0.
  const TUnitTypeList units(
      "[Unit Data]\n[Scout]\n  Race = grey\n  Healing Rate = 0.25\n  Tracking Range = -7.9\n"
      "  Death Explosion Damage = 1e30\n");
  ASSERT_EQ(units.Count(), 1);
  EXPECT_EQ(ExpandUnitAbilities("a,HEALINGRATE,b,SCANRADIUS,c,DEATHEXPLOSIONDAMAGE,GOODAMAGE", units.At(0)),
            "a 2.5 b -7 c 0  2 ");
}

// The picture of the unit: the race's set, then the unit in it.
class UnitPictureTest : public UnitInformationTest {
 protected:
  UnitPictureTest() : UnitInformationTest(MakeSetup()) {}
  static HarnessSetup MakeSetup() {
    HarnessSetup setup = PageSetup();
    setup.harnessPictures = false;
    return setup;
  }
  void SetUp() override {
    harness_.Frame();
    harness_.Manager().RequestScreen("Greys Information");
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Greys Information");
  }
};

TEST_F(UnitPictureTest, ThePictureIsTheUnitsInItsRacesSet) {
  harness_.Press('3');
  harness_.Frame();
  auto* panel = dynamic_cast<TPanel*>(Page().FindByName("UnitPiccy"));
  ASSERT_NE(panel, nullptr);
  auto* sets = dynamic_cast<TVisualSwitch*>(panel->GetVisual());
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->GetSelectedIndex(), 3);
  auto* pictures = dynamic_cast<TVisualSwitch*>(sets->GetSelected());
  ASSERT_NE(pictures, nullptr);
  EXPECT_EQ(pictures->GetSelectedIndex(), 2);
  EXPECT_EQ(pictures->GetChildCount(), 4);
}

// The picture sheet a visual copies from, the first one found depth first:
// on either display the cache gives one surface per file, so two visuals
// that show the same art share it.
const void* PictureSheet(const TVisual* visual) {
  if (const auto* quad = dynamic_cast<const TDirectDrawQuadVisual*>(visual)) return quad->GetSurfaceInUse();
  if (const auto* picture = dynamic_cast<const TPictureVisual*>(visual)) return picture->GetQuad().GetSurface();
  if (const auto* sprite = dynamic_cast<const TPolygonSprite*>(visual)) return sprite->GetQuad().GetSurface();
  if (const auto* node = dynamic_cast<const TVisualNode*>(visual)) {
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
      if (const void* sheet = PictureSheet(node->GetChild(i))) return sheet;
    }
  }
  return nullptr;
}

// Each page, on each display, shows the unit it names as the map draws it:
// the picture comes from the sheet the map's visual of that unit type
// stands on.
class UnitPictureOfTheMapTest : public ::testing::TestWithParam<const char*> {
 protected:
  UnitPictureOfTheMapTest() : harness_(MakeSetup()) {}
  static HarnessSetup MakeSetup() {
    HarnessSetup setup = PageSetup();
    setup.harnessPictures = false;
    setup.userSettings += std::string("  DisplayType = ") + GetParam() + "\n";
    return setup;
  }
  TUnitInformationScreen& Page() { return static_cast<TUnitInformationScreen&>(harness_.Screen()); }

  ScreenHarness harness_;
};

TEST_P(UnitPictureOfTheMapTest, EachPageShowsTheUnitItNamesAsTheMapDrawsIt) {
  harness_.Frame();
  const TUnitTypeList types(GetGameDataConfig().Text());
  const struct {
    const char* page;
    int32_t units;
  } pages[] = {{"Marines Information", 3}, {"Machina Information", 3}, {"Spawn Information", 6}, {"Greys Information", 4}};
  for (const auto& page : pages) {
    harness_.Manager().RequestScreen(page.page);
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), page.page);
    for (int32_t k = 0; k < page.units; ++k) {
      ASSERT_TRUE(harness_.ClickElement("UnitSwitch" + std::to_string(k)));
      harness_.Frame();
      const std::string named = Page().ElementText("UnitName");
      SCOPED_TRACE(std::string(page.page) + ": " + named);
      const TUnitType* type = nullptr;
      for (int32_t i = 0; i < types.Count() && type == nullptr; ++i) {
        if (types.At(i)->GetDisplayName() == named) type = types.At(i);
      }
      ASSERT_NE(type, nullptr) << "the page names a unit type of the data";
      auto* panel = dynamic_cast<TPanel*>(Page().FindByName("UnitPiccy"));
      ASSERT_NE(panel, nullptr);
      auto* sets = dynamic_cast<TVisualSwitch*>(panel->GetVisual());
      ASSERT_NE(sets, nullptr);
      auto* pictures = dynamic_cast<TVisualSwitch*>(sets->GetSelected());
      ASSERT_NE(pictures, nullptr);
      const void* shown = PictureSheet(pictures->GetSelected());
      ASSERT_NE(shown, nullptr);
      TVector3 at(10.0f, 10.0f, 0.0f);
      const std::unique_ptr<TVisual> onTheMap(CreateUnitVisual(*type, at, 0));
      ASSERT_NE(onTheMap, nullptr);
      EXPECT_EQ(shown, PictureSheet(onTheMap.get())) << "the page's picture is another unit's";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, UnitPictureOfTheMapTest, ::testing::Values("DIRECTDRAW_2D", "DD8_3D"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "DD8_3D" ? std::string("Display3D")
                                                                      : std::string("Display2D");
                         });

// In German the words of the page and the descriptions change; the figures
// do not.
class UnitPageInGermanTest : public UnitInformationTest {
 protected:
  UnitPageInGermanTest() : UnitInformationTest(MakeSetup()) {}
  static HarnessSetup MakeSetup() {
    HarnessSetup setup = PageSetup();
    setup.userSettings = "[APP]\n  SMTPServer = NotSet\n  Language = DEU\n";
    return setup;
  }
};

TEST_F(UnitPageInGermanTest, TheDescriptionAndSizeAreGerman) {
  // The grunt: the second of the marines in the unit table.
  ASSERT_TRUE(harness_.ClickElement("UnitSwitch1"));
  harness_.Frame();
  EXPECT_EQ(Text("Size"), "Mittel");
  EXPECT_EQ(Text("SpeedText"), "1.0 m/s");
  EXPECT_EQ(Text("Description"), "Das R\xFC" "ckgrat der Marines: billige, z\xE4" "he Infanterie mit einem weitreichenden Gewehr.");
  EXPECT_EQ(Text("SpecialAbility0"), "Billig genug, um in gro\xDF" "er Zahl aufzutreten.");
}

// The grenadier's page promises the arc over walls and cover only for a
// shot at the ground: a shot at a unit needs the clear line of fire whose
// want the help line and the turn tell ("no clear line of fire"). Read
// before ordering, in either language.
void ExpectTheGrenadesArcOnlyAtTheGround(UnitInformationTest& test, ScreenHarness& harness, const char* ground,
                                         const char* lineOfFire) {
  ASSERT_TRUE(harness.ClickElement("UnitSwitch0"));
  harness.Frame();
  ASSERT_EQ(test.Text("UnitName"), "Grenadier");
  for (const char* element : {"Description", "SpecialAbility0"}) {
    SCOPED_TRACE(element);
    const std::string text = test.Text(element);
    EXPECT_NE(text.find(ground), std::string::npos) << text;
    EXPECT_NE(text.find(lineOfFire), std::string::npos) << text;
  }
}

TEST_F(UnitInformationTest, TheGrenadiersPageTellsWhichShotsArcOverCover) {
  ExpectTheGrenadesArcOnlyAtTheGround(*this, harness_, "at the ground", "clear line of fire");
}

TEST_F(UnitPageInGermanTest, TheGrenadiersPageTellsWhichShotsArcOverCover) {
  ExpectTheGrenadesArcOnlyAtTheGround(*this, harness_, "den Boden", "freie Schusslinie");
}

// What the turn does with a grenade at the ground: a low curve over
// crates, but a wall in the way throws it back. The page says so, not that
// it arcs over walls.
void ExpectAWallThrowsTheGrenadeBack(UnitInformationTest& test, ScreenHarness& harness, const char* description,
                                     const char* ability) {
  ASSERT_TRUE(harness.ClickElement("UnitSwitch0"));
  harness.Frame();
  ASSERT_EQ(test.Text("UnitName"), "Grenadier");
  EXPECT_NE(test.Text("Description").find(description), std::string::npos) << test.Text("Description");
  EXPECT_NE(test.Text("SpecialAbility0").find(ability), std::string::npos) << test.Text("SpecialAbility0");
}

TEST_F(UnitInformationTest, TheGrenadiersPageSaysAWallThrowsItsGrenadesBack) {
  ExpectAWallThrowsTheGrenadeBack(*this, harness_, "in the way throws them back", "not walls");
}

TEST_F(UnitPageInGermanTest, TheGrenadiersPageSaysAWallThrowsItsGrenadesBack) {
  ExpectAWallThrowsTheGrenadeBack(*this, harness_, "im Weg wirft sie zur\xFC" "ck", "nicht Mauern");
}

TEST_F(UnitPageInGermanTest, EveryUnitHasASizeInGermanWords) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(std::string(c.pageButton) + " " + c.unitButton);
    ASSERT_TRUE(harness_.ClickElement(c.pageButton));
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement(c.unitButton));
    harness_.Frame();
    EXPECT_EQ(Text("Size"), c.german);
    EXPECT_EQ(Text("SpeedText"), c.speed);
  }
}

// Every ability line of every unit of every race ends inside the page, in
// the well the description stands in, in each language: a line is drawn
// whole on one line and does not wrap.
void ExpectAbilitiesInsideThePage(UnitInformationTest& test, ScreenHarness& harness) {
  for (const char* page : {"MarinesPage", "MachinaPage", "GreysPage", "SpawnPage"}) {
    ASSERT_TRUE(harness.ClickElement(page)) << page;
    harness.Frame();
    for (int32_t unit = 0; unit < 6; ++unit) {
      const std::string button = "UnitSwitch" + std::to_string(unit);
      TWidget* unitButton = harness.Screen().FindByName(button);
      if (unitButton == nullptr || unitButton->IsHidden()) continue;
      ASSERT_TRUE(harness.ClickElement(button));
      harness.Frame();
      const auto* well = dynamic_cast<TDialoguePanel*>(harness.Screen().FindByName("DescriptionWell"));
      ASSERT_NE(well, nullptr);
      const float right = well->GetBottomRight().x;
      for (int32_t line = 0; line < 4; ++line) {
        const auto* ability =
            dynamic_cast<const TText*>(harness.Screen().FindByName("SpecialAbility" + std::to_string(line)));
        ASSERT_NE(ability, nullptr);
        if (ability->GetText().empty()) continue;
        EXPECT_LE(ability->ScreenPosition().x + ability->GetWidth(), right)
            << page << " " << test.Text("UnitName") << ": \"" << ability->GetText() << "\" runs out of the page";
      }
    }
  }
}

// In the fonts the player sees, in each language.
class UnitPageInItsFontsTest : public UnitInformationTest, public ::testing::WithParamInterface<const char*> {
 protected:
  UnitPageInItsFontsTest() : UnitInformationTest(MakeSetup()) {}
  static HarnessSetup MakeSetup() {
    HarnessSetup setup = PageSetup();
    setup.fixedFonts = false;
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + GetParam() + "\n";
    return setup;
  }
};

TEST_P(UnitPageInItsFontsTest, EveryAbilityLineEndsInsideThePage) { ExpectAbilitiesInsideThePage(*this, harness_); }

INSTANTIATE_TEST_SUITE_P(Languages, UnitPageInItsFontsTest, ::testing::Values("ENG", "DEU"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
