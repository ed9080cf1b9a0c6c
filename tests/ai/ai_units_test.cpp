// The opponent's bookkeeping of its units and its movement upkeep: records
// tied to the "Deploy" lines, door and force-field sightings fed to the node
// graph, patrol legs and objective walks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "ai/ai_test_battle.h"
#include "ai/level_mode.h"
#include "ai/node_graph.h"
#include "ai/patrol_route.h"
#include "session/game.h"
#include "sim/clock.h"
#include "sim/unit_events.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "units/combatant.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/ammo_dump.h"
#include "world/game_data.h"
#include "world/terrain_object.h"

namespace {

// Qualified, not a using-declaration: support/ai_battle.h has a class of the
// same name that other tests of this folder use.
class AIUnitsTest : public ai_test::AIBattleTest {
 protected:
  // The mission's script, read as the opponent reads its scenario.
  void Script(const std::string& lines) {
    // The lines land under [Instructions], where the player looks for its commands; an empty
    // string gives a mission without any. Each call writes mission.cfg again, so a test can load
    // one script after another.
    folder_.Write("mission.cfg", "# mission\n[Description]\nMap = none\n[Instructions]\n" + lines + "\n");
    player_.LoadScenarioConfig(folder_.Path("mission.cfg").string());
  }

  std::vector<std::string> RecordNames() const {
    std::vector<std::string> names;
    for (const auto& record : player_.Records()) names.push_back(record->Name());
    return names;
  }
  std::vector<std::string> GroupNames() const {
    std::vector<std::string> names;
    for (const auto& group : player_.Groups()) names.push_back(group->Name());
    return names;
  }
  const TAIUnitRecord* RecordOf(const TGameObject* object) const {
    // The lookup gives an index into the player's records, negative for a unit it keeps none of.
    // That becomes a null pointer here, so tests can also ask for the absence of a record.
    const int32_t index = player_.FindUnitRecord(object->GetId());
    return index < 0 ? nullptr : player_.Records()[static_cast<std::size_t>(index)].get();
  }

  TPatrolRoute& AddRoute(const std::string& type, const std::vector<TVector3>& points) {
    // The list owns its routes through unique_ptr, so the returned reference stays good while more
    // routes are added, but not after Routes() is cleared.
    player_.Routes().push_back(std::make_unique<TPatrolRoute>("route", type));
    for (const TVector3& point : points) player_.Routes().back()->AddPoint(point);
    return *player_.Routes().back();
  }
  // A unit of side 1 walking the route.
  int32_t AddPatroller(const std::string& type, const TVector3& at, TPatrolRoute& route) {
    // AddUnit gives the index of the record, not the unit's id. The route knows its walkers by
    // unit id, so the id is fetched from the record.
    const int32_t record = AddUnit(type, "p", at);
    route.AddUnit(Record(record).UnitId(), at);
    Record(record).SetState(kAIScriptAssignment);
    return record;
  }
  std::vector<TVector3> OrderEnds(int32_t record) const {
    std::vector<TVector3> ends;
    for (const TOrder* order : Orders(record)) ends.push_back(order->EndPosition());
    return ends;
  }
  static void ExpectPoints(const std::vector<TVector3>& actual, const std::vector<TVector3>& expected) {
    // Ends the helper when the counts differ, since the loop below indexes both lists by the same
    // number. The calling test still runs on after such a failure.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
      EXPECT_TRUE(actual[i].IsWithin(expected[i], 0.0001f)) << i << ": " << actual[i].x << "," << actual[i].y;
    }
  }
};

// --- records ----------------------------------------------------------------------------------

TEST_F(AIUnitsTest, UnitsTheScriptDoesNotExplainAreNamedByTypeAndTheFirstFreeNumber) {
  Script("");
  Place("Grunt", TVector3(3.0f, 3.0f, 0.0f));
  Place("Psyker", TVector3(5.0f, 3.0f, 0.0f));
  Place("Grunt", TVector3(7.0f, 3.0f, 0.0f));
  Place("Grunt", TVector3(9.0f, 3.0f, 0.0f), TAIPlayer::kEnemyPlayer);
  session_->GetTurnClock().SetTurn(2);
  player_.UpdateUnitRecords(*session_);
  // Numbers are counted for each type by itself, from 0, in the order the units were placed: the
  // second Grunt is Grunt1 although a Psyker came between. The enemy's Grunt gets no record.
  EXPECT_EQ(RecordNames(), std::vector<std::string>({"Grunt0", "Psyker0", "Grunt1"}));
  EXPECT_TRUE(player_.Groups().empty());
  for (const auto& record : player_.Records()) {
    EXPECT_TRUE(record->IsActive());
    EXPECT_EQ(record->State(), kAIIdle);
  }
  // Known units keep their records.
  player_.UpdateUnitRecords(*session_);
  EXPECT_EQ(player_.Records().size(), 3U);
}

