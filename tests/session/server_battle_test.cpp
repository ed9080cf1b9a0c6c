/*
 * Runs the server's side of a game through files and reads back what it wrote. ProcessFile takes
 * either a set-up and a folder, which creates turn 0, or a gamestate, both players' orders files
 * and a folder, which computes the next turn; the folder has to exist before the call. Most tests
 * play a short scripted game, change one orders file or set-up value, and check the error text,
 * the dropped orders, the status text or the results files. Two scripted battles are also played
 * in full to compare each client's world with the server's. The remaining tests check file names,
 * version tags and staged saving without a battle.
 */
#include "session/server_battle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "display/bounding_box.h"
#include "server_game.h"
#include "session/landing_rule.h"
#include "session/orders_file.h"
#include "session/server_mode.h"
#include "session/turn_file_reader.h"
#include "session/turn_files.h"
#include "sim/clock.h"
#include "sim/corpse.h"
#include "sim/event.h"
#include "sim/event_list.h"
#include "sim/game_record.h"
#include "sim/turn_simulator.h"
#include "sim/unit_events.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "support/data_set_folder_test.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/order_list.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/id_mapper.h"
#include "world/map.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

namespace fs = std::filesystem;

// Gives each test the data set and an empty "out" folder for new games. The static helpers use
// fatal assertions, which end only the helper itself, so a caller has to ask HasFatalFailure
// before it goes on.
class ServerBattleTest : public DataSetFolderTest {
 protected:
  void SetUp() override {
    DataSetFolderTest::SetUp();
    fs::create_directories("out");
  }

  // A set-up of Foundry with the force points of both players.
  static void WriteSetup(const std::string& name, int32_t forcePoints) {
    // The stream is a temporary that closes at the end of the statement, so the set-up is complete
    // on disk before a battle reads it.
    std::ofstream(name) << "# test\n[GameStart]\nscenario = WipeOut\nmap = Foundry\nplayer1 = A\nplayer2 = B\n"
                        << "forcePoints1 = " << forcePoints << "\nforcePoints2 = " << forcePoints
                        << "\nmaxFPPerUnit1 = 10\nmaxFPPerUnit2 = 10\nturnLimit = 25\n";
  }

  // The reveal events in the order they were recorded, side 0 first. The pointers belong to the
  // battle's event list and are good only as long as the battle is.
  static std::vector<const TRevealMapEvent*> Reveals(const TServerBattle& battle) {
    std::vector<const TRevealMapEvent*> reveals;
    const TEventList& events = battle.GetSimulator().GetEvents();
    for (int32_t i = 0; i < events.GetEventCount(); ++i) {
      // The list mixes events of many kinds, so the type name is compared before the cast.
      if (events.GetEvent(i)->TypeName() == TRevealMapEvent::kTypeName) {
        reveals.push_back(static_cast<const TRevealMapEvent*>(events.GetEvent(i)));
      }
    }
    return reveals;
  }

  // A new game, then turn 1 with the player's orders file changed.
  static void FirstTurnWithForgedRecord(int32_t player, const std::function<void(TGameRecord&)>& change) {
    std::string error;
    ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
    ASSERT_TRUE(server_game::WriteOrders("infantry", 1, error)) << error;
    const std::string orders = server_game::OrdersFile(player, 1);
    // Source and target are the same file: the orders are replaced in place, and the turn below
    // reads the changed record.
    ASSERT_TRUE(server_game::ForgeRecord(orders, orders, change));
    // The turn is written to "T1", where server_game::FileOf finds the files of turn 1 for the
    // tests that read them back.
    fs::create_directories("T1");
    TServerBattle battle;
    ASSERT_TRUE(battle.ProcessFile({server_game::FileOf("infantry", "gamestate", 0), server_game::OrdersFile(0, 1),
                                    server_game::OrdersFile(1, 1), "T1"}))
        << battle.GetError();
  }

  // The turn computed from player 1's orders given here and player 2's
  // scripted ones.
  static void PlayWithOrdersOfPlayerOne(TServerBattle& battle, int32_t turn, const TGameRecord& record,
                                        const TOrderList& orders) {
    ASSERT_TRUE(SaveOrdersFile("given.dvx", record, orders, turn));
    fs::create_directories(server_game::Folder(turn));
    // A turn is computed from the gamestate of the one before: turn 2 takes gamestate 1. The
    // orders files stand in player order, and a swapped pair is an error.
    ASSERT_TRUE(battle.ProcessFile({server_game::FileOf("infantry", "gamestate", turn - 1), "given.dvx",
                                    server_game::OrdersFile(1, turn), server_game::Folder(turn)}))
        << battle.GetError();
  }

};

// The game id is the set-up's file name without the "start_" prefix and the extension:
// "start_abc.cfg" makes game "abc". A name with no extension works too, as "start_x" shows.
TEST_F(ServerBattleTest, ANewGameWritesFourFilesNamedAfterTheSetUp) {
  WriteSetup("start_abc.cfg", 30);
  TServerBattle battle;
  ASSERT_TRUE(battle.ProcessFile({"start_abc.cfg", "out"})) << battle.GetError();
  for (const char* kind : {"results1", "results2", "gamestate", "status"}) {
    EXPECT_TRUE(fs::exists(std::string("out/") + kind + "_Gabc_T0.dvx")) << kind;
  }
  EXPECT_EQ(folder_.Read("out/status_Gabc_T0.dvx"),
            "gameover = f\nwinner = d\ndataVersion = 1.0\nscore1 = 0\nscore2 = 0\nreason1 = 0\nreason2 = 0\n");
  // Nothing but the four files: no temporary name is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 4);
  // The files are those of turn 0, but the battle's clock already stands on the turn that is to be
  // ordered next.
  EXPECT_EQ(battle.GetSimulator().GetClock().GetTurn(), 1);
  // The squares come from the recorded event alone: one per point, once.
  const int32_t squares = battle.GetSimulator().GetWorld().GetDeployTiles().Count();
  // Player 1's area runs from (2,17) to (13,18), both ends counted: 12 columns by 2 rows, 24
  // squares. Player 2's is a single row of 12, which makes 36. Squares laid twice would show here
  // as a larger number.
  EXPECT_EQ(squares, 12 * 2 + 12 * 1);

  WriteSetup("start_x", 30);
  TServerBattle second;
  ASSERT_TRUE(second.ProcessFile({"start_x", "out"})) << second.GetError();
  EXPECT_TRUE(fs::exists("out/gamestate_Gx_T0.dvx"));
}

TEST_F(ServerBattleTest, EveryShippedSetUpCreatesAGame) {
  for (const auto& entry : fs::directory_iterator("Scenarios")) {
    SCOPED_TRACE(entry.path().filename().string());
    // The count of four below holds only if nothing is left of the set-up before.
    fs::remove_all("out");
    fs::create_directories("out");
    // The copy gets a name with the "start_" prefix, as that prefix is what marks a file as a
    // set-up for a new game.
    fs::copy_file(entry.path(), "start_shipped.cfg", fs::copy_options::overwrite_existing);
    TServerBattle battle;
    ASSERT_TRUE(battle.ProcessFile({"start_shipped.cfg", "out"})) << battle.GetError();
    EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 4);
    EXPECT_GT(battle.GetSimulator().GetWorld().GetDeployTiles().Count(), 0);
  }
}

