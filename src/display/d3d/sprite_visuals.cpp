/*
 * Places, draws and records textured quads for two kinds of sprite, which share one helper that
 * owns a cloned shape and points at a surface. A draw call first places the quad: the world
 * position is projected, shifted by the anchor and turned into corner vertices. The quad is then
 * drawn, and where it landed is noted for later lookups. The placement is kept between frames, so
 * the shape's vertices hold the last placed state. One sprite hands its quad to the surface and
 * ignores the light; the other writes lit and tinted vertex colours before drawing.
 */
#include "display/d3d/sprite_visuals.h"

#include <algorithm>
#include <cmath>

#include "display/d3d/d3d_view.h"
#include "display/d3d/d3d_visual_support.h"
#include "display/display.h"
#include "display/surface.h"
#include "display/mapview/lighting_grid.h"
#include "display/visuals/shape_factory.h"

namespace {

// Light sample points around a polygon sprite, one per vertex.
constexpr float kLightOffsets[4][2] = {{-1.5f, -0.5f}, {-0.5f, -1.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}};

std::unique_ptr<TShape> CopyShape(const TD3DView& view, const TShape& shape) {
  return view.GetShapeFactory().CloneShape(shape);
}

}  // namespace

TSpriteQuad::TSpriteQuad(TD3DView& view, TSurface* surface, const TShape& shape, const TVector3& anchorFraction)
    : view_(view), surface_(surface), shape_(CopyShape(view, shape)), anchorFraction_(anchorFraction) {
  // Later code dereferences shape_ without a check, so a failed clone is replaced by an empty quad
  // here, before UpdateAnchor reads its size.
  if (shape_ == nullptr) shape_ = view.GetShapeFactory().CreateEmptyShape(QuadDD8::kClassName);
  UpdateAnchor();
}

// The copy gets its own clone of the shape, since placing and lighting write into it, while the
// surface pointer is shared. The placement is carried over, but drawn_ is left out of the list and
// starts fresh, as the copy has not been drawn yet.
TSpriteQuad::TSpriteQuad(const TSpriteQuad& other)
    : view_(other.view_),
      surface_(other.surface_),
      shape_(CopyShape(other.view_, *other.shape_)),
      worldPosition_(other.worldPosition_),
      screenPosition_(other.screenPosition_),
      anchor_(other.anchor_),
      anchorFraction_(other.anchorFraction_) {}

// The anchor is kept at full size and Place scales it by the zoom. A 64 by 48 shape with fractions
// 0.5 and 1 gives (32, 48).
void TSpriteQuad::UpdateAnchor() {
  anchor_ = TVector3(shape_->GetWidth() * anchorFraction_.x, shape_->GetHeight() * anchorFraction_.y, 0.0f);
}

bool TSpriteQuad::Place(TVisual& visual, const TVector3& offset, bool halfPixel) {
  const bool onTop = visual.IsOnTop();
  const float zoom = d3d_visuals::PlacementZoom(view_, onTop);
  if (d3d_visuals::NeedsPlacement(view_, visual)) {
    // When just the view changed, the kept world position is projected again and the offset passed
    // in goes unused.
    if (visual.IsChanged()) worldPosition_ = visual.GetDrawPosition(offset);
    if (onTop) {
      // An on-top visual's position already serves as screen coordinates, so it is not projected
      // and takes the unscaled anchor.
      screenPosition_ = Difference(worldPosition_, anchor_);
    } else {
      // The anchor is measured at full size, so it is scaled to match the projected position: at
      // zoom 2 an anchor of 32 shifts the quad by 64.
      float x = static_cast<float>(worldPosition_.ScreenX(zoom)) - anchor_.x * zoom;
      float y = static_cast<float>(worldPosition_.ScreenY(zoom)) - anchor_.y * zoom;
      view_.ToViewCoordinates(&x, &y);
      screenPosition_ = TVector3(x, y, worldPosition_.z);
    }
    SetVertices(zoom, halfPixel);
    visual.SetChanged(false);
  }
  // Visibility is tested on each call, even when the placement was reused. Without a display the
  // quad counts as not visible.
  const TDisplay3D* display = view_.GetDisplay3D();
  return display != nullptr &&
         !display->IsOffScreen(screenPosition_, shape_->GetWidth() * zoom, shape_->GetHeight() * zoom);
}

