// The course of a previewed shot in a world of the shipped rules: where it
// stops, how it goes on through what it passes, and how it is drawn.
#include "screens/shot_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "units/sight_test_world.h"
#include "world/weapon.h"

namespace {

class ShotPreviewTest : public sight_test::SightWorldTest {
 protected:
  // Walls on the line y = 5.5 from x = first on, `spacing` apart.
  void PlaceWalls(float first, float spacing, int32_t count) {
    for (int32_t i = 0; i < count; ++i) PlaceTile("Wall", first + spacing * static_cast<float>(i), 5.5f);
  }
  static float FlatLength(const TShotPreview& preview) {
    float length = 0.0f;
    for (const TShotPreview::TSegment& stretch : preview.GetStretches()) {
      length += std::hypot(stretch.second.x - stretch.first.x, stretch.second.y - stretch.first.y);
    }
    return length;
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

TEST_F(ShotPreviewTest, AShotThatPassesWhatItMeetsGoesOnForTenStretchesAtMost) {
  // A grenade bounces on from what it meets; a row of walls close together
  // would take it through more stretches than are shown.
  Combatant* shooter = PlaceUnit(2.0f, 5.5f, 0, "Grenadier");
  PlaceWalls(3.5f, 1.0f, 14);
  const TShotPreview preview(*world_, *shooter, shooter->Position(), TVector3(6.0f, 5.5f, 0.75f), 0.0f);
  EXPECT_EQ(preview.GetStretches().size(), static_cast<std::size_t>(TShotPreview::kMaxStretches));
  ASSERT_NE(preview.GetHit(), nullptr);
  EXPECT_EQ(preview.GetHit()->TypeName(), "MapTile");
  // Each stretch starts where the last one met its wall, and goes on.
  const auto& stretches = preview.GetStretches();
  for (std::size_t i = 1; i < stretches.size(); ++i) {
    EXPECT_LT(stretches[i].first.DistanceTo(stretches[i - 1].second), 0.001f) << i;
    EXPECT_GT(stretches[i].second.x, stretches[i].first.x) << i;
  }
}

TEST_F(ShotPreviewTest, AShotGoesOnNoFartherThanItsFlightTimeReaches) {
  // Walls a square and a half apart: the grenade's range runs out before
  // ten of them.
  Combatant* shooter = PlaceUnit(2.0f, 5.5f, 0, "Grenadier");
  PlaceWalls(3.5f, 1.5f, 14);
  const TShotPreview preview(*world_, *shooter, shooter->Position(), TVector3(6.0f, 5.5f, 0.75f), 0.0f);
  const float range = shooter->GetWeapon()->GetRange();
  EXPECT_LT(preview.GetStretches().size(), static_cast<std::size_t>(TShotPreview::kMaxStretches));
  EXPECT_GT(preview.GetStretches().size(), 2u);
  EXPECT_GT(FlatLength(preview), range);
  EXPECT_LT(FlatLength(preview), range + 2.0f);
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
