// The end of a hot-seat game as the players meet it: the turn that ends the
// game is played back, the orders key leads the seated player to the
// game-over screen, which says who won, why, and the scores the status file
// of the turn holds, in English and in German; from there the seat passes to
// the other player, who is told the same on his own seat before the game is
// left. A side that gives the game up with its orders loses it in that turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "battle_screens.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_game.h"
#include "session/hot_seat_mode.h"
#include "sim/game_record.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"

namespace {

namespace fs = std::filesystem;

using testing_screens::ScreenHarness;
using TPlacements = std::vector<std::pair<std::string, TVector3>>;

const TPlacements kMarines = {{"Grunt", {4, 18, 0}}, {"Grunt", {8, 18, 0}}, {"Grenadier", {6, 18, 0}}};
const TPlacements kMarinesWithHeadquarters = {{"Grunt", {4, 18, 0}}, {"Marine HQ", {6, 18, 0}}};
const TPlacements kGreys = {{"Psyker", {4, 31, 0}}, {"Warp Gunner", {8, 31, 0}}};

// A game that ends on turn 2 (no game ends before), and what the first
// seat then reads.
struct TEnding {
  const char* name;
  const char* language;
  const char* scenario;
  int32_t turnLimit;
  TPlacements marines;
  TPlacements greys;
  // The side whose last orders give the game up; -1 for none.
  int32_t conceding;
  // The status file's lines of the last turn: the winner, each side's reason.
  const char* winnerLine;
  int32_t reasons[2];
  const char* result;
  const char* reason;
  // The players' names and the word between them, in the language.
  const char* names[2];
  const char* versus;
};

// The label of the game-over screen's button: the first seat hands the game
// on to the next player, the second leaves it.
const char* LeaveLabel(const std::string& language, int32_t seat) {
  if (language == "DEU") return seat == 0 ? "N\xE4" "chster Spieler" : "Hauptmen\xFC";
  return seat == 0 ? "Next player" : "Main Menu";
}

const TEnding kEndings[] = {
    {"WipedOutENG", "ENG", "WipeOut", 15, kMarines, {}, -1, "winner = 1", {1, 7}, "Winner: Player 1",
     "The defeated force was wiped out.", {"Player 1", "Player 2"}, "versus"},
    {"WipedOutDEU", "DEU", "WipeOut", 15, kMarines, {}, -1, "winner = 1", {1, 7}, "Sieger: Spieler 1",
     "Die unterlegene Truppe wurde ausgel\xF6scht.", {"Spieler 1", "Spieler 2"}, "gegen"},
    {"FirstSeatWipedOutENG", "ENG", "WipeOut", 15, {}, kGreys, -1, "winner = 2", {7, 1}, "Winner: Player 2",
     "The defeated force was wiped out.", {"Player 1", "Player 2"}, "versus"},
    {"FirstSeatWipedOutDEU", "DEU", "WipeOut", 15, {}, kGreys, -1, "winner = 2", {7, 1}, "Sieger: Spieler 2",
     "Die unterlegene Truppe wurde ausgel\xF6scht.", {"Spieler 1", "Spieler 2"}, "gegen"},
    {"HeadquartersLostENG", "ENG", "HQ", 15, kMarinesWithHeadquarters, kGreys, -1, "winner = 1", {10, 13},
     "Winner: Player 1", "The defeated side lost its headquarters.", {"Player 1", "Player 2"}, "versus"},
    {"HeadquartersLostDEU", "DEU", "HQ", 15, kMarinesWithHeadquarters, kGreys, -1, "winner = 1", {10, 13},
     "Sieger: Spieler 1", "Die unterlegene Seite hat ihr Hauptquartier verloren.", {"Spieler 1", "Spieler 2"},
     "gegen"},
    {"TurnLimitENG", "ENG", "WipeOut", 1, kMarines, kGreys, -1, "winner =  d", {6, 6}, "The game is drawn.",
     "The turn limit was reached with the scores level.", {"Player 1", "Player 2"}, "versus"},
    {"TurnLimitDEU", "DEU", "WipeOut", 1, kMarines, kGreys, -1, "winner =  d", {6, 6},
     "Das Spiel endet unentschieden.", "Das Zuglimit wurde erreicht, die Punktzahlen sind gleich.",
     {"Spieler 1", "Spieler 2"}, "gegen"},
    {"ConcessionENG", "ENG", "WipeOut", 15, kMarines, kGreys, 1, "winner = 1", {14, 15}, "Winner: Player 1",
     "The defeated side conceded the game.", {"Player 1", "Player 2"}, "versus"},
    {"ConcessionDEU", "DEU", "WipeOut", 15, kMarines, kGreys, 1, "winner = 1", {14, 15}, "Sieger: Spieler 1",
     "Die unterlegene Seite hat aufgegeben.", {"Spieler 1", "Spieler 2"}, "gegen"},
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of a "key = value" line of the status text.
std::string StatusValue(const std::string& status, const std::string& key) {
  const std::string start = key + " = ";
  const std::size_t at = status.find(start);
  if (at == std::string::npos) return std::string();
  const std::size_t end = status.find('\n', at);
  return status.substr(at + start.size(), end == std::string::npos ? std::string::npos : end - at - start.size());
}

// Names the case in the test output.
void PrintTo(const TEnding& value, std::ostream* out) { *out << value.name; }

class GameOverScreenTest : public ::testing::TestWithParam<TEnding> {
 protected:
  void SetUp() override {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + GetParam().language +
                         "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
    harness_ = std::make_unique<ScreenHarness>(setup);
    harness_->Frame();
    auto mode = std::make_unique<THotSeatMode>();
    mode_ = mode.get();
    TGame::Instance()->AdoptMode(std::move(mode));
    driver_ = std::make_unique<THotSeatDriver>(*mode_);
  }

  // Both sides deploy (turn 1) and then hold (turn 2); the seat is the
  // first side's again, on the splash screen.
  void PlayTwoTurns() {
    const TEnding& ending = GetParam();
    TGameRecord& record = driver_->Session().GetGameRecord();
    record.SetScenarioType(ending.scenario);
    record.SetTurns(ending.turnLimit);
    ASSERT_TRUE(driver_->StartGame("Foundry", hot_seat_game::kForcePoints, 100)) << mode_->GetFailure();
    ASSERT_TRUE(driver_->Deploy("marn", ending.marines));
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    ASSERT_EQ(driver_->Side(), 1);
    ASSERT_TRUE(driver_->Deploy("grey", ending.greys));
    ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(driver_->Side(), side);
      ASSERT_TRUE(driver_->PlayUntilOrders());
      // What the concede control stores before the orders go.
      if (side == ending.conceding) driver_->Session().GetGameRecord().SetConceded(true);
      ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    }
    ASSERT_EQ(mode_->GetFailure(), "");
    ASSERT_EQ(driver_->Side(), 0);
  }

  std::unique_ptr<ScreenHarness> harness_;
  THotSeatMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
};

TEST_P(GameOverScreenTest, TheGameOverScreenNamesTheWinnerTheReasonAndTheScores) {
  const TEnding& ending = GetParam();
  ASSERT_NO_FATAL_FAILURE(PlayTwoTurns());
  const std::string status =
      ReadText(fs::path(hot_seat_game::kFolder) / hot_seat_game::FileOf("status", 2));
  ASSERT_NE(status.find("gameover = t"), std::string::npos) << status;
  ASSERT_NE(status.find(std::string(ending.winnerLine) + "\n"), std::string::npos) << status;
  for (int32_t side = 0; side < 2; ++side) {
    const std::string key = "reason" + std::to_string(side + 1);
    EXPECT_EQ(StatusValue(status, key), std::to_string(ending.reasons[side])) << key;
  }
  const std::string scores[2] = {StatusValue(status, "score1"), StatusValue(status, "score2")};
  ASSERT_FALSE(scores[0].empty());
  ASSERT_FALSE(scores[1].empty());

  ScreenHarness& h = *harness_;
  h.Frame();
  // Each seat in turn: the turn that ended the game, the orders key, and
  // the end as that seat reads it.
  for (int32_t seat = 0; seat < 2; ++seat) {
    SCOPED_TRACE("seat " + std::to_string(seat + 1));
    ASSERT_EQ(h.ScreenName(), "Splash Screen");
    ASSERT_TRUE(h.ClickElement("Continue"));
    h.Frame(3);
    // A game given up has no last turn to watch: the end is told at once.
    if (ending.conceding < 0) {
      ASSERT_EQ(h.ScreenName(), "Game Screen");
      ASSERT_EQ(driver_->Side(), seat);
      h.Press('O');
      h.Frame(3);
    }
    ASSERT_EQ(h.ScreenName(), "Game Over Screen");
    ASSERT_EQ(driver_->Side(), seat);
    h.Frame(2);
    EXPECT_TRUE(h.Drew(ending.result));
    EXPECT_TRUE(h.Drew(ending.reason));
    const std::string players =
        std::string(ending.names[seat]) + " " + ending.versus + " " + ending.names[1 - seat];
    EXPECT_TRUE(h.Drew(players)) << players;
    for (int32_t side = 0; side < 2; ++side) {
      const std::string score = std::string(ending.names[side]) + ": " + scores[side];
      EXPECT_TRUE(h.Drew(score)) << score;
    }
    EXPECT_TRUE(h.Drew(LeaveLabel(ending.language, seat)));
    EXPECT_FALSE(h.Drew(LeaveLabel(ending.language, 1 - seat)));
    ASSERT_TRUE(h.ClickElement("MainMenu"));
    h.Frame(3);
  }
  EXPECT_EQ(h.ScreenName(), "Intro Screen");
}

INSTANTIATE_TEST_SUITE_P(Endings, GameOverScreenTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<TEnding>& info) { return std::string(info.param.name); });

}  // namespace
