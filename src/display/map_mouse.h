// The mouse over the map view: the pointer kept on the view's display, and
// the map point under it at the view's zoom.
#pragma once

#include <cstdint>

class TVector3;

// A pixel of the map view's display.
struct TScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Stores the pointer position clamped to the map view's display; without a
// map view the position is kept as given.
void SetMousePositionOnMapView(int32_t x, int32_t y);
// The map coordinates under the mouse at the map view's current zoom.
float MouseWorldX();
float MouseWorldY();
// The pixel nearest to where the ground point under the world point (its x
// and y, at height 0) is drawn, through the camera at the view's zoom: the
// mouse there stands on that point.
TScreenPoint ScreenPointOfGround(const TVector3& point);
