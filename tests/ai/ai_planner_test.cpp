// The planner over small battles: which records it plans, the bar a plan
// still under way sets, the healer's patient waiting in state 10, and the
// script's units that neither explore nor hunt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ai/sighting_memory.h"
#include "ai_plan_battle.h"
#include "app/data_stream.h"
#include "app/version_info.h"
#include "display/bounding_box.h"
#include "sim/clock.h"
#include "sim/corpse.h"
#include "sim/turn_simulator.h"
#include "sim/victory.h"
#include "support/temp_folder.h"
#include "world/ammo_dump.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

class AIPlannerTest : public AIPlanBattleTest {};

constexpr float kDanger = TSightingMemory::kSightedDanger;

TEST_F(AIPlannerTest, APlanIsStillValidWhileItsPointIsAheadOrItsTargetExists) {
  Combatant* unit = Unit("Grunt", 1, 10, 10);
  Combatant* enemy = Unit("Grunt", 0, 20, 10);
  // A body stays in the world's lists: firing at it wins nothing.
  Combatant* killed = Unit("Grunt", 0, 20, 14);
  killed->LoseEndurance(killed->GetEndurance());
  ASSERT_TRUE(killed->IsDestroyed());
  Remember(700, TVector3(25, 10, 0), kDanger);
  struct TCase {
    int32_t state;
    TVector3 point;
    int32_t target;
    bool valid;
  };
  const int32_t gone = 4321;
  const TCase cases[] = {
      {kAIExplore, TVector3(11.5f, 10, 0), -1, true},  // exactly 1.5 away: not there yet
      {kAIExplore, TVector3(11.4f, 10, 0), -1, false},
      {kAIRetreat, TVector3(15, 10, 0), -1, true},
      {kAIRetreat, TVector3(10, 10, 0), -1, false},
      {kAIAttack, TVector3(), enemy->GetId(), true},
      {kAIAttack, TVector3(), gone, false},
      {kAIAttack, TVector3(), killed->GetId(), false},
      {kAIResupply, TVector3(), enemy->GetId(), true},
      {kAIHeal, TVector3(), gone, false},
      {kAIHunt, TVector3(), 700, true},
      {kAIHunt, TVector3(), enemy->GetId(), false},  // in the world, not in the memory
      {kAIIdle, TVector3(), enemy->GetId(), false},
      {kAIMoveObjective, TVector3(15, 10, 0), -1, false},
      {kAIEatCorpse, TVector3(15, 10, 0), -1, false},
  };
  for (const TCase& c : cases) {
    const int32_t index = AddRecord(*unit, c.state, c.point, c.target);
    EXPECT_EQ(ai_->IsPlanStillValid(index, *session_), c.valid) << c.state << " " << c.target;
  }
  // A record whose unit is gone, and an index outside the records.
  ai_->Records().push_back(std::make_unique<TAIUnitRecord>(gone, "gone"));
  const int32_t orphan = static_cast<int32_t>(ai_->Records().size()) - 1;
  Record(orphan).SetState(kAIAttack);
  Record(orphan).SetTargetId(enemy->GetId());
  EXPECT_FALSE(ai_->IsPlanStillValid(orphan, *session_));
  EXPECT_FALSE(ai_->IsPlanStillValid(99, *session_));
}

TEST_F(AIPlannerTest, SkippedRecordsDrawNothingAndKeepTheirState) {
  Combatant* unit = Unit("Grunt", 1, 10, 10);
  JoinNodes(TVector3(10, 10, 0), TVector3(14, 10, 0));
  Remember(700, TVector3(16, 10, 0), kDanger);
  struct TCase {
    int32_t state;
    bool active;
  };
  const TCase cases[] = {{kAIScripted, true}, {kAIAwaitHealer, true}, {kAIIdle, false}};
  for (const TCase& c : cases) {
    const int32_t index = AddRecord(*unit, c.state);
    Record(index).SetActive(c.active);
    test_ai::TScriptedDraws& random = Script({}, {});
    ai_->PlanUnit(index, *session_);
    EXPECT_EQ(Record(index).State(), c.state);
    EXPECT_EQ(random.askedInts.size() + random.asked.size(), 0u) << c.state;
  }
}

