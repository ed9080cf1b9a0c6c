// A unit landed in front of a piece of rubble is drawn over it, as a player
// sees it: the Foundry's rubble by the second player's squares, Spikers of
// the Machina landed one after another by clicks, the last one on a square
// in front of the rubble, the frame drawn with the shipped art on the 2D
// display, where the squares' pictures meet. The rubble's picture reaches
// into the unit's, so the painter's order decides which is in sight.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "battle_screens.h"
#include "display/visuals/visual.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/world.h"
#include "support/frame_pixels.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_visual_state.h"

namespace {

using testing_screens::ScreenHarness;

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
using TFrame = std::vector<uint32_t>;
using TPixels = std::vector<std::size_t>;

using battle_screens::Seated;

testing_screens::HarnessSetup ShippedLook(const char* displayType) {
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.harnessPictures = false;
  setup.userSettings +=
      std::string("  WindowWidth = 1024\n  WindowHeight = 768\n  DisplayType = ") + displayType + "\n";
  return setup;
}

struct TSpot {
  const char* where;
  // From the rubble's square.
  TVector3 step;
};

void PrintTo(const TSpot& spot, std::ostream* os) { *os << spot.where; }

std::string CaseName(const ::testing::TestParamInfo<std::tuple<const char*, TSpot>>& info) {
  std::string name = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).where;
  for (char& c : name) {
    if (c == ' ') c = '_';
  }
  return name;
}

class DeploymentOverlapTest : public ::testing::TestWithParam<std::tuple<const char*, TSpot>> {
 protected:
  DeploymentOverlapTest() : harness_(ShippedLook(std::get<0>(GetParam()))) {}
  // The server's game is made before any harness runs the program.
  static void SetUpTestSuite() { battle_screens::ServerGame(); }

  static const TSpot& Spot() { return std::get<1>(GetParam()); }

  TFrame DrawnFrame() {
    harness_.Frame();
    return testing_frames::LastFrame(kWidth, kHeight);
  }

  // The pixels the visual alone clearly draws, the others drawn as they
  // stand: some colour changes by more than an eighth of its range, which
  // the nearly clear texels at a picture's edge never do.
  TPixels PixelsOf(TVisual& visual) {
    const TFrame shown = DrawnFrame();
    visual.Hide();
    const TFrame hidden = DrawnFrame();
    visual.Show();
    TPixels pixels;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      for (const int32_t shift : {0, 8, 16}) {
        const int32_t a = static_cast<int32_t>((shown[i] >> shift) & 0xFFu);
        const int32_t b = static_cast<int32_t>((hidden[i] >> shift) & 0xFFu);
        if (std::abs(a - b) > 32) {
          pixels.push_back(i);
          break;
        }
      }
    }
    return pixels;
  }

  // The rubble on the map nearest the point.
  static const TTerrainObject* RubbleNear(const TVector3& point) {
    const TMap& map = Seated().GetWorld().GetMap();
    const TTerrainObject* nearest = nullptr;
    for (int32_t i = 0; i < map.Count(); ++i) {
      const auto* tile = dynamic_cast<const TTerrainObject*>(map.At(i));
      if (tile == nullptr || tile->GetTypeName() != "Rubble" || tile->GetVisual() == nullptr) continue;
      if (nearest == nullptr || tile->Position().DistanceTo(point) < nearest->Position().DistanceTo(point)) {
        nearest = tile;
      }
    }
    return nearest;
  }

  // The Spiker landed by a click on the point (on the square the cursor
  // outlines there), the mouse then moved onto the panel so that the
  // cursor's preview stands elsewhere; null when none landed.
  Combatant* Land(const TVector3& point) {
    const TCombatantList& units = Seated().GetWorld().GetUnits();
    const int32_t before = units.Count();
    harness_.MoveMouseToWorld(point);
    harness_.Frame();
    harness_.ClickWorld(point);
    harness_.Frame();
    harness_.MoveMouse(kWidth / 2, kHeight - 40);
    harness_.Frame();
    if (units.Count() != before + 1) return nullptr;
    Combatant* unit = units.UnitAt(units.Count() - 1);
    return unit != nullptr && unit->GetOwner() == Seated().GetPlayerNumber() ? unit : nullptr;
  }

  ScreenHarness harness_;
};

