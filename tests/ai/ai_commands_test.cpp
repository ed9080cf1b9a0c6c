// The script's command executors: the orders each command puts on the
// commanded unit's chain through the battle session, and the marks it leaves
// on the unit's record.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "ai/ai_test_battle.h"
#include "ai/node_graph.h"
#include "ai/patrol_route.h"
#include "sim/world.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/psychic_orders.h"
#include "units/rules_orders.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"

namespace {

// Qualified, not a using-declaration: support/ai_battle.h has a class of the
// same name that other tests of this folder use.
class AICommandsTest : public ai_test::AIBattleTest {
 protected:
  // A route of the points, for the patrol and state tests.
  TPatrolRoute& AddRoute(const std::string& name, const std::vector<TVector3>& points) {
    player_.Routes().push_back(std::make_unique<TPatrolRoute>(name, "circular"));
    for (const TVector3& point : points) player_.Routes().back()->AddPoint(point);
    // The route is held through its own pointer in the player's list, so this reference stays good
    // when a test adds further routes after it.
    return *player_.Routes().back();
  }

  // Several tiles may be placed on one square, as the tests do with a floor and a crate. A failed
  // assertion leaves just this helper, not the test that called it.
  void Tile(const std::string& typeName, float x, float y) {
    const TTerrainType* type = World().GetGameData().FindTerrainType(typeName);
    ASSERT_NE(type, nullptr) << typeName;
    test_world::Place(World(), std::make_unique<TTerrainObject>(*type, TVector3(x, y, 0.0f), 0.0f));
  }
};

TEST_F(AICommandsTest, FireGivesEachKindOfUnitItsOwnShotsAndMarksItCommanded) {
  struct TCase {
    const char* type;
    std::vector<std::string> orders;
  };
  // The expected orders depend on the kind of unit alone: the loop gives each of the three the
  // same line, with a count of 3.
  const std::vector<TCase> cases = {
      {"Grunt", Repeated("AttackPosition", 3)},
      {"Psyker", Repeated("Psychic", 3)},
      // A warp gunner's blasts are laid point by point: the script gives none.
      {"Warp Gunner", {}},
  };
  // The third field is the aim point and the fourth the number of shots, so a grunt gets three
  // orders that each aim at (10, 12).
  const std::vector<std::string> line = Fields("Fire|id = a|10,12|3|turn = 2");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.type);
    const int32_t record = AddUnit(c.type, "a", TVector3(4.0f, 4.0f, 0.0f));
    player_.CmdFire(record, line, *session_);
    EXPECT_EQ(OrderNames(record), c.orders);
    // The warp gunner's list is empty, so this loop checks nothing for it. The record's state
    // below is then what shows that the command still claimed the unit.
    for (const TOrder* order : Orders(record)) {
      const auto* attack = dynamic_cast<const TAttackOrder*>(order);
      // The chain hands back base class pointers, and which class stands behind them depends on
      // the unit. Both casts are tried, and the assertion after them must come before the aim is
      // read, because the second branch dereferences the psychic pointer unchecked.
      const auto* psychic = dynamic_cast<const TPsychicStrikeOrder*>(order);
      ASSERT_TRUE(attack != nullptr || psychic != nullptr);
      const TVector3 aim = attack != nullptr ? attack->GetTargetPoint() : psychic->GetTargetPoint();
      EXPECT_FLOAT_EQ(aim.x, 10.0f);
      EXPECT_FLOAT_EQ(aim.y, 12.0f);
    }
    EXPECT_EQ(Record(record).State(), kAIScripted);
  }
  // The errors gather over the three cases, so this also shows that giving the warp gunner no
  // shots is not reported as a bad line.
  EXPECT_TRUE(errors_.empty());
}

