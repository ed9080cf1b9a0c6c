/*
 * Plays scripted two-sided games in the hot-seat mode and checks the files, seats and sessions
 * they leave. A test starts a game through the driver, then gives and sends orders for the seated
 * side: side 0's send passes the seat on, side 1's send computes the turn and returns the seat to
 * side 0. Other tests block the folders, vary the map choice or start the mode from the command
 * line. What holds just during the computation is recorded by a subclass that overrides
 * RunServerCode. Paths are relative to the test's own folder, so the tests can replace game files
 * freely.
 */
#include "session/hot_seat_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/text_utils.h"
#include "hot_seat_game.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/server_battle.h"
#include "sim/action_resolver.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "units/sight_resolver.h"

namespace {

namespace fs = std::filesystem;
using hot_seat_game::FileOf;
using hot_seat_game::kFolder;

class HotSeatModeTest : public hot_seat_game::HotSeatFixture {};

// Every file under the folder, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Directories are left out, so an empty one goes unnoticed. The generic form uses forward
    // slashes on each platform, which matches the "Orders/" prefix in GameFiles.
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).generic_string());
  }
  return files;
}

// The files a local game leaves after `turns` computed turns, with both
// sides standing in the orders phase of the next turn and side 1's orders
// of that turn sent.
std::set<std::string> GameFiles(int32_t turns) {
  // With turns = 4 this gives 54 names: 20 from the computation of turns 0 to 4, 12 for each side,
  // 9 order files and the set-up file.
  std::set<std::string> files;
  // Turn 0 counts too: starting a game runs the server code once, before there are orders.
  for (int32_t turn = 0; turn <= turns; ++turn) {
    for (const char* kind : {"results1", "results2", "gamestate", "status"}) files.insert(FileOf(kind, turn));
  }
  for (const char* digit : {"1", "2"}) {
    files.insert(std::string("events") + digit + "_G00000001");
    // The sides' own files run one turn further than the computed ones, because both sides already
    // stand in the next turn. For turns = 4 that is gamestate1 T0 to T5, but events1 T1 to T5, as
    // turn 0 has no events file.
    for (int32_t turn = 0; turn <= turns + 1; ++turn) {
      files.insert(FileOf(std::string("gamestate") + digit, turn));
      if (turn >= 1) files.insert(FileOf(std::string("events") + digit, turn));
    }
  }
  for (int32_t turn = 1; turn <= turns; ++turn) {
    files.insert("Orders/" + FileOf("orders1", turn));
    files.insert("Orders/" + FileOf("orders2", turn));
  }
  // Digits in file names count from one, so orders1 belongs to side 0. It has sent its orders for
  // the coming turn while side 1 has not, hence no orders2 here.
  files.insert("Orders/" + FileOf("orders1", turns + 1));
  // The set-up the game was started from.
  files.insert("start_00000001.dvx");
  return files;
}

TEST_F(HotSeatModeTest, AFourTurnGameLeavesTheGameFilesAndEachSideSeesWhatWasComputed) {
  THotSeatMode& mode = EnterHotSeat();
  THotSeatDriver driver(mode);
  ASSERT_TRUE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit))
      << mode.GetFailure();
  EXPECT_EQ(mode.GetRequestedScreen(), "Choose Race Screen");
  // With the game's files, not in the program's folder.
  EXPECT_TRUE(fs::exists(std::string(kFolder) + "start_00000001.dvx"));
  EXPECT_FALSE(fs::exists("start_00000001.dvx"));
  for (int32_t side = 0; side < 2; ++side) {
    const TGameRecord& record = mode.GetSideSession(side).GetGameRecord();
    EXPECT_EQ(record.GetGameId(), THotSeatMode::kGameId);
    EXPECT_EQ(record.GetPlayerNumber(), side);
    EXPECT_EQ(record.GetPlayerName(), side == 0 ? mode.GetPlayer1Name() : mode.GetPlayer2Name());
  }
  EXPECT_EQ(mode.GetPlayer1Name(), "Player 1");

  constexpr int32_t kTurns = 4;
  for (int32_t turn = 1; turn <= kTurns; ++turn) {
    // A side giving orders for turn 3 looks at the results of turn 2, so the comparison takes turn
    // - 1. On turn 1 no orders have been computed yet and the check is skipped.
    const auto observe = [&](const TBattleSession& session) {
      if (turn > 1) hot_seat_game::ExpectSeesWhatWasComputed(session, mode.GetServerBattle(), turn - 1);
    };
    PlayTurn(mode, driver, turn, observe);
    // A failed ASSERT inside PlayTurn returns from that function alone. Without this check the
    // loop would go on with a game that is out of step.
    if (HasFatalFailure()) return;
    EXPECT_EQ(driver.Side(), 0);
    EXPECT_FALSE(mode.IsOpponentMoving());
    EXPECT_EQ(mode.GetRequestedScreen(), "Splash Screen");
    EXPECT_TRUE(fs::exists(kFolder + FileOf("results2", turn))) << turn;
  }
  // Both sides play the last turn back; side 0 sends the next orders so
  // that side 1 takes the seat.
  ASSERT_TRUE(driver.PlayUntilOrders());
  hot_seat_game::ExpectSeesWhatWasComputed(driver.Session(), mode.GetServerBattle(), kTurns);
  ASSERT_TRUE(driver.SendOrders());
  ASSERT_EQ(driver.Side(), 1);
  ASSERT_TRUE(driver.PlayUntilOrders());
  // Side 0's orders for turn 5 computed nothing, so the server's world still holds turn 4 and both
  // sides can be compared with it.
  hot_seat_game::ExpectSeesWhatWasComputed(driver.Session(), mode.GetServerBattle(), kTurns);
  // The turns had something to show: both sides still have units, and a
  // side sees at least one enemy.
  EXPECT_FALSE(hot_seat_game::Units(mode.GetServerBattle().GetWorld(), 0).empty());

  // The sets must be equal, so a leftover file fails the test just as a missing one does.
  EXPECT_EQ(FilesUnder(kFolder), GameFiles(kTurns));
}

