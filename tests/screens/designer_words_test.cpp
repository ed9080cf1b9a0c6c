// The map designer speaks the player's language: its tile strip names the
// tiles by the names of the language chosen, and a Create Map refused for
// both sizes names both, as the player typed them.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/sdl_keys.h"
#include "screens/battle_screens.h"    // tests/screens
#include "screens/designer_screens.h"  // tests/screens
#include "screens/map_designer_screen.h"
#include "session/designer_map.h"  // tests/session
#include "sim/world.h"
#include "world/game_data.h"
#include "world/terrain_type.h"

namespace {

using designer_screens::TDesignerDriver;

testing_screens::HarnessSetup InLanguage(const char* language) {
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language + "\n";
  return setup;
}

class DesignerWordsTest : public designer_map::DesignerFixture {};

// The first tile of each list, as the strip names it in each language
// (Windows-1252, as the language files hold the texts); and no tile of the
// German lists keeps its English name.
TEST_F(DesignerWordsTest, TheTileStripNamesTheTilesInTheLanguageChosen) {
  struct TCase {
    const char* language;
    const char* ground;
    const char* wall;
    const char* object;
  };
  const TCase cases[] = {
      {"ENG", "Pit (1/9)", "Wall (1/", "Rubble (1/"},
      {"DEU", "Grube (1/9)", "Mauer (1/", "Schutt (1/"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    TDesignerDriver d(InLanguage(c.language));
    ASSERT_NO_FATAL_FAILURE(d.OpenStartScreen());
    ASSERT_NO_FATAL_FAILURE(d.CreateMap("Words", 30, "city"));
    const std::pair<const char*, const char*> lists[] = {
        {"GroundTiles", c.ground}, {"WallTiles", c.wall}, {"ObjectTiles", c.object}};
    for (const auto& [element, first] : lists) {
      SCOPED_TRACE(element);
      d.ChooseTiles(element);
      for (int i = 0; i < 10; ++i) d.Key('Q');
      d.harness_.Frame();
      EXPECT_TRUE(d.harness_.Drew(first)) << d.harness_.DrawnJoined();
      if (std::string(c.language) != "DEU") continue;
      // Every tile of the list, one step at a time: none named by the
      // data's English name.
      std::set<std::string> seen;
      for (int i = 0; i < 40 && seen.insert(d.Tile()).second; ++i) {
        d.harness_.Frame();
        const std::string english = d.Tile() + " (";
        EXPECT_FALSE(d.harness_.Drew(english)) << english << " on the German strip";
        d.Key('S');
      }
    }
  }
}

// Both sizes typed outside the range: Create Map names both, each as
// typed, in each language; no map is made.
TEST_F(DesignerWordsTest, CreateMapWithBothSizesRefusedNamesBoth) {
  struct TCase {
    const char* language;
    const char* told;
  };
  const TCase cases[] = {
      {"ENG", "Width \"7\" and height \"99\""},
      {"DEU", "Breite \"7\" und H\xf6he \"99\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    TDesignerDriver d(InLanguage(c.language));
    ASSERT_NO_FATAL_FAILURE(d.OpenStartScreen());
    d.ReplaceField("DesignerName", "BothSizes");
    d.ReplaceField("XDimension", "7");
    // The height typed and Create Map clicked straight away.
    ASSERT_TRUE(d.harness_.ClickElement("YDimension"));
    for (int i = 0; i < 4; ++i) {
      d.harness_.Press(platform::VK_BACK);
      d.harness_.Press(platform::VK_DELETE);
    }
    d.harness_.Type("99");
    ASSERT_TRUE(d.harness_.ClickElement("CreateMap"));
    d.harness_.Frame(2);
    EXPECT_EQ(d.harness_.ScreenName(), "Map Designer Start") << "a map was made";
    EXPECT_TRUE(d.harness_.Drew(c.told)) << d.harness_.DrawnJoined();
  }
}

}  // namespace