TEST_F(AIUnitsTest, FiftyNamesOfATypeAreAllThereIs) {
  // Takes the names Grunt0 to Grunt49 except Grunt17. The first unit fills that gap; the second
  // finds no free number and is left without a record instead of becoming Grunt50.
  for (int32_t n = 0; n < 50; ++n) {
    if (n != 17) player_.Records().push_back(std::make_unique<TAIUnitRecord>(1000 + n, "Grunt" + std::to_string(n)));
  }
  const Combatant* first = Place("Grunt", TVector3(3.0f, 3.0f, 0.0f));
  const Combatant* second = Place("Grunt", TVector3(5.0f, 3.0f, 0.0f));
  player_.SetUpUnit(*first, *session_);
  player_.SetUpUnit(*second, *session_);
  ASSERT_NE(RecordOf(first), nullptr);
  EXPECT_EQ(RecordOf(first)->Name(), "Grunt17");
  EXPECT_EQ(RecordOf(second), nullptr);
}

TEST_F(AIUnitsTest, ADeployedUnitTakesItsLinesIdAndGroupOnTheNextTurnAndTheScriptReachesIt) {
  Script("Deploy|Grunt|id = g1|5,5|level = 1|turn = 1\nMove|id = g1|9,9|turn = 2");
  const Combatant* unit = Place("Grunt", TVector3(5.0f, 5.0f, 0.0f));
  // The line names turn 1, and a unit is matched with lines of the turn before the current one, so
  // the clock has to stand at 2 when the records are updated.
  session_->GetTurnClock().SetTurn(2);
  player_.UpdateUnitRecords(*session_);
  EXPECT_EQ(RecordNames(), std::vector<std::string>({"g1"}));
  ASSERT_EQ(GroupNames(), std::vector<std::string>({"g1"}));
  EXPECT_EQ(player_.Groups()[0]->GetMemberCount(), 1);
  EXPECT_EQ(player_.Groups()[0]->GetMember(0), "g1");
  EXPECT_TRUE(RecordOf(unit)->IsActive());
  // The script's id has become the record's name, and by it the command finds the unit. The only
  // record has index 0, so the order is looked up there.
  player_.ExecuteCommand(Fields("Move|id = g1|9,9|turn = 2"), *session_);
  const std::vector<TVector3> ends = OrderEnds(0);
  ExpectPoints(ends, {TVector3(9.0f, 9.0f, 0.0f)});
}

// The line must be of the unit's type, list the mission's level and name the
// turn before this one.
TEST_F(AIUnitsTest, OnlyALineOfTheTypeLevelAndLastTurnExplainsAUnit) {
  const std::vector<std::string> lines = {
      "Deploy|Psyker|id = g1|5,5|level = 1|turn = 1",
      "Deploy|Grunt|id = g1|5,5|level = 2,3|turn = 1",
      "Deploy|Grunt|id = g1|5,5|level = 1|turn = 2",
      "Deploy|Grunt|id = g1|5,5|level = 1",
  };
  // Each line breaks one condition: another type, levels without the mission's 1, the current turn
  // in place of the last, and no turn at all. The unit then falls back to a numbered name and
  // joins no group.
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    // Frees the name Grunt0 for this round. SetUpUnit deals only with the unit it is given, so
    // units placed in earlier rounds do not get records again.
    player_.Records().clear();
    Script(line);
    const Combatant* unit = Place("Grunt", TVector3(5.0f, 5.0f, 0.0f));
    session_->GetTurnClock().SetTurn(2);
    player_.SetUpUnit(*unit, *session_);
    ASSERT_NE(RecordOf(unit), nullptr);
    EXPECT_EQ(RecordOf(unit)->Name(), "Grunt0");
    EXPECT_TRUE(player_.Groups().empty());
  }
}