// With the mode left alone both sides see the whole map. With kRevealSecondSide only side 1 does,
// and side 0 sees its own surroundings.
TEST_F(ServerBattleTest, RevealModesDecideWhatEachSideSeesAtTheStart) {
  WriteSetup("start_r.cfg", 30);
  TServerBattle all;
  ASSERT_TRUE(all.ProcessFile({"start_r.cfg", "out"})) << all.GetError();
  const int32_t tiles = all.GetSimulator().GetWorld().GetMap().Count();
  ASSERT_EQ(Reveals(all).size(), 2u);
  for (const TRevealMapEvent* reveal : Reveals(all)) EXPECT_EQ(static_cast<int32_t>(reveal->GetIds().size()), tiles);

  fs::remove_all("out");
  fs::create_directories("out");
  TServerBattle limited;
  limited.SetRevealMode(TServerBattle::kRevealSecondSide);
  ASSERT_TRUE(limited.ProcessFile({"start_r.cfg", "out"})) << limited.GetError();
  const auto reveals = Reveals(limited);
  ASSERT_EQ(reveals.size(), 2u);
  // Side 0 sees what lies within 1.0 of its area (2,17)-(13,18); side 1 all.
  const TBoundingBox area(TVector3(2, 17, 0), TVector3(13, 18, 0));
  int32_t near = 0;
  const TMap& map = limited.GetSimulator().GetWorld().GetMap();
  // The expected number is counted from the map itself with the same distance rule, so the test
  // does not depend on a fixed count of tiles.
  for (int32_t i = 0; i < map.Count(); ++i) near += area.ContainsWithRadius(map.At(i)->Position(), 1.0f) ? 1 : 0;
  EXPECT_EQ(static_cast<int32_t>(reveals[0]->GetIds().size()), near);
  // If the area's surroundings were the whole map, both modes would look alike and the case would
  // show nothing.
  EXPECT_LT(near, tiles);
  for (const TVector3& position : reveals[0]->GetPositions()) EXPECT_TRUE(area.ContainsWithRadius(position, 1.0f));
  EXPECT_EQ(static_cast<int32_t>(reveals[1]->GetIds().size()), tiles);
}

// Orders are weighed one by one in the order given, against what the kept ones have used so far.
// With 20 points, 8 + 8 leaves 4: a Grenadier for 6 is dropped, but a Grunt for 4 after it still
// fits, because the dropped order has used nothing.
TEST_F(ServerBattleTest, CheckDeploymentKeepsWhatThePlayerMayAfford) {
  struct Case {
    const char* what;
    std::vector<std::string> types;
    std::vector<bool> kept;
  };
  // Costs: Marine HQ 8, Grenadier 6, Grunt 4; force points 20 (below 20.01).
  const Case cases[] = {
      {"8 + 8 + 6 passes the points", {"Marine HQ", "Marine HQ", "Grenadier"}, {true, true, false}},
      {"6 + 6 + 8 meets them exactly", {"Grenadier", "Grenadier", "Marine HQ"}, {true, true, true}},
      {"a dropped order does not count", {"Marine HQ", "Marine HQ", "Grenadier", "Grunt"}, {true, true, false, true}},
      {"another race", {"Psyker", "Grunt"}, {false, true}},
      {"an unknown type", {"Dragon", "Grunt"}, {false, true}},
      {"corpses are free", {"Marine HQ", "Marine HQ", "GruntCorpse", "Grunt"}, {true, true, true, true}},
  };
  WriteSetup("start_d.cfg", 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TServerBattle battle;
    ASSERT_TRUE(battle.ProcessFile({"start_d.cfg", "out"})) << battle.GetError();
    // No orders file is read in this test, so the race that decides which types are allowed is set
    // by hand.
    battle.GetRecords()[0]->SetRace("marn");
    TOrderVector& orders = battle.GetStagedOrders();
    for (const std::string& type : c.types) {
      orders.push_back(std::make_unique<TDeployOrder>(type, 0, battle.GetSimulator().GetResolver(), TVector3(3, 17, 0)));
    }
    // Works on the staged orders in place: what may not be deployed is taken out, and the rest
    // keep their order.
    battle.CheckDeployment(0);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.types.size(); ++i) {
      if (c.kept[i]) expected.push_back(c.types[i]);
    }
    std::vector<std::string> kept;
    for (const auto& order : orders) kept.push_back(static_cast<const TDeployOrder&>(*order).GetTypeName());
    EXPECT_EQ(kept, expected);
    // Each order taken out leaves one entry among the dropped ones, so the two numbers together
    // make up what was given.
    EXPECT_EQ(battle.GetDroppedOrders().size(), c.types.size() - expected.size());
  }
}

TEST_F(ServerBattleTest, ATurnTakes304StepsAndShowsItsProgressEverySixth) {
  server_game::PlayGame("infantry", 1);
  // The scripted game is played in a helper whose fatal failure does not end this test; without
  // the return the battle would look for files that were never written.
  if (HasFatalFailure()) return;
  TServerBattle battle;
  ASSERT_TRUE(battle.LoadGameState(server_game::FileOf("infantry", "gamestate", 1)));
  battle.Simulate();
  EXPECT_EQ(battle.GetStepCount(), 304);
  const std::vector<float>& shown = battle.GetShownProgress();
  // One value for step 1, then one for every sixth step from 6 to 300, which is 50 more. The four
  // steps after 300 show nothing.
  ASSERT_EQ(shown.size(), 51u);  // steps 1, 6, 12, ..., 300
  EXPECT_NEAR(shown.front(), 0.3333f, 1e-4f);
  EXPECT_NEAR(shown.back(), 99.99f, 0.01f);
  // Gamestate 1 leads to turn 2 being computed, and the clock moves on to the turn after it.
  EXPECT_EQ(battle.GetSimulator().GetClock().GetTurn(), 3);
}

TEST_F(ServerBattleTest, ScoresOfAnOrdersFileAreNeverTaken) {
  // Player 1 claims a score in its orders file.
  FirstTurnWithForgedRecord(0, [](TGameRecord& record) { record.SetSideValue(1000.0f, 0); });
  if (HasFatalFailure()) return;
  TDataStream results;
  ASSERT_TRUE(results.LoadFromFile(server_game::FileOf("infantry", "results1", 1)));
  TGameRecord sent;
  ASSERT_TRUE(sent.Load(results));
  // The results carry the server's own score, still 0 after the first turn, and not the 1000 that
  // came with the orders.
  EXPECT_FLOAT_EQ(sent.GetScore(0), 0.0f);
}

TEST_F(ServerBattleTest, AResultsFileIsWrittenInTheVersionItsPlayerSent) {
  FirstTurnWithForgedRecord(1, [](TGameRecord& record) { record.SetVersionText("Vorhelm-2-1"); });
  if (HasFatalFailure()) return;
  TDataStream results;
  ASSERT_TRUE(results.LoadFromFile(server_game::FileOf("infantry", "results2", 1)));
  // The tag of the file follows the version in player 2's record, so that a player with an older
  // program gets a file in its own version.
  EXPECT_EQ(results.GetVersionTag(), "Vorhelm-2-1");
  TGameRecord record;
  ASSERT_TRUE(record.Load(results));
  // The stream is read in sequence: once the record is loaded, the turn number comes next, and
  // then the name that opens the events.
  EXPECT_EQ(static_cast<int32_t>(results.ReadInt()), 1);
  EXPECT_EQ(results.ReadString(), "Events");
  EXPECT_NE(folder_.Read(server_game::FileOf("infantry", "status", 1)).find("version2 = Vorhelm-2-1\n"), std::string::npos);
}

