// A hot-seat game's second seat at its orders, nobody touching anything,
// with the mouse resting on one of its own units: the map cursor's marker
// turns through its pictures and the unit's highlight pulses, and nothing
// else moves. The program's own main loop runs in a window's pacing, its
// rests taken on the test's clock: a frame comes when the marker's next
// picture is due, not sixty times a second, and the marker still shows
// every picture of its turn, in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/frame_pacer.h"
#include "battle_screens.h"
#include "display/interface_cursor.h"
#include "display/visuals/visual_node.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "screens/game_screen.h"
#include "screens/map_view_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_game.h"
#include "session/hot_seat_mode.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "support/frame_clock.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"

namespace {

using testing_screens::ScreenHarness;

constexpr uint64_t kWatchedMilliseconds = 3000;

testing_screens::HarnessSetup ShippedLook() {
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  // The battle's own art: the map cursor's marker is the shipped one.
  setup.harnessPictures = false;
  setup.userSettings += "  WindowWidth = 1024\n  WindowHeight = 768\n";
  return setup;
}

// What the main loop did while the test's clock ran on by its rests.
struct TWatchedFrames {
  int32_t frames = 0;
  // The marker's picture at the end of each frame.
  std::vector<int32_t> pictures;
};

class StillOrdersFramesTest : public ::testing::Test {
 protected:
  // Both sides' first orders through the sessions; the first seat sends
  // from its playback; the second seat takes the game by the splash screen
  // and turns to its orders.
  void SetUp() override {
    harness_.Frame();
    auto mode = std::make_unique<THotSeatMode>();
    mode_ = mode.get();
    TGame::Instance()->AdoptMode(std::move(mode));
    THotSeatDriver driver(*mode_);
    ASSERT_TRUE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit))
        << mode_->GetFailure();
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(driver.Side(), side);
      hot_seat_game::GiveOrders(driver, 1);
      ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
    }
    harness_.Frame();
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
      ASSERT_EQ(driver.Side(), side);
      ASSERT_TRUE(harness_.ClickElement("Continue"));
      harness_.Frame(2);
      ASSERT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
      if (side == 0) {
        harness_.PressSendAndConfirm();
        harness_.Frame();
      }
    }
    harness_.Press('O');
    harness_.Frame(2);
    auto* screen = dynamic_cast<TGameScreen*>(&harness_.Screen());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->GetMode(), TGameScreen::kOrders);
    ASSERT_TRUE(driver.Session().GetTurnClock().IsPaused());
  }

  // The mouse on the feet of the seat's first unit alive, in view.
  void RestMouseOnOwnUnit() {
    TBattleSession& session = *TGame::Instance()->GetSession();
    const TCombatantList& units = session.GetWorld().GetUnits();
    const Combatant* own = nullptr;
    for (int32_t i = 0; i < units.Count() && own == nullptr; ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == session.GetPlayerNumber()) own = unit;
    }
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(harness_.ScrollIntoView(own->Position(), 120, 240, 120));
    harness_.MoveMouseToWorld(own->Position());
    harness_.Frame(2);
  }

  static TInterfaceCursor& Cursor() {
    TInterfaceCursor* cursor = TMapViewScreen::GetCursor();
    EXPECT_NE(cursor, nullptr);
    return *cursor;
  }

  // The program's main loop, paced as in a window, for a while of the
  // test's clock: each rest moves the clock on by what it sleeps and waits
  // (no input comes), and the frames until then are counted.
  TWatchedFrames Watch() {
    TWatchedFrames watched;
    const uint64_t start = platform::GetTickMilliseconds();
    const auto* marker = dynamic_cast<const TVisualCycle*>(Cursor().GetTopVisual());
    EXPECT_NE(marker, nullptr);
    const TMainLoopPacing pacing{TFramePacer(true), [&](const TFrameRest& rest) {
                                   ++watched.frames;
                                   if (marker != nullptr) watched.pictures.push_back(marker->GetFrame());
                                   testing_clock::FrameClock::Wait(rest.sleepMilliseconds +
                                                                   rest.inputWaitMilliseconds);
                                   if (platform::GetTickMilliseconds() - start >= kWatchedMilliseconds) {
                                     platform::PostQuitMessage(0);
                                   }
                                 }};
    EXPECT_EQ(RunMainLoop(GetApplication(), pacing), 0);
    // The loop leaves the quit that ended it in the queue; taken out, it
    // ends no loop of a later test.
    platform::Message quit;
    if (platform::PeekMessage(quit) && quit.message == platform::WM_QUIT) platform::GetMessage(quit);
    return watched;
  }

  ScreenHarness harness_{ShippedLook()};
  THotSeatMode* mode_ = nullptr;
};

TEST_F(StillOrdersFramesTest, TheSecondSeatsOrdersWithTheMarkerOnAnOwnUnitAreDrawnAtTheMarkersPace) {
  ASSERT_NO_FATAL_FAILURE(RestMouseOnOwnUnit());
  // The marker stands gold on the seat's own unit, which is highlighted.
  ASSERT_EQ(Cursor().GetSetting(), TMapViewScreen::kCursorOwn);
  EXPECT_TRUE(GetApplication()->IsAtRest()) << "a second person at the machine is no computer at work";

  const TWatchedFrames watched = Watch();
  const auto* marker = dynamic_cast<const TVisualCycle*>(Cursor().GetTopVisual());
  ASSERT_NE(marker, nullptr);
  const auto stepsPerSecond = static_cast<int32_t>(marker->GetRate());
  const int32_t seconds = static_cast<int32_t>(kWatchedMilliseconds / 1000);
  // A frame for each picture of the marker (and the pulse drawn with it),
  // a spare one a second at most; not the sixty of a moving screen.
  EXPECT_GE(watched.frames, stepsPerSecond * seconds - 1);
  EXPECT_LE(watched.frames, (stepsPerSecond + 1) * seconds);
  // The marker moves as it always did: every picture in turn, none passed
  // over.
  const int32_t count = marker->GetChildCount();
  std::set<int32_t> shown(watched.pictures.begin(), watched.pictures.end());
  EXPECT_EQ(static_cast<int32_t>(shown.size()), count);
  for (std::size_t i = 1; i < watched.pictures.size(); ++i) {
    const int32_t step = (watched.pictures[i] - watched.pictures[i - 1] + count) % count;
    EXPECT_LE(step, 1) << "frame " << i << " passed over a picture of the marker";
  }
}

}  // namespace
