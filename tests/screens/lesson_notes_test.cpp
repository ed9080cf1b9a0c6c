// What a lesson's notes and rings show is what the player meets: a refusal
// names what was wrong, a refused key changes nothing, and the ring stays
// under a question put over the lesson.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/tutorial_mode.h"
#include "sim/world.h"
#include "support/frame_pixels.h"
#include "support/screen_harness.h"
#include "tutorial_player.h"
#include "ui/dialogue_panel.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "app/string_table.h"

namespace {

using testing_screens::ScreenHarness;
using namespace tutorial_player;

constexpr uint32_t kEscape = 0x1B;

// --- a press while a note waits for its button -------------------------------------------

// The first lesson switches the battle screen's controls off while its note
// waits for Continue: a press of Orders then is refused with that reason,
// and the log tells it the same way.
TEST(LessonRefusalTest, APressWhileTheNoteWaitsForItsButtonAsksForThatButton) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  const auto waitsOnTheBattleScreen = [&harness] {
    const TTutorialMode* mode = Tutorial();
    const auto step = static_cast<std::size_t>(mode->GetStep());
    return harness.ScreenName() == "Game Screen" && step < mode->GetScriptLines().size() &&
           mode->GetScriptLines()[step].rfind("ButtonText", 0) == 0 && Side() == 0 && !mode->IsComputing() &&
           harness.Screen().FindByName(TTutorialMode::kDialogueElement) != nullptr;
  };
  TPlayed played;
  player.PlayToTheEnd(played, waitsOnTheBattleScreen);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitsOnTheBattleScreen());
  const int32_t step = Tutorial()->GetStep();
  harness.Press('O');
  harness.Frame(2);
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_TRUE(harness.Drew("Not that: press Continue first.")) << harness.DrawnJoined();
  EXPECT_NE(harness.Folder().Read("VorhelmDocs/DVX.log").find("Lesson 1 refused: Not that: press Continue first."),
            std::string::npos);
}

// --- a refused key ----------------------------------------------------------------------

// The second lesson asks for the Grenadier (its key 0); the Grunt's key
// 1 is refused and leaves the choice as it was; the key asked for goes on.
TEST(LessonRefusalTest, ARefusedKeyChangesNothing) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(2));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | DeploySlot0"));
  auto* screen = dynamic_cast<TDeploymentScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr);
  const int32_t step = Tutorial()->GetStep();
  const int32_t grenadier = screen->GetDeploy(0);
  const int32_t grunt = screen->GetDeploy(1);
  harness.Press('1');
  harness.Frame(3);
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(screen->GetDeploy(0), grenadier);
  EXPECT_EQ(screen->GetDeploy(1), grunt) << "the refused key chose the Grunt";
  EXPECT_NE(harness.Screen().FindByName("TutorialRefusal"), nullptr) << "the refusal was not told";
  harness.Press('0');
  harness.Frame(3);
  EXPECT_GT(Tutorial()->GetStep(), step);
  EXPECT_EQ(screen->GetDeploy(0), 1);
}

// --- the ring and a question ------------------------------------------------------------

struct TFrameBox {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

std::vector<uint32_t> PixelsIn(const std::vector<uint32_t>& frame, int32_t width, const TFrameBox& box) {
  std::vector<uint32_t> pixels;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    for (int32_t x = box.left; x < box.right; ++x) pixels.push_back(frame[static_cast<std::size_t>(y * width + x)]);
  }
  return pixels;
}

// The question that leaves the lesson stands over the ring on the map:
// where they meet, the question is drawn as it is at a step without a ring.
TEST(LessonRingTest, TheQuestionToLeaveStandsOverTheRing) {
  constexpr int32_t kWidth = 640;
  constexpr int32_t kHeight = 480;
  ScreenHarness harness(AsThePlayerSeesIt());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  const auto askToLeave = [&harness] {
    harness.Press(kEscape);
    harness.Frame(2);
    return harness.Manager().IsQuestionShown();
  };
  // With the ring on the Grunt to select: the ring's place on the display.
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Selected | Grunt"));
  ASSERT_TRUE(Tutorial()->HasMapHighlight());
  const auto [x, y] = ScreenHarness::DisplayPointOf(Tutorial()->GetMapHighlightPosition());
  const TFrameBox ring{std::max(0, x - 24), std::max(0, y - 12), std::min(kWidth, x + 24), std::min(kHeight, y + 12)};
  ASSERT_TRUE(askToLeave());
  const std::vector<uint32_t> withRing = PixelsIn(testing_frames::LastFrame(kWidth, kHeight), kWidth, ring);
  harness.Press(kEscape);
  harness.Frame(2);
  ASSERT_FALSE(harness.Manager().IsQuestionShown());
  // A step without a ring, on the same screen.
  player.SelectOwn("Grunt");
  ASSERT_TRUE(PlayUntilDirection(harness, player, "ButtonText"));
  ASSERT_FALSE(Tutorial()->HasMapHighlight());
  ASSERT_FALSE(Tutorial()->HasInterfaceHighlight());
  ASSERT_TRUE(askToLeave());
  const std::vector<uint32_t> withoutRing = PixelsIn(testing_frames::LastFrame(kWidth, kHeight), kWidth, ring);
  EXPECT_TRUE(withRing == withoutRing) << "the ring is drawn over the question";
}

// --- the notes read whole ----------------------------------------------------------------

// The third lesson's notes on the reactions and the Hold order are read
// from their first words on: none runs past its box.
TEST(LessonNoteTextTest, TheThirdLessonsNotesOnHoldShowFromTheirFirstWords) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(3));
  TStringTable* table = GetStringTable();
  table->EnsureSection("Tutorial3");
  std::vector<std::string> openings;
  for (const char* reference : {"@18", "@19", "@20", "@21"}) {
    const std::string text = table->TranslateIn("Tutorial3", reference);
    openings.push_back(text.substr(0, std::min<std::size_t>(text.size(), 24)));
  }
  std::vector<bool> seen(openings.size(), false);
  TPlayed played;
  player.PlayToTheEnd(played, [&] {
    const std::string drawn = harness.DrawnJoined();
    for (std::size_t i = 0; i < openings.size(); ++i) seen[i] = seen[i] || drawn.find(openings[i]) != std::string::npos;
    return false;
  });
  ASSERT_FALSE(HasFatalFailure());
  for (std::size_t i = 0; i < openings.size(); ++i) EXPECT_TRUE(seen[i]) << "never shown from its start: " << openings[i];
}

}  // namespace