// Reads a scripted orders file piece by piece: first the request, a text with one key to a line,
// then the game record, then the orders.
TEST_F(ServerBattleTest, AnOrdersFileCarriesItsRequestRecordAndOrders) {
  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  ASSERT_TRUE(server_game::WriteOrders("infantry", 1, error)) << error;
  TDataStream stream;
  ASSERT_TRUE(stream.LoadFromFile(server_game::OrdersFile(0, 1)));
  std::string request;
  TGameRecord record;
  ASSERT_TRUE(ReadOrdersHead(stream, request, record));
  // The request names the last turn played (0) + 1 and the player (0) + 1.
  EXPECT_NE(request.find("actionReq = orders\n"), std::string::npos);
  // Players count from 0 in the code and from 1 in the files, so player 0 is "playerNum = 1" here
  // and "orders1" in the file name.
  EXPECT_NE(request.find("playerNum = 1\n"), std::string::npos);
  EXPECT_NE(request.find("game_id = infantry\n"), std::string::npos);
  EXPECT_NE(request.find("turn = 1\n"), std::string::npos);
  EXPECT_EQ(record.GetRace(), "marn");
  EXPECT_EQ(record.GetVersionText(), kVersionTag);
  // ReadOrdersHead leaves the stream at the first order, whose type name is read here.
  EXPECT_EQ(stream.ReadString(), "Deploy");

  EXPECT_EQ(OrdersFileName("Games/123/Orders/", 0, "123", 4), "Games/123/Orders/orders1_G123_T4.dvx");
  // A save that cannot be written is reported.
  TOrderList none;
  EXPECT_FALSE(SaveOrdersFile("no-such-folder/orders1.dvx", record, none, 1));
  record.SetPassword("a\nb");
  // A password with a line break in it refuses the save, and no file may be left under the name.
  EXPECT_FALSE(SaveOrdersFile("orders1.dvx", record, none, 1));
  EXPECT_FALSE(fs::exists("orders1.dvx"));
}

// Five deploys are given and two are kept. A dropped order does not fail the turn by default: the
// battle goes on with the others and names each dropped one in its list.
TEST_F(ServerBattleTest, DeploysOutsideThePlayersOwnSquaresAreDropped) {
  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  ASSERT_TRUE(server_game::WriteOrders("infantry", 1, error)) << error;
  TTurnSimulator client;
  TGameRecord record;
  TTurnFileHead head;
  // The orders are made as a client makes them: it loads its own results file of turn 0 first,
  // which fills the record and the world that the resolver works on.
  ASSERT_TRUE(LoadTurnFile(client, record, server_game::FileOf("infantry", "results1", 0), head, error)) << error;
  record.FillFromPlayer();
  record.SetRace("marn");
  TOrderList orders;
  // The owner of the order is a parameter, so that player 1's file can also hold a deploy in
  // player 2's name.
  const auto deploy = [&](int32_t player, float x, float y) {
    orders.Add(std::make_unique<TDeployOrder>("Grunt", player, client.GetResolver(), TVector3(x, y, 0)));
  };
  deploy(0, 2, 17);   // kept: player 1's square
  deploy(1, 3, 17);   // for another player
  deploy(0, 4, 31);   // on player 2's square
  deploy(0, 40, 40);  // on no square
  deploy(0, 13, 18);  // kept: the area's far corner
  TServerBattle battle;
  PlayWithOrdersOfPlayerOne(battle, 1, record, orders);
  if (HasFatalFailure()) return;
  const std::vector<std::string>& dropped = battle.GetDroppedOrders();
  // The reasons stand in the order of the orders: the second, third and fourth deploy. A square of
  // the other player and no square at all give the same reason.
  ASSERT_EQ(dropped.size(), 3u);
  EXPECT_EQ(dropped[0], "player 1 deploys for another player");
  EXPECT_EQ(dropped[1], "player 1 deploys outside its deployment squares");
  EXPECT_EQ(dropped[2], "player 1 deploys outside its deployment squares");
  EXPECT_NE(battle.StatusText().find("units1 = Grunt;2\n"), std::string::npos) << battle.StatusText();
}

// The square is one of player 1's own and would be kept in turn 1, so only the turn can be the
// cause of the drop.
TEST_F(ServerBattleTest, DeploysAfterTheFirstTurnAreDropped) {
  server_game::PlayGame("infantry", 1);
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(server_game::WriteOrders("infantry", 2, error)) << error;
  TTurnSimulator client;
  TGameRecord record;
  TTurnFileHead head;
  // A client has to load its files in turn order, since each builds on the world the one before
  // has left.
  for (const std::string& file : server_game::ReceivedFiles("infantry", 0, 2)) {
    ASSERT_TRUE(LoadTurnFile(client, record, file, head, error)) << error;
  }
  record.FillFromPlayer();
  TOrderList orders;
  orders.Add(std::make_unique<TDeployOrder>("Grunt", 0, client.GetResolver(), TVector3(2, 17, 0)));
  TServerBattle battle;
  PlayWithOrdersOfPlayerOne(battle, 2, record, orders);
  if (HasFatalFailure()) return;
  ASSERT_EQ(battle.GetDroppedOrders().size(), 1u);
  EXPECT_EQ(battle.GetDroppedOrders()[0], "player 1 deploys after the first turn");
}

TEST_F(ServerBattleTest, AnOrdersFileInTheOtherPlayersPlaceFailsTheTurn) {
  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  ASSERT_TRUE(server_game::WriteOrders("infantry", 1, error)) << error;
  fs::create_directories("T1");
  TServerBattle battle;
  // The two orders files are swapped. Each names its player in itself, so the mistake is found by
  // content and not by file name.
  EXPECT_FALSE(battle.ProcessFile({server_game::FileOf("infantry", "gamestate", 0), server_game::OrdersFile(1, 1),
                                   server_game::OrdersFile(0, 1), "T1"}));
  EXPECT_NE(battle.GetError().find("from player 2"), std::string::npos) << battle.GetError();
  EXPECT_TRUE(fs::is_empty("T1"));
}