TEST_F(AICommandsTest, OpportunityAndTerrainFireLeavePsychicKindsToThePlanner) {
  TPatrolRoute& route = AddRoute("east", {TVector3(20.0f, 4.0f, 0.0f)});
  const std::vector<std::string> opportunity = Fields("Opportunity Fire|id = a|10,12|2|turn = 2");
  const std::vector<std::string> terrain = Fields("Terrain Fire|id = a|10,12|2|turn = 2");
  for (const char* type : {"Psyker", "Warp Gunner"}) {
    SCOPED_TRACE(type);
    const int32_t record = AddUnit(type, "a", TVector3(4.0f, 4.0f, 0.0f));
    // The unit starts in the state a patrol command leaves and, on the next line, as a member of a
    // route. A command that took hold would set the scripted state, so a wrong effect shows up
    // against this start.
    Record(record).SetState(kAIScriptAssignment);
    ASSERT_TRUE(route.AddUnit(Record(record).UnitId(), TVector3(4.0f, 4.0f, 0.0f)));
    player_.CmdOpportunityFire(record, opportunity, *session_);
    player_.CmdTerrainFire(record, terrain, *session_);
    EXPECT_TRUE(OrderNames(record).empty());
    EXPECT_EQ(Record(record).State(), kAIScriptAssignment);
    // Still being on the route matters as much as the state: the unit goes on with its assignment
    // as if the two lines had not been given.
    EXPECT_TRUE(route.HasUnit(Record(record).UnitId()));
  }
}

TEST_F(AICommandsTest, OpportunityFireQueuesItsCountOfWatchesAtThePoint) {
  const int32_t record = AddUnit("Grunt", "a", TVector3(4.0f, 4.0f, 0.0f));
  player_.CmdOpportunityFire(record, Fields("Opportunity Fire|id = a|10,12|2|turn = 2"), *session_);
  // A count of 2 becomes two separate orders in the chain, not one order that carries a number.
  EXPECT_EQ(OrderNames(record), Repeated("OpportunityAttack", 2));
  EXPECT_EQ(Record(record).State(), kAIScripted);
}

TEST_F(AICommandsTest, TerrainFireAttacksTheTopObjectAtThePointAndNothingWithoutOne) {
  const int32_t record = AddUnit("Grunt", "a", TVector3(4.0f, 4.0f, 0.0f));
  // This test has placed nothing at (10, 12) yet, so the lookup finds no object. The command must
  // then leave the state idle too, or the unit would be marked as commanded with nothing to do.
  player_.CmdTerrainFire(record, Fields("Terrain Fire|id = a|10,12|2|turn = 2"), *session_);
  EXPECT_TRUE(OrderNames(record).empty());
  EXPECT_EQ(Record(record).State(), kAIIdle);

  Tile("Floor", 10.0f, 12.0f);
  Tile("Crate", 10.0f, 12.0f);
  // Floor and crate share the square. The top object is looked up and checked here first, so that
  // the comparison below is known to be against the crate and not the floor under it.
  const TTerrainObject* crate = session_->GetMap().TopObjectAt(TVector3(10.0f, 12.0f, 0.0f));
  ASSERT_NE(crate, nullptr);
  ASSERT_EQ(crate->GetTypeName(), "Crate");
  player_.CmdTerrainFire(record, Fields("Terrain Fire|id = a|10,12|2|turn = 2"), *session_);
  const std::vector<const TOrder*> orders = Orders(record);
  ASSERT_EQ(orders.size(), 2U);
  for (const TOrder* order : orders) {
    const auto* attack = dynamic_cast<const TAttackElementOrder*>(order);
    ASSERT_NE(attack, nullptr);
    // Compares pointers: the order must hold the very object found on the map, not merely aim at
    // the same place.
    EXPECT_EQ(attack->GetTarget(), crate);
  }
  EXPECT_EQ(Record(record).State(), kAIScripted);
}

// Counts are truncated; one too large to be meant is held to 100 and told.
// The unit's orders stop where an orders file stops taking them (64 a
// unit): the game would refuse the computer's whole turn beyond that.
TEST_F(AICommandsTest, HoldCountsAreTruncatedAndHeldToOneHundred) {
  struct TCase {
    const char* count;
    std::size_t orders;
    bool told;
  };
  // Two limits meet here. 65 and 100 pass the limit on the count, so nothing is told, yet the
  // chain stops at 64. 1e9 is cut to 100 and told, and ends at 64 as well. 2.9 becomes 2, and -3
  // gives no orders.
  const std::vector<TCase> cases = {{"2.9", 2, false}, {"0", 0, false}, {"-3", 0, false},
                                    {"64", 64, false}, {"65", 64, false}, {"100", 64, false}, {"1e9", 64, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.count);
    // The list outlives a case, so it is emptied to let each count be judged by its own message.
    errors_.clear();
    // A new unit for each count starts with an empty chain. Reusing one would add the orders of
    // earlier cases to the number compared below.
    const int32_t record = AddUnit("Grunt", "a", TVector3(4.0f, 4.0f, 0.0f));
    const std::vector<std::string> line = {"Hold", "id = a", c.count, "turn = 2"};
    player_.CmdHold(record, line, *session_);
    EXPECT_EQ(OrderNames(record), Repeated("Hold", c.orders));
    // Holds for counts of 0 and -3 as well: the unit counts as commanded even when no order
    // results.
    EXPECT_EQ(Record(record).State(), kAIScripted);
    const std::string told = "Invalid Number: Hold | id = a | " + std::string(c.count) + " | turn = 2";
    EXPECT_EQ(errors_, c.told ? std::vector<std::string>{told} : std::vector<std::string>{});
  }
}

