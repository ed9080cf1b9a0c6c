// The computer opponent's battlefield measures over small battles: lines of
// sight and fire, counts over its records, threat, remembered danger and
// support with their reach, the free place next to a point, firing
// positions and refuges scored with scripted draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_player.h"
#include "ai/ai_unit_record.h"
#include "ai/node_graph.h"
#include "ai/sighting_memory.h"
#include "ai/unit_weapon.h"
#include "session/battle_session.h"
#include "sim/world.h"
#include "support/ai_battle.h"
#include "units/combatant.h"
#include "world/unit_type.h"

namespace {

using test_ai::AIBattleTest;

class AIMeasuresTest : public AIBattleTest {};

// --- line tests -----------------------------------------------------------------------

TEST_F(AIMeasuresTest, LinesOfFireStopAtTheFirstObjectUnlessItIsTheTarget) {
  Floor(24, 14);
  Tile("Wall", 8, 8);
  Combatant* shooter = Unit("Grunt", 1, TVector3(4, 4, 0));
  Combatant* between = Unit("Grunt", 0, TVector3(8, 4, 0));
  Combatant* target = Unit("Grunt", 0, TVector3(12, 4, 0));
  const TVector3 from(4, 4, 1.1f);
  struct TCase {
    TVector3 to;
    int32_t targetId;
    bool clear;
  };
  const std::vector<TCase> cases = {
      {TVector3(12, 4, 0.8f), target->GetId(), false},   // a unit stands in the way
      {TVector3(12, 4, 0.8f), between->GetId(), true},   // the first met is the target
      {TVector3(4, 10, 0.8f), target->GetId(), true},    // nothing met; the shooter itself is passed
      {TVector3(12, 12, 0.8f), target->GetId(), false},  // the wall
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ai_->IsLineOfFireClear(from, c.to, *shooter, c.targetId, Battle()), c.clear)
        << c.to.x << "," << c.to.y;
  }
  // A clear line is about terrain only, from the unit's firing point.
  EXPECT_TRUE(ai_->HasClearLine(*shooter, TVector3(12, 4, 0), 0.65f, Battle()));
  EXPECT_FALSE(ai_->HasClearLine(*shooter, TVector3(12, 12, 0), 0.65f, Battle()));
  EXPECT_TRUE(ai_->HasClearLine(*shooter, TVector3(12, 12, 0), 40.0f, Battle()));
}

TEST_F(AIMeasuresTest, OnlyOwnUnitsLookOutAndCoverATarget) {
  Floor(24, 12);
  for (float y = 0.0f; y < 12.0f; y += 1.0f) Tile("Wall", 12, y);
  Combatant* enemy = Unit("Grunt", 0, TVector3(16, 4, 0));
  const TVector3 aim(16, 4, 1.1f);
  // Only the enemy stands beyond the wall from the point.
  EXPECT_FALSE(ai_->AnyOwnUnitSees(TVector3(18, 4, 0), Battle()));
  EXPECT_EQ(ai_->CountCoveringUnits(aim, *enemy, Battle()), 0);
  Unit("Grunt", 1, TVector3(4, 4, 0));
  EXPECT_FALSE(ai_->AnyOwnUnitSees(TVector3(18, 4, 0), Battle()));
  EXPECT_TRUE(ai_->AnyOwnUnitSees(TVector3(8, 8, 0), Battle()));
  EXPECT_EQ(ai_->CountCoveringUnits(aim, *enemy, Battle()), 0);
  Unit("Grunt", 1, TVector3(20, 4, 0));
  Unit("Grunt", 1, TVector3(20, 8, 0));
  EXPECT_TRUE(ai_->AnyOwnUnitSees(TVector3(18, 4, 0), Battle()));
  EXPECT_EQ(ai_->CountCoveringUnits(aim, *enemy, Battle()), 2);
}

// --- counts over the records -----------------------------------------------------------

