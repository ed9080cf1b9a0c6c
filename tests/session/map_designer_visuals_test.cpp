// What the designer shows on either display: each point by the visual of its
// kind, the node graph's markers and links, and a tried route; the map view
// is unlit while the designer runs.
#include <gtest/gtest.h>

#include <memory>

#include "display/map_view.h"
#include "display/mapview/draw_layer.h"
#include "session/designer_map.h"
#include "session/designer_node_graph.h"
#include "session/map_designer_mode.h"
#include "support/map_view_library.h"

namespace {

class MapDesignerVisualsTest : public designer_map::DesignerFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool WithArt() const override { return true; }
  void SetUp() override {
    designer_map::DesignerFixture::SetUp();
    view_ = std::make_unique<testing_display::MapViewWithLibrary>(GetParam());
  }
  void TearDown() override {
    // The game's modes hold visuals of the map view: they go first.
    ResetGame();
    view_.reset();
    designer_map::DesignerFixture::TearDown();
  }

  std::unique_ptr<testing_display::MapViewWithLibrary> view_;
};

TEST_P(MapDesignerVisualsTest, PointsNodesLinksAndATriedRouteAreShown) {
  TMapDesignerMode& mode = EnterDesigner();
  // Entering turned the lighting off: the next toggle turns it on.
  EXPECT_TRUE(TMapView::Instance()->ToggleLighting());
  ASSERT_TRUE(designer_map::Build(mode));
  for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) {
    SCOPED_TRACE(TMapDesignerMode::kPointKindNames[static_cast<std::size_t>(kind)]);
    const TVisual* visual = mode.GetMapPointVisual(kind, 0);
    ASSERT_NE(visual, nullptr);
    EXPECT_TRUE(view_->Layer().Contains(visual));
  }
  // A removed point takes its visual out of the view.
  const TVisual* hot = mode.GetMapPointVisual(TMapDesignerMode::kHotPoint, 0);
  ASSERT_TRUE(mode.RemoveMapPointAt(TMapDesignerMode::kHotPoint, *mode.GetMapPoint(TMapDesignerMode::kHotPoint, 0)));
  EXPECT_FALSE(view_->Layer().Contains(hot));

  TDesignerNodeGraph* graph = mode.GetNodeGraph();
  ASSERT_NE(graph, nullptr);
  mode.ComputeNodeCostsAt(designer_map::kNodes[1]);
  mode.RefreshNodeVisuals();
  EXPECT_EQ(graph->NodeVisualCount(), 3);
  // Both ways of both links are open on the floor.
  EXPECT_EQ(graph->ConnectionVisualCount(), 4);
  EXPECT_FALSE(mode.TryRoutePoint(designer_map::kNodes[0]));
  ASSERT_TRUE(mode.TryRoutePoint(designer_map::kNodes[2]));
  EXPECT_GE(graph->PathVisualCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, MapDesignerVisualsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "3D" : "2D"; });

}  // namespace