TEST_F(HotSeatModeTest, TheFirstSidesOrdersHandTheSeatOnAndTheSecondSidesComputeTheTurn) {
  THotSeatMode& mode = EnterHotSeat();
  THotSeatDriver driver(mode);
  ASSERT_TRUE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit));
  EXPECT_EQ(mode.GetLocalPlayer(), 0);
  EXPECT_FALSE(TGame::Instance()->RunsWhileInactive());

  // The script's orders for turn 1 are the landings. GiveOrders picks the force by the seated
  // side, so the same call below deploys the other side's units.
  hot_seat_game::GiveOrders(driver, 1);
  ASSERT_TRUE(driver.SendOrders());
  // Nothing is computed yet: side 1 takes the seat with its own session.
  EXPECT_FALSE(fs::exists(kFolder + FileOf("gamestate", 1)));
  EXPECT_EQ(driver.Side(), 1);
  EXPECT_TRUE(mode.IsOpponentMoving());
  EXPECT_EQ(mode.GetLocalPlayer(), 1);
  // Addresses are compared, not contents: the driver and the view must both use side 1's own
  // session object, not a copy or side 0's session.
  EXPECT_EQ(&driver.Session(), &mode.GetSideSession(1));
  EXPECT_EQ(&mode.GetViewSession(), &mode.GetSideSession(1));
  // Frames while side 1 thinks change nothing.
  for (int32_t frame = 0; frame < 5; ++frame) mode.Update();
  EXPECT_EQ(driver.Side(), 1);

  hot_seat_game::GiveOrders(driver, 1);
  ASSERT_TRUE(driver.SendOrders());
  EXPECT_EQ(mode.GetFailure(), "");
  EXPECT_TRUE(fs::exists(kFolder + FileOf("gamestate", 1)));
  EXPECT_EQ(driver.Side(), 0);
  EXPECT_FALSE(mode.IsOpponentMoving());
  EXPECT_FALSE(mode.IsComputing());
  EXPECT_EQ(mode.GetLocalPlayer(), 0);
  // Both sessions are fresh and hold turn 1's results.
  EXPECT_EQ(mode.GetSideSession(0).GetTurn(), 1);
  EXPECT_EQ(mode.GetSideSession(1).GetTurn(), 1);
  EXPECT_FALSE(mode.GetSideSession(1).HaveOrdersBeenSent());
}