// A line lists the levels it deploys at; the mission runs at one of them.
TEST_F(AIUnitsTest, ALineDeploysAtEachLevelItLists) {
  TGame::Instance()->AdoptMode(std::make_unique<ai_test::TLevelMode>(3));
  ASSERT_EQ(player_.GetDifficulty(), 3);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"level = 1,3", "g1"}, {"level = 3.7", "g1"}, {"level = 1", "Grunt0"}, {"level = 1,2", "Grunt0"}};
  // At level 3, "1,3" matches by its second entry and "3.7" counts as 3, its fraction dropped. The
  // lists "1" and "1,2" do not hold 3, so the unit gets a numbered name.
  for (const auto& [levels, name] : cases) {
    SCOPED_TRACE(levels);
    player_.Records().clear();
    Script("Deploy|Grunt|id = g1|5,5|" + levels + "|turn = 1");
    const Combatant* unit = Place("Grunt", TVector3(5.0f, 5.0f, 0.0f));
    session_->GetTurnClock().SetTurn(2);
    player_.SetUpUnit(*unit, *session_);
    ASSERT_NE(RecordOf(unit), nullptr);
    EXPECT_EQ(RecordOf(unit)->Name(), name);
  }
}

TEST_F(AIUnitsTest, DeployLinesGoByExactPlaceAndAPushedUnitTakesTheNearestFreeLine) {
  Script("Deploy|Grunt|id = g1|5,5|level = 1|turn = 1\nDeploy|Grunt|id = g2|9,5|level = 1|turn = 1\n"
         "Deploy|Grunt|id = g3|20,5|level = 1|turn = 1");
  session_->GetTurnClock().SetTurn(2);
  // In the list's order: the unit on g2's place comes first; the unit
  // pushed off g1's place is nearer g2's, but g2 is taken.
  const Combatant* onG2 = Place("Grunt", TVector3(9.0f, 5.0f, 0.0f));
  // Stands 1.5 from g2's place, 2.5 from g1's and 12.5 from g3's. With g2 given away, g1 is the
  // nearest line left.
  const Combatant* pushed = Place("Grunt", TVector3(7.5f, 5.0f, 0.0f));
  const Combatant* onG3 = Place("Grunt", TVector3(20.0f, 5.0f, 0.0f));
  player_.UpdateUnitRecords(*session_);
  EXPECT_EQ(RecordOf(onG2)->Name(), "g2");
  EXPECT_EQ(RecordOf(pushed)->Name(), "g1");
  EXPECT_EQ(RecordOf(onG3)->Name(), "g3");
  // Groups are made as the units are explained, so they follow the order of the units and not that
  // of the script's lines.
  EXPECT_EQ(GroupNames(), std::vector<std::string>({"g2", "g1", "g3"}));
}

TEST_F(AIUnitsTest, ASeventhFieldDeactivateGivesAnInactiveRecord) {
  struct TCase {
    std::string extra;
    bool active;
  };
  const std::vector<TCase> cases = {
      {"", true}, {"|Deactivate", false}, {"|stay Deactivated", false}, {"|Deactivate|x", true}, {"|Hold", true}};
  // The extra text is the seventh field, after Deploy, type, id, place, level and turn.
  // "Deactivate" counts anywhere within it, as "stay Deactivated" shows, but an eighth field makes
  // the line deploy an active unit again.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.extra);
    player_.Records().clear();
    // Without this the group g1 of the round before would still be there when the next unit takes
    // the same id.
    player_.Groups().clear();
    Script("Deploy|Grunt|id = g1|5,5|level = 1|turn = 1" + c.extra);
    const Combatant* unit = Place("Grunt", TVector3(5.0f, 5.0f, 0.0f));
    session_->GetTurnClock().SetTurn(2);
    player_.SetUpUnit(*unit, *session_);
    ASSERT_NE(RecordOf(unit), nullptr);
    EXPECT_EQ(RecordOf(unit)->Name(), "g1");
    EXPECT_EQ(RecordOf(unit)->IsActive(), c.active);
  }
}

