/*
 * Draws a band between two corners as a single quad. Rebuild turns the corners into two screen
 * vectors at zoom 1.0, one along the band and one half its width across; it runs on construction
 * and whenever a corner or the on-top state is set. Draw finds the screen point when the bar or
 * the view has changed, and Place then writes the vertices from that point and the two vectors,
 * scaled by the zoom. Colour and texture coordinates are stored in the shape apart from this.
 */
#include "display/d3d/d3d_world_bar.h"

#include <cmath>

#include "display/d3d/d3d_view.h"
#include "display/d3d/d3d_visual_support.h"
#include "display/display.h"
#include "display/visuals/shape_factory.h"

namespace {

constexpr float kSamePoint = 0.0001f;

std::unique_ptr<TShape> MakeQuad(const TD3DView& view) {
  return view.GetShapeFactory().CreateEmptyShape(QuadDD8::kClassName);
}

}  // namespace

TDD7WorldBar::TDD7WorldBar(TVector3* position, bool ownsPosition, TD3DView& view, const TVector3& startCorner,
                           const TVector3& endCorner, float value, std::unique_ptr<TColour> colour)
    : TWorldBar(position, ownsPosition, startCorner, endCorner, value, std::move(colour)),
      view_(view),
      shape_(MakeQuad(view)),
      anchor_(startCorner),
      screenPoint_(startCorner),
      across_(startCorner),
      along_(startCorner) {
  PaintColour();
  Rebuild();
}

TDD7WorldBar::TDD7WorldBar(TVector3* position, bool ownsPosition, TD3DView& view, const TVector3& startCorner,
                           const TVector3& endCorner, float value, TSurface* surface)
    : TWorldBar(position, ownsPosition, startCorner, endCorner, value, nullptr),
      view_(view),
      shape_(MakeQuad(view)),
      anchor_(startCorner),
      screenPoint_(startCorner),
      across_(startCorner),
      along_(startCorner),
      surface_(surface) {
  SetTextureCoordinates();
  Rebuild();
}

TDD7WorldBar::TDD7WorldBar(const TDD7WorldBar& other, TVector3* position, bool ownsPosition)
    : TWorldBar(other, position, ownsPosition),
      view_(other.view_),
      shape_(other.view_.GetShapeFactory().CloneShape(*other.shape_)),
      anchor_(*GetPositionObject()),
      screenPoint_(*GetPositionObject()),
      across_(*GetPositionObject()),
      along_(*GetPositionObject()),
      surface_(other.surface_) {
  // Cloning can yield no shape; the empty quad that replaces it has neither this bar's colours nor
  // its texture coordinates, so both are set again below.
  if (shape_ == nullptr) shape_ = MakeQuad(view_);
  PaintColour();
  if (surface_ != nullptr) SetTextureCoordinates();
  Rebuild();
}

std::unique_ptr<TVisual> TDD7WorldBar::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TDD7WorldBar(*this, position, ownsPosition));
}

void TDD7WorldBar::PaintColour() {
  // A bar built with a surface passes no colour to its base, and its vertices are then left as
  // they are.
  if (GetColour() == nullptr) return;
  for (int32_t i = 0; i < 4; ++i) shape_->SetColour(i, GetColour()->ToARGB());
}

void TDD7WorldBar::SetTextureCoordinates() {
  // Vertices 0 and 2 are the start of the band, 1 and 3 its end, so u runs along the band and v
  // across it.
  shape_->SetUV(0, 0.0f, 1.0f);
  shape_->SetUV(1, 1.0f, 1.0f);
  shape_->SetUV(2, 0.0f, 0.0f);
  shape_->SetUV(3, 1.0f, 0.0f);
}

TVector3 TDD7WorldBar::ScreenCorner(const TVector3& corner) const {
  if (IsOnTop()) return corner;
  const float zoom = view_.GetZoom();
  TVector3 scaled = corner;
  // Dividing by the zoom before projecting with it takes the zoom out again; Place multiplies it
  // back in. A zoom of 0 skips the division.
  if (zoom != 0.0f) scaled.Scale(1.0f / zoom);
  return {static_cast<float>(scaled.ScreenX(zoom)), static_cast<float>(scaled.ScreenY(zoom)), 0.0f};
}