void TSpriteQuad::SetVertices(float zoom, bool halfPixel) {
  const TDisplay3D* display = view_.GetDisplay3D();
  const TVector3 origin = display != nullptr ? display->GetViewportOrigin() : TVector3();
  float left = 0.0f;
  float top = 0.0f;
  if (halfPixel) {
    left = screenPosition_.x - origin.x - 0.5f;
    top = screenPosition_.y - origin.y - 0.5f;
  } else {
    // Both values are truncated before subtracting, which keeps the corner on a whole pixel: 100.2
    // and 20.9 give 100 - 20 = 80, where truncating the difference of 79.3 would give 79.
    left = std::trunc(screenPosition_.x) - std::trunc(origin.x);
    top = std::trunc(screenPosition_.y) - std::trunc(origin.y);
  }
  const float width = shape_->GetWidth() * zoom;
  const float height = shape_->GetHeight() * zoom;
  // NoteDrawn relies on this vertex order: 0 is the top-left corner and 3 the bottom-right, so
  // those two span the whole quad.
  shape_->SetXY(0, left, top);
  shape_->SetXY(1, left + width, top);
  shape_->SetXY(2, left, top + height);
  shape_->SetXY(3, left + width, top + height);
}

void TSpriteQuad::DrawWith(TShape& shape) { d3d_visuals::DrawTextured(surface_, shape); }

void TSpriteQuad::NoteDrawn(const TVisual& visual) {
  const float zoom = d3d_visuals::PlacementZoom(view_, visual.IsOnTop());
  // Where the quad's corners were placed (half-pixel shift and rounding
  // included), seen from the middles of the view's pixels: the rasteriser
  // samples a pixel at its top-left corner, half a pixel before its middle.
  const TDisplay3D* display = view_.GetDisplay3D();
  const TVector3 origin = display != nullptr ? display->GetViewportOrigin() : TVector3();
  const float width = shape_->GetWidth() * zoom;
  const float height = shape_->GetHeight() * zoom;
  const float u0 = shape_->GetU(0);
  const float v0 = shape_->GetV(0);
  const float u1 = shape_->GetU(3);
  const float v1 = shape_->GetV(3);
  // A picture on the map that the zoom scales is drawn smooth, filtered
  // within its own texels.
  TDrawnPicture::TFilterBox filter;
  if (!visual.IsOnTop() && surface_ != nullptr && surface_->GetWidth() > 0 && surface_->GetHeight() > 0) {
    const int32_t across = surface_->GetWidth();
    const int32_t down = surface_->GetHeight();
    // The drawn size is compared with the texels it covers: u from 0 to 0.5 on a surface 128 wide
    // covers 64 texels, which a shape 64 wide draws over 96 pixels at zoom 1.5.
    filter.filtered = d3d_visuals::DrawnScaled(width, height, (u1 - u0) * static_cast<float>(across),
                                               (v1 - v0) * static_cast<float>(down));
    // Taking the smaller and larger coordinate keeps left before right and top before bottom even
    // when the quad shows its texture mirrored.
    filter.left = d3d_visuals::TexelEdge(std::min(u0, u1), across);
    filter.right = d3d_visuals::TexelEdge(std::max(u0, u1), across);
    filter.top = d3d_visuals::TexelEdge(std::min(v0, v1), down);
    filter.bottom = d3d_visuals::TexelEdge(std::max(v0, v1), down);
  }
  // Adding the origin and half a pixel undoes the half-pixel placement: screen x 100.25 with
  // origin 20 was placed at 79.75 and is noted as 100.25 again.
  drawn_.Note(surface_, u0, v0, u1, v1, shape_->GetX(0) + origin.x + 0.5f, shape_->GetY(0) + origin.y + 0.5f, width,
              height, filter);
}

TPictureVisual::TPictureVisual(TVector3* position, bool ownsPosition, TD3DView& view, TSurface* surface,
                               const TShape& shape, const TVector3& anchorFraction)
    : TVisual(position, ownsPosition), quad_(view, surface, shape, anchorFraction) {}

TPictureVisual::TPictureVisual(const TPictureVisual& other, TVector3* position, bool ownsPosition)
    : TVisual(other, position, ownsPosition), quad_(other.quad_) {}