// A regenerator becomes a hub of the walks the first time it is seen; stores
// brought in by the script are never commanded.
TEST_F(AIUnitsTest, StoresGetRecordsAndARegeneratorMakesAHub) {
  // Lays a floor of 30 by 10 tiles under both nodes and the ground between them, so that a walk
  // from one to the other is possible.
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 30; ++x) {
      const TVector3 at(static_cast<float>(x), static_cast<float>(y), 0.0f);
      test_world::Place(World(), CreateTerrainObject("Floor", World().GetGameData(), at, 0.0f));
    }
  }
  TNodeGraph& graph = player_.GetNodeGraph();
  graph.AddNode(TVector3(3.0f, 5.0f, 0.0f));
  graph.AddNode(TVector3(26.0f, 5.0f, 0.0f));
  Script("Deploy|Regenerator|id = r1|26,5|level = 1|turn = 1");
  session_->GetTurnClock().SetTurn(2);
  const TUnitType* type = World().GetGameData().FindUnitType("Regenerator");
  ASSERT_NE(type, nullptr);
  const TGameObject* deployed =
      test_world::Place(World(), std::make_unique<AmmoDump>(TVector3(26.0f, 5.0f, 0.0f), *type, 1));
  const TGameObject* placed =
      test_world::Place(World(), std::make_unique<AmmoDump>(TVector3(3.0f, 5.0f, 0.0f), *type, 1));
  // Differs from the other two in its place and its last argument, 0 instead of 1, and is left out
  // of the player's records.
  test_world::Place(World(), std::make_unique<AmmoDump>(TVector3(14.0f, 5.0f, 0.0f), *type, 0));
  player_.UpdateUnitRecords(*session_);
  EXPECT_EQ(RecordNames(), std::vector<std::string>({"r1", "Regenerator0"}));
  EXPECT_TRUE(RecordOf(placed)->IsActive());
  // The script line has no Deactivate field, yet the record is inactive: for a store, being
  // brought in by the script is enough.
  EXPECT_FALSE(RecordOf(deployed)->IsActive());
  EXPECT_TRUE(graph.Node(0)->IsHub());
  EXPECT_TRUE(graph.Node(1)->IsHub());
  // The test adds no connection itself. This one comes from the update, which links the two hubs
  // although they stand 23 apart.
  EXPECT_EQ(graph.Node(0)->ConnectionCount(), 1);
  player_.UpdateUnitRecords(*session_);
  EXPECT_EQ(player_.Records().size(), 2U);
}

TEST_F(AIUnitsTest, CommandedUnitsAreFreeAgainAtTheNextTurn) {
  const std::vector<int32_t> states = {kAIIdle, kAIScriptAssignment, kAIMoveObjective, kAIScripted, kAIAttack};
  for (int32_t state : states) {
    player_.Records().push_back(std::make_unique<TAIUnitRecord>(1, "u"));
    player_.Records().back()->SetState(state);
  }
  // Goes by state alone, so the records may share an id and a name. Of the five states only
  // kAIScripted falls back to idle; standing assignments and an attack last into the next turn.
  player_.ResetCommandedUnits();
  std::vector<int32_t> after;
  for (const auto& record : player_.Records()) after.push_back(record->State());
  EXPECT_EQ(after, std::vector<int32_t>({kAIIdle, kAIScriptAssignment, kAIMoveObjective, kAIIdle, kAIAttack}));
}

// --- the node graph -------------------------------------------------------------------------

// Walls and objects seen last turn queue their nodes, doors and force fields
// first; the ground and doors that open and close are passed over. Four
// queued nodes are costed each turn.
TEST_F(AIUnitsTest, SightingsOfTerrainQueueTheNodesAroundIt) {
  TNodeGraph& graph = player_.GetNodeGraph();
  // Nodes are numbered as they are added. Numbers 0, 1 and 6 lie at distances 0, 2 and about 1.4
  // from the wall at x = 2; the others each have one sighting at their own place.
  for (const TVector3& at : {TVector3(2, 2, 0), TVector3(4, 2, 0), TVector3(30, 2, 0), TVector3(60, 2, 0),
                             TVector3(90, 2, 0), TVector3(120, 2, 0), TVector3(3, 3, 0)}) {
    graph.AddNode(at);
  }
  const std::vector<std::pair<const char*, float>> seen = {
      {"Wall", 2.0f}, {"mil_door_red_1", 30.0f}, {"Floor", 60.0f}, {"Door", 90.0f}, {"field_000", 120.0f}};
  // A wall seen in the turn before the last one was dealt with then.
  std::unique_ptr<TTerrainObject> earlier =
      CreateTerrainObject("Wall", World().GetGameData(), TVector3(60, 2, 0), 0.0f);
  ASSERT_NE(earlier, nullptr);
  earlier->SetId(499);
  std::vector<std::unique_ptr<TEvent>> first;
  first.push_back(std::make_unique<TVisionEvent>(1.0f, *earlier, World()));
  AddTurn(std::move(first));
  std::vector<std::unique_ptr<TEvent>> events;
  for (const auto& [type, x] : seen) {
    std::unique_ptr<TTerrainObject> tile = CreateTerrainObject(type, World().GetGameData(), TVector3(x, 2, 0), 0.0f);
    ASSERT_NE(tile, nullptr) << type;
    // The tiles are never placed in the world, so they get ids by hand: 502, 530, 560, 590 and
    // 620, all different and clear of the 499 above.
    tile->SetId(500 + static_cast<int32_t>(x));
    events.push_back(std::make_unique<TVisionEvent>(1.0f, *tile, World()));
  }
  AddTurn(std::move(events));
  // The red door is reported before the field, yet the field's node 5 comes out ahead: each door
  // or field goes to the front of the queue, past those already there.
  player_.ScanDoorsAndFields(*session_);
  // Queued: field 5, red door 2, then the wall's 0, 1, 6; the first four
  // were costed. Node 3 by the earlier wall was never queued.
  EXPECT_EQ(graph.PendingNodes(), std::vector<int32_t>({6}));
}

