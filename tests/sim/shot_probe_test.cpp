// A shot flown ahead of time against the same shot played by a real turn:
// the probe must meet what the turn's shot meets, at the same moments, and
// end where it goes off, whatever the turn clock's step.
#include "sim/shot_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/turn_simulator.h"
#include "support/simulated_shot.h"
#include "units/sight_test_world.h"
#include "world/weapon.h"

namespace {

enum class EMet { kGround, kWall, kCrate, kField, kUnit };

struct TPlacement {
  EMet what;
  float x;
  float y;
};

struct TShotCase {
  const char* name;
  const char* shooter;
  TVector3 from;
  TVector3 aim;
  bool highArc;
  std::vector<TPlacement> scene;
  // What the shot meets first and where along x that lies.
  EMet first;
  float firstAfterX;
  float firstBeforeX;
  // What it goes off at, when that is an object.
  bool endsAtUnit;
};

class ShotProbeTest : public sight_test::SightWorldTest {
 protected:
  // An empty world again: the turn's shot leaves its damage behind.
  void FreshWorld() {
    sight_.reset();
    walls_.clear();
    fields_.clear();
    units_.clear();
    world_ = std::make_unique<TWorld>();
    sight_ = std::make_unique<TSightResolver>(*world_, nullptr);
  }
  void Build(const std::vector<TPlacement>& scene) {
    for (const TPlacement& p : scene) {
      switch (p.what) {
        case EMet::kWall: walls_.push_back(PlaceTile("Wall", p.x, p.y)); break;
        case EMet::kCrate: walls_.push_back(PlaceTile("Crate", p.x, p.y)); break;
        case EMet::kField: fields_.push_back(PlaceTile("field_001", p.x, p.y)); break;
        case EMet::kUnit: units_.push_back(PlaceUnit(p.x, p.y, 1)); break;
        case EMet::kGround: break;
      }
    }
  }
  bool Is(EMet what, const TGameObject* object) const {
    auto in = [object](const auto& list) {
      for (const TGameObject* o : list) {
        if (o == object) return true;
      }
      return false;
    };
    switch (what) {
      case EMet::kGround: {
        const auto* tile = dynamic_cast<const TTerrainObject*>(object);
        return object == nullptr || (tile != nullptr && tile->IsGround());
      }
      case EMet::kWall:
      case EMet::kCrate: return in(walls_);
      case EMet::kField: return in(fields_);
      case EMet::kUnit: return in(units_);
    }
    return false;
  }

