/*
 * Feeds key presses, clicks and camera moves into the game's shared input and view objects, and
 * steps the current screen so that it can take them in.
 */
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

// Aims at whatever the camera is centred on, so to point at a given place, call CentreViewOn
// first.
void MoveMouseToViewCentre() {
  if (!TMapView::Exists()) return;
  TVector3 centre;
  TMapView::Instance()->GetCamera().GetViewCentre(centre);
  const TScreenPoint at = ScreenPointOfGround(centre);
  SetMousePositionOnMapView(at.x, at.y);
}

void RunScreenFrame() {
  // The current screen is asked for only once one is known to exist.
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return;
  TScreenManager::Instance()->GetCurrentScreen().Think();
}
