#include "ai/player_input.h"

#include "app/key_map.h"
#include "app/mouse.h"
#include "app/random.h"
#include "display/map_mouse.h"
#include "display/map_view.h"
#include "display/mapview/map_camera.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"

void PressKey(int32_t virtualKey) {
  TKeyMap* keys = GetKeyMap();
  keys->OnKeyDown(virtualKey);
  keys->OnKeyUp(virtualKey);
}

void ClickMouse(char button) {
  TMouse* mouse = GetMouse();
  if (button == 'l') {
    mouse->SetLeftButton(true);
    mouse->SetLeftButton(false);
    return;
  }
  mouse->SetRightButton(true);
  mouse->SetRightButton(false);
}

int32_t RandomInt(int32_t n) { return GetRandom()->Int(n); }

float RandomFloat(float f) { return GetRandom()->Float(f); }

void CentreViewOn(const TVector3& point) {
  if (TMapView::Exists()) TMapView::Instance()->GetCamera().CentreOn(point);
}

void MoveMouseToViewCentre() {
  if (!TMapView::Exists()) return;
  const TMapView& view = *TMapView::Instance();
  const float zoom = view.GetZoom();
  // The ground under the centre lies half a tile left and up of the
  // screen's middle.
  const auto dx = static_cast<int32_t>((kMapTileWidth * zoom + 1.0f) * 0.5f);
  const auto dy = static_cast<int32_t>(kMapTileHeight * zoom * 0.75f + 0.5f);
  SetMousePositionOnMapView(view.GetScreenWidth() / 2 - dx, view.GetScreenHeight() / 2 - dy);
}

void RunScreenFrame() {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return;
  TScreenManager::Instance()->GetCurrentScreen().Think();
}
