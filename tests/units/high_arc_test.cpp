// Which arc a unit lobs its shot on: the high one only when the low one is
// blocked and the high one is not, and never for a weapon that is not lobbed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "units/sight_test_world.h"

namespace {

class HighArcTest : public sight_test::SightWorldTest {};

TEST_F(HighArcTest, OnlyALobbedShotBlockedLowButClearHighTakesTheHighArc) {
  struct TCase {
    const char* shooter;
    bool wall;
    float targetX;
    bool high;
  };
  // The shooter stands at x = 2, the wall (2 high) at x = 5.5.
  const TCase cases[] = {
      {"Grenadier", true, 10.0f, true},   // the wall blocks the low arc only
      {"Grenadier", false, 10.0f, false}, // nothing in the way
      {"Grenadier", true, 6.0f, false},   // short of the wall both ways
      {"Grunt", true, 10.0f, false},      // a bullet has no arc
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.shooter) + (c.wall ? " wall " : " open ") + std::to_string(c.targetX));
    sight_.reset();
    world_ = std::make_unique<TWorld>();
    sight_ = std::make_unique<TSightResolver>(*world_, nullptr);
    if (c.wall) PlaceTile("Wall", 5.5f, 5.5f);
    Combatant* shooter = PlaceUnit(2.0f, 5.5f, 0, c.shooter);
    const TVector3 target(c.targetX, 5.5f, 0.0f);
    EXPECT_EQ(sight_->TakesHighArc(*shooter, shooter->Position(), target), c.high);
  }
}

}  // namespace