// --- patrols ----------------------------------------------------------------------------------

TEST_F(AIUnitsTest, APatrolGetsAtMostTenLegsAndAboutOneTurnsWalk) {
  struct TCase {
    const char* type;
    std::vector<TVector3> points;
    std::size_t legs;
  };
  // A grunt walks 5 in a turn of 10 time units.
  const std::vector<TCase> cases = {
      {"Grunt", {TVector3(0.2f, 0, 0), TVector3(0.4f, 0, 0), TVector3(0.6f, 0, 0)}, 10},
      {"Grunt", {TVector3(2, 0, 0), TVector3(4, 0, 0), TVector3(6, 0, 0), TVector3(8, 0, 0)}, 3},
      {"Grunt", {TVector3(2.5f, 0, 0), TVector3(5, 0, 0), TVector3(7.5f, 0, 0)}, 2},
      // A type that cannot move gives nothing to measure the turn by.
      {"Marine HQ", {TVector3(1, 0, 0), TVector3(2, 0, 0)}, 1},
  };
  // Legs are added until the turn's 5 is reached or ten are given. Steps of 0.2 and 0.4 come to
  // only 2.6 after ten legs, so the cap ends them. With points 2 apart, two legs make 4 and a
  // third runs over to 6; with points 2.5 apart, two legs make exactly 5 and no third is added.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.legs);
    // Patrollers of earlier rounds keep their records but lose their route, so only the new one is
    // sent walking.
    player_.Routes().clear();
    TPatrolRoute& route = AddRoute("circular", c.points);
    const int32_t record = AddPatroller(c.type, TVector3(0, 0, 0), route);
    player_.FollowPatrolRoutes(*session_);
    std::vector<TVector3> expected;
    // The route is circular, so after its last point the legs start over: ten legs over three
    // points end on the first point again.
    for (std::size_t i = 0; i < c.legs; ++i) expected.push_back(c.points[i % c.points.size()]);
    ExpectPoints(OrderEnds(record), expected);
    EXPECT_EQ(Record(record).State(), kAIScriptAssignment);
  }
}

TEST_F(AIUnitsTest, APatrollerThatIsGoneLeavesItsRouteAndIsFree) {
  TPatrolRoute& route = AddRoute("circular", {TVector3(10, 0, 0), TVector3(20, 0, 0)});
  const int32_t record = AddPatroller("Grunt", TVector3(0, 0, 0), route);
  AsCombatant(World().FindById(Record(record).UnitId()))->LoseEndurance(1000.0f);
  // The route is cleaned up in the same pass that would have given orders: the lost unit's id is
  // taken off it, and its record goes from script assignment to idle.
  player_.FollowPatrolRoutes(*session_);
  EXPECT_FALSE(route.HasUnit(Record(record).UnitId()));
  EXPECT_EQ(Record(record).State(), kAIIdle);
  EXPECT_TRUE(OrderNames(record).empty());
}

