// The mouse over the map view: the pointer held on the view's display and
// the map point under it at the view's zoom.
#include "display/map_mouse.h"

#include <gtest/gtest.h>

#include "app/mouse.h"
#include "display/map_view.h"
#include "support/ui_display.h"

namespace {

class MapMouseTest : public ::testing::Test {
 protected:
  MapMouseTest() { DestroyMouse(); }
  ~MapMouseTest() override { DestroyMouse(); }
};

TEST_F(MapMouseTest, WithoutAMapViewThePositionIsKeptAsGiven) {
  ASSERT_FALSE(TMapView::Exists());
  SetMousePositionOnMapView(-5, 9000);
  EXPECT_EQ(GetMouse()->GetX(), -5);
  EXPECT_EQ(GetMouse()->GetY(), 9000);
}

TEST_F(MapMouseTest, ThePositionIsHeldOnTheMapViewsDisplay) {
  testing_ui::ScopedUiDisplay display(640, 480);
  SetMousePositionOnMapView(-5, 9000);
  EXPECT_EQ(GetMouse()->GetX(), 0);
  EXPECT_EQ(GetMouse()->GetY(), 479);
  SetMousePositionOnMapView(700, 12);
  EXPECT_EQ(GetMouse()->GetX(), 639);
  EXPECT_EQ(GetMouse()->GetY(), 12);
}

TEST_F(MapMouseTest, MouseWorldFollowsTheMouseAtTheViewsZoom) {
  testing_ui::ScopedUiDisplay display;
  for (const float zoom : {1.0f, 2.0f, 0.5f}) {
    SCOPED_TRACE(zoom);
    TMapView::Instance()->SetZoomExact(zoom);
    ASSERT_EQ(TMapView::Instance()->GetZoom(), zoom);
    SetMousePositionOnMapView(96, 80);
    EXPECT_FLOAT_EQ(MouseWorldX(), 80.0f / (32.0f * zoom) + 96.0f / (64.0f * zoom) - 1.5f);
    EXPECT_FLOAT_EQ(MouseWorldY(), 80.0f / (32.0f * zoom) - 96.0f / (64.0f * zoom) - 0.5f);
  }
}

}  // namespace
