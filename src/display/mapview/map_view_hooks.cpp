/*
 * Free functions and two scope objects pass calls on to the one map view. Each call looks the view
 * up afresh, so no pointer to it is kept between calls and the view may come or go meanwhile. The
 * scope objects undo at their end what they did at their start.
 */
#include "display/mapview/map_view_hooks.h"

#include "app/vector3.h"
#include "display/map_view.h"

void SetMapCameraBounds(const TVector3& corner1, const TVector3& corner2) {
  if (TMapView::Exists()) TMapView::Instance()->GetCamera().SetBounds(corner1, corner2);
}

void MarkGroundLight(const TVector3& position, bool ground) {
  if (TMapView::Exists()) TMapView::Instance()->MarkLight(position, ground);
}

void RecomputeMapLighting() {
  if (TMapView::Exists()) TMapView::Instance()->RecomputeLighting();
}

void ShowMapLayer(uint32_t layer) {
  if (!TMapView::Exists()) return;
  TMapView& view = *TMapView::Instance();
  const TDrawLayer* shown = view.GetCurrentLayer();
  // The lighting state is read before the switch, because it belongs to the light grid of the
  // layer being left; no current layer counts as lit. It is carried over only when SetLayer
  // succeeds.
  const bool lit = shown == nullptr || shown->GetLightGrid().IsEnabled();
  if (view.SetLayer(layer)) view.SetLighting(lit);
}

TMapLayerScope::TMapLayerScope(uint32_t layer) {
  if (!TMapView::Exists()) return;
  TMapView& view = *TMapView::Instance();
  // Read before SetLayer changes it. When the switch fails, active_ stays false and the destructor
  // leaves the layer alone. Nested scopes must end in reverse order to get back to the first
  // layer.
  previous_ = view.GetCurrentLayerIndex();
  active_ = view.SetLayer(layer);
}

TMapLayerScope::~TMapLayerScope() {
  if (active_ && TMapView::Exists()) TMapView::Instance()->SetLayer(previous_);
}

TMapLight::TMapLight(const TVector3& position, float intensity) : light_(TLight::Following(position, intensity)) {
  if (TMapView::Exists()) TMapView::Instance()->AddLight(light_.get());
}

TMapLight::~TMapLight() {
  // A map view made after the light joined does not hold it, and removing
  // an absent light does nothing.
  if (TMapView::Exists()) TMapView::Instance()->RemoveLight(light_.get());
}