TEST_F(AIMeasuresTest, CountsTakeOnlyRecordsWhoseUnitIsThere) {
  Floor(12, 12);
  Combatant* a = Unit("Grunt", 1, TVector3(2, 2, 0));
  Combatant* b = Unit("Grunt", 1, TVector3(4, 2, 0));
  Combatant* c = Unit("Grunt", 1, TVector3(6, 2, 0));
  const TVector3 spot(8, 8, 0);
  const int32_t gone = 9999;
  struct TRow {
    int32_t unitId;
    int32_t state;
    int32_t target;
    TVector3 point;
  };
  const std::vector<TRow> rows = {
      {a->GetId(), kAIExplore, -1, TVector3()},
      {b->GetId(), kAIAttack, 77, spot},
      {c->GetId(), kAIAttack, 77, TVector3(8.00005f, 8, 0)},
      {gone, kAIExplore, -1, TVector3()},
      {gone, kAIAttack, 77, spot},
  };
  for (const TRow& row : rows) {
    auto record = std::make_unique<TAIUnitRecord>(row.unitId, "u");
    record->SetState(row.state);
    record->SetTargetId(row.target);
    record->SetPoint(row.point);
    ai_->Records().push_back(std::move(record));
  }
  EXPECT_EQ(ai_->CountExploring(Battle()), 1);
  EXPECT_EQ(ai_->CountAttackers(77, Battle()), 2);
  EXPECT_EQ(ai_->CountAttackers(78, Battle()), 0);
  // Another unit heads there (within the tolerance); its own record does not count.
  EXPECT_TRUE(ai_->OtherUnitHeadingTo(spot, *a, Battle()));
  EXPECT_TRUE(ai_->OtherUnitHeadingTo(spot, *b, Battle()));
  ai_->Records()[2]->SetState(kAIRetreat);
  EXPECT_FALSE(ai_->OtherUnitHeadingTo(spot, *b, Battle()));
  EXPECT_FALSE(ai_->OtherUnitHeadingTo(TVector3(8.001f, 8, 0), *a, Battle()));
}

// --- sums --------------------------------------------------------------------------------

TEST_F(AIMeasuresTest, ThreatReachesTwentyAndCountsOnlyWhatIsSeenNow) {
  Floor(28, 12);
  const TVector3 point(4, 4, 0);
  Combatant* atTwenty = Unit("Grunt", 0, TVector3(24, 4, 0));
  See(*atTwenty);
  const float grunt = UnitWeaponDamage(*atTwenty) * 0.25f;
  EXPECT_FLOAT_EQ(ai_->Threat(point, Battle()), grunt);
  // Just beyond the reach, and a unit that cannot fire, add nothing.
  See(*Unit("Grunt", 0, TVector3(24.01f, 6, 0)));
  See(*Unarmed("Scanner", 0, TVector3(6, 8, 0)));
  EXPECT_FLOAT_EQ(ai_->Threat(point, Battle()), grunt);
  // A remembered enemy is danger, not threat; a current one is no danger.
  Remember(4242, TVector3(10, 4, 0), 9.0f);
  EXPECT_FLOAT_EQ(ai_->Threat(point, Battle()), grunt);
  EXPECT_FLOAT_EQ(ai_->RememberedDanger(point, *atTwenty, Battle()), 9.0f / 6.0f);
  // Remembered danger reaches twenty too.
  Remember(4243, TVector3(4, 24, 0), 12.0f);
  Remember(4244, TVector3(24.01f, 4, 0), 30.0f);
  EXPECT_FLOAT_EQ(ai_->RememberedDanger(point, *atTwenty, Battle()), 9.0f / 6.0f + 12.0f / 6.0f);
}

