// A hot-seat game given up from the battle's menu at each moment the menu
// offers it: either seat, while its turn plays back or while it gives its
// orders. The turn is computed with the concession, the other player wins,
// and only the orders of the turn after the played-back one are stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "battle_screens.h"
#include "hot_seat_screens.h"
#include "platform/sdl_keys.h"
#include "screens/game_screen.h"
#include "session/game.h"
#include "sim/game_record.h"
#include "support/local_game_files.h"
#include "support/screen_harness.h"
#include "world/sides.h"

namespace {

using local_game::ReadGameFolder;
using local_game::TFolderFiles;
using testing_screens::ScreenHarness;

struct TMoment {
  const char* name;
  // The seat that gives up, from 0.
  int32_t seat;
  // Whether it does so while the turn plays back, else on its orders.
  bool playingBack;
};

void PrintTo(const TMoment& moment, std::ostream* out) { *out << moment.name; }

const TMoment kMoments[] = {
    {"FirstSeatWhileTheTurnPlaysBack", 0, true},
    {"FirstSeatOnItsOrders", 0, false},
    {"SecondSeatWhileTheTurnPlaysBack", 1, true},
    {"SecondSeatOnItsOrders", 1, false},
};

class ConcessionTest : public ::testing::TestWithParam<TMoment> {
 protected:
  ScreenHarness h_{battle_screens::ShippedInterface()};
  hot_seat_screens::TSeats seats_{h_};
};

TEST_P(ConcessionTest, TheGameEndsWithTheOtherPlayerTheWinner) {
  const TMoment& moment = GetParam();
  h_.Frame();
  ASSERT_NO_FATAL_FAILURE(seats_.StartNewGame());
  ASSERT_NO_FATAL_FAILURE(seats_.DeployBoth());
  if (moment.seat == 1) {
    ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
    h_.Press('S');
    h_.Frame(2);
  }
  ASSERT_NO_FATAL_FAILURE(moment.playingBack ? seats_.OpenPlayback() : seats_.OpenOrders());
  ASSERT_EQ(TSides::Instance()->GetCurrentSide(), moment.seat);
  ASSERT_EQ(h_.Manager().IsQuestionShown(), false);
  const TFolderFiles before = ReadGameFolder();
  h_.Press(platform::VK_ESCAPE);
  h_.Frame();
  ASSERT_NO_FATAL_FAILURE(seats_.Answer(1));
  ASSERT_TRUE(h_.Drew("Concede the battle?"));
  ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
  h_.Frame(2);

  EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->IsGameOver());
  EXPECT_EQ(record->GetWinner(), 1 - moment.seat);
  // The turn after the played-back one was computed from both sides'
  // orders of that turn, and no other orders were written.
  const TFolderFiles after = ReadGameFolder();
  EXPECT_EQ(after.count("Orders/orders1_G00000001_T2.dvx"), 1U);
  EXPECT_EQ(after.count("Orders/orders2_G00000001_T2.dvx"), 1U);
  EXPECT_EQ(after.count("results1_G00000001_T2.dvx"), 1U);
  for (const auto& [name, bytes] : after) {
    if (before.count(name) != 0 || name.rfind("Orders/", 0) != 0) continue;
    EXPECT_NE(name.find("_T2."), std::string::npos) << name << " was written";
  }
  const std::string status = after.count("status_G00000001_T2.dvx") != 0 ? after.at("status_G00000001_T2.dvx") : "";
  EXPECT_NE(status.find("gameover = t\n"), std::string::npos) << status;
  EXPECT_NE(status.find("winner = " + std::to_string(2 - moment.seat) + "\n"), std::string::npos) << status;
  EXPECT_EQ(h_.ScreenName(), "Splash Screen");
}

INSTANTIATE_TEST_SUITE_P(Moments, ConcessionTest, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<TMoment>& info) { return std::string(info.param.name); });

}  // namespace