void TDD7WorldBar::Rebuild() {
  const TVector3 a = ScreenCorner(GetStartCorner());
  const TVector3 b = ScreenCorner(GetEndCorner());
  const TVector3 gap = Difference(b, a);
  // Coinciding corners give no direction, and dividing by their length would be a division by
  // zero. The vectors keep their old values, and Draw skips the bar while the flag is set.
  if (std::fabs(gap.x) < kSamePoint && std::fabs(gap.y) < kSamePoint && std::fabs(gap.z) < kSamePoint) {
    degenerate_ = true;
    return;
  }
  degenerate_ = false;
  TVector3 direction = Difference(b, a);
  length_ = direction.Length();
  direction.Divide(length_);
  // The direction turned by a quarter, then half the value long, so the band is as wide as the
  // value. Screen corners (0,0) and (30,40) with value 4 give length 50, direction (0.6, 0.8) and
  // across (1.6, -1.2).
  across_ = TVector3(direction.y, -direction.x, 0.0f);
  across_.Normalise();
  across_.Scale(GetValue() * 0.5f);
  along_ = direction;
  along_.Scale(length_);
}

void TDD7WorldBar::Place() {
  const TDisplay3D* display = view_.GetDisplay3D();
  const TVector3 origin = display != nullptr ? display->GetViewportOrigin() : TVector3();
  const TVector3 p = Difference(screenPoint_, origin);
  const float s = d3d_visuals::PlacementZoom(view_, IsOnTop());
  const float ax = s * across_.x;
  const float ay = s * across_.y;
  const float lx = s * along_.x;
  const float ly = s * along_.y;
  // With that example, p at (100,100) and zoom 2, vertex 0 lands at (103.2, 97.6) and vertex 1 at
  // (163.2, 177.6).
  shape_->SetXY(0, p.x + ax, p.y + ay);
  shape_->SetXY(1, p.x + ax + lx, p.y + ay + ly);
  shape_->SetXY(2, p.x - ax, p.y - ay);
  shape_->SetXY(3, p.x - ax + lx, p.y - ay + ly);
}

void TDD7WorldBar::Draw(const TVector3& offset, TLightGrid* /*light*/) {
  if (IsHidden() || degenerate_) return;
  if (d3d_visuals::NeedsPlacement(view_, *this)) {
    // A change of the view alone keeps the stored anchor and only projects it again.
    if (IsChanged()) anchor_ = Sum(GetDrawPosition(offset), GetStartCorner());
    screenPoint_ = anchor_;
    if (!IsOnTop()) {
      const float zoom = view_.GetZoom();
      float x = static_cast<float>(anchor_.ScreenX(zoom));
      float y = static_cast<float>(anchor_.ScreenY(zoom));
      view_.ToViewCoordinates(&x, &y);
      screenPoint_ = TVector3(x, y, anchor_.z);
    }
    Place();
    SetChanged(false);
  }
  const TDisplay3D* display = view_.GetDisplay3D();
  const float zoom = view_.GetZoom();
  // The length serves as both width and height, since the band may point in any direction.
  if (display == nullptr || display->IsOffScreen(screenPoint_, zoom * length_, zoom * length_)) return;
  if (surface_ != nullptr) {
    d3d_visuals::DrawTextured(surface_, *shape_);
  } else {
    // A texture bound by an earlier visual would otherwise still apply to this plain quad.
    shape_->ClearTexture();
    shape_->Draw();
  }
}

void TDD7WorldBar::SetOnTop() {
  // The base call comes first: ScreenCorner reads the on-top state and then takes the corners as
  // screen offsets without projecting them.
  TWorldBar::SetOnTop();
  Rebuild();
}

void TDD7WorldBar::SetEndCorner(const TVector3& corner) {
  TWorldBar::SetEndCorner(corner);
  Rebuild();
}

void TDD7WorldBar::SetStartCorner(const TVector3& corner) {
  TWorldBar::SetStartCorner(corner);
  Rebuild();
}

void TDD7WorldBar::SetColour(const TColour& colour) {
  TWorldBar::SetColour(colour);
  PaintColour();
}
