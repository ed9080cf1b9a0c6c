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
#include <vector>

#include "app/data_stream.h"
#include "app/version_info.h"
#include "battle_screens.h"
#include "mail_screen_support.h"
#include "platform/sdl_keys.h"
#include "screens/message_dialogue.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/landing_rule.h"
#include "session/orders_file.h"
#include "sim/game_record.h"
#include "support/sanitizer_sample.h"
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
    {"SpawnAgainstMachina", {"spwn", "mech"}, {'4', '2'}},
    {"MachinaAgainstSpawn", {"mech", "spwn"}, {'2', '4'}},
};

// Under the sanitizers two games land every race once: the first and the
// third (CI's normal run plays the other four, sanitizer_sample.h).
std::vector<TRaceGame> PlayedGames() {
  std::vector<TRaceGame> games;
  for (uint32_t i = 0; i < std::size(kGames); ++i) {
    if (sanitizer_sample::Runs(i == 0 || i == 2)) games.push_back(kGames[i]);
  }
  return games;
}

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
    served_ = run.output;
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

  // How the seat's program comes to the received turn's game screen.
  enum class TRoad { kFile, kLeftAndContinued, kPlainStartContinued, kFileOpenedTwice };

  // Leaves the battle from its screen; the intro screen offers the game.
  void LeaveBattle() {
    H().Press(platform::VK_ESCAPE);
    H().Frame();
    ASSERT_TRUE(H().Manager().IsQuestionShown());
    ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0))) << "Leave the battle";
    H().Frame(3);
    ASSERT_EQ(H().ScreenName(), "Intro Screen");
    ASSERT_TRUE(H().Manager().IsQuestionShown());
  }
  void KeepGames(int32_t seat) {
    fs::remove_all(Games(seat));
    fs::copy(H().Folder().Path() / "Games", Games(seat), fs::copy_options::recursive);
  }

  // The received turn on its game screen, by the road.
  void OpenTurn(int32_t seat, int32_t turn, TRoad road) {
    const std::string file = TurnFile("results" + std::to_string(seat + 1), turn);
    Run(seat, file);
    ASSERT_EQ(H().ScreenName(), "Game Screen");
    if (road == TRoad::kFile) return;
    ASSERT_NO_FATAL_FAILURE(LeaveBattle());
    if (road == TRoad::kLeftAndContinued) {
      ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0))) << "Continue the game";
    } else {
      ASSERT_TRUE(H().ClickElement(ChoiceButtonName(1))) << "Later";
      H().Frame(2);
      KeepGames(seat);
      Run(seat, road == TRoad::kPlainStartContinued ? std::string() : file);
      if (road == TRoad::kPlainStartContinued) {
        ASSERT_TRUE(H().Manager().IsQuestionShown());
        ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0))) << "Continue the game";
      }
    }
    H().Frame(3);
    ASSERT_EQ(H().ScreenName(), "Game Screen");
  }

  // The received turn's orders given and saved; the race they carry.
  std::string OrdersOnTurn(int32_t seat, int32_t turn, TRoad road) {
    OpenTurn(seat, turn, road);
    if (::testing::Test::HasFatalFailure()) return "(not opened)";
    H().Press('O');
    H().Frame(3);
    H().Press('S');
    for (int frame = 0; frame < 10 && H().ScreenName() != "Send Orders Screen"; ++frame) H().Frame();
    return SaveOrders(seat, turn + 1);
  }

  // Both seats choose their race and land, and the server computes turn 1.
  void PlayFirstTurn(const TRaceGame& game) {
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
    ASSERT_NO_FATAL_FAILURE(ServeTurn(1));
  }
  void ServeTurn(int32_t turn) {
    fs::create_directories(Server() / ("T" + std::to_string(turn)));
    Serve({TurnFile("gamestate", turn - 1), (Server() / OrdersName(0, turn)).string(),
           (Server() / OrdersName(1, turn)).string(), (Server() / ("T" + std::to_string(turn))).string()});
  }

  // The orders file handed to the server rewritten to name another race, as
  // a program that lost the seat's race would write it.
  void NameRaceInOrders(int32_t seat, int32_t turn, const std::string& race) {
    const std::string path = (Server() / OrdersName(seat, turn)).string();
    TDataStream in;
    std::string request;
    TGameRecord record;
    ASSERT_TRUE(in.LoadFromFile(path) && ReadOrdersHead(in, request, record)) << path;
    std::vector<uint8_t> orders(in.Remaining());
    ASSERT_TRUE(in.ReadBytes(orders.data(), orders.size()));
    record.SetRace(race);
    TDataStream out(kVersionTag);
    out.WriteString(request);
    ASSERT_TRUE(record.Save(out));
    ASSERT_TRUE(out.WriteBytes(orders.data(), orders.size()));
    ASSERT_TRUE(out.SaveToFile(path));
  }
  // The race of the seat's record in its results file of the turn.
  std::string RaceInResults(int32_t seat, int32_t turn) const {
    TDataStream stream;
    TGameRecord record;
    if (!stream.LoadFromFile(TurnFile("results" + std::to_string(seat + 1), turn)) || !record.Load(stream)) {
      return "(no results)";
    }
    return record.GetRace();
  }

  ScreenHarness& H() { return *harness_; }

  TTempFolder keep_;
  // What the last server run wrote to its log.
  std::string served_;
  std::unique_ptr<ScreenHarness> harness_;
};