TEST_F(AIMeasuresTest, WallsShelterFromThreatAndRememberedDanger) {
  Floor(20, 12);
  for (float y = 0.0f; y < 12.0f; y += 1.0f) Tile("Wall", 10, y);
  Combatant* enemy = Unit("Grunt", 0, TVector3(16, 4, 0));
  Combatant* own = Unit("Grunt", 1, TVector3(4, 4, 0));
  See(*enemy);
  Remember(4242, TVector3(16, 8, 0), 9.0f);
  EXPECT_FLOAT_EQ(ai_->Threat(TVector3(4, 4, 0), Battle()), 0.0f);
  EXPECT_FLOAT_EQ(ai_->RememberedDanger(TVector3(4, 4, 0), *own, Battle()), 0.0f);
  EXPECT_FLOAT_EQ(ai_->NearestThreatDistance(*own, Battle()), 100.0f);
  EXPECT_GT(ai_->Threat(TVector3(14, 4, 0), Battle()), 0.0f);
  EXPECT_GT(ai_->RememberedDanger(TVector3(14, 4, 0), *own, Battle()), 0.0f);
}

TEST_F(AIMeasuresTest, SupportReachesTenFromArmedFriends) {
  Floor(24, 12);
  const TVector3 point(4, 4, 0);
  Combatant* atTen = Unit("Grunt", 1, TVector3(14, 4, 0));
  Unit("Grunt", 1, TVector3(14.01f, 6, 0));
  Unarmed("Scanner", 1, TVector3(5, 4, 0));
  Unit("Grunt", 0, TVector3(4, 6, 0));  // an enemy supports nobody
  EXPECT_FLOAT_EQ(ai_->Support(point, Battle()), UnitWeaponDamage(*atTen) * 0.25f);
}

TEST_F(AIMeasuresTest, TheNearestThreatIsAVisibleArmedEnemyWithALineToTheUnit) {
  Floor(30, 12);
  Combatant* own = Unit("Grunt", 1, TVector3(4, 4, 0));
  EXPECT_FLOAT_EQ(ai_->NearestThreatDistance(*own, Battle()), 100.0f);
  // Unarmed or only remembered enemies are no threat.
  See(*Unarmed("Scanner", 0, TVector3(6, 4, 0)));
  Remember(4242, TVector3(7, 4, 0), 9.0f);
  EXPECT_FLOAT_EQ(ai_->NearestThreatDistance(*own, Battle()), 100.0f);
  See(*Unit("Grunt", 0, TVector3(29, 4, 0)));
  EXPECT_FLOAT_EQ(ai_->NearestThreatDistance(*own, Battle()), 25.0f);
  See(*Unit("Grunt", 0, TVector3(4, 11, 0)));
  EXPECT_FLOAT_EQ(ai_->NearestThreatDistance(*own, Battle()), 7.0f);
}

// --- positions ---------------------------------------------------------------------------

