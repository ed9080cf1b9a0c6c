/*
 * Stands a textured quad on a world point, with the point centred across it and 16 full-size
 * pixels above its bottom edge. Drawing places the quad if needed, stops if the last placement
 * found it off screen, then colours its corners and draws it. The world position, vertices and
 * visibility are shared between these steps and stay valid until the next placement. Hit testing
 * and the sort point work from the visual's own position instead, so they do not depend on a
 * placement having been made.
 */
#include "display/d3d/terrain_sprite.h"

#include <algorithm>
#include <cmath>

#include "display/d3d/d3d_view.h"
#include "display/d3d/d3d_visual_support.h"
#include "display/display.h"
#include "display/mapview/lighting_grid.h"
#include "display/visuals/shape_factory.h"

namespace {

// Neighbour points of the four vertices: left, up, down and right of the
// sprite in the isometric view.
constexpr float kCornerSamples[4][2] = {{-1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}};

}  // namespace

TTerrainSpriteVisual::TTerrainSpriteVisual(TVector3* position, bool ownsPosition, TD3DView& view, TSurface* texture,
                                           const TShape& shape)
    : TVisual(position, ownsPosition),
      view_(view),
      texture_(texture),
      shape_(view.GetShapeFactory().CloneShape(shape)),
      worldPosition_(*GetPositionObject()),
      screenPosition_(*GetPositionObject()) {
  // The rest of the class dereferences shape_ unchecked, so a failed clone is replaced by an empty
  // quad.
  if (shape_ == nullptr) shape_ = view.GetShapeFactory().CreateEmptyShape(QuadDD8::kClassName);
}

// The shape is cloned because placing and lighting write into it. Both positions start from the
// new position object, not from the other sprite's placement.
TTerrainSpriteVisual::TTerrainSpriteVisual(const TTerrainSpriteVisual& other, TVector3* position, bool ownsPosition)
    : TVisual(other, position, ownsPosition),
      view_(other.view_),
      texture_(other.texture_),
      shape_(other.view_.GetShapeFactory().CloneShape(*other.shape_)),
      worldPosition_(*GetPositionObject()),
      screenPosition_(*GetPositionObject()) {}

std::unique_ptr<TVisual> TTerrainSpriteVisual::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TTerrainSpriteVisual(*this, position, ownsPosition));
}

void TTerrainSpriteVisual::Draw(const TVector3& offset, TLightGrid* light) {
  if (IsHidden()) return;
  if (d3d_visuals::NeedsPlacement(view_, *this)) Place(offset);
  // visible_ changes only in Place, so a frame without a placement reuses the last answer. Testing
  // it first also spares off-screen sprites the light lookups.
  if (!visible_) return;
  if (light != nullptr || tint_ != nullptr) ApplyLighting(light);
  const d3d_visuals::TSmoothScaling smooth(view_, IsOnTop());
  d3d_visuals::DrawTextured(texture_, *shape_);
}

void TTerrainSpriteVisual::Place(const TVector3& offset) {
  const float width = shape_->GetWidth();
  const float height = shape_->GetHeight();
  const float zoom = view_.GetZoom();
  if (IsChanged()) worldPosition_ = GetDrawPosition(offset);
  // Copying the whole vector carries z through; x and y are replaced below.
  screenPosition_ = worldPosition_;
  if (IsOnTop()) {
    // A 64 by 48 sprite on top at (200, 100) gets its corner at (168, 68), so its bottom edge lies
    // at 116, 16 below the point.
    screenPosition_.x -= width * 0.5f;
    screenPosition_.y -= height - 16.0f;
  } else {
    // The same shift as above, scaled by the zoom: at zoom 2 the 64 by 48 sprite moves 64 left and
    // 64 up from its projected point.
    float x = static_cast<float>(worldPosition_.ScreenX(zoom)) - width * zoom * 0.5f;
    float y = static_cast<float>(worldPosition_.ScreenY(zoom)) - (height - 16.0f) * zoom;
    view_.ToViewCoordinates(&x, &y);
    screenPosition_.x = x;
    screenPosition_.y = y;
  }
  const TDisplay3D* display = view_.GetDisplay3D();
  const TVector3 origin = display != nullptr ? display->GetViewportOrigin() : TVector3();
  // Truncating both parts separately gives whole-pixel corners whatever fractions the position and
  // the origin have.
  const float sx = std::trunc(screenPosition_.x) - std::trunc(origin.x);
  const float sy = std::trunc(screenPosition_.y) - std::trunc(origin.y);
  const float s = Scale();
  shape_->SetXY(0, sx, sy);
  shape_->SetXY(1, sx + width * s, sy);
  shape_->SetXY(2, sx, sy + height * s);
  shape_->SetXY(3, sx + width * s, sy + height * s);
  SetChanged(false);
  visible_ = display != nullptr && !display->IsOffScreen(screenPosition_, width * zoom, height * zoom);
}

void TTerrainSpriteVisual::ApplyLighting(TLightGrid* light) {
  const float centre = light != nullptr ? light->BrightnessAt(worldPosition_) : 1.0f;
  for (int32_t i = 0; i < 4; ++i) {
    float brightness = 1.0f;
    if (light != nullptr) {
      const TVector3 sample(worldPosition_.x + kCornerSamples[i][0], worldPosition_.y + kCornerSamples[i][1],
                            worldPosition_.z);
      // Half of each corner's light comes from the sprite's own point, which softens the contrast
      // between corners: a neighbour at 0.4 and a centre at 0.8 give 0.6.
      brightness = (light->BrightnessAt(sample) + centre) * 0.5f;
    }
    shape_->SetColour(i, d3d_visuals::LitOpaqueColour(brightness, tint_.get(), tintStrength_));
  }
}

float TTerrainSpriteVisual::Scale() const { return IsOnTop() ? 1.0f : view_.GetZoom(); }

// Matches the on-top placement at full size, leaving out the zoom and the draw offset.
TVector3 TTerrainSpriteVisual::Corner() const {
  const TVector3& position = *GetPositionObject();
  return {position.x - shape_->GetWidth() / 2.0f, position.y - (shape_->GetHeight() - 16.0f), 0.0f};
}

bool TTerrainSpriteVisual::HitTest(const TVector3& point) const {
  const TVector3 corner = Corner();
  const float s = Scale();
  // The right and bottom edges are excluded: with the corner at x 168, width 64 and scale 0.5, x
  // from 168 up to but not including 200 hits.
  return corner.x <= point.x && point.x < corner.x + shape_->GetWidth() * s && corner.y <= point.y &&
         point.y < corner.y + shape_->GetHeight() * s;
}

// The draw layer sorts by this point, so it must not move with the zoom:
// scaled, a wall's key would pass those of the units standing in front of
// it. It is the middle of the sprite's rectangle at full size.
TVector3 TTerrainSpriteVisual::GetPosition() const {
  const TVector3 corner = Corner();
  // For the 64 by 48 sprite at (200, 100) the corner is (168, 68) and the sort point (200, 92).
  return {corner.x + shape_->GetWidth() / 2.0f, corner.y + shape_->GetHeight() / 2.0f, 0.0f};
}

void TTerrainSpriteVisual::SetTint(const TColour* colour, float strength) {
  d3d_visuals::StoreTint(colour, strength, tint_, tintStrength_, *shape_);
}
