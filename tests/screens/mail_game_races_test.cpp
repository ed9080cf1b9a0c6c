// A game by e-mail played by each race on each seat, through the players'
// programs and the game server (`dvx --server`): each player chooses the
// race and lands on the first turn's file, then gives the orders of the
// next turn on its results file. The orders of every turn carry the race
// the seat chose, and the server computes each turn from them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "app/data_stream.h"
#include "battle_screens.h"
#include "mail_screen_support.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/landing_rule.h"
#include "session/orders_file.h"
#include "sim/game_record.h"
#include "support/server_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace mail_screens;
using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr const char* kGame = "races";

struct TRaceGame {
  const char* name;
  // Each seat's race and the race choice's key for it.
  std::array<const char*, 2> races;
  std::array<uint32_t, 2> keys;
};

void PrintTo(const TRaceGame& game, std::ostream* out) { *out << game.name; }

// Every race on each seat.
const TRaceGame kGames[] = {
    {"MarinesAgainstMachina", {"marn", "mech"}, {'1', '2'}},
    {"MachinaAgainstGreys", {"mech", "grey"}, {'2', '3'}},
    {"GreysAgainstSpawn", {"grey", "spwn"}, {'3', '4'}},
    {"SpawnAgainstMarines", {"spwn", "marn"}, {'4', '1'}},
};

class MailGameRacesTest : public ::testing::TestWithParam<TRaceGame> {
 protected:
  void TearDown() override { harness_.reset(); }

  fs::path Server() const { return keep_.Path() / "server"; }
  std::string TurnFile(const std::string& kind, int32_t turn) const {
    return (Server() / ("T" + std::to_string(turn)) / (kind + "_G" + kGame + "_T" + std::to_string(turn) + ".dvx"))
        .string();
  }
  std::string OrdersName(int32_t seat, int32_t turn) const {
    return "orders" + std::to_string(seat + 1) + "_G" + kGame + "_T" + std::to_string(turn) + ".dvx";
  }

  void Serve(const std::vector<std::string>& names) {
    const server_program::TServerRun run = server_program::Serve(Server(), names);
    ASSERT_EQ(run.status, 0) << run.output;
  }

  // The seat's program on the file, with the games folder it kept.
  void Run(int32_t seat, const std::string& file) {
    harness_.reset();
    HarnessSetup setup = ShippedScreens();
    setup.arguments = {file};
    const fs::path games = Games(seat);
    if (fs::exists(games)) {
      setup.prepare = [games](TTempFolder& folder) {
        fs::copy(games, folder.Path() / "Games", fs::copy_options::recursive);
      };
    }
    harness_ = std::make_unique<ScreenHarness>(setup);
    harness_->Frame(3);
  }
  fs::path Games(int32_t seat) const { return keep_.Path() / ("games" + std::to_string(seat + 1)); }

  // The orders on the Send Orders screen saved, the games folder kept for
  // the seat's next run and the orders file handed to the server; the race
  // the orders carry.
  std::string SaveOrders(int32_t seat, int32_t turn) {
    EXPECT_EQ(H().ScreenName(), "Send Orders Screen");
    EXPECT_TRUE(H().ClickElement("Save"));
    H().Frame(2);
    fs::remove_all(Games(seat));
    fs::copy(H().Folder().Path() / "Games", Games(seat), fs::copy_options::recursive);
    const fs::path orders = H().Folder().Path() / "Games" / kGame / "Orders" / OrdersName(seat, turn);
    fs::copy_file(orders, Server() / OrdersName(seat, turn), fs::copy_options::overwrite_existing);
    TDataStream stream;
    std::string request;
    TGameRecord record;
    if (!stream.LoadFromFile(orders.string()) || !ReadOrdersHead(stream, request, record)) return "(no orders)";
    return record.GetRace();
  }