TEST_F(AICommandsTest, PatrolPutsTheUnitOnTheNamedRouteAtItsNearestPoint) {
  AddRoute("west", {TVector3(1.0f, 1.0f, 0.0f)});
  // From (10, 4) the first point is 10 away and the second 1 away, so the unit must join at the
  // second, which is the step of 2 expected below. The points are listed far one first so that
  // simply starting at the beginning would fail.
  TPatrolRoute& east = AddRoute("east", {TVector3(20.0f, 4.0f, 0.0f), TVector3(9.0f, 4.0f, 0.0f)});
  const int32_t record = AddUnit("Grunt", "a", TVector3(10.0f, 4.0f, 0.0f));
  Record(record).SetState(kAIScripted);
  // Joining west first gives the second command a membership to undo; without it the check that
  // the unit has left west would prove nothing.
  player_.CmdPatrol(record, Fields("Patrol|id = a|route = west|turn = 2"), *session_);
  player_.CmdPatrol(record, Fields("Patrol|id = a|route = east|turn = 2"), *session_);
  // A unit walks one route at a time.
  EXPECT_FALSE(player_.Routes()[0]->HasUnit(Record(record).UnitId()));
  EXPECT_TRUE(east.HasUnit(Record(record).UnitId()));
  EXPECT_EQ(east.Step(Record(record).UnitId()), 2);
  EXPECT_EQ(Record(record).State(), kAIScriptAssignment);
  // The walk itself is the upkeep's, turn by turn.
  EXPECT_TRUE(OrderNames(record).empty());
}

// Each member meets the error; the player is told it once in the turn.
TEST_F(AICommandsTest, PatrolOnARouteNoOneDeclaredIsToldAndChangesNothing) {
  const std::vector<std::string> line = Fields("Patrol|id = a|route = nowhere|turn = 2");
  // A route does exist, so the test also shows that an unknown name does not fall back on one that
  // is there.
  AddRoute("east", {TVector3(20.0f, 4.0f, 0.0f)});
  for (const char* id : {"a1", "a2"}) {
    const int32_t record = AddUnit("Grunt", id, TVector3(10.0f, 4.0f, 0.0f));
    // A state other than the idle one of a new record, so that a reset to idle would be noticed as
    // well as a change to a patrol.
    Record(record).SetState(kAIMoveObjective);
    player_.CmdPatrol(record, line, *session_);
    EXPECT_EQ(Record(record).State(), kAIMoveObjective);
    EXPECT_FALSE(player_.Routes()[0]->HasUnit(Record(record).UnitId()));
  }
  // Two failed commands, one entry: the same line was run for a1 and a2, and the second report is
  // dropped.
  EXPECT_EQ(errors_, std::vector<std::string>({"Invalid Route: Patrol | id = a | route = nowhere | turn = 2"}));
}

TEST_F(AICommandsTest, AnObjectiveHoldsUntilReleasedAndKeepsTheRoute) {
  TPatrolRoute& route = AddRoute("east", {TVector3(20.0f, 4.0f, 0.0f)});
  const int32_t record = AddUnit("Grunt", "a", TVector3(4.0f, 4.0f, 0.0f));
  player_.CmdPatrol(record, Fields("Patrol|id = a|route = east|turn = 2"), *session_);
  player_.CmdMoveObjective(record, Fields("Move Objective|id = a|30,7|turn = 2"), *session_);
  EXPECT_EQ(Record(record).State(), kAIMoveObjective);
  // The target is kept in the record itself. Together with the empty chain checked below, this
  // shows that the command records a goal and leaves the walking to others.
  EXPECT_TRUE(Record(record).Point().IsWithin(TVector3(30.0f, 7.0f, 0.0f), 0.0001f));
  EXPECT_TRUE(route.HasUnit(Record(record).UnitId()));
  EXPECT_TRUE(OrderNames(record).empty());

  // A later turn frees the unit for the planner before it has arrived, and
  // forgets any assignment the planner kept aside.
  Record(record).SaveState();
  player_.CmdRelease(record, Fields("Release|id = a|turn = 3"), *session_);
  EXPECT_EQ(Record(record).State(), kAIIdle);
  EXPECT_EQ(Record(record).SavedState(), 0);
  EXPECT_TRUE(OrderNames(record).empty());
}

