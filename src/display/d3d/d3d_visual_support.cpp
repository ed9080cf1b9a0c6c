/*
 * Gives the visuals their common steps for placing, colouring and drawing a shape. A visual asks
 * whether it must be placed again, places its vertices with the zoom, colours them from brightness
 * and tint, and draws through its surface. The functions keep no state; the smooth scaling guard
 * switches a setting on the shared display.
 */
#include "display/d3d/d3d_visual_support.h"

#include <algorithm>
#include <cmath>

#include "display/colour.h"
#include "display/d3d/d3d_texture.h"
#include "display/d3d/d3d_view.h"
#include "display/display.h"
#include "display/visuals/shape.h"
#include "display/visuals/visual.h"

namespace d3d_visuals {

namespace {

// A darker tint channel adds more: brightness 0.5, channel 0.25 and amount 0.4 give 0.5 + 0.75 x
// 0.4 = 0.8. A channel of 1 adds nothing.
float Tinted(float brightness, float tintChannel, float amount) {
  return std::clamp(brightness + (1.0f - tintChannel) * amount, 0.0f, 1.0f);
}

}  // namespace

float PlacementZoom(const TD3DView& view, bool onTop) { return onTop ? 1.0f : view.GetZoom(); }

bool NeedsPlacement(const TD3DView& view, const TVisual& visual) {
  const TDisplay3D* display = view.GetDisplay3D();
  return visual.IsChanged() || (display != nullptr && display->IsViewChanged());
}

uint32_t LitColour(float brightness, const TColour* tint, float amount) {
  if (tint == nullptr) return TColour::PackARGB(brightness, brightness, brightness, 1.0f);
  return TColour::PackARGB(Tinted(brightness, tint->r, amount), Tinted(brightness, tint->g, amount),
                           Tinted(brightness, tint->b, amount), tint->a);
}

uint32_t LitOpaqueColour(float brightness, const TColour* tint, float amount) {
  return LitColour(brightness, tint, amount) | 0xFF000000u;
}

void DrawTextured(TSurface* surface, TShape& shape) {
  if (surface == nullptr) return;
  if (auto* texture = dynamic_cast<TTexture*>(surface)) {
    // Binding comes first, because the shape draws with the texture bound last.
    texture->Bind();
    shape.Draw();
  } else {
    surface->Draw(&shape);
  }
}

// On top of the map the pointer stays null, so the destructor leaves the display alone too.
TSmoothScaling::TSmoothScaling(const TD3DView& view, bool onTop) : display_(onTop ? nullptr : view.GetDisplay3D()) {
  if (display_ != nullptr) display_->SetSmoothScaling(true);
}

TSmoothScaling::~TSmoothScaling() {
  if (display_ != nullptr) display_->SetSmoothScaling(false);
}

bool DrawnScaled(float pixelsAcross, float pixelsDown, float texelsAcross, float texelsDown) {
  constexpr float kSameSize = 0.01f;
  // Sizes are compared without sign, so a mirrored quad counts like a plain one. 64 texels over 96
  // pixels are scaled; over 64.005 pixels they are not.
  if (std::fabs(texelsAcross) < 2.0f || std::fabs(texelsDown) < 2.0f) return false;
  return std::fabs(std::fabs(pixelsAcross) - std::fabs(texelsAcross)) > kSameSize ||
         std::fabs(std::fabs(pixelsDown) - std::fabs(texelsDown)) > kSameSize;
}

int32_t TexelEdge(float coordinate, int32_t size) {
  // Rounding absorbs float error: 31.99 becomes edge 32, where a plain cast would give 31.
  return static_cast<int32_t>(std::lround(coordinate * static_cast<float>(size)));
}

void Whiten(TShape& shape) {
  for (int32_t i = 0; i < shape.GetVertexCount(); ++i) shape.SetColour(i, 0xFFFFFFFFu);
}

void StoreTint(const TColour* colour, float amount, std::unique_ptr<TColour>& tint, float& tintAmount,
               TShape& shape) {
  if (colour != nullptr) {
    tint = std::make_unique<TColour>(*colour);
    tintAmount = amount;
    return;
  }
  // A visual without light or tint may not recolour its vertices, so the old tint would stay
  // visible if they were not whitened here.
  tint.reset();
  Whiten(shape);
}

}  // namespace d3d_visuals
