// The computer opponent on the screens: its progress display, drawn while
// the busy game mode runs the computer's turn, and its turn, which waits
// while the battle screen plays the received turn back in a mode that
// works on without drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/string_table.h"
#include "battle_screens.h"
#include "display/map_view.h"
#include "screens/game_screen.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/received_game_mode.h"
#include "support/input_log.h"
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

// A received turn played back in such a mode, while it is busy.
class TBusyReceivedMode : public TReceivedGameMode {
 public:
  using TReceivedGameMode::TReceivedGameMode;
  bool IsBusy() const override { return busy; }
  bool busy = true;
};

// The single-player mode is busy for the whole of the computer's turn: the
// panel is drawn all the same.
TEST(AIPlayerScreensTest, TheThinkingTextIsDrawnWhileTheModeIsBusy) {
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
  EXPECT_TRUE(harness.Drew(text));
}

TEST(AIPlayerScreensTest, TheTurnWaitsForThePlaybackOfTheReceivedTurn) {
  const battle_screens::TServerGameFolder& game = battle_screens::TwoTurnGame();
  ScreenHarness harness{battle_screens::ShippedInterface()};
  ASSERT_TRUE(battle_screens::OpenSecondTurn(harness, game));
  auto mode = std::make_unique<TBusyReceivedMode>(game.ResultsFile(0, 2));
  TBusyReceivedMode* busy = mode.get();
  TGame::Instance()->AdoptMode(std::move(mode));
  harness.Frame(2);
  const auto* screen = dynamic_cast<const TGameScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr) << harness.ScreenName();
  ASSERT_EQ(screen->GetMode(), TGameScreen::kResults);

  // A mission already under way.
  TAIPlayer player;
  TDataStream state;
  state.WriteByte(1);
  for (int32_t list = 0; list < 4; ++list) state.WriteInt(0);
  state.Rewind();
  ASSERT_TRUE(player.ReadStateBody(state, state.GetVersion()));
  TInputLog log;
  player.TakeTurn(*TGame::Instance()->GetSession());
  EXPECT_TRUE(log.keys.empty());
  EXPECT_TRUE(player.IsSetUpPending());
  EXPECT_FALSE(FileExists(TAIPlayer::kStateFile));

  // Once the mode may draw again the turn is taken.
  busy->busy = false;
  player.TakeTurn(*TGame::Instance()->GetSession());
  EXPECT_EQ(log.keys, std::vector<std::string>({"O", "D", "S"}));
  EXPECT_TRUE(FileExists(TAIPlayer::kStateFile));
}

}  // namespace