TEST_F(AIPlannerTest, HealingPutsThePatientInState10WhichThePlannerThenSkips) {
  Combatant* patient = Unit("Grunt", 1, 12, 10);
  Combatant* healer = Unit("Scanner", 1, 10, 10);
  ASSERT_TRUE(healer->GetType().CanHeal());
  patient->LoseEndurance(80.0f);
  ASSERT_FLOAT_EQ(patient->GetEndurance(), 20.0f);
  JoinNodes(healer->Position(), patient->Position());
  const int32_t p = AddRecord(*patient, kAIIdle);
  const int32_t h = AddRecord(*healer, kAIIdle);

  // Both units explore first; every node stands where a unit of the side
  // sees it, so no attempt gets as far as its chance. The heal's chance is 3:
  // (1 - 20/100) x 30 + (20 - 2) + 3 - 2 x 8, and 20 for a route without danger.
  test_ai::TScriptedDraws& first = Script({}, {3.0f});
  ai_->PlanUnits(*session_);
  EXPECT_EQ(first.askedInts.size(), 10u);
  EXPECT_EQ(first.asked.size(), 1u);
  EXPECT_EQ(Record(h).State(), kAIHeal);
  EXPECT_EQ(Record(h).TargetId(), patient->GetId());
  EXPECT_EQ(Record(h).Point(), patient->Position());
  EXPECT_EQ(Record(p).State(), kAIAwaitHealer);

  // The next turn the patient is passed over: only the healer draws.
  test_ai::TScriptedDraws& second = Script({}, {3.0f});
  ai_->PlanUnits(*session_);
  EXPECT_EQ(second.askedInts.size(), 5u);
  EXPECT_EQ(Record(p).State(), kAIAwaitHealer);
  EXPECT_EQ(Record(h).State(), kAIHeal);
}

// A fallen unit's wreck stays in the world's lists, and so do the records of
// the side's dead: none of them may plan, be ordered, be healed or hand out
// rounds.
TEST_F(AIPlannerTest, TheFallenNeitherPlanNorTakeOrdersNorAreHealedNorResupplyAnyone) {
  const TUnitType* storeType = World().GetGameData().FindUnitType("Marine HQ");
  ASSERT_NE(storeType, nullptr);
  auto* store = static_cast<AmmoDump*>(
      test_world::Place(World(), std::make_unique<AmmoDump>(TVector3(14, 10, 0), *storeType, TAIPlayer::kOwnPlayer)));
  store->SetEndurance(0.0f);
  ASSERT_TRUE(store->IsDestroyed());
  Combatant* fallen = Unit("Grunt", 1, 10, 14);
  fallen->LoseEndurance(fallen->GetEndurance());
  ASSERT_TRUE(fallen->IsDestroyed());
  Combatant* healer = Unit("Scanner", 1, 12, 14);
  ASSERT_TRUE(healer->GetType().CanHeal());
  Combatant* grunt = Unit("Grunt", 1, 10, 10);
  grunt->GetWeapon()->SetAmmunition(10.0f);
  Combatant* enemy = Unit("Grunt", 0, 20, 10);
  JoinNodes(grunt->Position(), store->Position());
  JoinNodes(healer->Position(), fallen->Position());
  Remember(enemy->GetId(), enemy->Position(), kDanger);
  AddRecord(*store, kAIIdle);
  const int32_t f = AddRecord(*fallen, kAIAttack, fallen->Position(), enemy->GetId());
  const int32_t h = AddRecord(*healer, kAIIdle);
  const int32_t g = AddRecord(*grunt, kAIIdle);

  test_ai::TScriptedDraws& random = Script({}, {});
  ai_->PlanUnit(f, *session_);
  EXPECT_EQ(random.askedInts.size() + random.asked.size(), 0u);
  EXPECT_EQ(Record(f).State(), kAIAttack);

  ai_->PlanUnits(*session_);
  EXPECT_NE(Record(h).State(), kAIHeal);
  EXPECT_EQ(Record(f).State(), kAIAttack);
  EXPECT_NE(Record(g).State(), kAIResupply);

  ai_->AssignOrders(*session_);
  EXPECT_TRUE(OrdersOf(*fallen).empty());
}

// The healer's only candidate scores 40 + the chance against a plan that
// keeps 45 while its target stands, and 0 once it is gone.
TEST_F(AIPlannerTest, AValidPlanSurvivesUnlessACandidateBeats45) {
  struct TCase {
    bool targetStands;
    float chance;
    int32_t state;
  };
  const TCase cases[] = {{true, 4.0f, kAIAttack}, {true, 5.0f, kAIAttack}, {true, 6.0f, kAIHeal},
                         {false, 4.0f, kAIHeal}};
  for (const TCase& c : cases) {
    ai_->Records().clear();
    Combatant* patient = Unit("Grunt", 1, 12, 10);
    Combatant* healer = Unit("Scanner", 1, 10, 10);
    Combatant* enemy = Unit("Grunt", 0, 25, 15);
    patient->LoseEndurance(60.0f);
    ai_->GetNodeGraph().DeleteAll();
    JoinNodes(healer->Position(), patient->Position());
    AddRecord(*patient, kAIIdle);
    const int32_t target = c.targetStands ? enemy->GetId() : 4321;
    const int32_t h = AddRecord(*healer, kAIAttack, TVector3(11, 10, 0), target);
    Script({}, {c.chance});
    ai_->PlanUnits(*session_);
    EXPECT_EQ(Record(h).State(), c.state) << c.targetStands << " " << c.chance;
    World().RemoveById(patient->GetId());
    World().RemoveById(healer->GetId());
    World().RemoveById(enemy->GetId());
  }
}