TEST_F(AICommandsTest, ReactionsAreRulesOrdersAndLeaveTheStateAlone) {
  const int32_t record = AddUnit("Grunt", "a", TVector3(4.0f, 4.0f, 0.0f));
  player_.CmdSightingReaction(record, Fields("SightingReaction|id = a|halt|turn = 2"), *session_);
  player_.CmdCombatReaction(record, Fields("CombatReaction|id = a|HoldFire|turn = 2"), *session_);
  // Both orders carry the same name, so this check cannot tell a sighting rule from a combat rule.
  // The kinds gathered next do that, in the order the commands were given.
  EXPECT_EQ(OrderNames(record), std::vector<std::string>({"Rules", "Rules"}));
  std::vector<std::string> kinds;
  // The cast is unchecked and rests on the names compared above; an order of another class here
  // would make it invalid.
  for (const TOrder* order : Orders(record)) kinds.push_back(static_cast<const TRulesOrder*>(order)->GetKind());
  const std::vector<std::string> expected = {std::string(TRulesOrder::kSightingKind),
                                             std::string(TRulesOrder::kCombatKind)};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(Record(record).State(), kAIIdle);
}

TEST_F(AICommandsTest, DeactivateAndActivateOnlyTurnTheRecordsFlag) {
  const int32_t record = AddUnit("Grunt", "a", TVector3(4.0f, 4.0f, 0.0f));
  // Chosen so that the last state check means something: an activation that put the record back to
  // idle would fail it.
  Record(record).SetState(kAIMoveObjective);
  player_.CmdDeactivate(record, Fields("Deactivate|id = a|turn = 2"), *session_);
  EXPECT_FALSE(Record(record).IsActive());
  player_.CmdActivate(record, Fields("Activate|id = a|turn = 2"), *session_);
  EXPECT_TRUE(Record(record).IsActive());
  EXPECT_EQ(Record(record).State(), kAIMoveObjective);
  EXPECT_TRUE(OrderNames(record).empty());
}

TEST_F(AICommandsTest, OneOrderCommandsGiveTheirOrderAndTakeTheUnitOffItsRoute) {
  using TCommand = void (TAIPlayer::*)(int32_t, const std::vector<std::string>&, TBattleSession&);
  struct TCase {
    const char* type;
    TCommand command;
    const char* order;
  };
  // The executors share one signature, so a pointer to member lets a single loop drive them. The
  // order's name need not match the command's: explode gives CommitSuicide, and both shield
  // commands give ToggleShield.
  const std::vector<TCase> cases = {
      {"Queen", &TAIPlayer::CmdLay, "LayEgg"},
      {"Queen", &TAIPlayer::CmdEat, "Eat"},
      {"Splatter", &TAIPlayer::CmdExplode, "CommitSuicide"},
      {"Scanner", &TAIPlayer::CmdShieldOn, "ToggleShield"},
      {"Scanner", &TAIPlayer::CmdShieldOff, "ToggleShield"},
  };
  // One route serves the whole table. Each case adds a unit of its own, so membership is checked
  // by that unit's id and earlier cases do not interfere.
  TPatrolRoute& route = AddRoute("east", {TVector3(20.0f, 4.0f, 0.0f)});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.order);
    const int32_t record = AddUnit(c.type, "a", TVector3(4.0f, 4.0f, 0.0f));
    // Joining must succeed, or the later check that the unit is off the route would hold without
    // the command doing anything.
    ASSERT_TRUE(route.AddUnit(Record(record).UnitId(), TVector3(4.0f, 4.0f, 0.0f)));
    Record(record).SetState(kAIScriptAssignment);
    (player_.*c.command)(record, Fields("Any|id = a|turn = 2"), *session_);
    // The line passed in begins with the word Any, so the order can come only from the executor
    // called, not from the command name in the text.
    EXPECT_EQ(OrderNames(record), std::vector<std::string>({c.order}));
    EXPECT_EQ(Record(record).State(), kAIScripted);
    EXPECT_FALSE(route.HasUnit(Record(record).UnitId()));
  }
}

