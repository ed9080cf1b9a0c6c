/*
 * Copies rectangles of picture surfaces onto the 2D screen and keeps each placement until
 * something moves. Draw calls Place when the visual or the view has changed; Place asks the
 * derived class for the top-left corner, moves the quad's vertices there and lets the view
 * classify the copy. The derived classes differ mainly in their anchor and in whether the map
 * projection applies. A visual owns its quads, but the view and the surfaces are borrowed and must
 * outlive it. World bars cache no placement and pass themselves to the view.
 */
#include "display/ddraw/direct_draw_visuals.h"

#include <cmath>

#include "display/ddraw/direct_draw_surface.h"
#include "display/visuals/shape.h"
#include "display/visuals/shape_factory.h"

namespace {

// Zooms this close to 1 show the full-size picture.
constexpr float kFullZoomLow = 0.9999f;
constexpr float kFullZoomHigh = 1.0001f;
constexpr float kFloorStandHeight = 16.0f;

std::unique_ptr<TShape> CopyOf(const TShape* shape) {
  if (shape == nullptr) return nullptr;
  return TShapeFactory().CloneShape(*shape);
}

// A plain 2D quad when the given shape is missing or of a class the factory
// does not know, so that every visual has a quad to place.
std::unique_ptr<TShape> CopyOrEmpty(const TShape* shape) {
  std::unique_ptr<TShape> copy = CopyOf(shape);
  return copy ? std::move(copy) : std::make_unique<Quad2D>();
}

TVector3 Minus(const TVector3& a, const TVector3& b) { return TVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

// Works on its own copy of the struct, so the caller's source keeps its reduced pair.
TDirectDrawPictureSource WithoutReducedCopy(TDirectDrawPictureSource source) {
  source.reducedSurface = nullptr;
  source.reducedShape = nullptr;
  return source;
}

}  // namespace

TDirectDrawQuadVisual::TDirectDrawQuadVisual(TVector3* position, bool ownsPosition, TDirectDrawView* view,
                                             const TDirectDrawPictureSource& source)
    : TVisual(position, ownsPosition),
      view_(view),
      surface_(source.surface),
      shape_(CopyOrEmpty(source.shape)),
      worldPosition_(position != nullptr ? *position : TVector3()),
      screenPosition_(worldPosition_) {
  // The reduced copy exists only as a pair.
  if (source.reducedSurface != nullptr && source.reducedShape != nullptr) {
    // The surface is taken only once its quad has been cloned. If that fails both members stay
    // null and the full-size picture serves at every zoom.
    reducedShape_ = CopyOf(source.reducedShape);
    if (reducedShape_) reducedSurface_ = source.reducedSurface;
  }
}

// A clone gets its own quads but shares the surfaces and the view. Placement, chosen copy and
// drawn note start afresh, since they belong to the other visual's position.
TDirectDrawQuadVisual::TDirectDrawQuadVisual(const TDirectDrawQuadVisual& other, TVector3* position,
                                             bool ownsPosition)
    : TVisual(other, position, ownsPosition),
      view_(other.view_),
      surface_(other.surface_),
      shape_(CopyOrEmpty(other.shape_.get())),
      worldPosition_(position != nullptr ? *position : TVector3()),
      screenPosition_(worldPosition_) {
  if (other.reducedSurface_ != nullptr && other.reducedShape_ != nullptr) {
    reducedShape_ = CopyOf(other.reducedShape_.get());
    if (reducedShape_) reducedSurface_ = other.reducedSurface_;
  }
}

// Defined here, where TShape is complete, because the unique_ptr members need the full type to
// delete it. The surfaces are not released.
TDirectDrawQuadVisual::~TDirectDrawQuadVisual() = default;

// Zoom 0.5 lies below 0.9999 and picks the reduced copy; 1.0 lies between the bounds and does not.
// The null tests also make the dereference in GetShapeInUse valid.
bool TDirectDrawQuadVisual::UseReducedCopy() const {
  if (reducedSurface_ == nullptr || reducedShape_ == nullptr || view_ == nullptr) return false;
  const float zoom = view_->GetZoom();
  return zoom <= kFullZoomLow || zoom >= kFullZoomHigh;
}

// Goes by the zoom at the moment of the call, while Draw goes by reducedPlaced_: after a zoom
// change the two can differ until the next Place.
const TShape& TDirectDrawQuadVisual::GetShapeInUse() const {
  return UseReducedCopy() ? *reducedShape_ : *shape_;
}

TDirectDrawSurface* TDirectDrawQuadVisual::GetSurfaceInUse() const {
  return UseReducedCopy() ? reducedSurface_ : surface_;
}

// A hidden visual returns before Place, so its changed flag is left alone and a move made
// meanwhile is picked up when it is drawn again.
void TDirectDrawQuadVisual::Draw(const TVector3& offset, TLightGrid* /*light*/) {
  if (IsHidden() || view_ == nullptr) return;
  if (IsChanged() || view_->IsViewChanged()) Place(offset);
  // Between placements the copy chosen at the last one is drawn, so that the
  // cached class always belongs to the quad it was worked out for.
  TDirectDrawSurface* surface = reducedPlaced_ ? reducedSurface_ : surface_;
  if (surface == nullptr) return;
  TShape& quad = reducedPlaced_ ? *reducedShape_ : *shape_;
  if (placement_ == 2) {
    surface->DrawFast(&quad);
  } else if (placement_ == 1) {
    surface->Draw(&quad);
  }
  // The picture drawn answers, the reduced copy too: its pixels are its own,
  // not the full-size picture's scaled. It stands where the quad was placed,
  // shift included: the pixels it covers are the ones a click finds it in.
  if (placement_ != 0) {
    // Repeats the truncation and shift of Place, so that the noted rectangle matches the vertices.
    // Change both together.
    drawn_.Note(surface, quad, std::trunc(screenPosition_.x) + VertexShift(),
                std::trunc(screenPosition_.y) + VertexShift(), quad.GetWidth(), quad.GetHeight());
  }
}

uint64_t TDirectDrawQuadVisual::DrawnOver(int32_t x, int32_t y) const { return drawn_.Over(x, y); }

// The order matters: the copy is chosen before the size is read, as the reduced quad has its own,
// and BlitQuad may classify the quad only after its vertices have moved.
void TDirectDrawQuadVisual::Place(const TVector3& offset) {
  // A mere view change projects the stored world position again; a different offset has no effect
  // until the visual itself is marked changed.
  if (IsChanged()) worldPosition_ = GetDrawPosition(offset);
  screenPosition_ = ScreenCorner(worldPosition_);
  reducedPlaced_ = UseReducedCopy();
  TShape& quad = reducedPlaced_ ? *reducedShape_ : *shape_;
  // The fraction goes before the shift is added: a corner at 100.7 becomes 100, then 99.5 with the
  // usual shift of -0.5.
  const float x = std::trunc(screenPosition_.x) + VertexShift();
  const float y = std::trunc(screenPosition_.y) + VertexShift();
  const float w = quad.GetWidth();
  const float h = quad.GetHeight();
  quad.SetXY(0, x, y);
  quad.SetXY(1, x + w, y);
  quad.SetXY(2, x, y + h);
  quad.SetXY(3, x + w, y + h);
  SetChanged(false);
  placement_ = view_->BlitQuad(quad, reducedPlaced_ ? reducedSurface_ : surface_);
}

// The anchor is in full-size picture pixels and scales with the zoom: 32 takes 16 screen pixels
// off at zoom 0.5. view_ is not tested here, as Draw has already turned a null one away.
TVector3 TDirectDrawQuadVisual::ProjectedCorner(const TVector3& world, const TVector3& anchor) const {
  const float zoom = view_->GetZoom();
  float x = static_cast<float>(world.ScreenX(zoom)) - anchor.x * zoom;
  float y = static_cast<float>(world.ScreenY(zoom)) - anchor.y * zoom;
  view_->ToViewCoordinates(x, y);
  return TVector3(x, y, 0.0f);
}

// Left and top edges are inside, right and bottom are not: a corner at x 10 with width 20 holds 10
// up to just under 30. Needs a position object, which is read untested.
bool TDirectDrawQuadVisual::RectangleHolds(const TVector3& anchor, const TVector3& point) const {
  const TVector3 corner = Minus(*GetPositionObject(), anchor);
  const TShape& quad = GetShapeInUse();
  return corner.x <= point.x && point.x < corner.x + quad.GetWidth() && corner.y <= point.y &&
         point.y < corner.y + quad.GetHeight();
}

TVector3 TDirectDrawQuadVisual::RectangleCentre(const TVector3& anchor) const {
  // The full-size quad, even while the reduced copy is drawn: the draw layer
  // sorts by this point, which must not move with the zoom.
  const TVector3 corner = Minus(*GetPositionObject(), anchor);
  const TShape& quad = *shape_;
  return TVector3(corner.x + quad.GetWidth() * 0.5f, corner.y + quad.GetHeight() * 0.5f, 0.0f);
}

TDirectDrawFloor::TDirectDrawFloor(TVector3* position, bool ownsPosition, TDirectDrawView* view,
                                   const TDirectDrawPictureSource& source)
    : TDirectDrawQuadVisual(position, ownsPosition, view, source) {}

TDirectDrawFloor::TDirectDrawFloor(const TDirectDrawFloor& other, TVector3* position, bool ownsPosition)
    : TDirectDrawQuadVisual(other, position, ownsPosition) {}

std::unique_ptr<TVisual> TDirectDrawFloor::Clone(TVector3* position, bool ownsPosition) const {
  // Plain new, because make_unique could not reach the protected constructor. The clone stands on
  // the given position, not on this one's.
  return std::unique_ptr<TVisual>(new TDirectDrawFloor(*this, position, ownsPosition));
}

// Measured on the full-size quad at every zoom: a 64 by 48 tile gives (32, 32).
TVector3 TDirectDrawFloor::GetFloorAnchor() const {
  return TVector3(GetShape().GetWidth() * 0.5f, GetShape().GetHeight() - kFloorStandHeight, 0.0f);
}

// On top, the position is already in screen pixels, so the anchor comes off unscaled and neither
// projection nor camera applies.
TVector3 TDirectDrawFloor::ScreenCorner(const TVector3& world) const {
  if (IsOnTop()) return Minus(world, GetFloorAnchor());
  return ProjectedCorner(world, GetFloorAnchor());
}

bool TDirectDrawFloor::HitTest(const TVector3& point) const { return RectangleHolds(GetFloorAnchor(), point); }

TDirectDrawTerrain::TDirectDrawTerrain(TVector3* position, bool ownsPosition, TDirectDrawView* view,
                                       const TDirectDrawPictureSource& source)
    : TDirectDrawFloor(position, ownsPosition, view, source) {}

TDirectDrawTerrain::TDirectDrawTerrain(const TDirectDrawTerrain& other, TVector3* position, bool ownsPosition)
    : TDirectDrawFloor(other, position, ownsPosition) {}

std::unique_ptr<TVisual> TDirectDrawTerrain::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TDirectDrawTerrain(*this, position, ownsPosition));
}

