/*
 * Holds the single map view and runs its frame, zoom and draw layers. Create wires the display,
 * surface cache, camera and visual library together and opens layer 0. In a frame, BeginFrame
 * fixes the scroll offset, Draw paints the current layer and EndFrame presents the result. Zoom
 * changes all end in SetZoomExact, which restores the view centre; the "At" forms then scroll to
 * hold a chosen point still. Additions go to the current layer, while ForgetVisual and RemoveLight
 * search every layer.
 */
#include "display/map_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "display/display.h"
#include "display/surface_cache.h"
#include "display/text/font_manager.h"
#include "display/visuals/drawn_picture.h"
#include "display/visuals/visual_library.h"

namespace {

std::unique_ptr<TMapView> gMapView;

constexpr float kMinZoom = 0.4f;
constexpr float kMaxZoom = 4.0f;
// The only two zooms the 2D display draws.
constexpr float kZoom2DNear = 1.0f;
constexpr float kZoom2DFar = 0.5f;

// The 3D display draws vertex shapes; the 2D display has no device for them.
TVertexDevice* VertexDeviceOf(TDisplay& display) {
  return display.Is3D() ? dynamic_cast<TVertexDevice*>(&display) : nullptr;
}

}  // namespace

TMapView* TMapView::Create(std::unique_ptr<TDisplay> display) {
  // The constructor is private, so make_unique cannot be used. The new view is built in full
  // before the old one is destroyed, so during construction Instance() still returns the old view,
  // or null.
  gMapView.reset(new TMapView(std::move(display)));
  return gMapView.get();
}

// reset clears the pointer before it deletes the view, so code reached from the destructor already
// finds Exists() false.
void TMapView::Destroy() { gMapView.reset(); }

bool TMapView::Exists() { return gMapView != nullptr; }

TMapView* TMapView::Instance() { return gMapView.get(); }

TMapView::TMapView(std::unique_ptr<TDisplay> display)
    : display_(std::move(display)),
      fontManager_(std::make_unique<TFontManager>()),
      surfaceCache_(std::make_unique<TSurfaceCache>(display_.get())),
      frameTimer_(std::make_unique<TFrameTimer>()),
      camera_(std::make_unique<TMapCamera>(static_cast<TCameraViewport&>(*this))),
      window_(CreateMainDisplayWindow()) {
  if (display_) {
    visualLibrary_ = std::make_unique<TVisualLibrary>(display_->GetConfigName(), surfaceCache_.get(),
                                                      VertexDeviceOf(*display_));
    display_->RegisterVisualTypes(*visualLibrary_);
    requestedWidth_ = display_->GetWidth();
    requestedHeight_ = display_->GetHeight();
    // The kept size is the one a refused full-screen mode or DropUnappliedMode falls back to, so
    // it starts as the size in use.
    keptWidth_ = requestedWidth_;
    keptHeight_ = requestedHeight_;
    requestedFullScreen_ = display_->IsFullScreen();
  }
  frameTimer_->SetRate(kStartingFrameRate);
  SetLayer(0);
  if (display_) requestedDisplayType_ = display_->GetTypeName();
}

// The members go in the order that keeps every pointer valid (see the
// header); the display's own destructor shuts it down.
TMapView::~TMapView() = default;

void TMapView::MarkViewChanged() {
  if (display_) display_->SetViewChanged(true);
}

// --- frame -----------------------------------------------------------------------

void TMapView::BeginFrame() {
  if (display_) display_->BeginFrame();
  const TVector3& position = camera_->GetPosition();
  scrollOffset_.x = static_cast<float>(position.ScreenCentreX(zoom_));
  scrollOffset_.y = static_cast<float>(position.ScreenCentreY(zoom_));
  scrollOffset_.z = 0.0f;
}

void TMapView::DrawFps() {
  // Returning here also skips Tick, so frames are counted only while the rate is shown.
  if (!showFps_) return;
  if (display_) display_->DrawFps(static_cast<int32_t>(frameTimer_->GetFramesPerSecond()));
  frameTimer_->Tick();
}

void TMapView::EndFrame() {
  if (display_) display_->Present();
  redraw_ = false;
}

bool TMapView::ToggleFPS() {
  showFps_ = !showFps_;
  return showFps_;
}

void TMapView::SubtractScrollOffset(TVector3& vector) const {
  vector.x -= scrollOffset_.x;
  vector.y -= scrollOffset_.y;
  vector.z -= scrollOffset_.z;
}

// Reads the camera as it is now, whereas SubtractScrollOffset uses the offset saved by BeginFrame;
// the two can differ if the camera moves during a frame.
void TMapView::ToViewCoordinates(int32_t* x, int32_t* y) const {
  const TVector3& position = camera_->GetPosition();
  if (x != nullptr) *x -= position.ScreenCentreX(zoom_);
  if (y != nullptr) *y -= position.ScreenCentreY(zoom_);
}

void TMapView::ReplaceVisualLibrary(std::unique_ptr<TVisualLibrary> library) {
  visualLibrary_ = std::move(library);
}

TShapeFactory* TMapView::GetShapeFactory() const {
  return visualLibrary_ ? &visualLibrary_->GetShapeFactory() : nullptr;
}

TSurface* TMapView::GetSurface(const TSurfaceKey& key) { return surfaceCache_->FindOrLoad(key); }

// --- zoom ----------------------------------------------------------------------

