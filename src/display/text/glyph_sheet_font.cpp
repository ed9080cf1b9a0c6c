/*
 * Draws text as batches of textured triangles cut from one glyph sheet. MakeSheet builds the sheet
 * in memory, and DrawText turns it into a device texture when first needed, so measuring works
 * without a texture or a display. ReleaseDevice drops just the texture, while RestoreDevice
 * rebuilds the sheet as well. Positions and widths go from texture coordinates to screen pixels
 * through ScreenExtent.
 */
#include "display/text/glyph_sheet_font.h"

#include <cmath>
#include <vector>

#include "display/current_display.h"
#include "display/display.h"
#include "platform/font_face_map.h"

namespace {

// Direct3D samples texel centres half a pixel in: the quads are moved by
// that half so that each glyph texel lands on one screen pixel.
constexpr float kTexelOffset = 0.5f;

// Adds six vertices, a triangle list having no shared corners. Both triangles run clockwise on the
// screen and meet along the diagonal from top left to bottom right; changing the order of one
// would turn it to face the other way.
void AppendQuad(std::vector<TVertex>& vertices, float left, float top, float right, float bottom, float z,
                uint32_t colour, const TGlyphTexCoords& uv) {
  const auto vertex = [&](float x, float y, float u, float v) {
    TVertex made;
    made.x = x;
    made.y = y;
    made.z = z;
    made.colour = colour;
    made.u = u;
    made.v = v;
    vertices.push_back(made);
  };
  vertex(left, bottom, uv.left, uv.bottom);
  vertex(left, top, uv.left, uv.top);
  vertex(right, bottom, uv.right, uv.bottom);
  vertex(right, top, uv.right, uv.top);
  vertex(right, bottom, uv.right, uv.bottom);
  vertex(left, top, uv.left, uv.top);
}

}  // namespace

TGlyphSheetFont::TGlyphSheetFont(std::shared_ptr<const platform::TFontFaceMap> faces, TGlyphSheetDevice* device)
    : faces_(std::move(faces)), device_(device) {}

TGlyphSheetFont::~TGlyphSheetFont() = default;

bool TGlyphSheetFont::Create(const std::string& face, float size, bool bold, bool italic,
                             std::unique_ptr<TColour> colour) {
  // The base class goes first, because MakeSheet reads face, size and style back through its
  // getters.
  TFont::Create(face, size, bold, italic, std::move(colour));
  return MakeSheet();
}

bool TGlyphSheetFont::MakeSheet() {
  // The texture goes with the sheet it was made from; kept, it would be drawn with the texture
  // coordinates of the new one. After a failed build both are null: DrawText returns false and the
  // measures are 0.
  texture_.reset();
  sheet_.reset();
  if (!faces_ || !(GetSize() >= 1.0f)) return false;
  const uint32_t flags = (IsBold() ? TGlyphSheet::kBold : 0u) | (IsItalic() ? TGlyphSheet::kItalic : 0u);
  auto sheet = std::make_unique<TGlyphSheet>(GetFace(), static_cast<int32_t>(GetSize()), flags);
  const TGlyphSheetDevice* device = Device();
  // Without a device the default limit applies, which lets a font be created and measured before
  // the display exists.
  const int32_t maxWidth = device != nullptr ? device->GetMaxTextureWidth() : kDefaultMaxTextureWidth;
  if (!sheet->Build(*faces_, maxWidth)) return false;
  sheet_ = std::move(sheet);
  return true;
}

TGlyphSheetDevice* TGlyphSheetFont::Device() const {
  if (device_ != nullptr) return device_;
  return dynamic_cast<TGlyphSheetDevice*>(CurrentDisplay());
}

// Undoes the normalising of the coordinates and any reduced rendering: an extent of 0.03125 on a
// 256 texture is 8 texels, and at a sheet scale of 0.5 covers 16 screen pixels. Requires a sheet,
// so callers test for it first.
float TGlyphSheetFont::ScreenExtent(float texCoordExtent, int32_t textureSize) const {
  return texCoordExtent * static_cast<float>(textureSize) / sheet_->GetScale();
}

bool TGlyphSheetFont::DrawText(float x, float y, float z, float scaleX, float scaleY, const TColour* colour,
                               const std::string& text) {
  TGlyphSheetDevice* device = Device();
  if (!sheet_ || device == nullptr) return false;
  // The texture is made on first use, so that fonts may be made before the
  // display, and again after a release.
  if (!texture_) texture_ = device->CreateGlyphTexture(*sheet_);
  // A failed creation is not remembered, so the next draw tries again.
  if (!texture_) return false;
  const uint32_t packed = colour != nullptr ? colour->ToARGB() : 0xFFFFFFFFu;
  std::vector<TVertex> batch;
  batch.reserve(kBatchVertices);
  // On whole pixels, as the 2D display puts its letters: a quad between
  // pixels would sample some texel columns twice and others not at all.
  float left = std::floor(x) - kTexelOffset;
  const float top = std::floor(y) - kTexelOffset;
  for (char c : text) {
    const TGlyphTexCoords* uv = sheet_->CoordsOf(c);
    if (uv == nullptr) continue;
    const float width = ScreenExtent(uv->right - uv->left, sheet_->GetWidth()) * scaleX;
    const float height = ScreenExtent(uv->bottom - uv->top, sheet_->GetHeight()) * scaleY;
    // Tested before adding, so a batch never outgrows its reserved room: the 51st drawn character
    // sends off the first 50 and starts a new batch.
    if (batch.size() + 6 > kBatchVertices) {
      device->DrawGlyphTriangles(*texture_, batch.data(), static_cast<uint32_t>(batch.size()));
      batch.clear();
    }
    AppendQuad(batch, left, top, left + width, top + height, z, packed, *uv);
    left += width;
  }
  if (!batch.empty()) device->DrawGlyphTriangles(*texture_, batch.data(), static_cast<uint32_t>(batch.size()));
  return true;
}

float TGlyphSheetFont::GetTextWidth(const std::string& text) const {
  if (!sheet_) return 0.0f;
  float width = 0.0f;
  for (char c : text) {
    if (const TGlyphTexCoords* uv = sheet_->CoordsOf(c)) width += ScreenExtent(uv->right - uv->left, sheet_->GetWidth());
  }
  // Cut to whole pixels once, after summing, so fractions add up: two characters of 7.5 give 15,
  // not 14. The scales passed to DrawText play no part here.
  return static_cast<float>(static_cast<int32_t>(width));
}

float TGlyphSheetFont::GetTextHeight(const std::string& /*text*/) const {
  if (!sheet_) return 0.0f;
  const TGlyphTexCoords* space = sheet_->CoordsOf(' ');
  // The space is the first glyph of every built sheet, so its coordinates are not null here.
  return static_cast<float>(static_cast<int32_t>(ScreenExtent(space->bottom - space->top, sheet_->GetHeight())));
}

float TGlyphSheetFont::GetAscent() const { return sheet_ ? sheet_->GetAscent() : 0.0f; }

void TGlyphSheetFont::ReleaseDevice() { texture_.reset(); }

// Asks for the texture limit again, so the sheet may come out at another size than before.
bool TGlyphSheetFont::RestoreDevice() { return MakeSheet(); }