// A misrouted orders file must not decide a game: one of another game, of
// another turn, or with anything after its orders fails the turn and writes
// nothing.
TEST_F(ServerBattleTest, AnOrdersFileOfAnotherGameOrTurnOrWithBytesAfterItsOrdersFailsTheTurn) {
  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  ASSERT_TRUE(server_game::WriteOrders("infantry", 1, error)) << error;
  // These two change nothing; each case uses them for the part of the file it leaves alone.
  const auto keep = [](std::string&) {};
  const auto same = [](TGameRecord&) {};
  // Makes a change that puts another turn into the request. The text sought is 10 characters long
  // and includes both line ends, so that only a whole "turn = 1" line matches.
  const auto turn = [](const char* value) {
    return [value](std::string& request) {
      const std::size_t at = request.find("\nturn = 1\n");
      ASSERT_NE(at, std::string::npos) << request;
      request.replace(at, 10, std::string("\nturn = ") + value + "\n");
    };
  };
  // One way to spoil a sound orders file: by its request, its record or a number of bytes added at
  // the end, with a part of the error expected. In the "no turn" case the key is renamed to
  // "turns", so the turn is reported as an empty text.
  struct TCase {
    const char* name;
    std::function<void(std::string&)> request;
    std::function<void(TGameRecord&)> record;
    std::size_t trailing;
    const char* message;
  };
  const TCase cases[] = {
      {"another game", keep, [](TGameRecord& record) { record.SetGameId("othergame"); }, 0,
       "is for the game \"othergame\", not \"infantry\""},
      {"a later turn", turn("9"), same, 0, "orders turn \"9\", not the gamestate's turn 1"},
      {"an earlier turn", turn("0"), same, 0, "orders turn \"0\""},
      {"no turn", [](std::string& request) { request.replace(request.find("\nturn = "), 7, "\nturns = "); }, same, 0,
       "orders turn \"\""},
      {"bytes after the orders", keep, same, 4096, "holds bytes after its orders"},
      {"one byte after the orders", keep, same, 1, "holds bytes after its orders"},
  };
  fs::create_directories("T1");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case forges afresh from the untouched orders into a file of its own, so no change
    // carries over to the next.
    ASSERT_TRUE(server_game::ForgeOrders(server_game::OrdersFile(0, 1), "forged.dvx", c.request, c.record, c.trailing));
    TServerBattle battle;
    EXPECT_FALSE(battle.ProcessFile(
        {server_game::FileOf("infantry", "gamestate", 0), "forged.dvx", server_game::OrdersFile(1, 1), "T1"}));
    EXPECT_NE(battle.GetError().find(c.message), std::string::npos) << battle.GetError();
    // A failed turn writes nothing, which is also why one "T1" folder can serve all the cases and
    // the good run at the end.
    EXPECT_TRUE(fs::is_empty("T1"));
  }
  // Unchanged, the same file computes the turn.
  ASSERT_TRUE(server_game::ForgeOrders(server_game::OrdersFile(0, 1), "forged.dvx", keep, same));
  // The control for the cases above: forged with no change at all, the file is accepted, so the
  // refusals come from the changes and not from the forging.
  TServerBattle battle;
  EXPECT_TRUE(battle.ProcessFile(
      {server_game::FileOf("infantry", "gamestate", 0), "forged.dvx", server_game::OrdersFile(1, 1), "T1"}))
      << battle.GetError();
}

// A set-up that could never make a playable game is refused with the reason.
TEST_F(ServerBattleTest, SetUpsThatMakeNoPlayableGameAreRefused) {
  // The prefix is skipped once: the game would be "start_q", whose
  // gamestate would be taken for a set-up.
  WriteSetup("start_start_q.cfg", 30);
  TServerBattle twice;
  EXPECT_FALSE(twice.ProcessFile({"start_start_q.cfg", "out"}));
  EXPECT_NE(twice.GetError().find("\"start_q\""), std::string::npos) << twice.GetError();
  EXPECT_TRUE(fs::is_empty("out"));

  // A set-up over 8 MiB is there but too large, which is what is said.
  WriteSetup("start_big.cfg", 30);
  // Adds a comment line of 8 x 1024 x 1024 characters, so the settings stay valid and only the
  // size of the file goes over the bound.
  std::ofstream("start_big.cfg", std::ios::app) << "# " << std::string(8u << 20, 'x') << "\n";
  TServerBattle big;
  EXPECT_FALSE(big.ProcessFile({"start_big.cfg", "out"}));
  EXPECT_NE(big.GetError().find("too large"), std::string::npos) << big.GetError();
  // A file that is there but too large must not be reported as one that could not be opened.
  EXPECT_EQ(big.GetError().find("Unable to open"), std::string::npos) << big.GetError();
  EXPECT_TRUE(fs::is_empty("out"));
}

// The status text carries the scores cut to whole numbers toward zero, as
// the game server reads them.
TEST_F(ServerBattleTest, TheStatusScoresAreCutTowardZero) {
  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  TServerBattle battle;
  ASSERT_TRUE(battle.LoadGameState(server_game::FileOf("infantry", "gamestate", 0))) << battle.GetError();
  TWorld& world = battle.GetSimulator().GetWorld();
  // The corpse list with no corpse and the score table of the case.
  TDataStream empty(kVersionTag);
  TStringList names;
  // There is no direct way used here to set a score, so a saved corpse list, which ends with the
  // scores, serves as the carrier: it is changed and loaded back.
  ASSERT_TRUE(world.GetCorpses().Save(empty, names));
  // The table at the end is a 4-byte count and one float for each of two sides, 4 + 2 x 4 = 12
  // bytes.
  const std::size_t table = 4 + 2 * sizeof(float);
  ASSERT_GE(empty.Body().size(), table);
  // Values on both sides of zero tell cutting from the other ways of rounding: -12.9 becomes -12,
  // where rounding down would give -13, and 99.999 stays 99. -0.5 must appear as "0", without a
  // sign.
  const std::pair<float, float> cases[] = {{12.9f, -0.5f}, {-12.9f, 0.5f}, {99.999f, -1.0f}};
  const char* expected[] = {"score1 = 12\nscore2 = 0\n", "score1 = -12\nscore2 = 0\n", "score1 = 99\nscore2 = -1\n"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    TDataStream scores(kVersionTag);
    // Keeps all that stands before the old table and writes a new count and new scores in its
    // place.
    scores.WriteBytes(empty.Body().data(), empty.Body().size() - table);
    scores.WriteInt(2);
    scores.WriteFloat(cases[i].first);
    scores.WriteFloat(cases[i].second);
    // Loading starts at the current position, which is at the end after the writing.
    scores.Rewind();
    ASSERT_TRUE(world.GetCorpses().Load(scores, world.GetGameData(), names));
    EXPECT_NE(battle.StatusText().find(expected[i]), std::string::npos) << battle.StatusText();
  }
}

// The same files are given to two battles. The strict one takes a dropped order as a reason to
// refuse the turn, and the other computes the turn without those orders.
TEST_F(ServerBattleTest, DroppedOrdersPassUnlessTheBattleRefusesThem) {
  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  ASSERT_TRUE(server_game::WriteOrders("infantry", 1, error)) << error;
  // Player 1's record says grey, its deploys are marines: all are dropped.
  ASSERT_TRUE(server_game::ForgeRecord(server_game::OrdersFile(0, 1), "grey.dvx",
                          [](TGameRecord& record) { record.SetRace("grey"); }));

  const std::vector<std::string> names = {server_game::FileOf("infantry", "gamestate", 0), "grey.dvx",
                                          server_game::OrdersFile(1, 1), "T1"};
  fs::create_directories("T1");
  TServerBattle strict;
  strict.SetRefuseDroppedOrders(true);
  EXPECT_FALSE(strict.ProcessFile(names));
  // The refused run leaves the folder empty, so the lenient run that follows starts from the same
  // state.
  EXPECT_TRUE(fs::is_empty("T1"));
  TServerBattle lenient;
  ASSERT_TRUE(lenient.ProcessFile(names)) << lenient.GetError();
  // All three deploys of player 1 are dropped for their race, so the status lists no units for
  // that side.
  EXPECT_EQ(lenient.GetDroppedOrders().size(), 3u);
  EXPECT_EQ(lenient.StatusText().find("units1 = \n") != std::string::npos, true) << lenient.StatusText();
}

