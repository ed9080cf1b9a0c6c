// The wait that covers a turn being worked out on this machine ends, when
// the work fails, with the reason on the screen and a way back: the player
// is never left behind "Please wait" with the reason in the log alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "battle_screens.h"
#include "hot_seat_screens.h"
#include "platform/sdl_keys.h"
#include "screens/play_screen.h"
#include "session/game.h"
#include "support/screen_harness.h"
#include "support/temp_folder.h"
#include "ui/button.h"
#include "world/game_mode_number.h"

namespace {

using hot_seat_screens::FirstMissionButton;
using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr const char* kWait = "Please wait while the turn is computed.";

// The first mission's map, the Foundry, damaged or missing.
struct TMapFault {
  const char* name;
  std::function<void(TTempFolder&)> prepare;
};

void PrintTo(const TMapFault& fault, std::ostream* out) { *out << fault.name; }

const TMapFault kMapFaults[] = {
    {"Damaged", [](TTempFolder& folder) { folder.Write("Map/Foundry.map", "not a map"); }},
    {"Missing", [](TTempFolder& folder) { std::filesystem::remove(folder.Path("Map/Foundry.map")); }},
};

class MissionMapFaultTest : public ::testing::TestWithParam<TMapFault> {};

TEST_P(MissionMapFaultTest, TheWaitEndsWithTheReasonAndLeadsBackToTheMenu) {
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.prepare = GetParam().prepare;
  ScreenHarness h(setup);
  h.Frame(2);
  ASSERT_TRUE(h.ClickElement("PlayMenu"));
  h.Frame(2);
  ASSERT_EQ(h.ScreenName(), TPlayScreen::kScreenName);
  TButton* first = FirstMissionButton(h.Screen());
  ASSERT_NE(first, nullptr);
  h.Click(static_cast<int32_t>(first->ScreenPosition().x) + 2, static_cast<int32_t>(first->ScreenPosition().y) + 2);
  h.Frame(3);
  EXPECT_FALSE(h.Drew(kWait));
  EXPECT_TRUE(h.Drew("Map/Foundry.map")) << ::testing::PrintToString(h.DrawnTexts());
  ASSERT_TRUE(h.Manager().IsQuestionShown());
  // Its one answer closes it, and the campaign menu answers again.
  h.Press(platform::VK_RETURN);
  h.Frame(2);
  EXPECT_FALSE(h.Manager().IsQuestionShown());
  EXPECT_EQ(h.ScreenName(), TPlayScreen::kScreenName);
  EXPECT_FALSE(h.Drew(kWait));
  h.Press(platform::VK_ESCAPE);
  h.Frame(3);
  EXPECT_EQ(h.ScreenName(), "Intro Screen");
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), kFrontEndMode);
}

INSTANTIATE_TEST_SUITE_P(Maps, MissionMapFaultTest, ::testing::ValuesIn(kMapFaults),
                         [](const ::testing::TestParamInfo<TMapFault>& info) { return std::string(info.param.name); });

}  // namespace
