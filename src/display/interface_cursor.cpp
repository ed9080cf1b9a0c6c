/*
 * Places the map cursor's two visuals from the mouse and the camera and keeps them animated. The
 * visuals follow positions held here, so an update writes the position first and then marks the
 * visual as changed. Update moves only the top position; the bottom one waits for UpdateBottom or
 * UpdateSquare. Either visual may be null, which the code tests before using it.
 */
#include "display/interface_cursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/mouse.h"
#include "app/system_clock.h"
#include "display/colour.h"
#include "display/map_mouse.h"
#include "display/map_view.h"
#include "display/visuals/visual.h"

namespace {

float ClockSeconds() { return static_cast<float>(TSystemClock::Instance()->GetSeconds()); }

TVector3 CameraPosition() { return TMapView::Exists() ? TMapView::Instance()->GetCameraPosition() : TVector3(); }

TInterfaceVisualPtr BuildCursorVisual(const char* name, const TVector3& position, float depth) {
  TInterfaceVisualPtr visual(BuildMapInterfaceVisual(name, position, depth));
  if (visual != nullptr) {
    // The cursor shows the map point as it is, whatever the light there.
    visual->SetRenderFlag(false);
    visual->SetStartTime(ClockSeconds());
  }
  return visual;
}

}  // namespace

// Members are built in the order of their declaration, so the positions exist when the visuals are
// given them.
TInterfaceCursor::TInterfaceCursor()
    : topPosition_(std::make_unique<TVector3>()),
      bottomPosition_(std::make_unique<TVector3>()),
      top_(BuildCursorVisual(kTopVisual, *topPosition_, kTopDepth)),
      bottom_(BuildCursorVisual(kBottomVisual, *bottomPosition_, kBottomDepth)) {}

// The visuals leave the map view before the positions they follow go.
TInterfaceCursor::~TInterfaceCursor() {
  bottom_.reset();
  top_.reset();
}

TVector3 TInterfaceCursor::SnapTop(float worldX, float worldY, float z, const TVector3& camera, bool wholeUnits) {
  const float scale = wholeUnits ? 1.0f : 2.0f;
  // Rounds to the nearest grid point: 3.3 in half units is 6.6, plus 0.5 is 7.1, floored to 7,
  // which gives 3.5; in whole units it gives 3. Using floor keeps the rule the same below zero,
  // where -3.3 gives -3.5.
  const float x = std::floor((worldX + camera.x) * scale + 0.5f) / scale;
  const float y = std::floor((worldY + camera.y) * scale + 0.5f) / scale;
  return TVector3(x, y, z + camera.z);
}

TVector3 TInterfaceCursor::UpdateTop() {
  *topPosition_ = SnapTop(MouseWorldX(), MouseWorldY(), topPosition_->z, CameraPosition(), wholeUnits_);
  if (top_ != nullptr) top_->SetChanged(true);
  return *topPosition_;
}

TVector3 TInterfaceCursor::UpdateBottom() {
  const TVector3 camera = CameraPosition();
  *bottomPosition_ = TVector3(MouseWorldX() + camera.x, MouseWorldY() + camera.y, topPosition_->z + camera.z);
  if (pictureAim_ && picturePick_) {
    const TMouse* mouse = GetMouse();
    // The foot replaces only x and y; the height stays. A pick that finds nothing leaves the
    // ground point in place.
    if (const std::optional<TVector3> foot = picturePick_(mouse->GetX(), mouse->GetY())) {
      *bottomPosition_ = TVector3(foot->x, foot->y, bottomPosition_->z);
    }
  }
  if (bottom_ != nullptr) bottom_->SetChanged(true);
  return *bottomPosition_;
}

// Snaps to whole units whatever SetWholeUnits chose, and puts both visuals on the same point.
TVector3 TInterfaceCursor::UpdateSquare() {
  const TVector3 camera = CameraPosition();
  *topPosition_ = SnapTop(MouseWorldX(), MouseWorldY(), 0.0f, camera, true);
  *bottomPosition_ = *topPosition_;
  for (TVisual* visual : {top_.get(), bottom_.get()}) {
    if (visual != nullptr) visual->SetChanged(true);
  }
  return *topPosition_;
}

void TInterfaceCursor::Update() {
  UpdateTop();
  const float now = ClockSeconds();
  if (top_ != nullptr) top_->Update(now);
  if (bottom_ != nullptr) bottom_->Update(now);
}

double TInterfaceCursor::NextStepTime(double now) const {
  double next = std::numeric_limits<double>::infinity();
  for (const TVisual* visual : {top_.get(), bottom_.get()}) {
    // A hidden visual asks for no wake-up, although Update still advances it.
    if (visual != nullptr && !visual->IsHidden()) {
      next = std::min(next, static_cast<double>(visual->NextStepTime(static_cast<float>(now))));
    }
  }
  return next;
}

void TInterfaceCursor::SetSetting(int32_t setting) {
  if (setting == setting_) return;
  // Kept before the null test, so GetSetting answers correctly even without a top visual.
  setting_ = setting;
  if (top_ == nullptr) return;
  // Gold over what the player may use, red over the rest.
  static const TColour kUsable(0.85f, 0.7f, 0.2f, 1.0f);
  // Static colours outlive the call, so the pointers passed to SetTint stay valid.
  static const TColour kOther(0.9f, 0.15f, 0.1f, 1.0f);
  constexpr float kTintStrength = -0.6f;
  if (setting == 1) {
    top_->SetTint(&kUsable, kTintStrength);
  } else if (setting == 2) {
    top_->SetTint(&kOther, kTintStrength);
  } else {
    // Any value other than 1 or 2 lands here and removes the tint.
    top_->SetTint(nullptr, 0.0f);
  }
  top_->SetChanged(true);
}

void TInterfaceCursor::SetVisible(bool visible) {
  for (TVisual* visual : {top_.get(), bottom_.get()}) {
    if (visual == nullptr) continue;
    if (visible) {
      visual->Show();
    } else {
      visual->Hide();
    }
  }
}
