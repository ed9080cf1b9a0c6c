// Language files as players damage them: a file missing, too large or with
// no texts in it, a language folder gone, entries left out. The first
// screen tells what could not be read, in English, and its labels read in
// another language instead of showing a placeholder or nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "screens/intro_screen.h"
#include "support/screen_harness.h"
#include "support/temp_folder.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr const char* kInterfaceDEU = "Languages/DEU/Interface_DEU.cfg";
constexpr const char* kInterfaceENG = "Languages/ENG/Interface_ENG.cfg";
constexpr const char* kPlaceholder = "STE_OUT_OF_RANGE_OR_IS_EMPTY";

std::string Shipped(const std::string& relative) {
  std::ifstream in(std::filesystem::path(DVX_DATA_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped screens for a returning player of the language, the data set
// changed by `damage` before the program starts.
HarnessSetup DamagedSetup(const std::string& language, std::function<void(TTempFolder&)> damage) {
  HarnessSetup setup;
  setup.interfaceText = Shipped("Configs/Interface.cfg");
  setup.commandText = Shipped("Configs/Command.cfg");
  setup.interfaceTexts.clear();
  setup.userSettings = "[APP]\n  SMTPServer = NotSet\n  Language = " + language + "\n  SoundOn = Yes\n";
  setup.prepare = std::move(damage);
  return setup;
}

// A crafted language file, kept with the inputs of the language file's
// fuzz target.
std::string Crafted(const std::string& name) {
  std::ifstream in(std::filesystem::path(DVX_DATA_DIR) / "../fuzz/regressions/fuzz_language_file" / name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

struct UnreadCase {
  const char* name;
  const char* language;
  std::function<void(TTempFolder&)> damage;
  // What the notice says, in parts (paths are the system's own).
  std::vector<std::string> told;
  // A label of the home screen as the stand-in language has it.
  const char* label;
};

TEST(LanguageFilesTest, AFileThatCannotBeReadIsToldOnTheFirstScreenAndItsLabelsReadInAnotherLanguage) {
  const UnreadCase cases[] = {
      {"missing", "DEU", [](TTempFolder& folder) { std::filesystem::remove(folder.Path() / kInterfaceDEU); },
       {"Interface_DEU.cfg is missing; the texts are read from ", "Interface_ENG.cfg instead."},
       "Issue a Challenge"},
      {"over 8 MiB", "DEU",
       [](TTempFolder& folder) { folder.Write(kInterfaceDEU, folder.Read(kInterfaceDEU) + std::string(9 << 20, '\n')); },
       {"Interface_DEU.cfg cannot be read or is larger than 8 MiB; the texts are read from ",
        "Interface_ENG.cfg instead."},
       "Issue a Challenge"},
      {"the language folder gone", "DEU",
       [](TTempFolder& folder) { std::filesystem::remove_all(folder.Path() / "Languages/DEU"); },
       {"The language \"DEU\" is not installed; the texts are shown in \"ENG\""},
       "Issue a Challenge"},
      {"no language folder at all", "ENG",
       [](TTempFolder& folder) { std::filesystem::remove_all(folder.Path() / "Languages"); },
       {"Interface_ENG.cfg is missing; the texts are read from the game's own English texts instead"},
       "Issue a Challenge"},
      // An English player keeps English: the game's own, not another
      // language's file.
      {"no texts in it", "ENG",
       [](TTempFolder& folder) { folder.Write(kInterfaceENG, Crafted("no-texts-png-header.cfg")); },
       {"Interface_ENG.cfg holds no texts; the texts are read from the game's own English texts instead"},
       "Issue a Challenge"},
  };
  for (const UnreadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenHarness harness(DamagedSetup(c.language, c.damage));
    harness.Frame();
    harness.Frame();
    ASSERT_EQ(harness.ScreenName(), TIntroScreen::kScreenName);
    const std::string drawn = harness.DrawnJoined();
    for (const std::string& part : c.told) EXPECT_NE(drawn.find(part), std::string::npos) << part << "\n" << drawn;
    EXPECT_TRUE(harness.Drew(c.label)) << drawn;
    EXPECT_FALSE(harness.Drew(kPlaceholder)) << drawn;
    // Told once: OK takes it away for good.
    ASSERT_TRUE(harness.ClickElement("Choice1")) << drawn;
    harness.Frame();
    harness.Frame();
    EXPECT_EQ(harness.DrawnJoined().find(c.told.front()), std::string::npos) << harness.DrawnJoined();
    EXPECT_EQ(Count(harness.Folder().Read("VorhelmDocs/DVX.log"), c.told.front()), 1U);
  }
}

// Entries a file leaves out show the English ones on their labels, and
// the log names each once however often its label is drawn.
TEST(LanguageFilesTest, AnEntryLeftOutShowsTheEnglishOneAndIsLoggedOnce) {
  ScreenHarness harness(DamagedSetup(
      "DEU", [](TTempFolder& folder) { folder.Write(kInterfaceDEU, Crafted("entry-607-left-out.cfg")); }));
  for (int frame = 0; frame < 4; ++frame) harness.Frame();
  ASSERT_EQ(harness.ScreenName(), TIntroScreen::kScreenName);
  EXPECT_TRUE(harness.Drew("Issue a Challenge")) << harness.DrawnJoined();
  EXPECT_TRUE(harness.Drew("Freie Herausforderung")) << harness.DrawnJoined();
  EXPECT_EQ(Count(harness.Folder().Read("VorhelmDocs/DVX.log"), "Interface_DEU.cfg have no text 607\n"), 1U);
}

}  // namespace