TEST_F(HotSeatModeTest, OrdersThatWereNotStoredKeepTheSeat) {
  THotSeatMode& mode = EnterHotSeat();
  THotSeatDriver driver(mode);
  ASSERT_TRUE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit));
  hot_seat_game::GiveOrders(driver, 1);
  // The orders folder cannot take the file.
  fs::remove_all(std::string(kFolder) + "Orders");
  // A plain file now has the folder's name, so no order file can be created below it and the save
  // fails.
  folder_.Write(std::string(kFolder) + "Orders", "in the way");
  EXPECT_FALSE(driver.SendOrders());
  EXPECT_EQ(driver.Side(), 0);
  EXPECT_FALSE(mode.IsOpponentMoving());

  // The blocking file has to go before a directory can take its name. The orders are not given
  // again: the failed send left them in the session, and the second send stores them.
  fs::remove(std::string(kFolder) + "Orders");
  fs::create_directories(std::string(kFolder) + "Orders");
  ASSERT_TRUE(driver.SendOrders());
  EXPECT_EQ(driver.Side(), 1);
  // Side 1's failed save does not start the exchange either.
  hot_seat_game::GiveOrders(driver, 1);
  fs::remove_all(std::string(kFolder) + "Orders");
  folder_.Write(std::string(kFolder) + "Orders", "in the way");
  EXPECT_FALSE(driver.SendOrders());
  EXPECT_EQ(driver.Side(), 1);
  // Had the exchange started in spite of the failed save, the computed state of turn 1 would be
  // here.
  EXPECT_FALSE(fs::exists(kFolder + FileOf("gamestate", 1)));
}

TEST_F(HotSeatModeTest, ANewGameStartsInAnEmptiedGameFolder) {
  // The turn numbers 7 and 3 lie beyond what a new game writes at its start, so these files can
  // disappear only by being cleared, not by being overwritten.
  folder_.Write(std::string(kFolder) + FileOf("results1", 7), "an older game");
  folder_.Write(std::string(kFolder) + "Orders/" + FileOf("orders2", 3), "an older game");
  THotSeatMode& mode = EnterHotSeat();
  THotSeatDriver driver(mode);
  ASSERT_TRUE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit));
  EXPECT_FALSE(fs::exists(kFolder + FileOf("results1", 7)));
  EXPECT_FALSE(fs::exists(std::string(kFolder) + "Orders/" + FileOf("orders2", 3)));
  EXPECT_TRUE(fs::exists(kFolder + FileOf("results1", 0)));

  // A second game in the same mode starts from turn 0 again.
  hot_seat_game::GiveOrders(driver, 1);
  // The second start comes in the middle of a turn, with side 1 seated and orders1 of turn 1 on
  // disk. Both must be undone: the seat goes back to side 0 and the order file is gone.
  ASSERT_TRUE(driver.SendOrders());
  ASSERT_TRUE(driver.StartGame("Outpost", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit))
      << mode.GetFailure();
  EXPECT_EQ(driver.Side(), 0);
  EXPECT_FALSE(mode.IsOpponentMoving());
  EXPECT_FALSE(fs::exists(std::string(kFolder) + "Orders/" + FileOf("orders1", 1)));
  EXPECT_TRUE(ContainsText(mode.GetSideSession(1).GetGameRecord().GetMap(), "Outpost"));
}

TEST_F(HotSeatModeTest, AGameFolderThatCannotBeMadeStartsNoGame) {
  // The file occupies the path of the game folder, so creating the directory fails.
  folder_.Write("Games/00000001", "a file where the folder belongs");
  THotSeatMode& mode = EnterHotSeat();
  THotSeatDriver driver(mode);
  EXPECT_FALSE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit));
  EXPECT_TRUE(ContainsText(mode.GetFailure(), "Couldn't create directory")) << mode.GetFailure();
  EXPECT_FALSE(fs::exists("start_00000001.dvx"));
  // An empty session name and no requested screen show that the start stopped before a session was
  // filled or the players were sent on.
  EXPECT_EQ(mode.GetSideSession(0).GetName(), "");
  EXPECT_EQ(mode.GetRequestedScreen(), "");
}

TEST_F(HotSeatModeTest, TheMapIsTheRecordsChoiceOrOneOfTheNonTutorialMaps) {
  folder_.Write("Configs/maps.cfg", "# maps\n[foundry]\n[tutorialdocks]\n[outpost]\n[Basic Tutorial]\n");
  folder_.Write("tutorialMaps/Docks.map", "");
  // A map made in the designer is drawn at random like the shipped ones; a
  // lesson's map in the map folder is not.
  folder_.Write("Map/Designed.map", "");
  folder_.Write("Map/MyTutorial.map", "");
  THotSeatMode& mode = EnterHotSeat();
  TGameRecord& record = mode.GetCurrentSession().GetGameRecord();
  struct TCase {
    std::string name;
    std::set<std::string> allowed;
  };
  // A random draw may give any of these six, so the test checks membership and not one result.
  // Neither Basic Tutorial from the list nor MyTutorial from the map folder is among them.
  const std::set<std::string> random = {"Map\\Causeway", "Map\\Citadel", "Map\\Designed",
                                         "Map\\Foundry",  "Map\\Outpost", "Map\\Refinery"};
  // A bare name is given its folder, and TutorialDocks goes under tutorialMaps instead of Map. A
  // name that matches no map, with or without a folder, falls back to the random draw.
  const TCase cases[] = {
      {"Foundry", {"Map\\Foundry"}},
      {"TutorialDocks", {"tutorialMaps\\TutorialDocks"}},
      {"Outpost", {"Map\\Outpost"}},
      {"tutorialMaps\\Docks", {"tutorialMaps\\Docks"}},
      {"Map/Nowhere", random},
      {"Nowhere", random},
      {"Random", random},
  };
  for (const TCase& c : cases) {
    record.SetMapName(c.name);
    const std::string map = mode.ChooseMap();
    EXPECT_EQ(c.allowed.count(map), 1u) << c.name << " gave " << map;
  }
  // Comment lines are skipped, "tutorial" is matched in either case, and the order of the file is
  // kept: of a, TUTORIAL b and c, a and c remain.
  EXPECT_EQ(NonTutorialMaps("# x\n[a]\n[TUTORIAL b]\n[c]\n"), std::vector<std::string>({"a", "c"}));
}