  std::vector<TGameObject*> walls_;
  std::vector<TGameObject*> fields_;
  std::vector<TGameObject*> units_;
};

const std::vector<TShotCase>& Cases() {
  static const std::vector<TShotCase> cases = {
      {"a grenade lobbed over a crate comes down beyond it", "Grenadier", TVector3(2.0f, 5.5f, 0.0f),
       TVector3(9.0f, 5.5f, 0.0f), false, {{EMet::kCrate, 5.5f, 5.5f}}, EMet::kGround, 6.0f, 10.0f, false},
      {"a grenade lobbed high falls short against a wall", "Grenadier", TVector3(2.0f, 5.5f, 0.0f),
       TVector3(10.0f, 5.5f, 0.0f), true, {{EMet::kWall, 5.5f, 5.5f}}, EMet::kWall, 4.5f, 5.1f, false},
      {"a grenade lobbed short comes down before the wall", "Grenadier", TVector3(2.0f, 5.5f, 0.0f),
       TVector3(4.0f, 5.5f, 0.0f), false, {{EMet::kWall, 5.5f, 5.5f}}, EMet::kGround, 2.5f, 5.0f, false},
      {"a grenade lobbed low and far meets the wall", "Grenadier", TVector3(2.0f, 5.5f, 0.0f),
       TVector3(10.0f, 5.5f, 0.0f), false, {{EMet::kWall, 5.5f, 5.5f}}, EMet::kWall, 4.5f, 5.1f, false},
      {"a bullet stops at the first unit on its line", "Grunt", TVector3(2.0f, 5.5f, 0.0f),
       TVector3(9.0f, 5.5f, 0.75f), false, {{EMet::kUnit, 6.0f, 5.5f}, {EMet::kUnit, 8.0f, 5.5f}}, EMet::kUnit,
       5.5f, 6.0f, true},
      {"a bullet glances off a force field into a unit", "Grunt", TVector3(2.0f, 3.5f, 0.0f),
       TVector3(6.0f, 5.5f, 1.1f), false, {{EMet::kField, 6.0f, 5.5f}, {EMet::kUnit, 2.5f, 7.2f}}, EMet::kField,
       5.5f, 6.0f, true},
  };
  return cases;
}

TEST_F(ShotProbeTest, TheProbeMeetsWhatTheTurnsShotMeetsAndEndsWhereItGoesOff) {
  const float ticks[] = {TTurnSimulator::kClientStep, TTurnSimulator::kServerStep};
  for (const TShotCase& c : Cases()) {
    for (float tick : ticks) {
      SCOPED_TRACE(std::string(c.name) + " in ticks of " + std::to_string(tick));
      FreshWorld();
      Build(c.scene);
      Combatant* shooter = PlaceUnit(c.from.x, c.from.y, 0, c.shooter);
      ASSERT_NE(shooter, nullptr);
      const TWeapon& weapon = *shooter->GetWeapon();
      TVector3 direction;
      weapon.Aim(direction, c.from, c.aim, shooter->GetRadius(), c.highArc);
      direction.Normalise();
      const TVector3 start = weapon.LaunchPoint(c.from, direction, shooter->GetRadius());

      const TShotProbe probe(*world_, weapon.GetType(), start, direction, nullptr, 0.0f, tick);
      const shot_oracle::TSimulatedShot turn = shot_oracle::Simulate(*world_, weapon.GetType(), start, direction, tick);

      // The answer stated for the scene.
      const TShotProbe::TContact* first = probe.FirstContact();
      ASSERT_NE(first, nullptr);
      EXPECT_TRUE(Is(c.first, first->object));
      EXPECT_GT(first->at.x, c.firstAfterX);
      EXPECT_LT(first->at.x, c.firstBeforeX);
      EXPECT_TRUE(probe.WentOff());
      if (c.endsAtUnit) {
        EXPECT_TRUE(Is(EMet::kUnit, probe.GetFinalObject()));
        ASSERT_FALSE(turn.struckIds.empty());
        ASSERT_NE(probe.GetFinalObject(), nullptr);
        EXPECT_EQ(turn.struckIds.back(), probe.GetFinalObject()->GetId());
      }
      // And the turn's shot, step for step.
      ASSERT_EQ(probe.GetContacts().size(), turn.bounces.size());
      for (std::size_t i = 0; i < turn.bounces.size(); ++i) {
        EXPECT_EQ(probe.GetContacts()[i].time, turn.bounces[i].time) << i;
        EXPECT_EQ(probe.GetContacts()[i].surface, turn.bounces[i].surface) << i;
        if (turn.bounces[i].placed) {
          EXPECT_EQ(probe.GetContacts()[i].at.x, turn.bounces[i].at.x) << i;
          EXPECT_EQ(probe.GetContacts()[i].at.y, turn.bounces[i].at.y) << i;
          EXPECT_EQ(probe.GetContacts()[i].at.z, turn.bounces[i].at.z) << i;
        }
      }
      EXPECT_EQ(probe.WentOff(), turn.wentOff);
      EXPECT_EQ(probe.GetEnd().x, turn.end.x);
      EXPECT_EQ(probe.GetEnd().y, turn.end.y);
      EXPECT_EQ(probe.GetEnd().z, turn.end.z);
    }
  }
}

TEST_F(ShotProbeTest, AShotGlancingOffAForceFieldTurnsBackWhileOneStruckStops) {
  Build({{EMet::kField, 6.0f, 5.5f}});
  Combatant* shooter = PlaceUnit(2.0f, 3.5f, 0, "Grunt");
  const TWeapon& weapon = *shooter->GetWeapon();
  TVector3 direction;
  weapon.Aim(direction, shooter->Position(), TVector3(6.0f, 5.5f, 1.1f), shooter->GetRadius(), false);
  direction.Normalise();
  const TShotProbe probe(*world_, weapon.GetType(),
                         weapon.LaunchPoint(shooter->Position(), direction, shooter->GetRadius()), direction, shooter);
  ASSERT_GE(probe.GetContacts().size(), 1u);
  EXPECT_EQ(probe.GetContacts().front().surface, "forceField");
  ASSERT_GE(probe.GetStretches().size(), 2u);
  // Before the field the shot runs up x; after it, back down x and still up y.
  const TShotProbe::TStretch& before = probe.GetStretches()[0];
  const TShotProbe::TStretch& after = probe.GetStretches()[1];
  EXPECT_GT(before.End().x, before.Start().x);
  EXPECT_LT(after.End().x, after.Start().x);
  EXPECT_GT(after.End().y, after.Start().y);
  // Each stretch starts where the one before it met the field.
  EXPECT_LT(after.Start().DistanceTo(probe.GetContacts().front().at), 1e-4f);
}

TEST_F(ShotProbeTest, TheFirerIsNoObstacleToItsOwnPredictedShot) {
  // The unit stands where the shot would pass: it will have moved to its
  // firing point by then.
  Combatant* firer = PlaceUnit(4.0f, 5.5f, 0, "Grunt");
  const TWeapon& weapon = *firer->GetWeapon();
  const TVector3 direction(1.0f, 0.0f, 0.0f);
  const TVector3 start(2.0f, 5.5f, 0.6f);
  const TShotProbe passing(*world_, weapon.GetType(), start, direction, firer);
  const TShotProbe blocked(*world_, weapon.GetType(), start, direction, nullptr);
  ASSERT_NE(blocked.FirstContact(), nullptr);
  EXPECT_EQ(blocked.FirstContact()->object, firer);
  EXPECT_TRUE(passing.GetContacts().empty());
  // Nothing in the way: it flies its whole range and goes off at the end
  // of the tick in which the range ran out.
  EXPECT_TRUE(passing.WentOff());
  const float flown = passing.GetEnd().x - start.x;
  EXPECT_GE(flown, weapon.GetRange());
  EXPECT_LE(flown, weapon.GetRange() + weapon.GetSpeed() * TShotProbe::kServerTick + 1e-3f);
}

}  // namespace