// How the game stands after the first turn, by what each side deployed: the
// status text's game-over and winner lines, the end reasons, and the game-over
// fields of each player's results record.
// A set-up may name the players by their races only: the name a player signs
// his orders with is the one both players' turn files carry from then on; a
// file signed with no name, or with one no account could hold, leaves the
// set-up's.
TEST_F(ServerBattleTest, TheTurnFilesNameEachPlayerAsHeSignedHisOrders) {
  // A name as it is signed in the orders, and the name both players' files should then show.
  struct TCase {
    const char* signature;
    const char* named;
  };
  const TCase cases[] = {
      {"Anna", "Anna"},
      {"", "Marines"},
      {"Two\nlines", "Marines"},
      {"A name far longer than any account keeps", "Marines"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.signature);
    // Starts a new game for each signature and ends the test if the helper fails, since the files
    // read below would then be missing or those of the case before.
    ASSERT_NO_FATAL_FAILURE(FirstTurnWithForgedRecord(0, [&c](TGameRecord& record) { record.SetPlayerName(c.signature); }));
    for (int32_t player = 0; player < 2; ++player) {
      TDataStream results;
      ASSERT_TRUE(results.LoadFromFile(server_game::FileOf("infantry", "results" + std::to_string(player + 1), 1)));
      TGameRecord record;
      ASSERT_TRUE(record.Load(results));
      // Each results file is written from its reader's point of view: player 1's name is the own
      // name in results1 and the opponent's in results2. Player 2's name must stay as it is in
      // every case.
      EXPECT_EQ(player == 0 ? record.GetPlayerName() : record.GetOpponentName(), c.named) << "player " << player + 1;
      EXPECT_EQ(player == 0 ? record.GetOpponentName() : record.GetPlayerName(), "Machina") << "player " << player + 1;
    }
  }
}

TEST_F(ServerBattleTest, TheStatusAndResultsTellHowTheGameStands) {
  // What each side deploys and whether it gives up, with the opening lines of the status text, the
  // winner (-1 for none) and the end reason of each side.
  struct Case {
    int32_t grunts[2];
    const char* head;
    int32_t winner;
    int32_t reasons[2];
    // Sent with the orders: the player gives the game up.
    bool conceded[2];
  };
  // The heads are compared to the letter: a running game has one blank before the "d" and a drawn
  // one has two. A side left alone on the field gets reason 1 and its opponent 7; with no units on
  // either side both get 4. A side that gives up gets 15 and the other 14, even when the side that
  // gives up has the only units; if both do, the game is drawn with 15 for each.
  const Case cases[] = {
      {{1, 1}, "gameover = f\nwinner = d\n", -1, {0, 0}, {false, false}},
      {{0, 0}, "gameover = t\nwinner =  d\n", -1, {4, 4}, {false, false}},
      {{1, 0}, "gameover = t\nwinner = 1\n", 0, {1, 7}, {false, false}},
      {{0, 1}, "gameover = t\nwinner = 2\n", 1, {7, 1}, {false, false}},
      // A concession ends the game whatever the forces: the other side wins.
      {{1, 1}, "gameover = t\nwinner = 2\n", 1, {15, 14}, {true, false}},
      {{1, 1}, "gameover = t\nwinner = 1\n", 0, {14, 15}, {false, true}},
      {{0, 1}, "gameover = t\nwinner = 1\n", 0, {14, 15}, {false, true}},
      {{1, 1}, "gameover = t\nwinner =  d\n", -1, {15, 15}, {true, true}},
  };
  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    std::vector<std::string> names = {server_game::FileOf("infantry", "gamestate", 0)};
    for (int32_t player = 0; player < 2; ++player) {
      // Every player gets a client of its own, loaded from its own results file, because the
      // orders are resolved against what that player's program knows.
      TTurnSimulator client;
      TGameRecord record;
      TTurnFileHead head;
      ASSERT_TRUE(LoadTurnFile(client, record, server_game::FileOf("infantry", "results" + std::to_string(player + 1), 0),
                               head, error))
          << error;
      record.FillFromPlayer();
      record.SetRace("marn");
      record.SetConceded(c.conceded[player]);
      TOrderList orders;
      for (int32_t i = 0; i < c.grunts[player]; ++i) {
        // Puts the grunts next to each other from x = 2 on a row of the player's own squares, 17
        // for player 1 and 31 for player 2.
        const TVector3 at(2.0f + static_cast<float>(i), player == 0 ? 17.0f : 31.0f, 0.0f);
        orders.Add(std::make_unique<TDeployOrder>("Grunt", player, client.GetResolver(), at));
      }
      names.push_back("orders" + std::to_string(player + 1) + ".dvx");
      ASSERT_TRUE(SaveOrdersFile(names.back(), record, orders, 1));
    }
    // All cases compute turn 1 from the same gamestate, so the files of the case before have to
    // go.
    fs::remove_all("T1");
    fs::create_directories("T1");
    names.push_back("T1");
    TServerBattle battle;
    // A grunt dropped by mistake would change who has units left and with it the expected result;
    // this way it fails the case with its reason.
    battle.SetRefuseDroppedOrders(true);
    ASSERT_TRUE(battle.ProcessFile(names)) << battle.GetError();
    const std::string status = folder_.Read(server_game::FileOf("infantry", "status", 1));
    EXPECT_EQ(status.compare(0, std::string(c.head).size(), c.head), 0) << status;
    for (int32_t player = 0; player < 2; ++player) {
      const std::string reason = "reason" + std::to_string(player + 1) + " = " + std::to_string(c.reasons[player]) + "\n";
      EXPECT_NE(status.find(reason), std::string::npos) << status;
      TDataStream results;
      ASSERT_TRUE(results.LoadFromFile(server_game::FileOf("infantry", "results" + std::to_string(player + 1), 1)));
      TGameRecord record;
      ASSERT_TRUE(record.Load(results));
      // The winner alone does not tell: it is -1 for a running game and for a draw. A reason other
      // than 0 marks the draw as over.
      EXPECT_EQ(record.IsGameOver(), c.winner != -1 || c.reasons[0] != 0);
      EXPECT_EQ(record.GetWinner(), c.winner);
      EXPECT_EQ(record.GetEndReason(), c.reasons[player]);
    }
  }
}

// Runs the tests below once for each scripted battle, whose name is the parameter, on the same
// data set as the other battle tests.
class ServerScriptTest : public ServerBattleTest, public ::testing::WithParamInterface<const char*> {};

