/*
 * Converts between pixels and map coordinates at the current zoom: it stores the pointer, finds
 * the map point under it, and projects a ground point back to a pixel.
 */
#include "display/map_mouse.h"

#include <cmath>

#include "app/mouse.h"
#include "display/map_view.h"

void SetMousePositionOnMapView(int32_t x, int32_t y) {
  int32_t width = 0;
  int32_t height = 0;
  if (TMapView::Exists()) {
    width = TMapView::Instance()->GetScreenWidth();
    height = TMapView::Instance()->GetScreenHeight();
  }
  GetMouse()->SetPosition(x, y, width, height);
}

float MouseWorldX() {
  const TMouse* mouse = GetMouse();
  return ScreenToWorldX(mouse->GetX(), mouse->GetY(), CurrentMapZoom());
}

float MouseWorldY() {
  const TMouse* mouse = GetMouse();
  return ScreenToWorldY(mouse->GetX(), mouse->GetY(), CurrentMapZoom());
}

TScreenPoint ScreenPointOfGround(const TVector3& point) {
  const TVector3 camera = TMapView::Exists() ? TMapView::Instance()->GetCameraPosition() : TVector3();
  const float x = point.x - camera.x;
  const float y = point.y - camera.y;
  const float zoom = CurrentMapZoom();
  // Offsets from the camera are projected, then rounded: 10.6 becomes pixel 11, where a bare cast
  // would give 10.
  return {static_cast<int32_t>(std::lround(WorldToScreenX(x, y, zoom))),
          static_cast<int32_t>(std::lround(WorldToScreenY(x, y, zoom)))};
}
