// Every screen of the shipped interface, shown as the game shows it: each
// command name a section uses must reach a built-in command or a script of
// the shipped "Command.cfg", and each built-in command must belong to the
// class of the screen that holds it. The word "Null" is the sections' own
// way of giving no command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "session/game_mode.h"
#include "support/screen_harness.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

std::string ReadShipped(const std::string& relative) {
  std::ifstream in(std::filesystem::path(DVX_DATA_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ScreenSectionNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while ((at = text.find("\n[", at)) != std::string::npos) {
    const std::size_t end = text.find(']', at);
    if (end == std::string::npos) break;
    std::string name = text.substr(at + 2, end - at - 2);
    if (name != "Keyboard Accelerators") names.push_back(std::move(name));
    at = end;
  }
  return names;
}

std::vector<std::string> LogLinesWith(const std::string& log, const std::string& part) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.find(part) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The home screens of the game modes that not every build can enter: their
// commands (the tutorial's "Tutorial", the designer's "CreateMap") are rows
// of those modes. They are checked as soon as the build has the mode.
int ModeOfSection(const std::string& section) {
  if (section == "Tutorial Menu") return 4;
  if (section == "Map Designer Start") return 3;
  return 0;
}

TEST(ShippedScreensTest, EveryCommandOfEveryScreenReachesACommandOfItsScreen) {
  HarnessSetup setup;
  setup.interfaceText = ReadShipped("Configs/Interface.cfg");
  setup.commandText = ReadShipped("Configs/Command.cfg");
  setup.interfaceTexts.clear();
  ScreenHarness harness(setup);
  harness.Frame();
  const std::vector<std::string> sections = ScreenSectionNames("\n" + setup.interfaceText);
  ASSERT_GE(sections.size(), 14u);
  for (const std::string& section : sections) {
    if (!IsGameModeAvailable(ModeOfSection(section))) continue;
    // The four unit information pages share one section.
    const std::string screen = section == "Unit Information" ? "Marines Information" : section;
    harness.Manager().RequestScreen(screen);
    harness.Frame();
    EXPECT_EQ(harness.ScreenName(), screen);
  }
  const std::string log = harness.Folder().Read("VorhelmDocs/DVX.log");
  ASSERT_NE(log.find("Screen shown: Generate Art"), std::string::npos) << log;
  for (const char* problem : {"is neither a built-in command nor a script", "it does nothing there"}) {
    for (const std::string& line : LogLinesWith(log, problem)) ADD_FAILURE() << line;
  }
}

// The check above leans on the interpreter telling an unknown name; a
// misspelt one is told.
TEST(ShippedScreensTest, AMisspeltCommandNameIsTold) {
  HarnessSetup setup;
  setup.interfaceText = "[Intro Screen]\nButton | CentrePosX = 0, CentrePosY = 0 | Centred_Button | SavePlayerInfoo\n";
  setup.commandText = ReadShipped("Configs/Command.cfg");
  ScreenHarness harness(setup);
  harness.Frame();
  const std::string log = harness.Folder().Read("VorhelmDocs/DVX.log");
  EXPECT_EQ(LogLinesWith(log, "\"SavePlayerInfoo\" is neither a built-in command nor a script").size(), 1u) << log;
}

}  // namespace
