// The mouse over the map view: the pointer kept on the view's display, and
// the map point under it at the view's zoom.
#pragma once

#include <cstdint>

// Stores the pointer position clamped to the map view's display; without a
// map view the position is kept as given.
void SetMousePositionOnMapView(int32_t x, int32_t y);
// The map coordinates under the mouse at the map view's current zoom.
float MouseWorldX();
float MouseWorldY();