  // Lands on the deployment screen until Send ("D") leads on.
  void Land() {
    TBattleSession& session = *TGame::Instance()->GetSession();
    for (int32_t tries = 0; tries < 40 && H().ScreenName() == TDeploymentScreen::kScreenName; ++tries) {
      H().Press('D');
      H().Frame(2);
      if (H().ScreenName() != TDeploymentScreen::kScreenName) break;
      for (const TVector3& square :
           TLandingField::SquaresOf(session.GetWorld().GetDeployTiles(), session.GetPlayerNumber())) {
        if (!H().ScrollIntoView(square, 30, 170, 30)) continue;
        const auto [x, y] = ScreenHarness::DisplayPointOf(square);
        H().MoveMouse(x, y);
        H().Frame();
        if (dynamic_cast<TDeploymentScreen&>(H().Screen()).GetGhostRefusal() != TLandingRefusal::kNone) continue;
        H().Click(x, y);
        H().Frame();
        break;
      }
    }
    ASSERT_EQ(H().ScreenName(), "Send Orders Screen");
  }

  ScreenHarness& H() { return *harness_; }

  TTempFolder keep_;
  std::unique_ptr<ScreenHarness> harness_;
};

TEST_P(MailGameRacesTest, EachSeatsOrdersCarryTheRaceItChoseFromTurnToTurn) {
  const TRaceGame& game = GetParam();
  fs::create_directories(Server() / "T0");
  const fs::path start = Server() / (std::string("start_") + kGame + ".cfg");
  fs::copy_file(server_game::SetupSource("infantry"), start);
  ASSERT_NO_FATAL_FAILURE(Serve({start.string(), (Server() / "T0").string()}));

  for (int32_t seat = 0; seat < 2; ++seat) {
    SCOPED_TRACE("seat " + std::to_string(seat + 1) + ", first turn");
    Run(seat, TurnFile("results" + std::to_string(seat + 1), 0));
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    H().Press(game.keys[static_cast<std::size_t>(seat)]);
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
    ASSERT_NO_FATAL_FAILURE(Land());
    EXPECT_EQ(SaveOrders(seat, 1), game.races[static_cast<std::size_t>(seat)]);
  }
  fs::create_directories(Server() / "T1");
  ASSERT_NO_FATAL_FAILURE(Serve({TurnFile("gamestate", 0), (Server() / OrdersName(0, 1)).string(),
                                 (Server() / OrdersName(1, 1)).string(), (Server() / "T1").string()}));
  const std::string status = battle_screens::ReadText(TurnFile("status", 1));
  for (int32_t seat = 0; seat < 2; ++seat) {
    const std::string line = "race" + std::to_string(seat + 1) + " = " + game.races[static_cast<std::size_t>(seat)];
    EXPECT_NE(status.find(line + "\n"), std::string::npos) << status;
  }

  for (int32_t turn = 1; turn <= 2; ++turn) {
    for (int32_t seat = 0; seat < 2; ++seat) {
      SCOPED_TRACE("seat " + std::to_string(seat + 1) + ", turn " + std::to_string(turn));
      Run(seat, TurnFile("results" + std::to_string(seat + 1), turn));
      ASSERT_EQ(H().ScreenName(), "Game Screen");
      H().Press('O');
      H().Frame(3);
      H().Press('S');
      for (int frame = 0; frame < 10 && H().ScreenName() != "Send Orders Screen"; ++frame) H().Frame();
      EXPECT_EQ(SaveOrders(seat, turn + 1), game.races[static_cast<std::size_t>(seat)]);
    }
    fs::create_directories(Server() / ("T" + std::to_string(turn + 1)));
    ASSERT_NO_FATAL_FAILURE(Serve({TurnFile("gamestate", turn), (Server() / OrdersName(0, turn + 1)).string(),
                                   (Server() / OrdersName(1, turn + 1)).string(),
                                   (Server() / ("T" + std::to_string(turn + 1))).string()}));
  }
}

INSTANTIATE_TEST_SUITE_P(Races, MailGameRacesTest, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<TRaceGame>& info) { return std::string(info.param.name); });

}  // namespace
