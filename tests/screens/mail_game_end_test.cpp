// The last turn of a game by e-mail, opened by each of its players: the turn
// plays back, and its end leads to the game-over screen, which says who won,
// why and both scores in the player's language. Left from there, the intro
// screen says that the game is over, and its turn file opens on the end
// again.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "battle_screens.h"
#include "screens/message_dialogue.h"
#include "session/game.h"
#include "support/screen_harness.h"
#include "world/game_mode_number.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr const char* kAccountName = "Ann";
constexpr const char* kGameOver = "Game Over Screen";

struct TSideOpening {
  const char* name;
  int32_t player;
  const char* language;
  // The set-up's names of the two players, and the word between names.
  const char* names[2];
  const char* versus;
  const char* winnerLabel;
  const char* drawn;
  // The texts of the reasons a turn limit ends a game for.
  std::map<std::string, std::string> reasons;
};

void PrintTo(const TSideOpening& side, std::ostream* out) { *out << side.name; }

const TSideOpening kSides[] = {
    {"FirstPlayerENG", 0, "ENG", {"Marines", "Machina"}, "versus", "Winner:", "The game is drawn.",
     {{"3", "The turn limit was reached: the higher score won."},
      {"6", "The turn limit was reached with the scores level."},
      {"8", "The turn limit was reached: the higher score won."}}},
    {"SecondPlayerDEU", 1, "DEU", {"Marines", "Machina"}, "gegen", "Sieger:", "Das Spiel endet unentschieden.",
     {{"3", "Das Zuglimit wurde erreicht: die h\xF6here Punktzahl gewann."},
      {"6", "Das Zuglimit wurde erreicht, die Punktzahlen sind gleich."},
      {"8", "Das Zuglimit wurde erreicht: die h\xF6here Punktzahl gewann."}}},
};

// The value of a "key = value" line of the status text.
std::string StatusValue(const std::string& status, const std::string& key) {
  const std::string start = key + " = ";
  const std::size_t at = status.find(start);
  if (at == std::string::npos) return std::string();
  const std::size_t end = status.find('\n', at);
  return status.substr(at + start.size(), end - at - start.size());
}

class MailGameEndTest : public ::testing::TestWithParam<TSideOpening> {
 protected:
  void SetUp() override {
    const battle_screens::TServerGameFolder& game = battle_screens::FinishedGame();
    ASSERT_TRUE(game.IsMade()) << game.GetError();
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.playerFile = testing_screens::AccountFile(kAccountName, "ann@example.org", "secret");
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + GetParam().language +
                         "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
    harness_ = std::make_unique<ScreenHarness>(setup);
  }

  // The last turn played from its start; false when no game-over screen came.
  bool PlayToGameOver() {
    harness_->Press('P');
    for (int32_t frame = 0; frame < 900 && harness_->ScreenName() != kGameOver; ++frame) harness_->Frame();
    harness_->Frame(2);
    return harness_->ScreenName() == kGameOver;
  }

  std::unique_ptr<ScreenHarness> harness_;
};

TEST_P(MailGameEndTest, TheLastTurnEndsOnGameOverAndTheGameIsShownAsOver) {
  const TSideOpening& side = GetParam();
  const battle_screens::TServerGameFolder& game = battle_screens::FinishedGame();
  const std::string status = battle_screens::ReadText(game.StatusFile(2));
  ASSERT_NE(status.find("gameover = t"), std::string::npos) << status;
  ScreenHarness& h = *harness_;
  ASSERT_TRUE(battle_screens::OpenTurn(h, game, side.player, 2));
  ASSERT_TRUE(PlayToGameOver()) << h.ScreenName();

  // The reader is named by his account, the other player by the game.
  std::string shownNames[2] = {side.names[0], side.names[1]};
  shownNames[side.player] = kAccountName;
  // A draw is written " d".
  std::string winner = StatusValue(status, "winner");
  winner.erase(0, winner.find_first_not_of(' '));
  const std::string result =
      winner == "d" ? side.drawn : std::string(side.winnerLabel) + " " + shownNames[std::stoi(winner) - 1];
  EXPECT_TRUE(h.Drew(result)) << result;
  const std::string reason = StatusValue(status, "reason" + std::to_string(side.player + 1));
  ASSERT_EQ(side.reasons.count(reason), 1U) << reason;
  EXPECT_TRUE(h.Drew(side.reasons.at(reason))) << side.reasons.at(reason);
  const std::string players = shownNames[side.player] + " " + side.versus + " " + shownNames[1 - side.player];
  EXPECT_TRUE(h.Drew(players)) << players;
  for (int32_t each = 0; each < 2; ++each) {
    const std::string score = shownNames[each] + ": " + StatusValue(status, "score" + std::to_string(each + 1));
    EXPECT_TRUE(h.Drew(score)) << score;
  }

  // Left, the game is told as over: nothing more is to come for it.
  ASSERT_TRUE(h.ClickElement("MainMenu"));
  h.Frame(3);
  ASSERT_EQ(h.ScreenName(), "Intro Screen");
  ASSERT_TRUE(h.Manager().IsQuestionShown());
  const std::string told = h.DrawnJoined();
  EXPECT_NE(told.find("The game by e-mail \"infantry\" is over. " + result), std::string::npos) << told;
  EXPECT_EQ(told.find("Continue the game"), std::string::npos) << told;
  EXPECT_EQ(told.find("goes on when the game server sends its next turn"), std::string::npos) << told;

  // Opened again, the last turn file plays its turn and leads to the end.
  ASSERT_TRUE(h.ClickElement(ChoiceButtonName(0)));
  h.Frame(2);
  ASSERT_TRUE(TGame::Instance()->SetMode(kReceivedGameMode, game.ResultsFile(side.player, 2)));
  h.Frame(2);
  ASSERT_EQ(h.ScreenName(), "Game Screen");
  ASSERT_TRUE(PlayToGameOver()) << h.ScreenName();
  EXPECT_TRUE(h.Drew(result)) << result;
}

// Opened by either player, the last turn offers its playback and nothing
// to order.
TEST_P(MailGameEndTest, TheLastTurnsPanelOffersOnlyThePlayback) {
  ScreenHarness& h = *harness_;
  ASSERT_TRUE(battle_screens::OpenTurn(h, battle_screens::FinishedGame(), GetParam().player, 2));
  h.Frame(2);
  ASSERT_EQ(h.ScreenName(), "Game Screen");
  EXPECT_TRUE(battle_screens::PanelOffersOnlyThePlayback(h));
}

INSTANTIATE_TEST_SUITE_P(Sides, MailGameEndTest, ::testing::ValuesIn(kSides),
                         [](const ::testing::TestParamInfo<TSideOpening>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