// What each player's program shows after playing back its own files equals
// the server's world, for everything the player sees.
TEST_P(ServerScriptTest, PlayingBackAPlayersFilesShowsTheServersWorld) {
  const std::string battle = GetParam();
  server_game::PlayGame(battle, 3);
  if (HasFatalFailure()) return;
  TServerBattle server;
  // The server's world after turn 3 comes from its gamestate file, not from memory, and each
  // client is built from the files of turns 0 to 3, so both sides stand at the same moment.
  ASSERT_TRUE(server.LoadGameState(server_game::FileOf(battle, "gamestate", 3)));
  const TWorld& world = server.GetSimulator().GetWorld();
  for (int32_t player = 0; player < 2; ++player) {
    SCOPED_TRACE(player);
    TTurnSimulator client;
    TGameRecord record;
    TTurnFileHead head;
    std::string error;
    for (const std::string& file : server_game::ReceivedFiles(battle, player, 4)) {
      ASSERT_TRUE(LoadTurnFile(client, record, file, head, error)) << error;
    }
    // A client knows units by ids of its own. The mapper of that player leads from the client's id
    // to the server's.
    const TIdMapper& ids = server.GetMappers().GetMapper(player);
    int32_t compared = 0;
    for (int32_t i = 0; i < world.GetUnits().Count(); ++i) {
      const Combatant& unit = *world.GetUnits().UnitAt(i);
      // Compares the player's own units and those flagged as seen by the player; a client need not
      // know the others.
      if (unit.GetOwner() != player && !unit.TestFlag(player)) continue;
      int32_t external = -1;
      // The entries go from client id to server id, so finding the client's id for a unit means
      // searching by value. None found leaves -1, which fails the test.
      for (const auto& [key, value] : ids.Entries()) {
        if (value == unit.GetId()) external = key;
      }
      ASSERT_NE(external, -1);
      const TGameObject* shown = client.GetWorld().FindById(external);
      ASSERT_NE(shown, nullptr) << unit.GetType().GetName();
      const Combatant* seen = AsCombatant(shown);
      ASSERT_NE(seen, nullptr);
      EXPECT_TRUE(seen->Position().IsWithin(unit.Position(), 1e-3f)) << unit.GetType().GetName();
      EXPECT_FLOAT_EQ(seen->GetEndurance(), unit.GetEndurance());
      // Ammunition is compared for the player's own units only; for an enemy unit the position and
      // endurance have to do.
      if (unit.GetWeapon() != nullptr && unit.GetOwner() == player) {
        EXPECT_EQ(seen->GetWeapon()->GetAmmunition(), unit.GetWeapon()->GetAmmunition());
      }
      ++compared;
    }
    // Without this, a battle in which the player sees no unit would pass with nothing compared.
    EXPECT_GT(compared, 0);
    // Every corpse, where the server has it (the infantry battle leaves one).
    if (battle == "infantry") {
      EXPECT_GT(world.GetCorpses().Count(), 0);
    }
    const auto& corpses = client.GetWorld().GetCorpses();
    // Equal counts come first, then a server corpse is sought at the place of each one the client
    // has. Corpses are matched by position, so their order in the two lists does not matter.
    ASSERT_EQ(corpses.Count(), world.GetCorpses().Count());
    for (int32_t i = 0; i < corpses.Count(); ++i) {
      bool found = false;
      for (int32_t k = 0; k < world.GetCorpses().Count(); ++k) {
        found = found || world.GetCorpses().At(k)->Position().IsWithin(corpses.At(i)->Position(), 1e-3f);
      }
      EXPECT_TRUE(found) << "a corpse the server does not have";
    }
    for (int32_t side = 0; side < 2; ++side) EXPECT_FLOAT_EQ(record.GetScore(side), world.GetScore(side));
  }
}

// Turns 2 and 3 of each scripted battle do what the battle is for: the
// named units fire (each shot takes rounds), walk and switch the shield.
TEST_P(ServerScriptTest, TheScriptedBattleUsesEveryWeaponItNames) {
  const std::string battle = GetParam();
  std::set<std::string> fired;
  std::set<std::string> walked;
  std::set<std::string> shielded;
  // The server's units by id, kept over the turns: a unit may act and die
  // in the same turn.
  std::map<int32_t, std::string> types;
  // The callback runs for each turn with the server that computed it, which is the time to look at
  // its events and units.
  server_game::PlayGame(battle, 3, [&](int32_t turn, const TServerBattle& server) {
    const TCombatantList& units = server.GetSimulator().GetWorld().GetUnits();
    // Names are gathered in turn 1 too, before the return below, so that units deployed then are
    // known when they act later. Entries stay when a unit is gone from the list.
    for (int32_t i = 0; i < units.Count(); ++i) types[units.UnitAt(i)->GetId()] = units.UnitAt(i)->GetType().GetName();
    if (turn < 2) return;
    const TEventList& events = server.GetSimulator().GetEvents();
    for (int32_t i = 0; i < events.GetEventCount(); ++i) {
      const TEvent& event = *events.GetEvent(i);
      // Events that are not about a unit have no subject and are passed over.
      const auto* about = dynamic_cast<const TUnitEvent*>(&event);
      if (about == nullptr) continue;
      const auto found = types.find(about->SubjectId());
      ASSERT_NE(found, types.end()) << "an event of a unit the server never had";
      const std::string& type = found->second;
      // Only a loss of rounds counts as a shot, so an ammunition event with a positive number does
      // not make a type a shooter.
      if (event.TypeName() == TAmmoEvent::kTypeName && static_cast<const TAmmoEvent&>(event).GetRounds() < 0) {
        fired.insert(type);
      } else if (event.TypeName() == TMovementEvent::kTypeName) {
        walked.insert(type);
      } else if (event.TypeName() == TToggleShieldEvent::kTypeName) {
        shielded.insert(type);
      }
    }
  });
  if (HasFatalFailure()) return;
  using Names = std::vector<std::string>;
  const bool infantry = battle == "infantry";
  const Names shooters = infantry ? Names{"Grenadier", "Grunt", "Psyker", "Warp Gunner"} : Names{"Goo Spitter", "Missile Tank"};
  const Names walkers = infantry ? Names{"Grunt", "Warp Gunner"} : Names{"Drone", "Goo Spitter", "Spiker"};
  // The sets hold type names, so one unit of a type that fired is enough. Naming each type in the
  // message shows which part of a script has stopped working.
  for (const std::string& type : shooters) EXPECT_EQ(fired.count(type), 1u) << type << " never fired";
  for (const std::string& type : walkers) EXPECT_EQ(walked.count(type), 1u) << type << " never walked";
  if (infantry) {
    EXPECT_EQ(shielded.count("Scanner"), 1u) << "the shield was never switched";
  }
}

INSTANTIATE_TEST_SUITE_P(Battles, ServerScriptTest, ::testing::Values("infantry", "armour"));

TEST(ServerModeTest, TheFileListKeepsGameFilesAndTheLastName) {
  using List = std::vector<std::string>;
  // The last name is the target and stays whatever it looks like; a name before it stays only if
  // it is a game file. So "a" is dropped, and "b.dvx" and "c" remain, without the blanks around
  // them.
  EXPECT_EQ(TServerMode::FileList("a, b.dvx ,c"), (List{"b.dvx", "c"}));
  EXPECT_EQ(TServerMode::FileList("start_g.cfg,out"), (List{"start_g.cfg", "out"}));
  EXPECT_EQ(TServerMode::FileList("g.dvx,o1.dvx,o2.dvx,out"), (List{"g.dvx", "o1.dvx", "o2.dvx", "out"}));
  EXPECT_EQ(TServerMode::FileList("single"), (List{"single"}));
  // Only the first name's own file name decides whether a game is created.
  EXPECT_EQ(TServerMode::FileList("/srv/restart_games/g.dvx,o1.dvx,o2.dvx,/srv/restart_games"),
            (List{"/srv/restart_games/g.dvx", "o1.dvx", "o2.dvx", "/srv/restart_games"}));
  EXPECT_EQ(TServerMode::FileList("games/start_g.cfg,out"), (List{"games/start_g.cfg", "out"}));
  // The prefix counts anywhere in the file's own name, not just at its start, and both kinds of
  // slash part folders from it. That is why a game called "start_x" cannot be allowed: its
  // gamestate would be read as a set-up.
  for (const char* name : {"start_g.cfg", "/srv/games/start_g.cfg", "a\\start_g", "gamestate_Gstart_x_T0.dvx"}) {
    EXPECT_TRUE(NamesNewGame(name)) << name;
  }
  // Here the prefix stands only in a folder name, as "restart_" also contains it, and that must
  // not turn a computed turn into a new game.
  for (const char* name : {"/srv/restart_games/gamestate_Gx_T0.dvx", "start_x/g.dvx", "start_a\\b.cfg", ""}) {
    EXPECT_FALSE(NamesNewGame(name)) << name;
  }
}