// Each turn's progress is counted from where the turn before left the
// patroller: the legs go on from the last point it reached.
TEST_F(AIUnitsTest, PatrolProgressCarriesOverFromTurnToTurn) {
  const std::vector<TVector3> points = {TVector3(2.5f, 0, 0), TVector3(5, 0, 0), TVector3(7.5f, 0, 0),
                                        TVector3(10, 0, 0), TVector3(12.5f, 0, 0)};
  TPatrolRoute& route = AddRoute("plain", points);
  const int32_t record = AddPatroller("Grunt", TVector3(0, 0, 0), route);
  Combatant* unit = AsCombatant(World().FindById(Record(record).UnitId()));
  player_.FollowPatrolRoutes(*session_);
  // Two legs of 2.5 fill the turn's 5, so a turn orders two points even where the unit then gets
  // only as far as one.
  ExpectPoints(OrderEnds(record), {points[0], points[1]});
  // After reaching x = 2.5 the unit is sent to 5 and 7.5, and after reaching 5 to 7.5 and 10. Had
  // progress been taken from the orders given, a point would be skipped.
  for (std::size_t reached = 0; reached < 2; ++reached) {
    SCOPED_TRACE(reached);
    // The unit got as far as one point of the route in the turn.
    session_->GetOrderList().Clear();
    std::vector<std::unique_ptr<TEvent>> events;
    // The position and the event have to agree: the unit is set on the point, and the event tells
    // the player that the unit came there during the turn.
    unit->SetPosition(points[reached]);
    events.push_back(std::make_unique<TMovementEvent>(5.0f, *unit, World(), points[reached], points[reached]));
    AddTurn(std::move(events));
    player_.FollowPatrolRoutes(*session_);
    ExpectPoints(OrderEnds(record), {points[reached + 1], points[reached + 2]});
  }
}

// --- objectives -----------------------------------------------------------------------------

TEST_F(AIUnitsTest, AnObjectiveIsWalkedByTheGraphUntilTheUnitStandsThere) {
  // The floor covers x from 0 to 17 and y from 0 to 6. The objective at (12, 5) lies on it; the
  // places around (60, 60) do not.
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 18; ++x) {
      const TVector3 at(static_cast<float>(x), static_cast<float>(y), 0.0f);
      test_world::Place(World(), CreateTerrainObject("Floor", World().GetGameData(), at, 0.0f));
    }
  }
  TNodeGraph& graph = player_.GetNodeGraph();
  for (float x : {2.0f, 6.0f, 10.0f}) graph.AddNode(TVector3(x, 3.0f, 0.0f));
  graph.Connect(0, 1);
  graph.Connect(1, 2);
  // Goes over the connections of every node and costs them before the walk is asked for, since the
  // route is sought over these links.
  for (int32_t i = 0; i < graph.NodeCount(); ++i) {
    for (int32_t c = 0; c < graph.Node(i)->ConnectionCount(); ++c) graph.ComputeConnectionCosts(i, c, World());
  }
  const int32_t walker = AddUnit("Grunt", "w", TVector3(1.0f, 3.0f, 0.0f));
  const int32_t arrived = AddUnit("Grunt", "a", TVector3(12.0f, 5.0f, 0.0f));
  // Beyond every node: no route, and no straight walk either.
  const int32_t lost = AddUnit("Grunt", "l", TVector3(60.0f, 60.0f, 0.0f));
  const int32_t gone = AddUnit("Grunt", "g", TVector3(4.0f, 4.0f, 0.0f));
  AsCombatant(World().FindById(Record(gone).UnitId()))->LoseEndurance(1000.0f);
  for (int32_t record : {walker, arrived, lost, gone}) {
    Record(record).SetState(kAIMoveObjective);
    Record(record).SetPoint(TVector3(12.0f, 5.0f, 0.0f));
  }
  // Replaces the point set in the loop, so this unit's objective lies 10 away from it, as far from
  // the nodes as the unit itself.
  Record(lost).SetPoint(TVector3(70.0f, 60.0f, 0.0f));
  player_.ContinueObjectiveMoves(*session_);
  // The nodes at x = 2 and x = 6 lie on the straight line to the one at x = 10 and get no order of
  // their own. The second order leaves the graph for the objective.
  ExpectPoints(OrderEnds(walker), {TVector3(10.0f, 3.0f, 0.0f), TVector3(12.0f, 5.0f, 0.0f)});
  EXPECT_EQ(Record(walker).State(), kAIMoveObjective);
  for (int32_t record : {arrived, gone}) {
    EXPECT_TRUE(OrderNames(record).empty());
    EXPECT_EQ(Record(record).State(), kAIIdle);
  }
  // Finding no route is not the same as arriving: the unit gets no order this turn but keeps its
  // objective, unlike the two freed above.
  EXPECT_TRUE(OrderNames(lost).empty());
  EXPECT_EQ(Record(lost).State(), kAIMoveObjective);
}

}  // namespace
