// The course of a previewed shot in a world of the shipped rules: where it
// stops, how it goes on through what it passes, and how it is drawn.
#include "screens/shot_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "sim/shot_probe.h"
#include "support/simulated_shot.h"
#include "units/sight_test_world.h"
#include "world/weapon.h"

namespace {

class ShotPreviewTest : public sight_test::SightWorldTest {
 protected:
  // Walls on the line y = 5.5 from x = first on, `spacing` apart.
  void PlaceWalls(float first, float spacing, int32_t count) {
    for (int32_t i = 0; i < count; ++i) PlaceTile("Wall", first + spacing * static_cast<float>(i), 5.5f);
  }
};

TEST_F(ShotPreviewTest, AStraightShotStopsAtTheFirstUnitInItsWay) {
  Combatant* shooter = PlaceUnit(2.0f, 5.5f, 0);
  Combatant* near = PlaceUnit(6.0f, 5.5f, 1);
  PlaceUnit(9.0f, 5.5f, 1);
  TVector3 aim(12.0f, 5.5f, 0.75f);
  const TShotPreview preview(*world_, *shooter, shooter->Position(), aim, 0.0f);
  ASSERT_EQ(preview.GetStretches().size(), 1u);
  EXPECT_EQ(preview.GetPieces().size(), 1u);
  EXPECT_EQ(preview.GetHit(), near);
  const TShotPreview::TSegment& stretch = preview.GetStretches().front();
  EXPECT_GT(stretch.second.x, 5.0f);
  EXPECT_LT(stretch.second.x, 6.1f);
}

TEST_F(ShotPreviewTest, AShotThatBouncesOnIsShownForTenStretchesAtMost) {
  // A grenade thrown into a row of walls close before it bounces between
  // the walls and the ground more often than is shown. The grenadier
  // throws where its walk ends, out of its own grenade's way (standing
  // there, it would be struck by the grenade coming back).
  Combatant* shooter = PlaceUnit(2.0f, 9.5f, 0, "Grenadier");
  PlaceWalls(3.5f, 1.0f, 14);
  const TShotPreview preview(*world_, *shooter, TVector3(2.0f, 5.5f, 0.0f), TVector3(6.0f, 5.5f, 0.75f), 0.0f);
  EXPECT_EQ(preview.GetStretches().size(), static_cast<std::size_t>(TShotPreview::kMaxStretches));
  // Each stretch starts where the last one met something.
  const auto& stretches = preview.GetStretches();
  for (std::size_t i = 1; i < stretches.size(); ++i) {
    EXPECT_LT(stretches[i].first.DistanceTo(stretches[i - 1].second), 0.001f) << i;
  }
}

enum class EScene { kWallAhead, kCrateAhead, kFieldAndUnit };

struct TCourseCase {
  const char* name;
  const char* shooter;
  TVector3 from;
  TVector3 aim;
  EScene scene;
  // Where along x the shot first comes down or meets something.
  float firstAfterX;
  float firstBeforeX;
  // Whether the shown course ends at the unit beside the force field.
  bool endsAtUnit;
};

TEST_F(ShotPreviewTest, TheCourseShownIsTheCourseTheTurnsShotTakes) {
  const TCourseCase cases[] = {
      {"a grenade lobbed over a crate", "Grenadier", TVector3(2.0f, 5.5f, 0.0f), TVector3(9.0f, 5.5f, 0.0f),
       EScene::kCrateAhead, 6.0f, 10.0f, false},
      {"a grenade lobbed short of a wall", "Grenadier", TVector3(2.0f, 5.5f, 0.0f), TVector3(4.0f, 5.5f, 0.0f),
       EScene::kWallAhead, 2.5f, 5.0f, false},
      {"a bullet at a force field", "Grunt", TVector3(2.0f, 3.5f, 0.0f), TVector3(6.0f, 5.5f, 1.1f),
       EScene::kFieldAndUnit, 5.5f, 6.0f, true},
  };
  for (const TCourseCase& c : cases) {
    SCOPED_TRACE(c.name);
    sight_.reset();
    world_ = std::make_unique<TWorld>();
    sight_ = std::make_unique<TSightResolver>(*world_, nullptr);
    Combatant* beside = nullptr;
    if (c.scene == EScene::kWallAhead) {
      PlaceTile("Wall", 5.5f, 5.5f);
    } else if (c.scene == EScene::kCrateAhead) {
      PlaceTile("Crate", 5.5f, 5.5f);
    } else {
      PlaceTile("field_001", 6.0f, 5.5f);
      beside = PlaceUnit(2.5f, 7.2f, 1);
    }
    Combatant* shooter = PlaceUnit(c.from.x, c.from.y, 0, c.shooter);
    const TShotPreview preview(*world_, *shooter, shooter->Position(), c.aim, 0.0f);

    // The turn's own shot: the unit's weapon fired at the point as the
    // turn fires it, without the scatter of its aim.
    const TWeapon& weapon = *shooter->GetWeapon();
    TSightResolver sight(*world_, nullptr);
    TVector3 direction;
    weapon.Aim(direction, c.from, c.aim, shooter->GetRadius(), sight.TakesHighArc(*shooter, c.from, c.aim));
    direction.Normalise();
    const shot_oracle::TSimulatedShot turn =
        shot_oracle::Simulate(*world_, weapon.GetType(), weapon.LaunchPoint(c.from, direction, shooter->GetRadius()),
                              direction, TShotProbe::kServerTick);

    const auto& stretches = preview.GetStretches();
    ASSERT_FALSE(stretches.empty());
    EXPECT_GT(stretches.front().second.x, c.firstAfterX);
    EXPECT_LT(stretches.front().second.x, c.firstBeforeX);
    ASSERT_FALSE(turn.bounces.empty());
    for (std::size_t i = 0; i < stretches.size() && i < turn.bounces.size(); ++i) {
      if (turn.bounces[i].placed) {
        EXPECT_LT(stretches[i].second.DistanceTo(turn.bounces[i].at), 1e-4f) << i;
      }
    }
    if (stretches.size() < static_cast<std::size_t>(TShotPreview::kMaxStretches)) {
      EXPECT_LT(stretches.back().second.DistanceTo(turn.end), 1e-4f);
    }
    if (c.endsAtUnit) {
      EXPECT_EQ(preview.GetHit(), beside);
      ASSERT_FALSE(turn.struckIds.empty());
      EXPECT_EQ(turn.struckIds.back(), beside->GetId());
      // The shot turned back off the field before it struck.
      ASSERT_GE(stretches.size(), 2u);
      EXPECT_LT(stretches[1].second.x, stretches[1].first.x);
    }
  }
}

TEST_F(ShotPreviewTest, ALobbedShotIsShownInCurvedPiecesOfAboutASquare) {
  Combatant* shooter = PlaceUnit(2.0f, 5.5f, 0, "Grenadier");
  ASSERT_TRUE(shooter->GetWeapon()->IsAffectedByGravity());
  const TShotPreview preview(*world_, *shooter, shooter->Position(), TVector3(4.0f, 5.5f, 0.75f), 0.0f);
  ASSERT_FALSE(preview.GetStretches().empty());
  const TShotPreview::TSegment& first = preview.GetStretches().front();
  const std::size_t n = static_cast<std::size_t>(TShotPreview::CurvePieceCount(first.first, first.second));
  EXPECT_GE(n, static_cast<std::size_t>(TShotPreview::kMinCurvePieces));
  ASSERT_GE(preview.GetPieces().size(), n);
  EXPECT_LT(preview.GetPieces().front().first.DistanceTo(first.first), 0.001f);
  for (std::size_t k = 1; k < n; ++k) {
    EXPECT_LT(preview.GetPieces()[k].first.DistanceTo(preview.GetPieces()[k - 1].second), 0.001f);
  }
}

// A guardian's weapon reaches 8 from where it strikes: a blow at a point 6
// or 7 away strikes the foe on its way, one aimed 10 or 9.5 away strikes
// nothing, though the line is drawn on the way, even when a foe stands well
// within reach on that line: the order for such a blow is refused, and the
// preview must not promise it. Each case has a row of the map to itself.
TEST_F(ShotPreviewTest, AGuardiansBlowStrikesOnlyWithinItsReach) {
  struct TCase {
    float row;
    float foeX;
    float aimX;
    bool struck;
  };
  const TCase cases[] = {
      {5.5f, 8.0f, 8.0f, true},
      {15.5f, 12.0f, 12.0f, false},
      {25.5f, 7.0f, 9.0f, true},
      {35.5f, 7.0f, 11.5f, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "foe at " << c.foeX << ", aim at " << c.aimX);
    Combatant* guardian = PlaceUnit(2.0f, c.row, 0, "Guardian");
    ASSERT_FLOAT_EQ(guardian->GetWeapon()->GetRange(), 8.0f);
    Combatant* foe = PlaceUnit(c.foeX, c.row, 1);
    const TShotPreview preview(*world_, *guardian, guardian->Position(), TVector3(c.aimX, c.row, 0.75f), 0.0f);
    EXPECT_FALSE(preview.GetStretches().empty());
    EXPECT_EQ(preview.GetHit(), c.struck ? foe : nullptr);
  }
}

TEST(ShotPreviewPiecesTest, ACurveIsCutIntoAboutOnePiecePerSquareAndNeverFewerThanFive) {
  struct TCase {
    float length;
    int32_t pieces;
  };
  const TCase cases[] = {{0.0f, 5}, {2.0f, 5}, {5.4f, 5}, {5.5f, 6}, {9.49f, 9}, {12.0f, 12}};
  for (const TCase& c : cases) {
    EXPECT_EQ(TShotPreview::CurvePieceCount(TVector3(1.0f, 1.0f, 0.0f), TVector3(1.0f + c.length, 1.0f, 0.0f)),
              c.pieces)
        << c.length;
  }
}

}  // namespace