TEST_F(AIMeasuresTest, APlaceThatIsNotFreeIsNudgedInTheFixedOrder) {
  // Points without ground below them are not free, nor are points where a
  // thin force field stands across the unit (0.45 from the field's middle
  // it fits). Each case stands at its own place, with its own holes.
  struct TCase {
    TVector3 offset;
    std::vector<std::pair<int32_t, int32_t>> holes;
    const char* field;
    TVector3 moved;
  };
  const std::vector<TCase> cases = {
      {TVector3(0.1f, 0.1f, 0), {}, nullptr, TVector3(0, 0, 0)},
      // x + 0.5 before y + 0.5, x - 0.5 and y + 0.5 before y - 0.5
      {TVector3(0.1f, 0.1f, 0), {{0, 0}}, nullptr, TVector3(0.5f, 0, 0)},
      // x - 0.5 before y + 0.5
      {TVector3(0.6f, 0.1f, 0), {{1, 0}}, nullptr, TVector3(-0.5f, 0, 0)},
      {TVector3(0.1f, 0.1f, 0), {{0, 0}, {1, 0}}, nullptr, TVector3(0, 0.5f, 0)},
      {TVector3(0.1f, 0.6f, 0), {{0, 1}, {1, 1}}, nullptr, TVector3(0, -0.5f, 0)},
      {TVector3(0.1f, 0.1f, 0), {{0, 0}, {1, 0}, {0, 1}}, nullptr, TVector3(0, 0, 0)},
      // x + 0.5 before x - 0.5: a field along y leaves both free
      {TVector3(0, 0, 0), {}, "field_001", TVector3(0.5f, 0, 0)},
      // y + 0.5 before y - 0.5: a field along x leaves both free
      {TVector3(0, 0, 0), {}, "field_000", TVector3(0, 0.5f, 0)},
  };
  const auto corner = [](std::size_t i) { return 4 + 4 * static_cast<int32_t>(i); };
  std::vector<std::pair<int32_t, int32_t>> holes;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (const auto& [x, y] : cases[i].holes) holes.emplace_back(corner(i) + x, 4 + y);
  }
  Floor(corner(cases.size()), 8, holes);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].field != nullptr) Tile(cases[i].field, static_cast<float>(corner(i)), 4.0f);
  }
  Combatant* unit = Unit("Grunt", 1, TVector3(1, 1, 0));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TVector3 start(static_cast<float>(corner(i)) + cases[i].offset.x, 4.0f + cases[i].offset.y, 0.0f);
    TVector3 point = start;
    ai_->NudgeToFreePlace(point, *unit, Battle());
    EXPECT_FLOAT_EQ(point.x, start.x + cases[i].moved.x) << i;
    EXPECT_FLOAT_EQ(point.y, start.y + cases[i].moved.y) << i;
  }
}

TEST_F(AIMeasuresTest, AFiringPositionScoresNearnessRangeSafetyAndADraw) {
  Floor(24, 12);
  Combatant* unit = Unit("Grunt", 1, TVector3(4, 4, 0));
  Combatant* enemy = Unit("Grunt", 0, TVector3(13, 4, 0));
  See(*enemy);
  const TSightingRecord& record = *ai_->GetSightingMemory().FindByObjectId(enemy->GetId());
  random_->floats = {4.0f};
  // 2 away, 7 from the enemy (range 12, preferred 3), under the enemy's fire
  // (22 x 0.25 = 5.5, doubled 11):
  // (45 - 4) + (20 - 2 x |7 - 3|) + 4 + (25 - 11).
  const float score = ai_->ScoreFiringPosition(TVector3(6, 4, 0), *unit, record, Battle());
  EXPECT_NEAR(score, 41.0f + 12.0f + 4.0f + 14.0f, 1e-3f);
  EXPECT_EQ(random_->asked, (std::vector<float>{10.0f}));
  // Beyond the weapon's range, and where another unit is heading to attack,
  // nothing is drawn and the score is 0.
  EXPECT_FLOAT_EQ(ai_->ScoreFiringPosition(TVector3(0.5f, 4, 0), *unit, record, Battle()), 0.0f);
  Combatant* friendUnit = Unit("Grunt", 1, TVector3(6, 10, 0));
  ai_->Records().push_back(std::make_unique<TAIUnitRecord>(friendUnit->GetId(), "friend"));
  ai_->Records().back()->SetState(kAIAttack);
  ai_->Records().back()->SetPoint(TVector3(6, 4, 0));
  EXPECT_FLOAT_EQ(ai_->ScoreFiringPosition(TVector3(6, 4, 0), *unit, record, Battle()), 0.0f);
  EXPECT_EQ(random_->asked.size(), 1u);
}

