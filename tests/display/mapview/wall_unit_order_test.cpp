// The painter's order of a wall and a unit standing in front of it on the
// shipped Foundry map, on both displays and at every zoom they offer: the
// wall is drawn first, so the unit stays in sight. The draw layer sorts by
// each visual's position, which must not move with the zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_data.h"
#include "display/map_view.h"
#include "display/mapview/draw_layer.h"
#include "session/battle.h"
#include "sim/world.h"
#include "support/battle_frame_fixture.h"
#include "support/shipped_world.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_visual_state.h"

namespace {

struct TZoomCase {
  bool is3D;
  float zoom;
};

void PrintTo(const TZoomCase& c, std::ostream* os) { *os << (c.is3D ? "3D" : "2D") << " zoom " << c.zoom; }

class WallUnitOrderTest : public ::testing::TestWithParam<TZoomCase> {
 protected:
  void SetUp() override {
    std::filesystem::copy(DVX_DATA_DIR, folder_.Path(), std::filesystem::copy_options::recursive);
    DestroyGameDataConfig();
    const TZoomCase& c = GetParam();
    TMapView::Create(battle_frame::MakeDisplay(c.is3D ? battle_frame::TFrameDisplay::k3DSoftware
                                                      : battle_frame::TFrameDisplay::k2D));
    // Before the map: every visual is first placed and sorted at this zoom.
    TMapView::Instance()->SetZoomExact(c.zoom);
    battle_ = std::make_unique<TBattle>();
  }
  void TearDown() override {
    battle_.reset();
    TMapView::Destroy();
    DestroyGameDataConfig();
  }

  // The first wall of the map whose square in front (one along x) holds no
  // wall or object: the floor lies under every square.
  const TTerrainObject* WallWithOpenSquareInFront(const TMap& map) const {
    for (int32_t i = 0; i < map.Count(); ++i) {
      const auto* wall = dynamic_cast<const TTerrainObject*>(map.At(i));
      if (wall == nullptr || !wall->IsWall() || wall->GetVisual() == nullptr) continue;
      const TVector3 front(wall->Position().x + 1.0f, wall->Position().y, 0.0f);
      bool open = true;
      for (int32_t j = 0; j < map.Count() && open; ++j) {
        const auto* tile = dynamic_cast<const TTerrainObject*>(map.At(j));
        open = tile == nullptr || tile->IsGround() || tile->Position().x != front.x || tile->Position().y != front.y;
      }
      if (open) return wall;
    }
    return nullptr;
  }

  TTempFolder folder_;
  std::unique_ptr<TBattle> battle_;
};

std::ptrdiff_t PlaceInOrder(const std::vector<const TVisual*>& order, const TVisual* visual) {
  const auto found = std::find(order.begin(), order.end(), visual);
  return found == order.end() ? -1 : found - order.begin();
}

TEST_P(WallUnitOrderTest, TheWallIsDrawnBeforeTheUnitInFrontOfIt) {
  TWorld& world = battle_->GetWorld();
  ASSERT_TRUE(world.LoadMapFile("Map\\Foundry.map"));
  const TTerrainObject* wall = WallWithOpenSquareInFront(world.GetMap());
  ASSERT_NE(wall, nullptr);
  const TVector3 front(wall->Position().x + 1.0f, wall->Position().y, 0.0f);
  Combatant* unit = test_world::PlaceUnit(world, "Grunt", 0, front);
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(unit->GetAnimator().GetVisual(), nullptr);

  TMapView& view = *TMapView::Instance();
  ASSERT_FLOAT_EQ(view.GetZoom(), GetParam().zoom);
  view.CentreOn(front);
  view.BeginFrame();
  view.Draw();
  view.EndFrame();

  const std::vector<const TVisual*> order = view.GetCurrentLayer()->DrawOrder();
  const std::ptrdiff_t wallAt = PlaceInOrder(order, wall->GetVisual());
  const std::ptrdiff_t unitAt = PlaceInOrder(order, unit->GetAnimator().GetVisual());
  ASSERT_GE(wallAt, 0);
  ASSERT_GE(unitAt, 0);
  EXPECT_LT(wallAt, unitAt);
}

// The 2D display knows only the zooms 1 and 0.5.
INSTANTIATE_TEST_SUITE_P(Zooms, WallUnitOrderTest,
                         ::testing::Values(TZoomCase{true, 0.5f}, TZoomCase{true, 1.0f}, TZoomCase{true, 1.5f},
                                           TZoomCase{true, 2.0f}, TZoomCase{true, 4.0f}, TZoomCase{false, 0.5f},
                                           TZoomCase{false, 1.0f}));

}  // namespace