// For a 64 by 48 quad at (100, 100) the anchor (32, 32) puts the corner at (68, 68) and the middle
// at (100, 92).
TVector3 TDirectDrawTerrain::GetPosition() const { return RectangleCentre(GetFloorAnchor()); }

TDirectDrawAnchoredVisual::TDirectDrawAnchoredVisual(TVector3* position, bool ownsPosition, TDirectDrawView* view,
                                                     const TDirectDrawPictureSource& source,
                                                     const TVector3& anchorFraction)
    : TDirectDrawQuadVisual(position, ownsPosition, view, source), anchorFraction_(anchorFraction) {
  UpdateAnchor();
}

TDirectDrawAnchoredVisual::TDirectDrawAnchoredVisual(const TDirectDrawAnchoredVisual& other, TVector3* position,
                                                     bool ownsPosition)
    : TDirectDrawQuadVisual(other, position, ownsPosition),
      anchor_(other.anchor_),
      anchorFraction_(other.anchorFraction_) {}

// Must follow every change of the full-size quad's size, or the picture slips off the point it
// stands on. A 40 by 60 quad with fractions (0.5, 1) has its anchor at (20, 60).
void TDirectDrawAnchoredVisual::UpdateAnchor() {
  anchor_ = TVector3(GetShape().GetWidth() * anchorFraction_.x, GetShape().GetHeight() * anchorFraction_.y, 0.0f);
}