TEST_P(DeploymentOverlapTest, TheLastSpikerLandedInFrontOfRubbleIsDrawnOverIt) {
  ASSERT_TRUE(battle_screens::OpenFirstTurn(harness_, 1));
  ASSERT_EQ(harness_.ScreenName(), "Choose Race Screen");
  harness_.Press('2');
  harness_.Frame(2);
  ASSERT_EQ(harness_.ScreenName(), TDeploymentScreen::kScreenName);
  TVector3 middle;
  Seated().GetWorld().GetDeployTiles().ZoneCentre(middle, Seated().GetPlayerNumber());
  const TTerrainObject* rubble = RubbleNear(middle);
  ASSERT_NE(rubble, nullptr);
  TVisual& rubbleVisual = *rubble->GetVisual();
  const TVector3 spot = Sum(rubble->Position(), Spot().step);

  // Spikers landed first on squares well away from the rubble, then the
  // last one by it.
  int32_t landedAway = 0;
  for (const TVector3& square : battle_screens::SpacedDeployPoints(Seated())) {
    if (landedAway == 2) break;
    if (square.DistanceTo(spot) < 4.0f) continue;
    ASSERT_NE(Land(square), nullptr) << "a Spiker at " << square.x << ", " << square.y;
    ++landedAway;
  }
  ASSERT_EQ(landedAway, 2);
  Combatant* unit = Land(spot);
  ASSERT_NE(unit, nullptr) << "no Spiker landed " << Spot().where;
  TVisual& unitVisual = *unit->GetAnimator().GetVisual();

  // The rubble alone (the unit out of the frame), the unit alone (the
  // rubble out of it), and both. Where both pictures reach, the one drawn
  // last shows: a pixel that shows just what the rubble alone shows, where
  // the unit alone shows otherwise, is the rubble drawn over the unit. (A
  // unit's translucent texels let the rubble through, mixed.)
  unitVisual.Hide();
  const TPixels rubblePixels = PixelsOf(rubbleVisual);
  const TFrame rubbleAlone = DrawnFrame();
  unitVisual.Show();
  rubbleVisual.Hide();
  const TPixels unitPixels = PixelsOf(unitVisual);
  const TFrame unitAlone = DrawnFrame();
  rubbleVisual.Show();
  const TFrame both = DrawnFrame();

  std::vector<bool> isRubble(both.size(), false);
  for (const std::size_t i : rubblePixels) isRubble[i] = true;
  std::size_t overlap = 0;
  std::size_t covered = 0;
  for (const std::size_t i : unitPixels) {
    if (!isRubble[i]) continue;
    ++overlap;
    if (both[i] == rubbleAlone[i] && unitAlone[i] != rubbleAlone[i]) ++covered;
  }
  ASSERT_GT(overlap, 0U) << "the rubble's picture does not reach the unit's: the order would decide nothing";
  EXPECT_EQ(covered, 0U) << "the rubble behind the Spiker is drawn over " << covered << " of the " << overlap
                         << " pixels where their pictures meet";
}

// Clicks half a square in front of the rubble (a larger x + y: nearer the
// bottom of the screen), where the player met it, and straight below it;
// each lands on the square the cursor outlines there.
const TSpot kSpots[] = {
    {"half a square in front", TVector3(0.0f, 0.5f, 0.0f)},
    {"straight below", TVector3(0.5f, 0.5f, 0.0f)},
};

INSTANTIATE_TEST_SUITE_P(Displays, DeploymentOverlapTest,
                         ::testing::Combine(::testing::Values("DIRECTDRAW_2D"), ::testing::ValuesIn(kSpots)),
                         CaseName);

}  // namespace