TEST(TurnFilesTest, NamesAndTagsFromPlayersAreChecked) {
  // Letters beyond ASCII are allowed both as a single raw byte and in UTF-8.
  for (const char* name : {"abc", "00000001", "game-2", "K\xf6ln", "Caf\xc3\xa9"}) {
    EXPECT_TRUE(IsPlainName(name)) << name;
  }
  // No control character or one that reorders a line, raw or in UTF-8.
  for (const char* name : {"", "..", "a/b", "a\\b", "/abs", "c:x", "a\nb", "a\x7f", "a\x81", "a\xc2\x9b" "2J",
                           "a\xe2\x80\xae" "b"}) {
    EXPECT_FALSE(IsPlainName(name)) << name;
  }
  // A leading zero in the second number is accepted, and so are older versions; 3-10 passes where
  // 3-11 in the next list does not.
  for (const char* tag : {"Vorhelm-3-10", "Vorhelm-1-0", "Vorhelm-3-07", "Vorhelm-2-1"}) {
    EXPECT_TRUE(IsAcceptedVersionTag(tag)) << tag;
  }
  // The whole text has to match, in the right case: a missing number, a letter or line end after
  // it, or a path before it is refused.
  for (const char* tag : {"Vorhelm-3-11", "Vorhelm-9-0", "Vorhelm-0-9", "Vorhelm-3", "Vorhelm-3-1x", "vorhelm-3-0",
                          "Vorhelm-3-0\n", "../Vorhelm-3-0", ""}) {
    EXPECT_FALSE(IsAcceptedVersionTag(tag)) << tag;
  }
  // A value stays one line, and shows its line ends as blanks rather than
  // run its words together; a long one is cut and told by its length.
  EXPECT_EQ(StatusValue("marn\r\nversion1 = x"), "marn  version1 = x");
  // The raw byte F6 comes out as the two UTF-8 bytes of the same letter, and the escape character
  // as a blank.
  EXPECT_EQ(StatusValue("K\xF6ln\x1B[2J"), "K\xC3\xB6ln [2J");
  // Of 70 characters the first 64 are kept, and the full length is told behind them.
  EXPECT_EQ(StatusValue(std::string(70, 'r')), std::string(64, 'r') + "... (70 characters)");
  // The types come out in the order of their names, although "B" is given first.
  EXPECT_EQ(UnitCountText({{"B", 2}, {"A", 1}}), "A;1, B;2");
  EXPECT_EQ(UnitCountText({}), "");
}

TEST(TurnFilesTest, StagedFilesTakeTheirNamesOnlyWhenCommitted) {
  TTempFolder folder;
  {
    // Leaves the block without a commit, and the staged file must be gone with the object.
    TStagedFiles staged;
    std::ofstream(staged.Stage("a.dvx")) << "a";
    EXPECT_FALSE(fs::exists("a.dvx"));
  }
  EXPECT_TRUE(fs::is_empty(folder.Path()));
  TStagedFiles staged;
  // Stage gives the temporary name to write to. The stream closes at the end of the statement, so
  // the file is complete before the commit gives it its final name.
  std::ofstream(staged.Stage("a.dvx")) << "a";
  std::ofstream(staged.Stage("b.dvx")) << "b";
  ASSERT_TRUE(staged.Commit());
  EXPECT_TRUE(fs::exists("a.dvx"));
  EXPECT_TRUE(fs::exists("b.dvx"));
  // The commit moves the file rather than copying it: the ".part" name is gone.
  EXPECT_FALSE(fs::exists("a.dvx.part"));
}