// The commanded unit cannot be selected: the unit selected before it gets
// nothing in its place.
TEST_F(AICommandsTest, AnOrderNeverGoesToTheUnitSelectedBefore) {
  const int32_t queen = AddUnit("Queen", "q", TVector3(4.0f, 4.0f, 0.0f));
  // Leaves the queen selected, which is the situation under test: the orders go through the
  // session's selection, and a stale one would receive them.
  ASSERT_TRUE(session_->SelectById(Record(queen).UnitId()));
  // A record whose id, 9999, belongs to no object in the world, so selecting it has to fail.
  player_.Records().push_back(std::make_unique<TAIUnitRecord>(9999, "gone"));
  const auto gone = static_cast<int32_t>(player_.Records().size()) - 1;
  player_.CmdLay(gone, Fields("Lay|id = gone|turn = 2"), *session_);
  // StepTo takes the unit's id, whereas the command executors take the index of its record. Both
  // ways in are tried with the same missing unit.
  player_.StepTo(9999, TVector3(8.0f, 8.0f, 0.0f), *session_);
  EXPECT_TRUE(OrderNames(queen).empty());
  // The failed selection also clears the old one, so a later order cannot slip through to the
  // queen either.
  EXPECT_FALSE(session_->HasSelectedUnit());
}

TEST_F(AICommandsTest, ResupplyGoesToTheFirstMemberOfTheTargetGroup) {
  const int32_t grunt = AddUnit("Grunt", "g", TVector3(4.0f, 4.0f, 0.0f));
  const int32_t store = AddUnit("Grunt", "s1", TVector3(6.0f, 4.0f, 0.0f));
  AddUnit("Grunt", "s2", TVector3(8.0f, 4.0f, 0.0f));
  auto stores = std::make_unique<TAIGroup>("stores");
  // Members are entered by the names given to their records, not by object ids, and the order of
  // adding decides who is first.
  stores->AddMember("s1");
  stores->AddMember("s2");
  player_.Groups().push_back(std::move(stores));
  // The line has two id fields: the first names the unit commanded, the second the group it is to
  // go to.
  player_.CmdResupply(grunt, Fields("Resupply|id = g|id = stores|turn = 2"), *session_);
  ASSERT_EQ(OrderNames(grunt), std::vector<std::string>({"Resupply"}));
  EXPECT_EQ(Record(grunt).State(), kAIScripted);
  // The order belongs to the grunt's chain alone; the unit it goes to is given nothing.
  EXPECT_TRUE(OrderNames(store).empty());
}

// Each failed lookup ends the command quietly: no order, no state change.
TEST_F(AICommandsTest, ResupplyWithoutALivingFirstMemberDoesNothing) {
  const int32_t grunt = AddUnit("Grunt", "g", TVector3(4.0f, 4.0f, 0.0f));
  const int32_t dead = AddUnit("Grunt", "dead", TVector3(6.0f, 4.0f, 0.0f));
  // Far more damage than a unit is meant to survive. Its record stays in the player's list, so the
  // name is still found and the command has to notice the death itself.
  AsCombatant(World().FindById(Record(dead).UnitId()))->LoseEndurance(1000.0f);
  // Each group breaks a different step: no first member, a first member without a record, and a
  // dead first member. The last also lists the living g, which shows that the command does not
  // move on to the second name.
  const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
      {"empty", {}}, {"unknown", {"nobody"}}, {"fallen", {"dead", "g"}}};
  for (const auto& [name, members] : groups) {
    auto group = std::make_unique<TAIGroup>(name);
    for (const std::string& member : members) group->AddMember(member);
    player_.Groups().push_back(std::move(group));
  }
  // The name missing was never added as a group, which covers the failure of the group lookup
  // itself.
  for (const char* target : {"empty", "unknown", "fallen", "missing"}) {
    SCOPED_TRACE(target);
    player_.CmdResupply(grunt, Fields(std::string("Resupply|id = g|id = ") + target + "|turn = 2"), *session_);
    // The grunt is shared by the four cases, so its chain must still be empty after each one, and
    // the first case to give an order is named by the trace.
    EXPECT_TRUE(OrderNames(grunt).empty());
    EXPECT_EQ(Record(grunt).State(), kAIIdle);
  }
}