// A grunt down to 10 of its 40 rounds goes to the store: (15 - 10/40 x 15)
// + (20 - 4) + the chance, and 25 for a route without danger. A queen, whose
// weapon carries no ammunition, and a unit without a weapon never do.
TEST_F(AIPlannerTest, AUnitShortOfRoundsFetchesThemAndOneWithoutAmmunitionNever) {
  const TGameData& data = World().GetGameData();
  const TUnitType* storeType = data.FindUnitType("Marine HQ");
  ASSERT_NE(storeType, nullptr);
  TGameObject* store =
      test_world::Place(World(), std::make_unique<AmmoDump>(TVector3(14, 10, 0), *storeType, TAIPlayer::kOwnPlayer));
  Combatant* grunt = Unit("Grunt", 1, 10, 10);
  grunt->GetWeapon()->SetAmmunition(10.0f);
  Combatant* queen = Unit("Queen", 1, 10, 14);
  Combatant* unarmed = Unarmed("Grunt", 1, TVector3(12, 14, 0));
  ASSERT_NE(unarmed, nullptr);
  ASSERT_EQ(queen->GetWeapon() != nullptr ? queen->GetWeapon()->GetMaxAmmunition() : 0, 0);
  JoinNodes(grunt->Position(), store->Position());
  AddRecord(*store, kAIIdle);
  const int32_t g = AddRecord(*grunt, kAIIdle);
  const int32_t q = AddRecord(*queen, kAIIdle);
  const int32_t u = AddRecord(*unarmed, kAIIdle);

  for (const int32_t index : {q, u}) {
    test_ai::TScriptedDraws& random = Script({}, {});
    ai_->PlanUnit(index, *session_);
    EXPECT_EQ(random.asked.size(), 0u) << index;
    EXPECT_EQ(Record(index).State(), kAIIdle) << index;
  }
  test_ai::TScriptedDraws& random = Script({}, {2.0f});
  ai_->PlanUnit(g, *session_);
  EXPECT_EQ(random.asked.size(), 1u);
  EXPECT_EQ(Record(g).State(), kAIResupply);
  EXPECT_EQ(Record(g).TargetId(), store->GetId());
  EXPECT_EQ(Record(g).Point(), store->Position());
}

// Without firing points the unit fires from where it stands; the enemy's
// fire makes it weigh a retreat too, which the attack outscores.
TEST_F(AIPlannerTest, AnEnemyInSightIsAttackedFromWhereTheUnitStands) {
  Combatant* grunt = Unit("Grunt", 1, 5, 10);
  Combatant* enemy = Unit("Grunt", 0, 12, 10);
  See(*enemy);
  const int32_t index = AddRecord(*grunt, kAIIdle);
  ai_->PlanUnit(index, *session_);
  EXPECT_EQ(Record(index).State(), kAIAttack);
  EXPECT_EQ(Record(index).TargetId(), enemy->GetId());
  EXPECT_EQ(Record(index).Point(), grunt->Position());
}

TEST_F(AIPlannerTest, UnitsOnTheScriptsErrandsNeitherExploreNorHunt) {
  Combatant* free = Unit("Grunt", 1, 5, 10);
  Combatant* onErrand = Unit("Grunt", 1, 5, 14);
  JoinNodes(free->Position(), onErrand->Position());
  Remember(900, TVector3(12, 12, 0), kDanger);
  const int32_t a = AddRecord(*free, kAIIdle);

  // The free unit draws five nodes and hunts the remembered enemy from
  // where it stands.
  test_ai::TScriptedDraws& random = Script({}, {5.0f, 5.0f});
  ai_->PlanUnit(a, *session_);
  EXPECT_EQ(random.askedInts.size(), 5u);
  EXPECT_EQ(Record(a).State(), kAIHunt);
  EXPECT_EQ(Record(a).TargetId(), 900);

  for (int32_t state : {kAIScriptAssignment, kAIMoveObjective}) {
    const int32_t b = AddRecord(*onErrand, state, TVector3(20, 14, 0));
    test_ai::TScriptedDraws& none = Script({}, {5.0f, 5.0f});
    ai_->PlanUnit(b, *session_);
    EXPECT_EQ(none.askedInts.size() + none.asked.size(), 0u) << state;
    EXPECT_EQ(Record(b).State(), state);
    EXPECT_EQ(Record(b).SavedState(), 0);
  }
}

}  // namespace

