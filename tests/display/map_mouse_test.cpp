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
  // The mouse at (96, 80): the ground point drawn there, relative to the
  // camera.
  struct TCase {
    float zoom, x, y;
  };
  for (const TCase& c : {TCase{1.0f, 1.5f, -0.5f}, TCase{2.0f, -0.5f, -1.0f}, TCase{0.5f, 5.5f, 0.5f}}) {
    SCOPED_TRACE(c.zoom);
    TMapView::Instance()->SetZoomExact(c.zoom);
    ASSERT_EQ(TMapView::Instance()->GetZoom(), c.zoom);
    SetMousePositionOnMapView(96, 80);
    EXPECT_FLOAT_EQ(MouseWorldX(), c.x);
    EXPECT_FLOAT_EQ(MouseWorldY(), c.y);
  }
}

}  // namespace
