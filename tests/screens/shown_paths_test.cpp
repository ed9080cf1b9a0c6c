// The paths a player reads in a message, the log or standard error are
// written as his system writes them: with "/" and the names as they lie on
// the disk, never in the game's inner form with "\". Each road is played
// through the screens as a player meets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/files.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "battle_screens.h"
#include "hot_seat_screens.h"
#include "session/game.h"
#include "support/screen_harness.h"
#include "support/temp_folder.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

std::string Log() {
  TTextBuffer log;
  return log.Load(GetLogPath()) ? log.Text() : std::string();
}

// The lines of the text that hold a backslash.
std::string LinesWithBackslash(const std::string& text) {
  std::string found;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find('\\') != std::string::npos) found += line + "\n";
    start = end + 1;
  }
  return found;
}

// The hot-seat set-up asks for a random map from a data set whose map
// folder is gone and whose maps list names a lesson's map alone.
void RandomMapFromNoMaps(ScreenHarness& h) {
  ASSERT_TRUE(h.ClickElement("HotseatGame"));
  h.Frame(2);
  ASSERT_EQ(h.ScreenName(), "Scenario Screen");
  ASSERT_TRUE(h.ClickElement("ScenarioMapRandom"));
  h.Frame();
  ASSERT_TRUE(h.ClickElement("FP40"));
  h.Frame();
  ASSERT_TRUE(h.ClickElement("Continue"));
  h.Frame(2);
}

// The first seat's landing sent where its orders cannot be stored: a file
// stands in place of the game's orders folder.
void LandingSentWhereTheOrdersCannotGo(ScreenHarness& h) {
  hot_seat_screens::TSeats seats(h);
  ASSERT_NO_FATAL_FAILURE(seats.StartNewGame());
  ASSERT_NO_FATAL_FAILURE(seats.PlaceFirst());
  std::filesystem::remove_all("Games/00000001/Orders");
  h.Folder().Write("Games/00000001/Orders", "not a folder\n");
  h.Press('D');
  h.Frame(3);
  ASSERT_TRUE(seats.QuestionShown()) << h.ScreenName();
}

TEST(ShownPathsTest, MessagesThatNamePathsWriteThemAsTheSystemDoes) {
  struct Case {
    const char* road;
    std::function<void(TTempFolder&)> prepare;
    std::function<void(ScreenHarness&)> play;
    // What the log says, naming the path in the player's form.
    const char* logged;
  };
  const Case cases[] = {
      {"a random map with no map to pick",
       [](TTempFolder& folder) {
         std::filesystem::remove_all(folder.Path() / "Map");
         folder.Write("Configs/maps.cfg", "# a lesson's map alone\n[tutorialdocks]\n");
       },
       RandomMapFromNoMaps, "There is no map to play on: neither Map/ nor Configs/maps.cfg holds one."},
      {"orders that cannot be stored", nullptr, LandingSentWhereTheOrdersCannotGo,
       "Could not save Games/00000001/Orders/orders1_G00000001_T1.dvx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.prepare = c.prepare;
    ScreenHarness harness(setup);
    harness.Frame();
    TMessageStream::Instance()->Clear();
    testing::internal::CaptureStderr();
    c.play(harness);
    const std::string errors = testing::internal::GetCapturedStderr();
    if (HasFatalFailure()) return;
    const std::string log = Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(LinesWithBackslash(log), "");
    EXPECT_EQ(LinesWithBackslash(errors), "");
    EXPECT_EQ(LinesWithBackslash(TMessageStream::Instance()->GetText()), "");
    EXPECT_EQ(LinesWithBackslash(harness.DrawnJoined()), "");
  }
}

}  // namespace