namespace {

// Two units short of rounds sent to the store: one walked some way, the
// other still stands where it stood when it was sent. The walker keeps its
// errand; the one that got nowhere is not sent the same way again.
TEST_F(AIPlannerTest, AUnitThatStoodStillOnItsWalkIsPlannedAgainNotSentTheSameWay) {
  const TUnitType* storeType = World().GetGameData().FindUnitType("Marine HQ");
  ASSERT_NE(storeType, nullptr);
  TGameObject* store =
      test_world::Place(World(), std::make_unique<AmmoDump>(TVector3(20, 10, 0), *storeType, TAIPlayer::kOwnPlayer));
  Combatant* walker = Unit("Grunt", 1, 10, 10);
  Combatant* stuck = Unit("Grunt", 1, 10, 14);
  for (Combatant* unit : {walker, stuck}) unit->GetWeapon()->SetAmmunition(10.0f);
  JoinNodes(TVector3(10, 10, 0), store->Position());
  JoinNodes(TVector3(10, 14, 0), store->Position());
  const int32_t w = AddRecord(*walker, kAIResupply, store->Position(), store->GetId());
  const int32_t s = AddRecord(*stuck, kAIResupply, store->Position(), store->GetId());
  ai_->AssignOrders(*session_);
  ASSERT_FALSE(MovesOf(*walker).empty());
  ASSERT_FALSE(MovesOf(*stuck).empty());

  // The next computer turn: the walker got on, the other did not.
  walker->SetPosition(TVector3(13, 10, 0));
  ai_->FindStuckUnits(*session_);
  EXPECT_FALSE(ai_->IsStuck(walker->GetId()));
  EXPECT_TRUE(ai_->IsStuck(stuck->GetId()));
  Script({}, {2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f});
  ai_->PlanUnit(w, *session_);
  ai_->PlanUnit(s, *session_);
  EXPECT_EQ(Record(w).State(), kAIResupply);
  EXPECT_FALSE(Record(s).State() == kAIResupply && Record(s).Point() == store->Position())
      << "state " << Record(s).State();

  // Only the turn's own orders count: a unit not sent this turn is not
  // stuck the next.
  ai_->FindStuckUnits(*session_);
  EXPECT_FALSE(ai_->IsStuck(stuck->GetId()));
}

// A walk with no way from where the unit stands gives no orders; it counts
// as a walk that got nowhere, so the plan is not kept to the mission's end.
TEST_F(AIPlannerTest, AWalkWithNoWayFromWhereTheUnitStandsCountsAsStuck) {
  Combatant* walker = Unit("Grunt", 1, 10, 10);
  Combatant* near = Unit("Grunt", 1, 10, 14);
  JoinNodes(TVector3(10, 10, 0), TVector3(12, 10, 0));
  JoinNodes(TVector3(30, 10, 0), TVector3(32, 10, 0));
  const int32_t w = AddRecord(*walker, kAIExplore, TVector3(32, 10, 0));
  // A unit already at its point is sent nowhere and is not stuck.
  AddRecord(*near, kAIRetreat, TVector3(10.2f, 14, 0));
  ai_->AssignOrders(*session_);
  EXPECT_TRUE(MovesOf(*walker).empty());
  ai_->FindStuckUnits(*session_);
  EXPECT_TRUE(ai_->IsStuck(walker->GetId()));
  EXPECT_FALSE(ai_->IsStuck(near->GetId()));
  Script({}, {2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f});
  ai_->PlanUnit(w, *session_);
  EXPECT_FALSE(Record(w).State() == kAIExplore && Record(w).Point() == TVector3(32, 10, 0))
      << "state " << Record(w).State();
}

// Units sent on explore walks, seen again the next computer turn: a unit
// that turned back, or got less than half a square nearer its point along
// the way, got nowhere; one that went round by the graph's way, though
// farther from its point as the crow flies, is on its walk.
TEST_F(AIPlannerTest, AUnitNoNearerItsPointAlongTheWayAfterATurnCountsAsStuck) {
  // The way to (25, 5) goes south first and comes back up.
  ChainNodes({TVector3(5, 5, 0), TVector3(5, 15, 0), TVector3(25, 15, 0), TVector3(25, 5, 0)});
  const TVector3 point(25, 5, 0);
  struct TCase {
    const char* what;
    TVector3 after;
    bool stuck;
  };
  const TCase cases[] = {
      {"turned back", TVector3(4.6f, 5, 0), true},
      {"a step that is no walk", TVector3(5, 5.3f, 0), true},
      {"round by the way", TVector3(5, 9, 0), false},
      {"nearer as the crow flies", TVector3(6, 5, 0), false},
      {"a step nearer as the crow flies that is no walk", TVector3(5.3f, 5, 0), true},
      {"stood still", TVector3(5, 5, 0), true},
  };
  for (const TCase& c : cases) {
    Combatant* walker = Unit("Grunt", 1, 5, 5);
    const int32_t index = AddRecord(*walker, kAIExplore, point);
    ai_->AssignOrders(*session_);
    ASSERT_FALSE(MovesOf(*walker).empty()) << c.what;
    walker->SetPosition(c.after);
    ai_->FindStuckUnits(*session_);
    EXPECT_EQ(ai_->IsStuck(walker->GetId()), c.stuck) << c.what;
    // The record's walk ends here for the next case's unit.
    Record(index).SetState(kAIIdle);
    walker->LoseEndurance(walker->GetEndurance());
  }
}

// A seeker that got nowhere on its way to where the enemy was last seen:
// on an explore walk it draws no other walk, nothing else is on offer, and
// the seek would send it to the same node again. It stands instead.
TEST_F(AIPlannerTest, ASeekerThatGotNowhereIsNotSentToTheSameNodeAgain) {
  Combatant* seeker = Unit("Grunt", 1, 5, 10);
  ChainNodes({TVector3(5, 10, 0), TVector3(15, 10, 0), TVector3(25, 10, 0)});
  Remember(900, TVector3(14, 11, 0), kDanger);
  ai_->GetSightingMemory().ForgetOld(100.0f);
  ASSERT_TRUE(ai_->GetSightingMemory().LastSeen().has_value());
  const int32_t index = AddRecord(*seeker, kAIIdle);
  Script({}, {});
  ai_->PlanUnits(*session_);
  ASSERT_EQ(Record(index).State(), kAIExplore);
  ASSERT_EQ(Record(index).Point(), TVector3(15, 10, 0));
  ai_->AssignOrders(*session_);
  ASSERT_FALSE(MovesOf(*seeker).empty());

  // The next computer turn finds it where it stood.
  ai_->FindStuckUnits(*session_);
  ASSERT_TRUE(ai_->IsStuck(seeker->GetId()));
  Script({}, {});
  ai_->PlanUnits(*session_);
  EXPECT_EQ(Record(index).State(), kAIIdle);
  EXPECT_TRUE(ai_->GetSightingMemory().LastSeen().has_value()) << "the place is still to be looked at";
}

// Late in a game won by kills and not ahead on score, the units close in:
// one that would stand (the armed enemy it remembers is beyond its reach)
// or walk on elsewhere goes towards that enemy instead. Early in the game,
// or ahead on score, it does not.
TEST_F(AIPlannerTest, LateAndNotAheadInAGameWonByKillsTheUnitsCloseIn) {
  auto scenario = std::make_unique<TWipeOutScenario>();
  scenario->SetTurnLimit(20);
  session_->GetSimulator().SetScenario(std::move(scenario));
  Combatant* grunt = Unit("Grunt", 1, 5, 10);
  ChainNodes({TVector3(5, 10, 0), TVector3(15, 10, 0), TVector3(25, 10, 0)});
  Remember(900, TVector3(26, 11, 0), kDanger);
  const TUnitType* gruntType = World().GetGameData().FindUnitType("Grunt");
  ASSERT_NE(gruntType, nullptr);
  // A dead unit of a side scores its cost for the other.
  const auto kill = [&](int32_t owner) {
    World().GetCorpses().Add(std::make_unique<Corpse>(TVector3(1, 1, 0), *gruntType, 3, 2.0f, owner));
  };
  const TVector3 elsewhere(5, 19, 0);
  struct TCase {
    const char* what;
    int32_t turn;
    int32_t deadOfOwnSide;
    int32_t deadOfEnemy;
    int32_t state;
  };
  const TCase cases[] = {
      {"early", 5, 0, 0, kAIIdle},
      {"late, nobody has scored", 12, 0, 0, kAIExplore},
      {"late and ahead", 15, 0, 1, kAIIdle},
      {"late and level", 15, 1, 1, kAIExplore},
      {"late and behind", 19, 2, 1, kAIExplore},
  };
  int32_t ownDead = 0;
  int32_t enemyDead = 0;
  for (const TCase& c : cases) {
    for (; ownDead < c.deadOfOwnSide; ++ownDead) kill(1);
    for (; enemyDead < c.deadOfEnemy; ++enemyDead) kill(0);
    session_->GetTurnClock().SetTurn(c.turn);
    ai_->CheckClosingIn(*session_, *session_);
    EXPECT_EQ(ai_->IsClosingIn(), c.state == kAIExplore) << c.what;
    for (const int32_t walking : {kAIIdle, kAIExplore}) {
      ai_->Records().clear();
      const int32_t index = AddRecord(*grunt, walking, walking == kAIExplore ? elsewhere : TVector3());
      Script({}, {});
      ai_->PlanUnit(index, *session_);
      if (c.state == kAIExplore) {
        EXPECT_EQ(Record(index).State(), kAIExplore) << c.what;
        EXPECT_EQ(Record(index).Point(), TVector3(25, 10, 0)) << c.what << ", walking " << walking;
      } else {
        EXPECT_EQ(Record(index).State(), walking) << c.what;
        if (walking == kAIExplore) {
          EXPECT_EQ(Record(index).Point(), elsewhere) << c.what;
        }
      }
    }
  }
}

// Closing in, a unit makes for the nearest armed enemy it knows of, passing
// over a nearer store and a farther enemy, and does not fall back from the
// enemy it sees, though worn down it would early in the game. A unit that
// cannot fire does not close in.
TEST_F(AIPlannerTest, AUnitClosingInMakesForTheNearestArmedEnemyAndDoesNotFallBack) {
  auto scenario = std::make_unique<TWipeOutScenario>();
  scenario->SetTurnLimit(20);
  session_->GetSimulator().SetScenario(std::move(scenario));
  Combatant* grunt = Unit("Grunt", 1, 5, 10);
  grunt->LoseEndurance(grunt->GetEndurance() * 0.9f);
  ChainNodes({TVector3(5, 10, 0), TVector3(18, 10, 0), TVector3(28, 10, 0)});
  Remember(950, TVector3(8, 10, 0), 0.0f);
  Remember(951, TVector3(28, 11, 0), kDanger);
  // In sight and in line, beyond the Grunt's reach of 12: enough fire on
  // it that falling back would outscore any walk.
  for (const TVector3& at : {TVector3(19, 11, 0), TVector3(19, 9, 0), TVector3(20, 12, 0)}) See(*Unit("Grunt", 0, at));
  for (const int32_t turn : {5, 15}) {
    session_->GetTurnClock().SetTurn(turn);
    ai_->CheckClosingIn(*session_, *session_);
    ai_->Records().clear();
    const int32_t index = AddRecord(*grunt, kAIIdle);
    Script({}, {});
    ai_->PlanUnit(index, *session_);
    if (turn < 12) {
      EXPECT_EQ(Record(index).State(), kAIRetreat) << "early, a worn unit in the enemy's sight falls back";
    } else {
      EXPECT_EQ(Record(index).State(), kAIExplore);
      EXPECT_EQ(Record(index).Point(), TVector3(18, 10, 0));
    }
  }
  // A unit that cannot fire has no kills to win: it still falls back.
  Combatant* unarmed = Unarmed("Grunt", 1, TVector3(5, 11, 0));
  ASSERT_NE(unarmed, nullptr);
  ai_->Records().clear();
  const int32_t index = AddRecord(*unarmed, kAIIdle);
  Script({}, {});
  ai_->PlanUnit(index, *session_);
  EXPECT_TRUE(ai_->IsClosingIn());
  EXPECT_EQ(Record(index).State(), kAIRetreat);
}

}  // namespace