bool TMapView::SetZoom(float delta) {
  if (!std::isfinite(delta)) delta = 0.0f;
  // In 2D only the sign matters: +0.1 gives 1.0, while zero or a negative step gives 0.5.
  // Otherwise the step is added and limited: 3.8 + 0.5 stops at 4.0. SetZoomExact has no such
  // limits, so a zoom of 5.0 set there drops to 4.0 on the next step of zero or more.
  const float zoom = IsDirectDraw2D() ? (delta > 0.0f ? kZoom2DNear : kZoom2DFar)
                                      : std::clamp(zoom_ + delta, kMinZoom, kMaxZoom);
  return SetZoomExact(zoom);
}

bool TMapView::SetZoomExact(float zoom) {
  TVector3 centre;
  // The centre must be read before zoom_ changes, because the camera gets its zoom from this view
  // through ViewportZoom.
  camera_->GetViewCentre(centre);
  // A zoom of no size, or of no number, would collapse every projection:
  // the view keeps the zoom it has.
  if (zoom > 0.0f && std::isfinite(zoom)) zoom_ = zoom;
  // Every zoom redraws, whether or not the value changed.
  redraw_ = true;
  MarkViewChanged();
  return camera_->CentreOn(centre);
}

bool TMapView::ZoomKeepingPoint(bool (TMapView::*zoomer)(float), float value, const TVector3& point) {
  TVector3 centre;
  camera_->GetViewCentre(centre);
  // Both the old centre and the old zoom have to be saved before the zoomer runs, since it
  // overwrites the zoom.
  const float oldZoom = zoom_;
  (this->*zoomer)(value);
  // The point's offset from the old centre, scaled by the old and the new
  // zoom, tells how far the view must move to keep it in place.
  const float dx = point.x - centre.x;
  const float dy = point.y - centre.y;
  const float newZoom = zoom_;
  // SetZoomExact stores only positive, finite zooms, so this does not divide by zero.
  const float inverse = 1.0f / newZoom;
  // With the centre at x 100, the point at 140 and the zoom going from 1 to 2, the scroll is (80 -
  // 40) / 2 = 20. The centre becomes 120, and the point, now 20 away at zoom 2, is again 40 from
  // it on the screen.
  return camera_->Scroll((dx * newZoom - dx * oldZoom) * inverse, (dy * newZoom - dy * oldZoom) * inverse);
}

bool TMapView::ZoomAt(float delta, const TVector3& point) { return ZoomKeepingPoint(&TMapView::SetZoom, delta, point); }

bool TMapView::ZoomExactAt(float zoom, const TVector3& point) {
  return ZoomKeepingPoint(&TMapView::SetZoomExact, zoom, point);
}

bool TMapView::CentreOn(const TVector3& point) { return camera_->CentreOn(point); }

// --- layers and lighting -----------------------------------------------------------

bool TMapView::SetLayer(uint32_t n) {
  // The last usable index is 63, as kMaxLayers itself is refused. SetLayer(3) on a new view also
  // creates layers 1 and 2, so the indexes have no gaps.
  if (n >= kMaxLayers) return false;
  while (layers_.size() <= n) layers_.push_back(std::make_unique<TDrawLayer>());
  currentLayer_ = n;
  return true;
}

TDrawLayer* TMapView::GetCurrentLayer() const {
  return currentLayer_ < layers_.size() ? layers_[currentLayer_].get() : nullptr;
}

void TMapView::Draw() {
  // Runs even when layer drawing is switched off or there is no layer.
  TDrawnPicture::BeginFrame();
  TDrawLayer* layer = GetCurrentLayer();
  if (drawLayers_ && layer != nullptr) layer->DrawAll();
}

void TMapView::AddVisual(TVisual* visual, float depthOffset) {
  if (TDrawLayer* layer = GetCurrentLayer()) layer->Add(visual, depthOffset);
}

// Reaches the current layer only: a visual added before a switch of layer stays in its old one.
// Use ForgetVisual before deleting a visual.
void TMapView::RemoveVisual(const TVisual* visual) {
  if (TDrawLayer* layer = GetCurrentLayer()) layer->Remove(visual);
}

void TMapView::ForgetVisual(const TVisual* visual) {
  for (const auto& layer : layers_) layer->RemoveAll(visual);
}

void TMapView::AddLight(TLight* light) {
  if (TDrawLayer* layer = GetCurrentLayer()) layer->AddLight(light);
}

void TMapView::RemoveLight(const TLight* light) {
  for (const auto& layer : layers_) layer->RemoveLight(light);
}

void TMapView::MarkLight(const TVector3& position, bool ground) {
  if (TDrawLayer* layer = GetCurrentLayer()) layer->Stamp(position, ground);
}

void TMapView::RecomputeLighting() {
  if (TDrawLayer* layer = GetCurrentLayer()) layer->RecomputeAll();
}

void TMapView::SetLighting(bool enabled) {
  if (TDrawLayer* layer = GetCurrentLayer()) layer->SetLighting(enabled);
}

bool TMapView::ToggleLighting() {
  TDrawLayer* layer = GetCurrentLayer();
  return layer != nullptr && layer->ToggleLighting();
}

// --- queries ---------------------------------------------------------------------

int32_t TMapView::GetScreenWidth() const { return display_ ? display_->GetWidth() : 0; }

int32_t TMapView::GetScreenHeight() const { return display_ ? display_->GetHeight() : 0; }

// False without a display, so SetZoom then takes the stepped range.
bool TMapView::IsDirectDraw2D() const { return display_ && display_->GetTypeName() == kDirectDrawTypeName; }

float CurrentMapZoom() { return TMapView::Exists() ? TMapView::Instance()->GetZoom() : 1.0f; }