TEST_F(AIMeasuresTest, APsykerScoresAPositionWithoutALineOfFire) {
  Floor(24, 12);
  for (float y = 0.0f; y < 12.0f; y += 1.0f) Tile("Wall", 10, y);
  Combatant* grunt = Unit("Grunt", 1, TVector3(4, 4, 0));
  Combatant* psyker = Unit("Psyker", 1, TVector3(4, 6, 0));
  Combatant* enemy = Unit("Grunt", 0, TVector3(14, 4, 0));
  See(*enemy);
  const TSightingRecord& record = *ai_->GetSightingMemory().FindByObjectId(enemy->GetId());
  random_->floats = {0.0f};
  EXPECT_FLOAT_EQ(ai_->ScoreFiringPosition(TVector3(6, 4, 0), *grunt, record, Battle()), 0.0f);
  EXPECT_TRUE(random_->asked.empty());
  // Behind the wall no threat reaches it: 2.83 away, 8 from the enemy
  // (preferred 15): (45 - 5.66) + (20 - 14) + 0 + 25.
  const float score = ai_->ScoreFiringPosition(TVector3(6, 4, 0), *psyker, record, Battle());
  EXPECT_NEAR(score, 45.0f - 2.0f * std::sqrt(8.0f) + 6.0f + 25.0f, 1e-3f);
}

TEST_F(AIMeasuresTest, AUnitWithoutAWeaponHasNoRangeToKeepWithin) {
  Floor(24, 8);
  Combatant* unarmed = Unarmed("Grunt", 1, TVector3(4, 4, 0));
  Combatant* armed = Unit("Grunt", 1, TVector3(4, 6, 0));
  Remember(4242, TVector3(22, 4, 0), 9.0f);
  const TSightingRecord& record = *ai_->GetSightingMemory().FindByObjectId(4242);
  // 18 away: beyond the armed grunt's 12; the unarmed one scores
  // 45 + max(0, 20 - 2 x 15) + 0 + 25.
  EXPECT_FLOAT_EQ(ai_->ScoreFiringPosition(TVector3(4, 4, 0), *armed, record, Battle()), 0.0f);
  EXPECT_NEAR(ai_->ScoreFiringPosition(TVector3(4, 4, 0), *unarmed, record, Battle()), 70.0f, 1e-3f);
  // It neither threatens nor supports, and its blasts catch nobody.
  EXPECT_FLOAT_EQ(ai_->Support(TVector3(4, 4, 0), Battle()), UnitWeaponDamage(*armed) * 0.25f);
  EXPECT_FLOAT_EQ(ai_->ScoreHit(*unarmed, armed->GetId(), Battle()), -1.0f);
}

class AIFiringPositionTest : public AIBattleTest {
 protected:
  // A unit at (10, 4), a remembered enemy at (10, 12) and nodes at the unit
  // and at two points placed alike on either side.
  void SetUp() override {
    AIBattleTest::SetUp();
    Floor(20, 20);
    unit_ = Unit("Grunt", 1, TVector3(10, 4, 0));
    Remember(4242, TVector3(10, 12, 0), 9.0f);
    record_ = ai_->GetSightingMemory().FindByObjectId(4242);
    TNodeGraph& graph = ai_->GetNodeGraph();
    graph.AddNode(TVector3(10, 4, 0));
    graph.AddNode(TVector3(8, 8, 0));
    graph.AddNode(TVector3(12, 8, 0));
    graph.Connect(0, 1);
    graph.Connect(0, 2);
    for (int32_t n = 0; n < 3; ++n) {
      for (int32_t c = 0; c < graph.Node(n)->ConnectionCount(); ++c) graph.ComputeConnectionCosts(n, c, World());
    }
  }
  void Points(const std::vector<TVector3>& points) {
    ai_->FiringPoints().clear();
    for (const TVector3& p : points) ai_->FiringPoints().push_back(std::make_unique<TVector3>(p));
  }

  Combatant* unit_ = nullptr;
  const TSightingRecord* record_ = nullptr;
};

