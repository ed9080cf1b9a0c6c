// The hot-seat set-up offers each map of the map folder by its file's name,
// read as every name from outside is read: each well-formed UTF-8
// character as itself, any other byte as its Windows-1252 character.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "battle_screens.h"
#include "screens/scenario_screen.h"
#include "support/screen_harness.h"
#include "support/temp_folder.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

bool DrewPart(const ScreenHarness& h, const std::string& part) { return h.DrawnJoined().find(part) != std::string::npos; }

TEST(ScenarioMapNamesTest, AMapFileNameNotAllUtf8ReadsByItsCharacters) {
  struct TCase {
    const char* name;
    std::string file;
    // The name as the window's code page has it.
    std::string shown;
  };
  const TCase cases[] = {
      {"UTF-8 and a stray byte", "K\xC3\xB6ln\xFF", "K\xF6ln\xFF"},
      {"a stray byte and UTF-8", "Z\x80rich-Z\xC3\xBCrich", "Z\x80rich-Z\xFCrich"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.prepare = [&c](TTempFolder& folder) {
      std::filesystem::copy_file(folder.Path() / "Map" / "Causeway.map", folder.Path() / "Map" / (c.file + ".map"));
    };
    ScreenHarness h(setup);
    h.Frame();
    ASSERT_TRUE(h.ClickElement("HotseatGame"));
    h.Frame(2);
    ASSERT_EQ(h.ScreenName(), "Scenario Screen");
    bool seen = DrewPart(h, c.shown);
    for (int32_t page = 0; page < 8 && !seen; ++page) {
      EXPECT_FALSE(DrewPart(h, c.file)) << "a character's UTF-8 bytes drawn as letters of their own: " << h.DrawnJoined();
      if (!h.ClickElement(TScenarioScreen::kNextPageName)) break;
      h.Frame();
      seen = DrewPart(h, c.shown);
    }
    EXPECT_TRUE(seen) << "the map is not offered by the characters of its name";
    EXPECT_FALSE(DrewPart(h, c.file));
  }
}

}  // namespace
