// The computer opponent's progress display: one frame of the thinking text
// and the bar over what the screen last showed, drawn only while the game
// mode lets the turn be drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/ai_player.h"
#include "app/string_table.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "support/screen_harness.h"

namespace {

using testing_screens::ScreenHarness;

// A mode that works on without drawing, as the single-player mode does
// while the computer's turn runs behind its panel.
class TBusyMode : public TGameMode {
 public:
  void Update() override {}
  void Enter() override {}
  int GetModeNumber() const override { return 6; }
  bool IsBusy() const override { return true; }
};

TEST(AIProgressTest, TheThinkingTextIsDrawnUnlessTheModeIsBusy) {
  ScreenHarness harness;
  harness.Frame();
  const std::string text = GetStringTable()->TranslateIn("Interface", "@328");
  ASSERT_EQ(text, "The computer is planning its turn");
  ASSERT_FALSE(harness.Drew(text));
  const bool clearing = TMapView::Instance()->GetClearEachFrame();
  TAIPlayer player;
  player.SetProgress(40.0f);
  EXPECT_TRUE(harness.Drew(text));
  // The display goes on clearing its frames as before.
  EXPECT_EQ(TMapView::Instance()->GetClearEachFrame(), clearing);

  TGame::Instance()->AdoptMode(std::make_unique<TBusyMode>());
  harness.Frame();
  ASSERT_FALSE(harness.Drew(text));
  player.SetProgress(80.0f);
  EXPECT_FALSE(harness.Drew(text));
}

}  // namespace
