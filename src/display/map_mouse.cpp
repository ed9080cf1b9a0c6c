#include "display/map_mouse.h"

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
