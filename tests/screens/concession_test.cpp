// A hot-seat game given up from the battle's menu at each moment the menu
// offers it: either seat, while its turn plays back or while it gives its
// orders. The battle ends at once: the conceding seat is told on the spot
// that the other player won, the orders it had not sent are not carried
// out, and nothing is played back; the other player is told the same when
// the seat comes to him. Only the orders of the turn after the played-back
// one are stored.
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
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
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

// The seated player's first living unit; null when he has none.
const Combatant* FirstOwnUnit() {
  const TBattleSession& session = hot_seat_screens::Seated();
  const TCombatantList& units = session.GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == session.GetPlayerNumber()) return unit;
  }
  return nullptr;
}

TEST_P(ConcessionTest, TheGameEndsAtOnceWithTheOtherPlayerTheWinner) {
  const TMoment& moment = GetParam();
  h_.Frame();
  ASSERT_NO_FATAL_FAILURE(seats_.StartNewGame());
  ASSERT_NO_FATAL_FAILURE(seats_.DeployBoth());
  if (moment.seat == 1) {
    ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
    h_.PressSendAndConfirm();
    h_.Frame(2);
  }
  ASSERT_NO_FATAL_FAILURE(moment.playingBack ? seats_.OpenPlayback() : seats_.OpenOrders());
  ASSERT_EQ(TSides::Instance()->GetCurrentSide(), moment.seat);
  ASSERT_EQ(h_.Manager().IsQuestionShown(), false);
  // On its orders the seat has sent a unit walking before it gives up.
  int32_t walkerId = -1;
  TVector3 stood;
  if (!moment.playingBack) {
    const Combatant* walker = FirstOwnUnit();
    ASSERT_NE(walker, nullptr);
    walkerId = walker->GetId();
    stood = walker->Position();
    h_.ClickWorld(TVector3(stood.x + 0.1f, stood.y + 0.1f, 0.0f));
    h_.Frame();
    h_.ClickWorld(TVector3(stood.x + 0.1f, stood.y - 3.9f, 0.0f));
    h_.Frame();
    ASSERT_TRUE(hot_seat_screens::Seated().GetOrderList().HasOrders(walkerId));
  }
  const TFolderFiles before = ReadGameFolder();
  h_.Press(platform::VK_ESCAPE);
  h_.Frame();
  ASSERT_TRUE(h_.Drew("Concede"));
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

  // No hand-over and no playback: the conceding seat reads the end.
  const std::string winner = "Winner: Player " + std::to_string(2 - moment.seat);
  EXPECT_EQ(h_.ScreenName(), "Game Over Screen");
  EXPECT_EQ(TSides::Instance()->GetCurrentSide(), moment.seat);
  h_.Frame();
  EXPECT_TRUE(h_.Drew(winner)) << winner;
  EXPECT_TRUE(h_.Drew("The defeated side conceded the game."));
  // The walk it gave and did not send was not carried out.
  if (walkerId >= 0) {
    const auto* stays =
        dynamic_cast<const Combatant*>(hot_seat_screens::Seated().GetWorld().GetUnits().FindById(walkerId));
    ASSERT_NE(stays, nullptr);
    EXPECT_NEAR(stays->Position().x, stood.x, 0.01f);
    EXPECT_NEAR(stays->Position().y, stood.y, 0.01f);
  }

  // The other player comes to the screen and is told the same at once.
  ASSERT_TRUE(h_.ClickElement("MainMenu"));
  h_.Frame(2);
  ASSERT_EQ(h_.ScreenName(), "Splash Screen");
  EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 1 - moment.seat);
  ASSERT_TRUE(h_.ClickElement("Continue"));
  h_.Frame(3);
  ASSERT_EQ(h_.ScreenName(), "Game Over Screen");
  h_.Frame();
  EXPECT_TRUE(h_.Drew(winner)) << winner;
  ASSERT_TRUE(h_.ClickElement("MainMenu"));
  h_.Frame(2);
  EXPECT_EQ(h_.ScreenName(), "Intro Screen");
}

INSTANTIATE_TEST_SUITE_P(Moments, ConcessionTest, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<TMoment>& info) { return std::string(info.param.name); });

}  // namespace