// --- walks ----------------------------------------------------------------------------------

TEST_F(AICommandsTest, StepToWorksAControlOnTheWayAndWalksElsewhere) {
  const int32_t record = AddUnit("Grunt", "a", TVector3(2.0f, 2.0f, 0.0f));
  // The two goals differ in what stands on them: a door control at (5, 5) and bare floor at (8,
  // 8). That alone turns the first step into an Activate and the second into a Movement.
  Tile("Floor", 5.0f, 5.0f);
  Tile("door_control_north", 5.0f, 5.0f);
  Tile("Floor", 8.0f, 8.0f);
  player_.StepTo(Record(record).UnitId(), TVector3(5.0f, 5.0f, 0.0f), *session_);
  player_.StepTo(Record(record).UnitId(), TVector3(8.0f, 8.0f, 0.0f), *session_);
  EXPECT_EQ(OrderNames(record), std::vector<std::string>({"Activate", "Movement"}));
}

TEST_F(AICommandsTest, WithoutARouteOnlyADirectWalkStepsToTheTarget) {
  const int32_t record = AddUnit("Grunt", "a", TVector3(2.0f, 2.0f, 0.0f));
  // No nodes were added, so no route can be found. With false as the last argument the unit then
  // stays where it is.
  player_.MoveAlongNodePath(Record(record).UnitId(), TVector3(9.0f, 3.0f, 0.0f), *session_, false);
  EXPECT_TRUE(OrderNames(record).empty());
  // The same unit without a route, but the move command allows the direct walk, so one step to (9,
  // 3) results.
  player_.CmdMove(record, Fields("Move|id = a|9,3|turn = 2"), *session_);
  const std::vector<const TOrder*> orders = Orders(record);
  // Stops the test unless there is exactly one order, which the index of 0 on the next line
  // depends on.
  ASSERT_EQ(OrderNames(record), std::vector<std::string>({"Movement"}));
  EXPECT_TRUE(orders[0]->EndPosition().IsWithin(TVector3(9.0f, 3.0f, 0.0f), 0.0001f));
  EXPECT_EQ(Record(record).State(), kAIScripted);
}

TEST_F(AICommandsTest, AMoveFollowsTheNodeRouteFromItsThirdPointThenStepsToTheTarget) {
  // Floor from (0, 0) to (17, 6) lies under the nodes, the start and the target, because the
  // connection costs are worked out on the map.
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 18; ++x) Tile("Floor", static_cast<float>(x), static_cast<float>(y));
  }
  TNodeGraph& graph = player_.GetNodeGraph();
  for (float x : {2.0f, 6.0f, 10.0f, 14.0f}) graph.AddNode(TVector3(x, 3.0f, 0.0f));
  // Joins the nodes into a single line, 0 to 1 to 2 to 3, so there is one way from the unit to the
  // target.
  for (int32_t i = 0; i < 3; ++i) graph.Connect(i, i + 1);
  // Must follow the joining, since it walks the connections that exist by then and works out the
  // costs of each from its own node.
  for (int32_t i = 0; i < graph.NodeCount(); ++i) {
    for (int32_t c = 0; c < graph.Node(i)->ConnectionCount(); ++c) graph.ComputeConnectionCosts(i, c, World());
  }
  const int32_t record = AddUnit("Grunt", "a", TVector3(1.0f, 3.0f, 0.0f));
  player_.CmdMove(record, Fields("Move|id = a|15,3|turn = 2"), *session_);
  std::vector<TVector3> ends;
  for (const TOrder* order : Orders(record)) ends.push_back(order->EndPosition());
  // The route runs through x = 2, 6, 10 and 14. The first two points are skipped, so the walks end
  // at 10 and 14, and a last step leads from the final node to the target at 15.
  const std::vector<TVector3> expected = {TVector3(10.0f, 3.0f, 0.0f), TVector3(14.0f, 3.0f, 0.0f),
                                          TVector3(15.0f, 3.0f, 0.0f)};
  // The sizes must agree before the loop, which indexes both lists by the length of the first.
  ASSERT_EQ(ends.size(), expected.size());
  for (std::size_t i = 0; i < ends.size(); ++i) EXPECT_TRUE(ends[i].IsWithin(expected[i], 0.0001f)) << i;
}

}  // namespace