TDirectDrawSprite::TDirectDrawSprite(TVector3* position, bool ownsPosition, TDirectDrawView* view,
                                     const TDirectDrawPictureSource& source, const TVector3& anchorFraction)
    : TDirectDrawAnchoredVisual(position, ownsPosition, view, source, anchorFraction) {}

TDirectDrawSprite::TDirectDrawSprite(const TDirectDrawSprite& other, TVector3* position, bool ownsPosition)
    : TDirectDrawAnchoredVisual(other, position, ownsPosition) {}

std::unique_ptr<TVisual> TDirectDrawSprite::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TDirectDrawSprite(*this, position, ownsPosition));
}

TVector3 TDirectDrawSprite::ScreenCorner(const TVector3& world) const {
  if (IsOnTop()) return Minus(world, GetAnchor());
  return ProjectedCorner(world, GetAnchor());
}

bool TDirectDrawSprite::HitTest(const TVector3& point) const { return RectangleHolds(GetAnchor(), point); }

TVector3 TDirectDrawSprite::GetPosition() const { return RectangleCentre(GetAnchor()); }

TVector3 TDirectDrawSprite::GetSortPoint() const {
  // On the map a sprite (a unit, a shot) is sorted by the point it stands
  // on, as the 3D display's pictures are. The middle of its picture lies so
  // many screen pixels above that point: added to map squares it sorted a
  // unit some twenty squares early, before the rubble and crates close
  // behind it, which were then drawn over it. On the screen, where on-top
  // sprites stand, the middle is a point of the same kind.
  if (IsOnTop()) return GetPosition();
  return *GetPositionObject();
}

