/*
 * Sets off explosions in a world of the shipped rules and checks which objects are hit, how hard
 * and when. Targets are placed before the blast, because Spread works on the world as it stands
 * and records hits, each with a target id, an amount and a time. The amount falls off in a
 * straight line, damage x (radius - distance) / radius, after walls or shields in the way have
 * taken their share of the damage. The later tests follow recorded hits onward: CollectDamage
 * turns the due ones into damage events, and DropDueHits discards them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_data.h"
#include "sim/corpse.h"
#include "sim/damage_event.h"
#include "sim/event.h"
#include "sim/explosion.h"
#include "sim/shield.h"
#include "sim/world.h"
#include "support/shipped_world.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/weapon.h"

namespace {

// Start time handed to the explosions. Hit times are absolute, so expectations add their offset to
// this value, and a start other than zero exposes a time that leaves it out.
constexpr float kBlastTime = 4.0f;

// A world of the shipped rules on an empty map (no ground tiles), in a folder
// of its own, with helpers that place objects as a step hands them over.
class BlastTest : public test_world::ShippedWorldTest {
 protected:
  void SetUp() override {
    ShippedWorldTest::SetUp();
  }
  void TearDown() override {
    ShippedWorldTest::TearDown();
  }

  Combatant* PlaceUnit(const TVector3& position, int32_t owner = 0) {
    return test_world::PlaceUnit(*world_, "Grunt", owner, position);
  }

  TGameObject* PlaceTile(const std::string& typeName, const TVector3& position) {
    const TTerrainType* type = world_->GetGameData().FindTerrainType(typeName);
    EXPECT_NE(type, nullptr) << typeName;
    return Place(std::make_unique<TTerrainObject>(*type, position, 0.0f));
  }

  Shield* PlaceShield(Combatant& owner) {
    // Place takes over the new object and returns it as its base type. The cast back holds because
    // the object was created as a Shield in this same expression.
    return static_cast<Shield*>(Place(std::make_unique<Shield>(owner.Position(), 0.0f, owner)));
  }

  // A freshly placed explosion, spread over the world.
  Explosion* Blast(const TVector3& centre, float damage, float radius, bool warp = false) {
    auto* explosion = static_cast<Explosion*>(
        Place(std::make_unique<Explosion>(centre, damage, radius, kBlastTime, warp)));
    // Spreading here, without waiting for a world update, makes the hits readable at once.
    // Targets, walls and shields must therefore be in the world before Blast is called.
    explosion->Spread(*world_);
    return explosion;
  }

};

struct DistanceCase {
  const char* name;
  float distance;
  bool warp;
  // When false, the test stops after checking that no hit exists, so amount and time go unread.
  bool hit;
  float amount;  // of damage 20 and radius 4
  float time;    // after the start
};

class BlastDistanceTest : public BlastTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(BlastDistanceTest, SizesAndTimesTheHitByTheDistance) {
  const DistanceCase& c = GetParam();
  const TVector3 centre(10.0f, 10.0f, 0.0f);
  const Combatant* unit = PlaceUnit(TVector3(centre.x + c.distance, centre.y, 0.0f));
  const Explosion* explosion = Blast(centre, 20.0f, 4.0f, c.warp);

  const TExplosionHit* hit = explosion->FindHit(unit->GetId());
  // A fatal assertion, since the lines below dereference the hit whenever one is expected.
  ASSERT_EQ(hit != nullptr, c.hit);
  EXPECT_EQ(explosion->GetHits().size(), c.hit ? 1u : 0u);
  if (!c.hit) return;
  EXPECT_NEAR(hit->amount, c.amount, 1e-4f);
  EXPECT_NEAR(hit->time, kBlastTime + c.time, 1e-4f);
}

// The delay grows by 0.1 per unit of distance and is never below 0.05: Half gives 2.0 x 0.1 = 0.2,
// while Near would give 0.03 and is raised to 0.05. With warp the delay counts from the rim
// inwards, (4 - distance) x 0.1, so the centre is hit last at 0.4 and the edge first at 0.05. Warp
// leaves the amounts alone. Near's amount is 20 x 3.7 / 4 = 18.5. A unit exactly on the edge still
// gets a hit, of amount 0.
INSTANTIATE_TEST_SUITE_P(
    Distances, BlastDistanceTest,
    ::testing::Values(DistanceCase{"Centre", 0.0f, false, true, 20.0f, 0.05f},
                      DistanceCase{"Near", 0.3f, false, true, 18.5f, 0.05f},
                      DistanceCase{"Half", 2.0f, false, true, 10.0f, 0.2f},
                      DistanceCase{"Edge", 4.0f, false, true, 0.0f, 0.4f},
                      DistanceCase{"Beyond", 4.5f, false, false, 0.0f, 0.0f},
                      DistanceCase{"WarpCentre", 0.0f, true, true, 20.0f, 0.4f},
                      DistanceCase{"WarpHalf", 2.0f, true, true, 10.0f, 0.2f},
                      DistanceCase{"WarpEdge", 4.0f, true, true, 0.0f, 0.05f}),
    [](const ::testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

TEST_F(BlastTest, HitsEachObjectOnceWithTheLargestAmountOfItsRays) {
  const TVector3 centre(10.0f, 10.0f, 0.0f);
  const Combatant* a = PlaceUnit(TVector3(11.0f, 10.0f, 0.0f));
  const Combatant* b = PlaceUnit(TVector3(10.0f, 12.0f, 0.0f));
  // A wall in front of a weakens the rays through it; rays past it are full.
  PlaceTile("Wall", TVector3(11.0f, 11.0f, 0.0f));
  const Explosion* explosion = Blast(centre, 30.0f, 5.0f);

  // Counting by id shows that several rays meeting one object leave a single entry in the list.
  int aHits = 0;
  int bHits = 0;
  for (const TExplosionHit& hit : explosion->GetHits()) {
    aHits += hit.targetId == a->GetId() ? 1 : 0;
    bHits += hit.targetId == b->GetId() ? 1 : 0;
  }
  EXPECT_EQ(aHits, 1);
  EXPECT_EQ(bHits, 1);
  // Unit a is 1 away, so a full ray gives 4 x 30 / 5 = 24. A ray that had lost 10 to the wall
  // would give only 16, so the full one has to win whatever the order of the rays.
  EXPECT_NEAR(explosion->FindHit(a->GetId())->amount, 4.0f * 30.0f / 5.0f, 1e-3f);
  EXPECT_NEAR(explosion->FindHit(b->GetId())->amount, 3.0f * 30.0f / 5.0f, 1e-3f);
  // The delay follows the distance, not its share of the radius: 2 x 0.1 = 0.2 here too, although
  // the radius is 5 instead of 4.
  EXPECT_NEAR(explosion->FindHit(b->GetId())->time, kBlastTime + 0.2f, 1e-4f);
}

// Eight walls ring the centre; every ray towards the unit passes one.
struct RingCase {
  float damage;
  bool unitHit;
  float amount;
  bool wallsHit;
};

class BlastRingTest : public BlastTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(BlastRingTest, WallsTakeTheirStrengthOutOfTheRays) {
  const RingCase& c = GetParam();
  const TVector3 centre(10.0f, 10.0f, 0.1f);
  std::vector<TGameObject*> walls;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      // The centre cell is skipped, so the walls are stored as three for dx -1, two for dx 0 and
      // three for dx 1. The wall at (10, 11) thus has index 4, which the last check relies on.
      if (dx != 0 || dy != 0) walls.push_back(PlaceTile("Wall", TVector3(10.0f + dx, 10.0f + dy, 0.0f)));
    }
  }
  const Combatant* unit = PlaceUnit(TVector3(13.0f, 10.0f, 0.0f));
  const Explosion* explosion = Blast(centre, c.damage, 5.0f);

  const TExplosionHit* hit = explosion->FindHit(unit->GetId());
  ASSERT_EQ(hit != nullptr, c.unitHit);
  if (hit != nullptr) {
    EXPECT_NEAR(hit->amount, c.amount, 1e-3f);
  }
  // A wall takes a hit only when the hit can destroy it (strength 10).
  const TExplosionHit* wallHit = explosion->FindHit(walls[4]->GetId());  // the wall at (10, 11)
  EXPECT_EQ(wallHit != nullptr, c.wallsHit);
}

// The wall's strength comes off the damage before the falloff is applied. With 30, a remainder of
// 20 reaches the unit and gives about 1.998 / 5 x 20 = 7.99. With 10 or 8 nothing is left. The
// walls differ as well: at distance 1.005 a blast of 10 amounts to about 8, too little for
// strength 10, while one of 30 amounts to about 24.
INSTANTIATE_TEST_SUITE_P(Strengths, BlastRingTest,
                         ::testing::Values(RingCase{10.0f, false, 0.0f, false},  // the wall takes it all
                                           RingCase{8.0f, false, 0.0f, false},
                                           // (5 - d) / 5 x (30 - 10), d from the centre 0.1 above the unit
                                           RingCase{30.0f, true, (5.0f - 3.0016662f) / 5.0f * 20.0f, true}));

TEST_F(BlastTest, ACentreUnderAShieldSparesWhatLiesOutsideIt) {
  Combatant* owner = PlaceUnit(TVector3(10.0f, 10.0f, 0.0f), 1);
  const Shield* shield = PlaceShield(*owner);
  const Combatant* inside = PlaceUnit(TVector3(11.5f, 10.0f, 0.0f));
  // Only 3.5 from the blast and so within its radius of 6. Without the shield it would take 20 x
  // 2.5 / 6, about 8.3, so the missing hit is the shield's doing.
  const Combatant* outside = PlaceUnit(TVector3(14.0f, 10.0f, 0.0f));
  const Explosion* explosion = Blast(TVector3(10.5f, 10.0f, 0.0f), 20.0f, 6.0f);

  EXPECT_NE(explosion->FindHit(owner->GetId()), nullptr);
  EXPECT_NE(explosion->FindHit(inside->GetId()), nullptr);
  EXPECT_EQ(explosion->FindHit(outside->GetId()), nullptr);
  // The shield it went off under is passed over, not struck.
  EXPECT_EQ(explosion->FindHit(shield->GetId()), nullptr);
}

TEST_F(BlastTest, AShieldFromOutsideIsStruckAtOnceAndAbsorbsTheOwnersRounds) {
  Combatant* owner = PlaceUnit(TVector3(20.0f, 10.0f, 0.0f), 1);
  owner->GetWeapon()->SetAmmunition(40.0f);
  const Shield* shield = PlaceShield(*owner);
  // The owner is 8 away and within the radius of 9, so distance alone does not spare it.
  const Explosion* explosion = Blast(TVector3(12.0f, 10.0f, 0.0f), 30.0f, 9.0f);

  const TExplosionHit* shieldHit = explosion->FindHit(shield->GetId());
  ASSERT_NE(shieldHit, nullptr);
  // The shield is struck at the minimum delay of 0.05, whereas the distance rule would give the
  // owner behind it 0.8.
  EXPECT_NEAR(shieldHit->time, kBlastTime + 0.05f, 1e-5f);
  // The shield's 40 rounds swallow the blast of 30 before it reaches the owner.
  EXPECT_EQ(explosion->FindHit(owner->GetId()), nullptr);
}

TEST_F(BlastTest, ACorpseIsHitOnlyWhenItsRayMeetsSomethingBeyondIt) {
  const TUnitType& grunt = *world_->GetGameData().FindUnitType("Grunt");
  const TGameObject* lone = Place(std::make_unique<Corpse>(TVector3(10.0f, 13.0f, 0.0f), grunt, 0, 1.0f, 0));
  const TGameObject* backed = Place(std::make_unique<Corpse>(TVector3(12.0f, 10.0f, 0.0f), grunt, 0, 1.0f, 0));
  // Aim points lie just above the positions: the wall beyond stands in the line.
  TVector3 aim;
  backed->GetAimPoint(aim);
  // Raising the centre to the corpse's aim height keeps the ray level, so it goes on through the
  // corpse into the wall behind. The lone corpse is also within the radius but has nothing behind
  // it.
  const TVector3 centre(10.0f, 10.0f, aim.z);
  PlaceTile("Wall", TVector3(13.0f, 10.0f, 0.0f));
  const Explosion* explosion = Blast(centre, 20.0f, 5.0f);

  EXPECT_EQ(explosion->FindHit(lone->GetId()), nullptr);
  const TExplosionHit* hit = explosion->FindHit(backed->GetId());
  ASSERT_NE(hit, nullptr);
  // Measured to the position, not the aim point, so the raised centre makes it slightly more than
  // 2. Computing it keeps the expected amount exact.
  const float distance = centre.DistanceTo(backed->Position());
  EXPECT_NEAR(hit->amount, (5.0f - distance) * 20.0f / 5.0f, 1e-3f);
}

TEST_F(BlastTest, WhatStandsBeforeACorpseTakesItsStrengthOutOfTheBlast) {
  const TUnitType& grunt = *world_->GetGameData().FindUnitType("Grunt");
  const TGameObject* corpse = Place(std::make_unique<Corpse>(TVector3(12.0f, 10.0f, 0.0f), grunt, 0, 1.0f, 0));
  TVector3 aim;
  corpse->GetAimPoint(aim);
  const TVector3 centre(10.0f, 10.0f, aim.z);
  const TGameObject* front = PlaceTile("Wall", TVector3(11.0f, 10.0f, 0.0f));
  PlaceTile("Wall", TVector3(13.0f, 10.0f, 0.0f));
  // Read from the placed wall, so the expected amounts follow the shipped rules. The assertion
  // below makes sure that there is something to absorb.
  const float absorbed = front->GetStrength();
  ASSERT_GT(absorbed, 0.0f);
  const float distance = centre.DistanceTo(corpse->Position());

  const Explosion* weakened = Blast(centre, 30.0f, 5.0f);
  const TExplosionHit* hit = weakened->FindHit(corpse->GetId());
  ASSERT_NE(hit, nullptr);
  EXPECT_NEAR(hit->amount, (5.0f - distance) * (30.0f - absorbed) / 5.0f, 1e-3f);

  // A blast no stronger than the wall's absorption never reaches the corpse.
  const Explosion* spent = Blast(centre, absorbed, 5.0f);
  EXPECT_EQ(spent->FindHit(corpse->GetId()), nullptr);
}

TEST_F(BlastTest, ABlastWithoutReachSchedulesNothing) {
  PlaceUnit(TVector3(10.0f, 10.0f, 0.0f));
  // The radius divides in the falloff, and at the centre a radius of 0 would give 0 / 0. Such a
  // blast still counts as spread, even with a unit standing right on it.
  for (const float radius : {0.0f, -2.0f}) {
    const Explosion* explosion = Blast(TVector3(10.0f, 10.0f, 0.0f), 20.0f, radius);
    EXPECT_TRUE(explosion->HasSpread());
    EXPECT_TRUE(explosion->GetHits().empty()) << radius;
  }
}

TEST_F(BlastTest, SpreadsOnceOnTheFirstWorldUpdate) {
  const Combatant* unit = PlaceUnit(TVector3(10.0f, 10.0f, 0.0f));
  // Placed directly instead of through Blast, so that the world update is what triggers the
  // spread.
  auto* explosion = static_cast<Explosion*>(
      Place(std::make_unique<Explosion>(TVector3(10.0f, 10.0f, 0.0f), 20.0f, 2.0f, kBlastTime, false)));
  EXPECT_TRUE(explosion->GetHits().empty());

  world_->Update(kBlastTime);
  EXPECT_TRUE(explosion->HasSpread());
  ASSERT_NE(explosion->FindHit(unit->GetId()), nullptr);

  std::vector<std::unique_ptr<TEvent>> events;
  // Empties the hit list, since the unit's hit fell due at 0.05. The events are held but not
  // applied, so the unit still stands there and a second spread would add its hit again.
  world_->GetExplosions().CollectDamage(kBlastTime + 1.0f, *world_, events);
  world_->Update(kBlastTime + 1.0f);
  EXPECT_TRUE(explosion->GetHits().empty());
}

TEST_F(BlastTest, ARestoredSpreadExplosionDoesNotSpreadAgain) {
  PlaceUnit(TVector3(10.0f, 10.0f, 0.0f));
  Explosion original(TVector3(10.0f, 10.0f, 0.0f), 20.0f, 2.0f, kBlastTime, false);
  // The flag has to survive the record. If it were lost, the update below would spread the
  // restored explosion and hit the unit at its centre.
  original.SetSpread(true);
  const auto record = original.MakeRecord();
  auto* restored = static_cast<Explosion*>(Place(record->Spawn(world_->GetGameData(), world_->GetExplosions())));
  world_->Update(kBlastTime);
  EXPECT_TRUE(restored->GetHits().empty());
}

// --- due hits ---------------------------------------------------------------

class DueHitsTest : public BlastTest {
 protected:
  void SetUp() override {
    BlastTest::SetUp();
    first_ = PlaceUnit(TVector3(5.0f, 5.0f, 0.0f));
    second_ = PlaceUnit(TVector3(6.0f, 5.0f, 0.0f));
    explosion_ = static_cast<Explosion*>(
        Place(std::make_unique<Explosion>(TVector3(5.0f, 5.0f, 0.0f), 20.0f, 2.0f, kBlastTime, false)));
    // Marked as spread so that the explosion holds only the three hits added by hand, whose
    // amounts and times the tests know exactly.
    explosion_->SetSpread(true);
    explosion_->AddHit({first_->GetId(), 7.0f, kBlastTime + 0.05f});
    explosion_->AddHit({second_->GetId(), 3.0f, kBlastTime + 0.3f});
    explosion_->AddHit({9999, 5.0f, kBlastTime + 0.05f});  // nothing has this id
  }

  Combatant* first_ = nullptr;
  Combatant* second_ = nullptr;
  Explosion* explosion_ = nullptr;
};

TEST_F(DueHitsTest, CollectDamageTurnsDueHitsIntoDamageEventsAtTheirOwnTimes) {
  std::vector<std::unique_ptr<TEvent>> events;
  // Within the tolerance of the tick time counts as due.
  explosion_->CollectDamage(kBlastTime + 0.04995f, *world_, events);

  ASSERT_EQ(events.size(), 1u);
  const auto* damage = dynamic_cast<const TDamageEvent*>(events[0].get());
  ASSERT_NE(damage, nullptr);
  EXPECT_EQ(damage->GetTargetId(), first_->GetId());
  EXPECT_FLOAT_EQ(damage->GetAmount(), 7.0f);
  EXPECT_FLOAT_EQ(damage->GetTime(), kBlastTime + 0.05f);
  // The due hits are gone, the hit on the missing target without an event.
  ASSERT_EQ(explosion_->GetHits().size(), 1u);
  EXPECT_EQ(explosion_->GetHits()[0].targetId, second_->GetId());
}

TEST_F(DueHitsTest, AHitOnADestroyedTargetIsDroppedWithoutAnEvent) {
  first_->TakeDamage(1.0e6f);
  ASSERT_TRUE(first_->IsDestroyed());
  std::vector<std::unique_ptr<TEvent>> events;
  // By now the three hits are all due, but only the second unit's becomes an event. The destroyed
  // and the missing target lose theirs, which leaves the list empty.
  world_->GetExplosions().CollectDamage(kBlastTime + 1.0f, *world_, events);

  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(static_cast<const TDamageEvent&>(*events[0]).GetTargetId(), second_->GetId());
  EXPECT_TRUE(explosion_->GetHits().empty());
}

TEST_F(DueHitsTest, DropDueHitsForgetsDueHitsWithoutEvents) {
  // A hit due exactly at the given time is dropped too. The first unit's hit and the one without a
  // target go, and the hit at 0.3 remains.
  world_->GetExplosions().DropDueHits(kBlastTime + 0.05f);
  ASSERT_EQ(explosion_->GetHits().size(), 1u);
  EXPECT_EQ(explosion_->GetHits()[0].targetId, second_->GetId());
  EXPECT_EQ(explosion_->FindHit(first_->GetId()), nullptr);
}

}  // namespace