void TPictureVisual::Draw(const TVector3& offset, TLightGrid* /*light*/) {
  if (IsHidden()) return;
  if (!quad_.Place(*this, offset, false)) return;
  // A picture's surface draws the quad its own way (a copy texture is
  // copied straight to the screen).
  if (TSurface* surface = quad_.GetSurface()) {
    // This object has to stay alive across the draw call, so it is a named local and not a
    // temporary.
    const d3d_visuals::TSmoothScaling smooth(quad_.GetView(), IsOnTop());
    surface->Draw(&quad_.GetShape());
  }
  quad_.NoteDrawn(*this);
}

std::unique_ptr<TVisual> TPictureVisual::Clone(TVector3* position, bool ownsPosition) const {
  // The copying constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<TVisual>(new TPictureVisual(*this, position, ownsPosition));
}

TPolygonSprite::TPolygonSprite(TVector3* position, bool ownsPosition, TD3DView& view, TSurface* surface,
                               const TShape& shape, const TVector3& anchorFraction)
    : TStretchySprite(position, ownsPosition), quad_(view, surface, shape, anchorFraction) {}

// The tint is copied into a new object, so changing it on one sprite leaves the other alone.
TPolygonSprite::TPolygonSprite(const TPolygonSprite& other, TVector3* position, bool ownsPosition)
    : TStretchySprite(other, position, ownsPosition),
      quad_(other.quad_),
      tint_(other.tint_ != nullptr ? std::make_unique<TColour>(*other.tint_) : nullptr),
      tintAmount_(other.tintAmount_) {}

void TPolygonSprite::Draw(const TVector3& offset, TLightGrid* light) {
  if (IsHidden()) return;
  if (!quad_.Place(*this, offset, true)) return;
  // Runs on each visible draw, not just after a placement, because the light can differ while the
  // sprite stands still. With neither light nor tint the vertex colours stay as they are.
  if (light != nullptr || tint_ != nullptr) ApplyLighting(light);
  {
    const d3d_visuals::TSmoothScaling smooth(quad_.GetView(), IsOnTop());
    quad_.Draw();
  }
  quad_.NoteDrawn(*this);
}

void TPolygonSprite::ApplyLighting(TLightGrid* light) {
  const TVector3& world = quad_.GetWorldPosition();
  for (int32_t i = 0; i < 4; ++i) {
    float brightness = 1.0f;
    if (light != nullptr) {
      // The samples lie around the world position, not at the drawn corners: for world (10, 20),
      // vertex 0 reads (8.5, 19.5) and vertex 3 reads (10.5, 19.5).
      brightness = light->BrightnessAt(TVector3(world.x + kLightOffsets[i][0], world.y + kLightOffsets[i][1], 0.0f));
    }
    quad_.GetShape().SetColour(i, d3d_visuals::LitColour(brightness, tint_.get(), tintAmount_));
  }
}

std::unique_ptr<TVisual> TPolygonSprite::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TPolygonSprite(*this, position, ownsPosition));
}

TVector3 TPolygonSprite::Corner() const { return Difference(*GetPositionObject(), quad_.GetAnchor()); }

bool TPolygonSprite::HitTest(const TVector3& point) const {
  const float zoom = d3d_visuals::PlacementZoom(quad_.GetView(), IsOnTop());
  const TVector3 corner = Corner();
  // The left and top edges count as hits and the right and bottom ones do not, so sprites laid
  // edge to edge never both claim a point.
  return corner.x <= point.x && point.x < corner.x + GetWidth() * zoom && corner.y <= point.y &&
         point.y < corner.y + GetHeight() * zoom;
}

// The middle at full size: the draw layer sorts by it, whatever the zoom.
TVector3 TPolygonSprite::GetPosition() const {
  const TVector3 corner = Corner();
  return {corner.x + GetWidth() * 0.5f, corner.y + GetHeight() * 0.5f, 0.0f};
}

void TPolygonSprite::SetTint(const TColour* colour, float amount) {
  d3d_visuals::StoreTint(colour, amount, tint_, tintAmount_, quad_.GetShape());
}

void TPolygonSprite::SetSize(float width, float height) {
  SetWidth(width);
  SetHeight(height);
}

void TPolygonSprite::SetWidth(float width) {
  quad_.GetShape().SetWidth(width);
  // The anchor is a fraction of the size, so it has to follow the new width; SetHeight does the
  // same for the height.
  quad_.UpdateAnchor();
}

void TPolygonSprite::SetHeight(float height) {
  quad_.GetShape().SetHeight(height);
  quad_.UpdateAnchor();
}