TEST_P(MailGameRacesTest, EachSeatsOrdersCarryTheRaceItChoseFromTurnToTurn) {
  const TRaceGame& game = GetParam();
  ASSERT_NO_FATAL_FAILURE(PlayFirstTurn(game));
  const std::string status = battle_screens::ReadText(TurnFile("status", 1));
  for (int32_t seat = 0; seat < 2; ++seat) {
    const std::string line = "race" + std::to_string(seat + 1) + " = " + game.races[static_cast<std::size_t>(seat)];
    EXPECT_NE(status.find(line + "\n"), std::string::npos) << status;
  }

  for (int32_t turn = 1; turn <= 2; ++turn) {
    for (int32_t seat = 0; seat < 2; ++seat) {
      SCOPED_TRACE("seat " + std::to_string(seat + 1) + ", turn " + std::to_string(turn));
      EXPECT_EQ(OrdersOnTurn(seat, turn, TRoad::kFile), game.races[static_cast<std::size_t>(seat)]);
      if (HasFatalFailure()) return;
    }
    ASSERT_NO_FATAL_FAILURE(ServeTurn(turn + 1));
  }
}

// The received turn taken up again from the player's own folder (left and
// continued, offered on a plain start, or its file opened a second time)
// gives orders of the same race as the file opened once.
TEST_P(MailGameRacesTest, OrdersOfATurnTakenUpAgainCarryTheSeatsRace) {
  const TRaceGame& game = GetParam();
  ASSERT_NO_FATAL_FAILURE(PlayFirstTurn(game));
  const TRoad roads[] = {TRoad::kLeftAndContinued, TRoad::kPlainStartContinued, TRoad::kFileOpenedTwice};
  for (int32_t turn = 1; turn <= 3; ++turn) {
    const TRoad road = roads[turn - 1];
    for (int32_t seat = 0; seat < 2; ++seat) {
      SCOPED_TRACE("seat " + std::to_string(seat + 1) + ", turn " + std::to_string(turn));
      EXPECT_EQ(OrdersOnTurn(seat, turn, road), game.races[static_cast<std::size_t>(seat)]);
      if (HasFatalFailure()) return;
    }
    ASSERT_NO_FATAL_FAILURE(ServeTurn(turn + 1));
    // A game the turn ended takes no more orders.
    if (battle_screens::ReadText(TurnFile("status", turn + 1)).find("gameover = t") != std::string::npos) return;
  }
}

// Orders of a later turn that name another race (the other seat's, as in
// a game whose player 2 played Machina and sent Spawn from turn 2 on) leave
// each seat the race it landed with: its results hand that race back, and
// the orders its program gives on them carry it again.
TEST_P(MailGameRacesTest, OrdersNamingAnotherRaceAfterTheLandingLeaveTheSeatItsRace) {
  const TRaceGame& game = GetParam();
  ASSERT_NO_FATAL_FAILURE(PlayFirstTurn(game));
  for (int32_t seat = 0; seat < 2; ++seat) {
    EXPECT_EQ(OrdersOnTurn(seat, 1, TRoad::kFile), game.races[static_cast<std::size_t>(seat)]);
    ASSERT_NO_FATAL_FAILURE(NameRaceInOrders(seat, 2, game.races[static_cast<std::size_t>(1 - seat)]));
  }
  ASSERT_NO_FATAL_FAILURE(ServeTurn(2));
  for (int32_t seat = 0; seat < 2; ++seat) {
    const std::string logged = "The orders of player " + std::to_string(seat + 1) + " name the race \"" +
                               game.races[static_cast<std::size_t>(1 - seat)] + "\"; the seat keeps the race \"" +
                               game.races[static_cast<std::size_t>(seat)] + "\" it landed with";
    EXPECT_NE(served_.find(logged), std::string::npos) << served_;
    EXPECT_EQ(RaceInResults(seat, 2), game.races[static_cast<std::size_t>(seat)]) << "seat " << seat + 1;
  }
  if (battle_screens::ReadText(TurnFile("status", 2)).find("gameover = t") != std::string::npos) return;
  for (int32_t seat = 0; seat < 2; ++seat) {
    SCOPED_TRACE("seat " + std::to_string(seat + 1) + ", turn 2");
    EXPECT_EQ(OrdersOnTurn(seat, 2, TRoad::kFile), game.races[static_cast<std::size_t>(seat)]);
  }
}

INSTANTIATE_TEST_SUITE_P(Races, MailGameRacesTest, ::testing::ValuesIn(PlayedGames()),
                         [](const ::testing::TestParamInfo<TRaceGame>& info) { return std::string(info.param.name); });

}  // namespace
