// The harness's own promises: a world point clicked through the camera is
// where the mouse then points on the map, and texts drawn are read back.
#include "display/map_mouse.h"
#include "support/screen_harness.h"

#include <gtest/gtest.h>

#include "app/mouse.h"
#include "display/map_view.h"

namespace {

using testing_screens::ScreenHarness;

TEST(ScreenHarnessTest, AWorldPointIsClickedThroughTheCamera) {
  ScreenHarness harness;
  harness.Frame();
  for (const TVector3 camera : {TVector3(0.0f, 0.0f, 0.0f), TVector3(3.0f, 2.0f, 0.0f)}) {
    TMapView::Instance()->SetCameraPosition(camera);
    for (const TVector3 point : {TVector3(5.0f, 4.0f, 0.0f), TVector3(9.25f, 7.5f, 0.0f)}) {
      harness.ClickWorld(point);
      // A pixel is at most 1/32 of a tile along either axis.
      EXPECT_NEAR(MouseWorldX() + camera.x, point.x, 1.0f / 16.0f);
      EXPECT_NEAR(MouseWorldY() + camera.y, point.y, 1.0f / 16.0f);
    }
  }
}

TEST(ScreenHarnessTest, TheTextsOfTheLastFrameAreReadBack) {
  ScreenHarness harness;
  EXPECT_TRUE(harness.DrawnTexts().empty());
  // The first frame switches to the intro screen and draws it.
  harness.Frame();
  EXPECT_TRUE(harness.Drew("Your account"));
  EXPECT_FALSE(harness.Drew("Lessons"));
  harness.Manager().RequestScreen("Tutorial Menu");
  harness.Frame();
  EXPECT_TRUE(harness.Drew("Lessons"));
  EXPECT_FALSE(harness.Drew("Your account"));
}

}  // namespace