// A map larger than a battle may be, or deployment areas that would lay more
// squares than a battle may hold, refuse the new game with the reason and
// write nothing.
TEST_F(ServerBattleTest, MapsAndDeploymentAreasBeyondTheBoundsAreRefused) {
  {
    // Writes by hand a map file that states 300 x 300 cells, more than the 256 x 256 allowed.
    TDataStream map("Vorhelm-3-10");
    TStringList names;
    names.Save(map);
    map.WriteString("city");
    map.WriteInt(300);
    map.WriteInt(300);
    map.WriteByte(1);
    map.WriteInt(0);
    ASSERT_TRUE(map.Save("Map/Huge.map"));
    // The map gets the areas of a good one, so the refusal can come only from the map itself.
    fs::copy_file("Map/Foundry.ara", "Map/Huge.ara");
  }
  {
    // Foundry's map with one box of 141 x 141 squares for player 1.
    fs::copy_file("Map/Foundry.map", "Map/Boxed.map");
    TDataStream areas;
    areas.WriteInt(2);
    // One list for each player. The first box runs from 2 to 142, both ends counted, so it holds
    // 141 x 141 = 19881 squares, far more than 4096; the second, from 2 to 3, holds 4.
    for (const float far : {142.0f, 3.0f}) {
      TAreaList list;
      list.Add(std::make_unique<TBoundingBox>(TVector3(2, 2, 0), TVector3(far, far, 0)));
      list.Save(areas);
    }
    ASSERT_TRUE(areas.Save("Map/Boxed.ara"));
  }
  const struct {
    const char* map;
    const char* message;
  } cases[] = {
      {"Huge", "the map Map/Huge.map does not load: it is damaged or larger than 256 x 256 cells"},
      {"Boxed", "the deployment areas Map/Boxed.ara lay more than 4096 squares"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    std::ofstream("start_bounds.cfg") << "# test\n[GameStart]\nscenario = WipeOut\nmap = " << c.map
                                      << "\nplayer1 = A\nplayer2 = B\nforcePoints1 = 30\nforcePoints2 = 30\n"
                                      << "maxFPPerUnit1 = 10\nmaxFPPerUnit2 = 10\nturnLimit = 25\n";
    TServerBattle battle;
    EXPECT_FALSE(battle.ProcessFile({"start_bounds.cfg", "out"}));
    // The whole message is compared, so it has to name the right file and the bound it breaks.
    EXPECT_EQ(battle.GetError(), c.message);
    EXPECT_TRUE(fs::is_empty("out"));
  }
}

// Set-up values no game can be played with: force points nobody deploys
// with or more than a battle holds, a turn limit of no turn.
TEST_F(ServerBattleTest, SetUpValuesOutsideTheirRangeAreRefused) {
  // A key, the value that is out of range, and the end of the error text, which repeats both and
  // gives the range. The values tried include one below the range, zero and the largest 32-bit
  // number.
  const struct {
    const char* key;
    const char* value;
    const char* message;
  } cases[] = {
      {"forcePoints1", "-5", "the key \"forcePoints1\" is -5, not 1 to 1000"},
      {"forcePoints2", "0", "the key \"forcePoints2\" is 0, not 1 to 1000"},
      {"forcePoints1", "2147483647", "the key \"forcePoints1\" is 2147483647, not 1 to 1000"},
      {"maxFPPerUnit2", "-1", "the key \"maxFPPerUnit2\" is -1, not 1 to 1000"},
      {"turnLimit", "-1", "the key \"turnLimit\" is -1, not 1 to 1000"},
      {"turnLimit", "0", "the key \"turnLimit\" is 0, not 1 to 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    // A full set of good values, of which each case replaces one, so the refusal can have no other
    // cause.
    std::map<std::string, std::string> values = {{"forcePoints1", "30"},  {"forcePoints2", "30"}, {"maxFPPerUnit1", "10"},
                                                 {"maxFPPerUnit2", "10"}, {"turnLimit", "25"}};
    values[c.key] = c.value;
    std::ofstream setup("start_range.cfg");
    setup << "# test\n[GameStart]\nscenario = WipeOut\nmap = Foundry\nplayer1 = A\nplayer2 = B\n";
    for (const auto& [key, value] : values) setup << key << " = " << value << "\n";
    // This stream is a named one and would stay open to the end of the loop body; closing it
    // writes the text out before the battle reads it.
    setup.close();
    TServerBattle battle;
    EXPECT_FALSE(battle.ProcessFile({"start_range.cfg", "out"}));
    // The front part comes from the layers above the range check: the set-up's file name, then the
    // section that was rejected.
    EXPECT_EQ(battle.GetError(), std::string("the set-up start_range.cfg does not read: [GameStart] set-up text rejected: ") +
                                     c.message);
    EXPECT_TRUE(fs::is_empty("out"));
  }
}

// A side lands one unit on a square and at most a hundred units, whatever
// its force points: two on one square, or a hundred and one, refuse the
// turn; a hundred on their own squares are computed.
TEST_F(ServerBattleTest, DeploymentsAreBoundedBySquaresAndByTheUnitLimit) {
  fs::copy_file("Map/Foundry.map", "Map/Wide.map");
  {
    // 21 x 11 squares for player 1, a row of 12 for player 2.
    TDataStream areas;
    areas.WriteInt(2);
    // The corners count as squares: 2 to 22 by 2 to 12 is 21 x 11 = 231 for player 1, enough for
    // more than a hundred units and well below the 4096 squares a battle may hold.
    for (const auto& [near, far] : {std::pair{TVector3(2, 2, 0), TVector3(22, 12, 0)},
                                    std::pair{TVector3(2, 31, 0), TVector3(13, 31, 0)}}) {
      TAreaList list;
      list.Add(std::make_unique<TBoundingBox>(near, far));
      list.Save(areas);
    }
    ASSERT_TRUE(areas.Save("Map/Wide.ara"));
  }
  // With 1000 force points and a Grunt costing 4, even 101 of them need only 404, so it is the
  // limit on units that refuses them and not the points.
  std::ofstream("start_wide.cfg") << "# test\n[GameStart]\nscenario = WipeOut\nmap = Wide\nplayer1 = A\nplayer2 = B\n"
                                  << "forcePoints1 = 1000\nforcePoints2 = 1000\nmaxFPPerUnit1 = 10\n"
                                  << "maxFPPerUnit2 = 10\nturnLimit = 25\n";
  fs::create_directories("W0");
  TServerBattle first;
  ASSERT_TRUE(first.ProcessFile({"start_wide.cfg", "W0"})) << first.GetError();

  // Player 1's squares a grunt fits on: the Foundry's walls cross the area.
  std::vector<TVector3> open;
  {
    // A battle used only for asking: it loads the new game and its squares and checks each square
    // of player 1 by the server's own landing rule. Squares blocked by walls are left out, so no
    // later refusal is due to them.
    TServerBattle probe;
    ASSERT_TRUE(probe.LoadGameState("W0/gamestate_Gwide_T0.dvx")) << probe.GetError();
    ASSERT_TRUE(probe.LoadDeploySquares()) << probe.GetError();
    const std::unique_ptr<TLandingField> field = probe.MakeLandingField(0);
    const TUnitType& grunt = *probe.GetSimulator().GetWorld().GetGameData().FindUnitType("Grunt");
    for (const TVector3& square : field->GetSquares()) {
      if (field->Check(grunt, square) == TLandingRefusal::kNone) open.push_back(square);
    }
  }
  // The largest case uses places 0 to 100 of this list, so fewer squares would make the look-up
  // below throw.
  ASSERT_GE(open.size(), 101U);

  // Grunts of player 1 on those squares, by their places in the list.
  const auto ordersOfOne = [&open](const std::vector<int32_t>& squares, const std::string& file) {
    // Writes an orders file with one Grunt for each number given. A number that appears twice puts
    // two units on the same square.
    TTurnSimulator client;
    TGameRecord record;
    TTurnFileHead head;
    std::string error;
    ASSERT_TRUE(LoadTurnFile(client, record, "W0/results1_Gwide_T0.dvx", head, error)) << error;
    record.FillFromPlayer();
    record.SetRace("marn");
    TOrderList orders;
    for (const int32_t i : squares) {
      // Uses at() so that a place beyond the list throws instead of reading past its end.
      orders.Add(std::make_unique<TDeployOrder>("Grunt", 0, client.GetResolver(), open.at(static_cast<std::size_t>(i))));
    }
    ASSERT_TRUE(SaveOrdersFile(file, record, orders, 1));
  };
  {
    TTurnSimulator client;
    TGameRecord record;
    TTurnFileHead head;
    std::string error;
    ASSERT_TRUE(LoadTurnFile(client, record, "W0/results2_Gwide_T0.dvx", head, error)) << error;
    record.FillFromPlayer();
    record.SetRace("marn");
    // Player 2 deploys nothing but still needs an orders file, as the turn takes one from each
    // player. It is the same in all cases.
    ASSERT_TRUE(SaveOrdersFile("none2.dvx", record, TOrderList(), 1));
  }
  std::vector<int32_t> hundred;
  for (int32_t i = 0; i < 100; ++i) hundred.push_back(i);
  std::vector<int32_t> hundredAndOne = hundred;
  // One more square that is free and open, so this case differs from the good one only in the
  // number of units.
  hundredAndOne.push_back(100);
  const struct {
    const char* what;
    std::vector<int32_t> squares;
    const char* refusal;  // none: computed
  } cases[] = {
      {"two on one square", {0, 1, 1}, "orders refused: player 1 deploys two units on one square"},
      {"a hundred and one", hundredAndOne, "orders refused: player 1 deploys more than 100 units"},
      {"a hundred", hundred, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ordersOfOne(c.squares, "one.dvx");
    if (HasFatalFailure()) return;
    fs::remove_all("W1");
    fs::create_directories("W1");
    TServerBattle battle;
    // A dropped order refuses the turn here, so the good case shows that all hundred landings were
    // accepted, not that some were quietly left out.
    battle.SetRefuseDroppedOrders(true);
    const bool computed = battle.ProcessFile({"W0/gamestate_Gwide_T0.dvx", "one.dvx", "none2.dvx", "W1"});
    // A case without a refusal text has to be computed with all its units in the status; the
    // others must give exactly their reason and leave the folder empty.
    if (c.refusal == nullptr) {
      EXPECT_TRUE(computed) << battle.GetError();
      EXPECT_NE(folder_.Read("W1/status_Gwide_T1.dvx").find("units1 = Grunt;100\n"), std::string::npos)
          << folder_.Read("W1/status_Gwide_T1.dvx");
    } else {
      EXPECT_FALSE(computed);
      EXPECT_EQ(battle.GetError(), c.refusal);
      EXPECT_TRUE(fs::is_empty("W1"));
    }
  }
}

}  // namespace