TEST_F(AIFiringPositionTest, TiesKeepTheEarlierCandidate) {
  // Both candidates score (45 - 2 x 4.47) + (20 - 2 x |4.47 - 3|) + 5 + 25;
  // the unit's own place (45 + (20 - 10) + 0 + 25) scores less.
  for (const auto& [order, expected] : std::vector<std::pair<std::vector<TVector3>, TVector3>>{
           {{TVector3(8, 8, 0), TVector3(12, 8, 0)}, TVector3(8, 8, 0)},
           {{TVector3(12, 8, 0), TVector3(8, 8, 0)}, TVector3(12, 8, 0)},
       }) {
    Points(order);
    random_->floats = {5.0f, 5.0f, 0.0f};
    random_->next = 0;
    TVector3 point;
    EXPECT_TRUE(ai_->FindFiringPosition(*unit_, *record_, point, Battle()));
    EXPECT_EQ(point, expected);
  }
}

TEST_F(AIFiringPositionTest, CandidatesWithoutANodePathAreSkippedAndTheUnitsPlaceMayWin) {
  // The first candidate lies beyond every node's reach.
  Points({TVector3(10, 19, 0), TVector3(12, 8, 0)});
  random_->floats = {0.0f, 9.0f, 0.0f};
  TVector3 point;
  EXPECT_TRUE(ai_->FindFiringPosition(*unit_, *record_, point, Battle()));
  EXPECT_EQ(point, TVector3(12, 8, 0));
  // With a better draw the unit's own place wins outright.
  random_->floats = {0.0f, 0.0f, 9.9f};
  random_->next = 0;
  EXPECT_TRUE(ai_->FindFiringPosition(*unit_, *record_, point, Battle()));
  EXPECT_EQ(point, TVector3(10, 4, 0));
  // No candidate and a place that scores nothing (out of range): not found.
  Points({});
  TSightingRecord far = *record_;
  far.lastPosition = TVector3(10, 19.5f, 0);
  far.objectId = 4243;
  Combatant* corner = Unit("Grunt", 1, TVector3(2, 2, 0));
  EXPECT_FALSE(ai_->FindFiringPosition(*corner, far, point, Battle()));
  EXPECT_EQ(point, TVector3(2, 2, 0));
}

TEST_F(AIFiringPositionTest, ARefugeIsWornDownByThreatenedStepsAndRaisedBySupport) {
  Combatant* friendUnit = Unit("Grunt", 1, TVector3(12, 8, 0));
  random_->floats = {7.0f};
  // No threat anywhere: 30 + min(2 x support, 25) + 25 + 7. Both units
  // support the refuge (22 x 0.25 each).
  TVector3 point(12.3f, 8.2f, 0);
  const int32_t start = ai_->GetNodeGraph().NodeIndexForUnitType(unit_->Position(), "Grunt", World());
  ASSERT_EQ(start, 0);
  EXPECT_NEAR(ai_->ScoreRefuge(point, *unit_, start, Battle()), 30.0f + 22.0f + 25.0f + 7.0f, 1e-3f);
  EXPECT_EQ(point, TVector3(12, 8, 0));
  // An enemy in sight of the way and the refuge: one threatened step.
  See(*Unit("Grunt", 0, TVector3(16, 14, 0)));
  random_->floats = {7.0f};
  random_->next = 0;
  point = TVector3(12, 8, 0);
  EXPECT_NEAR(ai_->ScoreRefuge(point, *unit_, start, Battle()), 24.0f + 22.0f + (25.0f - 11.0f) + 7.0f, 1e-3f);
  // No node near the point: 0 and no draw.
  random_->asked.clear();
  point = TVector3(19, 19, 0);
  EXPECT_FLOAT_EQ(ai_->ScoreRefuge(point, *unit_, start, Battle()), 0.0f);
  EXPECT_TRUE(random_->asked.empty());
  // The retreat point is the best refuge, by its node's position.
  random_->floats = {1.0f};
  random_->next = 0;
  TVector3 retreat;
  ai_->FindRetreatPoint(retreat, *unit_, Battle());
  EXPECT_EQ(retreat, friendUnit->Position());
}

}  // namespace