namespace {

// A map's areas file: the enemy's boxes (corner pairs), then one box of
// the computer's own.
bool WriteAreas(const std::string& file, const std::vector<std::pair<TVector3, TVector3>>& enemyBoxes) {
  TAreaList enemy;
  for (const auto& [low, high] : enemyBoxes) enemy.Add(std::make_unique<TBoundingBox>(low, high));
  TAreaList own;
  own.Add(std::make_unique<TBoundingBox>(TVector3(2, 8, 0), TVector3(4, 12, 0)));
  TDataStream stream(kVersionTag);
  stream.WriteInt(2);
  enemy.Save(stream);
  own.Save(stream);
  return stream.SaveToFile(file);
}

// A unit with nothing in sight, nothing remembered and every node near it
// seen: it walks to the node nearest where the enemy was last seen, and once
// an own unit has looked there and the place is forgotten, to the node
// nearest the middle of the enemy's deployment areas.
TEST_F(AIPlannerTest, AUnitWithNothingToDoSeeksTheEnemyWhereItWasLastSeenThenWhereItDeployed) {
  Combatant* grunt = Unit("Grunt", 1, 5, 10);
  // A chain of three nodes along the floor.
  ChainNodes({TVector3(5, 10, 0), TVector3(15, 10, 0), TVector3(25, 10, 0)});
  const int32_t index = AddRecord(*grunt, kAIIdle);

  // Nowhere to look yet: the unit stays idle.
  Script({}, {});
  ai_->PlanUnits(*session_);
  EXPECT_EQ(Record(index).State(), kAIIdle);

  // The enemy's areas: two boxes whose middle is (24, 11), the computer's own
  // list after them.
  TTempFolder folder;
  ASSERT_TRUE(WriteAreas("areas.ara", {{TVector3(22, 8, 0), TVector3(24, 12, 0)},
                                       {TVector3(24, 10, 0), TVector3(26, 14, 0)}}));
  ai_->LoadEnemyDeployment("areas.ara");
  ASSERT_TRUE(ai_->EnemyDeployment().has_value());
  EXPECT_EQ(*ai_->EnemyDeployment(), TVector3(24, 11, 0));

  // An enemy seen at (14, 11) and forgotten since: the unit goes there first.
  Remember(900, TVector3(14, 11, 0), kDanger);
  ai_->GetSightingMemory().ForgetOld(100.0f);
  ASSERT_EQ(ai_->GetSightingMemory().Count(), 0);
  Script({}, {});
  ai_->PlanUnits(*session_);
  EXPECT_EQ(Record(index).State(), kAIExplore);
  EXPECT_EQ(Record(index).Point(), TVector3(15, 10, 0));

  // Another unit has stood there and seen that nobody is left: on to the
  // deployment areas (beyond its sight: a headquarters sees 10).
  Unit("Marine HQ", 1, 12, 12);
  Record(index).SetState(kAIIdle);
  Script({}, {});
  ai_->PlanUnits(*session_);
  EXPECT_FALSE(ai_->GetSightingMemory().LastSeen().has_value());
  EXPECT_EQ(Record(index).State(), kAIExplore);
  EXPECT_EQ(Record(index).Point(), TVector3(25, 10, 0));

  // A unit that sees every place of the areas leaves nothing to seek there.
  Unit("Grunt", 1, 24, 11);
  Record(index).SetState(kAIIdle);
  Script({}, {});
  ai_->PlanUnits(*session_);
  EXPECT_EQ(Record(index).State(), kAIIdle);

  // A map without areas leaves nothing to seek.
  ai_->LoadEnemyDeployment("missing.ara");
  EXPECT_FALSE(ai_->EnemyDeployment().has_value());
  EXPECT_TRUE(ai_->EnemyDeploymentPlaces().empty());
}

// A wide deployment area whose middle is in view but whose far corner lies
// behind a wall: the seeker goes to that corner, where a waiting force would
// stand unseen; the places are the middle of all areas, then each area's
// middle and its corners a square inside it.
TEST_F(AIPlannerTest, ASeekerGoesToTheCornerOfTheDeploymentAreaThatNoOwnUnitSees) {
  Combatant* seeker = Unit("Grunt", 1, 5, 10);
  // A wall hides the area's north-east corner from the area's middle, with a
  // way round at the map's east edge.
  for (float x = 21.0f; x < 28.0f; x += 1.0f) Tile("Wall", x, 5.0f);
  TTempFolder folder;
  ASSERT_TRUE(WriteAreas("areas.ara", {{TVector3(14, 1, 0), TVector3(28, 19, 0)}}));
  ai_->LoadEnemyDeployment("areas.ara");
  EXPECT_EQ(ai_->EnemyDeploymentPlaces(),
            (std::vector<TVector3>{TVector3(21, 10, 0), TVector3(21, 10, 0), TVector3(15, 2, 0), TVector3(15, 18, 0),
                                   TVector3(27, 2, 0), TVector3(27, 18, 0)}));
  // A chain of nodes from the seeker round the wall's east end.
  ChainNodes({TVector3(5, 10, 0), TVector3(15, 10, 0), TVector3(28.5f, 9, 0), TVector3(28.5f, 3, 0),
              TVector3(27, 2, 0)});
  const int32_t index = AddRecord(*seeker, kAIIdle);

  // The seeker sees the west corners (13 away); of the places beyond its
  // sight the middle is the nearest, and the node nearest it is (15, 10).
  Script({}, {});
  ai_->PlanUnits(*session_);
  EXPECT_EQ(Record(index).State(), kAIExplore);
  EXPECT_EQ(Record(index).Point(), TVector3(15, 10, 0));

  // A lookout in the middle sees every place but the walled corner.
  Unit("Grunt", 1, 20, 10);
  Record(index).SetState(kAIIdle);
  Script({}, {});
  ai_->PlanUnits(*session_);
  EXPECT_EQ(Record(index).State(), kAIExplore);
  EXPECT_EQ(Record(index).Point(), TVector3(27, 2, 0));
}

// A crafted areas file of many boxes gives no more places than a seeker
// looks at in a turn.
TEST_F(AIPlannerTest, TheDeploymentPlacesAreBounded) {
  std::vector<std::pair<TVector3, TVector3>> boxes;
  for (float y = 0.0f; y < 20.0f; y += 1.0f) boxes.emplace_back(TVector3(0, y, 0), TVector3(4, y + 1.0f, 0));
  TTempFolder folder;
  ASSERT_TRUE(WriteAreas("areas.ara", boxes));
  ai_->LoadEnemyDeployment("areas.ara");
  EXPECT_EQ(ai_->EnemyDeploymentPlaces().size(), TAIPlayer::kMaxDeploymentPlaces);
  EXPECT_TRUE(ai_->EnemyDeployment().has_value());
}

}  // namespace