float TDirectDrawSprite::GetWidth() const { return GetShape().GetWidth(); }

float TDirectDrawSprite::GetHeight() const { return GetShape().GetHeight(); }

void TDirectDrawSprite::SetWidth(float width) {
  MutableShape().SetWidth(width);
  UpdateAnchor();
}

void TDirectDrawSprite::SetHeight(float height) {
  MutableShape().SetHeight(height);
  UpdateAnchor();
}

// After the first call the anchor rests on the new width and the old height; the second call
// brings both into step.
void TDirectDrawSprite::SetSize(float width, float height) {
  SetWidth(width);
  SetHeight(height);
}

TDirectDrawPicture::TDirectDrawPicture(TVector3* position, bool ownsPosition, TDirectDrawView* view,
                                       const TDirectDrawPictureSource& source, const TVector3& anchorFraction)
    : TDirectDrawAnchoredVisual(position, ownsPosition, view, WithoutReducedCopy(source), anchorFraction) {}

TDirectDrawPicture::TDirectDrawPicture(const TDirectDrawPicture& other, TVector3* position, bool ownsPosition)
    : TDirectDrawAnchoredVisual(other, position, ownsPosition) {}

std::unique_ptr<TVisual> TDirectDrawPicture::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TDirectDrawPicture(*this, position, ownsPosition));
}

TVector3 TDirectDrawPicture::ScreenCorner(const TVector3& world) const { return Minus(world, GetAnchor()); }

TDirectDrawWorldBar::TDirectDrawWorldBar(TVector3* position, bool ownsPosition, TDirectDrawView* view,
                                         const TVector3& startCorner, const TVector3& endCorner, float value,
                                         std::unique_ptr<TColour> colour)
    : TWorldBar(position, ownsPosition, startCorner, endCorner, value, std::move(colour)), view_(view) {}

TDirectDrawWorldBar::TDirectDrawWorldBar(const TDirectDrawWorldBar& other, TVector3* position, bool ownsPosition)
    : TWorldBar(other, position, ownsPosition), view_(other.view_) {}

// The bar passes itself, since the view reads its corners, value and colour afresh, so a moved
// view needs no handling here.
void TDirectDrawWorldBar::Draw(const TVector3& offset, TLightGrid* /*light*/) {
  if (!IsHidden() && view_ != nullptr) view_->DrawBar(this, offset);
}

std::unique_ptr<TVisual> TDirectDrawWorldBar::Clone(TVector3* position, bool ownsPosition) const {
  return std::unique_ptr<TVisual>(new TDirectDrawWorldBar(*this, position, ownsPosition));
}