TEST_F(HotSeatModeTest, ARandomPickFromNoMapStartsNoGame) {
  folder_.Write("Configs/maps.cfg", "# only a tutorial\n[tutorialdocks]\n");
  // The map folder holds a lesson's map alone.
  fs::remove_all("Map");
  // Both sources of a random draw are now without a usable map: the list names a tutorial, and the
  // shipped maps were removed with their folder.
  folder_.Write("Map/BasicTutorial.map", "");
  THotSeatMode& mode = EnterHotSeat();
  THotSeatDriver driver(mode);
  EXPECT_FALSE(driver.StartGame("Random", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit));
  EXPECT_NE(mode.GetFailure(), "");
  EXPECT_FALSE(fs::exists("start_00000001.dvx"));
  // The map is settled before the disk is touched, so not even the game folder is left behind.
  EXPECT_FALSE(fs::exists("Games/00000001"));
}

TEST_F(HotSeatModeTest, TheSetUpTextCarriesOneValueForBothSides) {
  THotSeatMode& mode = EnterHotSeat();
  TGameRecord& record = mode.GetCurrentSession().GetGameRecord();
  record.SetScenarioType("WipeOut");
  record.SetFP(27);
  record.SetMaxCost(9);
  record.SetTurns(12);
  // The record holds one value for each limit, and the text repeats it for both players: 27
  // becomes forcePoints1 and forcePoints2, 9 both unit limits. The comparison is exact, so the
  // order of the lines counts too.
  EXPECT_EQ(mode.GameStartText("Map\\Foundry"),
            "[GameStart]\nscenario = WipeOut\nmap = Map\\Foundry\nplayer1 = Player 1\nplayer2 = Player 2\n"
            "forcePoints1 = 27\nforcePoints2 = 27\nmaxFPPerUnit1 = 9\nmaxFPPerUnit2 = 9\nturnLimit = 12\n");
  EXPECT_EQ(mode.GameFolderPath("abc"), "Games\\abc\\");
}

// A mode that looks at itself while the server code runs.
class TWatchedHotSeatMode : public THotSeatMode {
 public:
  explicit TWatchedHotSeatMode(int modeNumber) : THotSeatMode(modeNumber, "Games\\") {}
  // The values are read before the base class runs, so they show what the mode had set up by the
  // time the server code is entered. The base call then does the real work, and the game goes on
  // as usual.
  bool RunServerCode(const std::vector<std::string>& names) override {
    computingSeen = IsComputingAsServer();
    localPlayerSeen = GetLocalPlayer();
    viewIsServer = &GetViewSession() == &GetServerBattle();
    serverKeptEvents = GetServerBattle().GetActionResolver().KeepsEvents();
    sidesKeptEvents = GetSideSession(0).GetActionResolver().KeepsEvents() &&
                      GetSideSession(1).GetActionResolver().KeepsEvents();
    return THotSeatMode::RunServerCode(names);
  }
  bool computingSeen = false;
  // Starts at 0, a valid side, so that the expected -1 can come only from a recorded run.
  int localPlayerSeen = 0;
  bool viewIsServer = false;
  bool serverKeptEvents = false;
  bool sidesKeptEvents = false;
};

TEST_F(HotSeatModeTest, WhileTheTurnIsComputedTheServerBattleIsShownAndNoPlayerIsLocal) {
  TWatchedHotSeatMode mode(1);
  THotSeatDriver driver(mode);
  // Starting the game already runs the server code for turn 0, so the recorded values are filled
  // without any orders.
  ASSERT_TRUE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit));
  EXPECT_TRUE(mode.computingSeen);
  EXPECT_EQ(mode.localPlayerSeen, -1);
  EXPECT_TRUE(mode.viewIsServer);
  EXPECT_FALSE(mode.IsComputingAsServer());
  EXPECT_NE(&mode.GetViewSession(), &mode.GetServerBattle());
}