namespace {

// Two unseen nodes, 16 and 24 away, score the same for the walk's length
// and draw the same chance: the first attempt drawn wins the tie, as it
// would if the attempts were weighed in the order they were drawn.
TEST_F(AIPlannerTest, OfExploreAttemptsScoringTheSameTheFirstDrawnIsKept) {
  Combatant* grunt = Unit("Grunt", 1, 3, 10);
  ChainNodes({TVector3(3, 10, 0), TVector3(19, 10, 0), TVector3(27, 10, 0)});
  constexpr int32_t start = 0;
  constexpr int32_t near = 1;
  constexpr int32_t far = 2;
  for (const auto& [order, kept] : {std::pair{std::vector<int32_t>{far, near}, TVector3(27, 10, 0)},
                                    std::pair{std::vector<int32_t>{near, far}, TVector3(19, 10, 0)}}) {
    ai_->Records().clear();
    const int32_t index = AddRecord(*grunt, kAIIdle);
    // Three more attempts draw the node the unit stands on, which it sees.
    std::vector<int32_t> ints = order;
    ints.insert(ints.end(), {start, start, start});
    Script(ints, {5.0f, 5.0f});
    ai_->PlanUnit(index, *session_);
    EXPECT_EQ(Record(index).State(), kAIExplore);
    EXPECT_EQ(Record(index).Point(), kept);
  }
}

// An enemy store beside the computer's unit; the game is won by kills or
// by the stores, and an armed enemy is remembered far off or not at all.
class AIPlannerStoreTest : public AIPlannerTest {
 protected:
  AmmoDump* PlaceStore() {
    const TUnitType* storeType = World().GetGameData().FindUnitType("Marine HQ");
    EXPECT_NE(storeType, nullptr);
    if (storeType == nullptr) return nullptr;
    return static_cast<AmmoDump*>(
        test_world::Place(World(), std::make_unique<AmmoDump>(TVector3(12, 10, 0), *storeType, 0)));
  }
  void SetUpCase(const AmmoDump& store, bool wipeOut, bool armedRemembered) {
    if (wipeOut) {
      session_->GetSimulator().SetScenario(std::make_unique<TWipeOutScenario>());
    } else {
      session_->GetSimulator().SetScenario(std::make_unique<THQScenario>());
    }
    TSightingMemory& memory = ai_->GetSightingMemory();
    memory.Clear();
    memory.RefreshFromWorld({store.GetId(), store.Position(), store.GetEndurance(), 0.0f}, 0.0f);
    if (armedRemembered) Remember(900, TVector3(28, 18, 0), kDanger);
    ai_->Records().clear();
  }
};

// An enemy store in sight and in reach. Where the game is won by kills its
// fall scores nothing, so it is not shot at while an armed enemy is
// remembered (far off, out of reach); with none remembered, or where a lost
// store loses the game, it is.
TEST_F(AIPlannerStoreTest, AStoreIsNotShotAtInAGameWonByKillsWhileAnArmedEnemyIsRemembered) {
  AmmoDump* store = PlaceStore();
  ASSERT_NE(store, nullptr);
  Combatant* grunt = Unit("Grunt", 1, 5, 10);
  struct TCase {
    bool wipeOut;
    bool armedRemembered;
    int32_t state;
  };
  for (const TCase& c : {TCase{true, true, kAIIdle}, TCase{true, false, kAIAttack}, TCase{false, true, kAIAttack}}) {
    SetUpCase(*store, c.wipeOut, c.armedRemembered);
    const int32_t index = AddRecord(*grunt, kAIIdle);
    Script({}, {});
    ai_->PlanUnit(index, *session_);
    EXPECT_EQ(Record(index).State(), c.state) << c.wipeOut << c.armedRemembered;
    if (c.state == kAIAttack) {
      EXPECT_EQ(Record(index).TargetId(), store->GetId());
    }
  }
  // Only stores are spared: the armed enemy beside it is still attacked.
  Combatant* enemy = Unit("Grunt", 0, 12, 12);
  SetUpCase(*store, true, false);
  See(*enemy);
  const int32_t index = AddRecord(*grunt, kAIIdle);
  Script({}, {});
  ai_->PlanUnit(index, *session_);
  EXPECT_EQ(Record(index).State(), kAIAttack);
  EXPECT_EQ(Record(index).TargetId(), enemy->GetId());
}

// An attack set on a store before any armed enemy was seen is not kept once
// one is: marines stood a whole mission firing every round into a store's
// walls while the enemy's one unit waited out of their sight. Where a lost
// store loses the game the attack holds.
TEST_F(AIPlannerStoreTest, AnAttackOnAStoreIsDroppedOnceAnArmedEnemyIsKnownInAGameWonByKills) {
  AmmoDump* store = PlaceStore();
  ASSERT_NE(store, nullptr);
  struct TCase {
    bool wipeOut;
    bool armedRemembered;
    bool kept;
    float y;
  };
  for (const TCase& c :
       {TCase{true, false, true, 8.0f}, TCase{true, true, false, 10.0f}, TCase{false, true, true, 12.0f}}) {
    // A unit of its own for each case, whose chain holds that case's orders.
    Combatant* grunt = Unit("Grunt", 1, 5, c.y);
    SetUpCase(*store, c.wipeOut, c.armedRemembered);
    const int32_t index = AddRecord(*grunt, kAIAttack, grunt->Position(), store->GetId());
    EXPECT_EQ(ai_->IsPlanStillValid(index, *session_), c.kept) << c.wipeOut << c.armedRemembered;
    Script({}, {});
    ai_->PlanUnit(index, *session_);
    ai_->AssignOrders(*session_);
    const bool stillOnStore = Record(index).State() == kAIAttack && Record(index).TargetId() == store->GetId();
    EXPECT_EQ(stillOnStore, c.kept) << c.wipeOut << c.armedRemembered;
    const std::vector<std::string> orders = OrdersOf(*grunt);
    const bool fires = std::find(orders.begin(), orders.end(), "AttackElement") != orders.end();
    EXPECT_EQ(fires, c.kept) << c.wipeOut << c.armedRemembered;
  }
}

}  // namespace