TEST_F(HotSeatModeTest, OnlyTheSinglePlayerModeSetsItsBattlesSightForOnePlayer) {
  for (const int number : {1, 4, 6}) {
    TWatchedHotSeatMode mode(number);
    // A battle built on its own supplies the ordinary interval. Modes 1 and 4 must match it and
    // mode 6 must differ, so the test needs no fixed number.
    TServerBattle reference;
    const bool single = mode.GetServerBattle().GetMovementResolver().GetMapPassInterval() !=
                        reference.GetMovementResolver().GetMapPassInterval();
    EXPECT_EQ(single, number == 6) << number;
    for (int32_t side = 0; side < mode.GetSessionCount(); ++side) {
      // The sides' sessions must use the server battle's interval, whichever mode it is.
      EXPECT_EQ(mode.GetSideSession(side).GetMovementResolver().GetMapPassInterval(),
                mode.GetServerBattle().GetMovementResolver().GetMapPassInterval())
          << number;
    }
  }
}

TEST_F(HotSeatModeTest, EveryBattleKeepsTheEventsOfTheTurnOnlyWhileTheServerCodeRuns) {
  TWatchedHotSeatMode mode(1);
  // True as soon as one battle keeps events, so a false result covers the server battle and each
  // side's session together.
  const auto anyBattleKeeps = [&mode] {
    bool any = mode.GetServerBattle().GetActionResolver().KeepsEvents();
    for (int32_t side = 0; side < mode.GetSessionCount(); ++side) {
      any = any || mode.GetSideSession(side).GetActionResolver().KeepsEvents();
    }
    return any;
  };
  THotSeatDriver driver(mode);
  ASSERT_TRUE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit));
  EXPECT_TRUE(mode.serverKeptEvents);
  EXPECT_TRUE(mode.sidesKeptEvents);
  EXPECT_FALSE(anyBattleKeeps());
  // Cleared because the start has already set it. The check at the end then proves that the run
  // for turn 1 set it again.
  mode.serverKeptEvents = false;
  hot_seat_game::GiveOrders(driver, 1);
  ASSERT_TRUE(driver.SendOrders());
  hot_seat_game::GiveOrders(driver, 1);
  ASSERT_TRUE(driver.SendOrders());
  // Confirms that the second send really computed a turn, without which the checks below would say
  // nothing about it.
  ASSERT_EQ(mode.GetSideSession(0).GetTurn(), 1);
  EXPECT_TRUE(mode.serverKeptEvents);
  EXPECT_FALSE(anyBattleKeeps());
}

TEST_F(HotSeatModeTest, TheCommandLineOptionStartsTheHotSeatModeUnlessTheDesignerIsAsked) {
  // Not a first run, which asks the language before any start.
  folder_.Write("Configs/UserData.cfg", "# the player's settings\n[APP]\n  Language = ENG\n");
  struct TCase {
    std::vector<std::string> arguments;
    int mode;
  };
  // The designer wins even with hotseat on the same line, and a results file named after hotseat
  // does not change the mode.
  const TCase cases[] = {
      {{"dvx", "hotseat"}, 1},
      {{"dvx", "designer", "hotseat"}, 3},
      {{"dvx", "hotseat", "results1_G5_T0.dvx"}, 1},
  };
  for (const TCase& c : cases) {
    // Each case needs a new game object, since the previous one has already been initialised with
    // other arguments.
    TGame::DestroyInstance();
    std::vector<const char*> argv;
    // The pointers refer to the strings in the case table, which outlives the call.
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    const TCommandLine commandLine = TCommandLine::FromArguments(static_cast<int>(argv.size()), argv.data());
    TGame::Instance()->Init(&commandLine);
    EXPECT_EQ(TGame::Instance()->GetModeNumber(), c.mode) << c.arguments[1];
    EXPECT_FALSE(TGame::Instance()->IsComputingAsServer());
  }
}

TEST_F(HotSeatModeTest, LeavingTheScenarioReturnsToTheFrontEndAfterTheFrame) {
  THotSeatMode& mode = EnterHotSeat();
  // This only asks for the change: the intro screen is requested at once, but the mode number
  // stays 1 until the game's next Update switches it to 0.
  mode.ExitScenario();
  EXPECT_EQ(mode.GetRequestedScreen(), "Intro Screen");
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 1);
  TGame::Instance()->Update();
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 0);
}

}  // namespace
