// The two display fonts over the pinned font files: the glyph surface of the
// 2D display and the glyph sheet of the 3D display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "display/text/display_font_factory.h"
#include "display/text/font_manager.h"
#include "display/text/gdi_font.h"
#include "display/text/glyph_sheet_font.h"
#include "platform/font_face.h"
#include "platform/font_face_map.h"

namespace {

// The tests ask for the face "Arial" and expect these files to answer, the first for regular and
// the second for bold. The skip checks and the file name checks both use these names, so they must
// change together.
constexpr const char* kSans = "LiberationSans-Regular.ttf";
constexpr const char* kSansBold = "LiberationSans-Bold.ttf";

// Drops the folder, so that a comparison holds wherever the font files are installed.
std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Builds a new map at each call, so that nothing done to one font's map carries over to another
// font under test.
std::shared_ptr<const platform::TFontFaceMap> Faces() { return std::make_shared<platform::TFontFaceMap>(); }

// Locate answers with an empty path when no search folder holds the file.
bool Installed(const char* file) { return !Faces()->Locate(file).empty(); }

// Records the copies a 2D display would make.
class RecordingTarget : public TGlyphSurfaceTarget {
 public:
  struct Blit {
    TGlyphRect source;
    TGlyphRect dest;
  };
  // Stores the copies in call order. A skipped character leaves no entry, so blits[i] belongs to
  // the i-th character that was really drawn, not to the i-th one of the text.
  void BlitGlyphs(const TGlyphSurface& /*surface*/, const TGlyphRect& source, const TGlyphRect& dest) override {
    blits.push_back({source, dest});
  }
  std::vector<Blit> blits;
};

// Plays the 3D device in memory: it reports a texture limit chosen by the test and records the
// textures and triangles asked of it.
class RecordingDevice : public TGlyphSheetDevice {
 public:
  explicit RecordingDevice(int32_t maxWidth) : maxWidth_(maxWidth) {}
  // This limit decides how the sheet is built: 4096 leaves room for size 200 at full scale, while
  // 128 forces the glyphs to be rendered smaller.
  int32_t GetMaxTextureWidth() const override { return maxWidth_; }
  std::unique_ptr<TGlyphSheetTexture> CreateGlyphTexture(const TGlyphSheet& sheet) override {
    ++texturesMade;
    textureSide = sheet.GetWidth();
    return std::make_unique<TGlyphSheetTexture>();
  }
  void DrawGlyphTriangles(const TGlyphSheetTexture& /*texture*/, const TVertex* vertices,
                          uint32_t vertexCount) override {
    // Copies the vertices instead of keeping the pointer, so that the test can read them after
    // DrawText has returned.
    batches.emplace_back(vertices, vertices + vertexCount);
  }
  int texturesMade = 0;
  int32_t textureSide = 0;
  // One entry for each draw call, so the outer size counts batches and the inner size counts
  // vertices.
  std::vector<std::vector<TVertex>> batches;

 private:
  int32_t maxWidth_;
};

class GdiFontTest : public testing::Test {
 protected:
  // A missing font file skips the test instead of failing it. A skip raised in SetUp also keeps
  // the test body from running.
  void SetUp() override {
    if (!Installed(kSans) || !Installed(kSansBold)) GTEST_SKIP() << kSans << " or " << kSansBold << " is not installed";
  }
  // A failed Create is reported but does not end the test, and the font is handed back all the
  // same. The fonts point at the fixture's target, which outlives them because they are locals of
  // the test body.
  std::unique_ptr<TGdiFont> Make(float size, bool bold = false) {
    auto font = std::make_unique<TGdiFont>(Faces(), &target);
    // Red and green differ here, so the test of the baked colour can tell one channel from the
    // other.
    EXPECT_TRUE(font->Create("Arial", size, bold, false, std::make_unique<TColour>(1.0f, 0.5f, 0.0f, 1.0f)));
    return font;
  }
  RecordingTarget target;
};

TEST_F(GdiFontTest, TheSurfaceSizeFollowsTheFontSize) {
  struct Case {
    float size;
    int32_t side;
  };
  // 20.0 is not above 20.0: a style of size 10 at scale 2 keeps 512.
  const Case cases[] = {{8.0f, 256}, {10.0f, 256}, {10.5f, 512}, {20.0f, 512}, {20.5f, 1024}, {40.0f, 1024}};
  for (const Case& c : cases) {
    const auto font = Make(c.size);
    ASSERT_NE(font->GetGlyphSurface(), nullptr) << c.size;
    EXPECT_EQ(font->GetGlyphSurface()->width, c.side) << c.size;
    EXPECT_EQ(font->GetGlyphSurface()->height, c.side) << c.size;
    EXPECT_EQ(FileName(font->GetFontFile()), kSans);
  }
}

// Walks the boxes in character order and allows just two moves from one box to the next: one pixel
// to the right of the last box in the same row, or back to the left edge 21 pixels lower, which is
// the cell height of 20 and a gap of one.
TEST_F(GdiFontTest, GlyphBoxesAreCellsOfTheAdvanceOnePixelApart) {
  const auto font = Make(20.0f);
  // Opened apart from the font but with the same file, height and mono rendering, because advances
  // can change with hinting and must be compared like for like.
  const auto face = platform::TFontFace::Open(font->GetFontFile(), 20, platform::TGlyphRendering::kMono);
  ASSERT_NE(face, nullptr);
  const std::vector<TGlyphRect>& boxes = font->GetGlyphBoxes();
  // Characters 32 to 255 make 224 boxes, and box i belongs to character 32 + i.
  ASSERT_EQ(boxes.size(), 224u);
  const TGlyphSurface& surface = *font->GetGlyphSurface();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const TGlyphRect& box = boxes[i];
    EXPECT_EQ(box.Height(), 20) << i;
    EXPECT_EQ(box.Width(), face->GetAdvance(static_cast<uint8_t>(32 + i))) << i;
    EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= surface.width && box.bottom <= surface.height) << i;
    // The first box has no neighbour to be measured against; for its place only the bounds check
    // above applies.
    if (i == 0) continue;
    const TGlyphRect& before = boxes[i - 1];
    if (box.top == before.top) {
      EXPECT_EQ(box.left, before.right + 1) << i;
    } else {
      EXPECT_EQ(box.left, 0) << i;
      EXPECT_EQ(box.top, before.top + 21) << i;
      // The next box would have started at before.right + 1 and needs its width and a gap. On a
      // surface 512 wide with before.right at 500, a width of 11 gives 513 and may break the row,
      // while a width of 10 gives 512 and must stay in it.
      EXPECT_GT(before.right + 1 + box.Width() + 1, surface.width) << "row broken only when full, " << i;
    }
  }
  EXPECT_EQ(font->GetTextHeight("anything"), 20.0f);
  EXPECT_FLOAT_EQ(font->GetAscent(), static_cast<float>(face->GetAscent()));
}

TEST_F(GdiFontTest, TheSurfaceHoldsInkOnlyAndTheColourIsBakedIn) {
  const auto font = Make(16.0f, true);
  EXPECT_EQ(FileName(font->GetFontFile()), kSansBold);
  const TGlyphSurface& surface = *font->GetGlyphSurface();
  // One byte stands for each pixel and holds 0 or 1, so no grey from smoothed edges may reach the
  // surface.
  EXPECT_TRUE(std::all_of(surface.ink.begin(), surface.ink.end(), [](uint8_t v) { return v <= 1; }));
  // A space leaves its box empty; a W does not.
  const auto inkIn = [&](const TGlyphRect& box) {
    int ink = 0;
    // The right and bottom edges of a box are exclusive, so the gap pixels next to it are not
    // counted.
    for (int32_t y = box.top; y < box.bottom; ++y)
      for (int32_t x = box.left; x < box.right; ++x) ink += surface.HasInk(x, y) ? 1 : 0;
    return ink;
  };
  EXPECT_EQ(inkIn(font->GetGlyphBoxes()[0]), 0);
  EXPECT_GT(inkIn(font->GetGlyphBoxes()['W' - 32]), 0);
  // Code 0x80 lies in box 96. It is the euro sign in Windows-1252 but a control character in
  // Latin-1, so the choice of character set matters here.
  EXPECT_GT(inkIn(font->GetGlyphBoxes()[0x80 - 32]), 0) << "the euro sign";
  // Make passed this colour to Create. The surface carries it beside the ink, which itself says
  // only where to paint.
  EXPECT_FLOAT_EQ(surface.colour.GetR(), 1.0f);
  EXPECT_FLOAT_EQ(surface.colour.GetG(), 0.5f);
}

TEST_F(GdiFontTest, MeasuringAndDrawingSkipCharactersBelow32) {
  const auto font = Make(12.0f);
  const std::vector<TGlyphRect>& boxes = font->GetGlyphBoxes();
  // The expected width is the plain sum of the two cells, with no kerning and no extra space
  // between them.
  const float hi = static_cast<float>(boxes['H' - 32].Width() + boxes['i' - 32].Width());
  EXPECT_FLOAT_EQ(font->GetTextWidth("Hi"), hi);
  // Tab, newline and carriage return have codes 9, 10 and 13. They add no width and start no new
  // line.
  EXPECT_FLOAT_EQ(font->GetTextWidth("H\ti\n\r"), hi);
  EXPECT_FLOAT_EQ(font->GetTextWidth(""), 0.0f);

  ASSERT_TRUE(font->DrawText(10.7f, -3.2f, 0.0f, 5.0f, 5.0f, nullptr, "H\ti"));
  // Three characters give two copies, since the tab is skipped. The assertion also guards the
  // indexing below.
  ASSERT_EQ(target.blits.size(), 2u);
  EXPECT_EQ(target.blits[0].source, boxes['H' - 32]);
  const int32_t h = boxes['H' - 32].Width();
  // 10.7 floors to 10 and -3.2 to -4, where cutting off the fraction would have given -3. The cell
  // stays 12 high although a scale of 5 was passed.
  EXPECT_EQ(target.blits[0].dest, (TGlyphRect{10, -4, 10 + h, -4 + 12})) << "corners floored, scale unused";
  // The second cell starts exactly where the first one ends: the gap between boxes exists on the
  // surface only and is not drawn. Its bottom is -4 + 12 = 8.
  EXPECT_EQ(target.blits[1].dest, (TGlyphRect{10 + h, -4, 10 + h + boxes['i' - 32].Width(), 8}));
}

TEST_F(GdiFontTest, ReleaseDropsTheSurfaceButKeepsMeasuringAndRestoreRebuilds) {
  const auto font = Make(14.0f);
  const float width = font->GetTextWidth("Release");
  // Read before the release, because the surface pointer is null afterwards.
  const uint32_t generation = font->GetGlyphSurface()->generation;
  font->ReleaseDevice();
  EXPECT_EQ(font->GetGlyphSurface(), nullptr);
  // Measuring needs only the boxes, and these outlive the surface.
  EXPECT_FLOAT_EQ(font->GetTextWidth("Release"), width);
  EXPECT_FALSE(font->DrawText(0, 0, 0, 1, 1, nullptr, "x"));
  EXPECT_TRUE(target.blits.empty());
  ASSERT_TRUE(font->RestoreDevice());
  ASSERT_NE(font->GetGlyphSurface(), nullptr);
  // A rebuilt surface must show another generation number, so that anything derived from the old
  // one can be told to be out of date.
  EXPECT_NE(font->GetGlyphSurface()->generation, generation);
  EXPECT_FLOAT_EQ(font->GetTextWidth("Release"), width);
}

// Covers two ways to fail, a size below one pixel and a face with no file behind it. Both must
// leave a font that can still be called: it measures zero and refuses to draw.
TEST_F(GdiFontTest, AFontThatCannotBeMadeMeasuresNothing) {
  auto tiny = std::make_unique<TGdiFont>(Faces(), &target);
  EXPECT_FALSE(tiny->Create("Arial", 0.5f, false, false, nullptr));
  auto nothing = std::make_shared<platform::TFontFaceMap>();
  // With empty folder lists the map finds nothing, even on a machine that has the fonts installed.
  nothing->SetSearchFolders({}, {});
  auto missing = std::make_unique<TGdiFont>(nothing, &target);
  EXPECT_FALSE(missing->Create("Arial", 12.0f, false, false, nullptr));
  for (TGdiFont* font : {tiny.get(), missing.get()}) {
    EXPECT_EQ(font->GetGlyphSurface(), nullptr);
    EXPECT_FLOAT_EQ(font->GetTextWidth("text"), 0.0f);
    EXPECT_FLOAT_EQ(font->GetTextHeight("text"), 0.0f);
    EXPECT_FALSE(font->DrawText(0, 0, 0, 1, 1, nullptr, "text"));
  }
  EXPECT_TRUE(target.blits.empty());
}

TEST_F(GdiFontTest, AStyleOfSize10AtScale2BuildsGlyphsTwentyHigh) {
  TConfigParser config;
  config.SetText("# styles\n[Big]\n  Code = ^0\n  Font = Arial\n  Size = 10\n  Scale = 2.0\n  Bold = NO\n"
                 "  Italic = NO\n  Colour = 1, 1, 1, 1\n");
  TFontManager fonts;
  // The flag for LoadFonts and the one for the factory both ask for the 2D kind and have to agree,
  // since the manager bakes the scale into the size for that kind only.
  fonts.LoadFonts(config, false, MakeDisplayFontFactory(false, Faces()));
  // The style holds a pointer to the base class; the cast gives null if the factory made another
  // kind of font.
  const auto* font = dynamic_cast<const TGdiFont*>(fonts.GetStyle("^0").font);
  ASSERT_NE(font, nullptr);
  EXPECT_FLOAT_EQ(font->GetTextHeight("x"), 20.0f);
  // Size 10 at scale 2 becomes 20, which is above 10 but not above 20, so the side is 512.
  EXPECT_EQ(font->GetGlyphSurface()->width, 512);
}

class GlyphSheetFontTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!Installed(kSans)) GTEST_SKIP() << kSans << " is not installed";
  }
  // No colour is given, because sheets are white and the colour comes with each DrawText. The
  // device must outlive the font, which keeps a pointer to it.
  std::unique_ptr<TGlyphSheetFont> Make(float size, RecordingDevice& device) {
    auto font = std::make_unique<TGlyphSheetFont>(Faces(), &device);
    EXPECT_TRUE(font->Create("Arial", size, false, false, nullptr));
    return font;
  }
  RecordingDevice device{4096};
};

// The coverage loses its low four bits and the rest becomes the top digit of the texel: 200 is
// 0xC8, which leaves 0xC and gives 0xCFFF. Where nothing is left, as for 15, the whole texel is
// zero and not 0x0FFF.
TEST(GlyphSheet, TexelsAreWhiteWithTheTopFourBitsOfCoverageAsAlpha) {
  struct Case {
    uint8_t coverage;
    uint16_t texel;
  };
  const Case cases[] = {{0, 0x0000}, {15, 0x0000}, {16, 0x1FFF}, {128, 0x8FFF}, {200, 0xCFFF}, {255, 0xFFFF}};
  for (const Case& c : cases) EXPECT_EQ(TGlyphSheet::TexelOf(c.coverage), c.texel) << int(c.coverage);
}

// The 3D display's letters are the 2D display's: the sheet holds solid white
// exactly where the 2D font of the same face, style and size has ink, and
// nothing else (a softer rendering drew them heavier and smeared).
TEST_F(GlyphSheetFontTest, TheSheetHoldsTheTwoDimensionalDisplaysInkInSolidWhite) {
  struct Case {
    float size;
    bool bold;
  };
  for (const Case c : {Case{12.0f, false}, Case{13.0f, true}, Case{16.0f, false}, Case{16.0f, true}}) {
    SCOPED_TRACE(std::to_string(c.size) + (c.bold ? " bold" : ""));
    auto font = std::make_unique<TGlyphSheetFont>(Faces(), &device);
    ASSERT_TRUE(font->Create("Arial", c.size, c.bold, false, nullptr));
    RecordingTarget target;
    TGdiFont flat(Faces(), &target);
    ASSERT_TRUE(flat.Create("Arial", c.size, c.bold, false, nullptr));
    const TGlyphSheet& sheet = *font->GetSheet();
    const TGlyphSurface& surface = *flat.GetGlyphSurface();
    EXPECT_EQ(sheet.GetFontFile(), flat.GetFontFile());
    EXPECT_FLOAT_EQ(sheet.GetScale(), 1.0f);
    EXPECT_EQ(sheet.GetPixelHeight(), static_cast<int32_t>(c.size));
    ASSERT_EQ(sheet.GetWidth(), surface.width);
    ASSERT_EQ(sheet.GetHeight(), surface.height);
    ASSERT_EQ(sheet.GetTexels().size(), static_cast<std::size_t>(surface.width) * surface.height);
    // Mismatches are counted instead of being reported one by one, as a sheet of 512 by 512 has
    // 262,144 texels and a shift by one pixel would flood the output.
    int32_t differing = 0;
    for (int32_t y = 0; y < surface.height; ++y) {
      for (int32_t x = 0; x < surface.width; ++x) {
        // Texels lie row by row from the top, the same order in which the surface is walked.
        const uint16_t texel = sheet.GetTexels()[static_cast<std::size_t>(y) * surface.width + x];
        ASSERT_TRUE(texel == 0 || texel == 0xFFFF) << std::hex << texel << " at " << std::dec << x << "," << y;
        if ((texel != 0) != surface.HasInk(x, y)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "texels that differ from the 2D display's ink";
  }
}

// Size 20 gives a sheet 512 wide, so multiplying by 512 turns coordinates back into texels. Exact
// comparison works here because dividing a whole number of this size by a power of two loses
// nothing in a float.
TEST_F(GlyphSheetFontTest, CoordinatesCoverCellsOfTheHintedAdvance) {
  const auto font = Make(20.0f, device);
  const TGlyphSheet& sheet = *font->GetSheet();
  const auto face = platform::TFontFace::Open(sheet.GetFontFile(), 20, platform::TGlyphRendering::kMono);
  ASSERT_NE(face, nullptr);
  float width = 0.0f;
  for (int code = 32; code < 256; ++code) {
    // Where char is signed, codes from 128 up arrive as negative values, and the lookup must still
    // find their cells.
    const TGlyphTexCoords* uv = sheet.CoordsOf(static_cast<char>(code));
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ((uv->right - uv->left) * 512.0f, static_cast<float>(face->GetAdvance(static_cast<uint8_t>(code))));
    EXPECT_EQ((uv->bottom - uv->top) * 512.0f, 20.0f);
    EXPECT_TRUE(uv->left >= 0.0f && uv->right <= 1.0f && uv->top >= 0.0f && uv->bottom <= 1.0f) << code;
  }
  EXPECT_EQ(sheet.CoordsOf('\n'), nullptr);
  for (char c : std::string("Sheet")) width += static_cast<float>(face->GetAdvance(static_cast<uint8_t>(c)));
  EXPECT_FLOAT_EQ(font->GetTextWidth("Sheet"), width);
  EXPECT_FLOAT_EQ(font->GetTextWidth("Sh\teet"), width);
  EXPECT_FLOAT_EQ(font->GetTextHeight(""), 20.0f);
  EXPECT_FLOAT_EQ(font->GetAscent(), static_cast<float>(face->GetAscent()));
}

// Text asked for between pixels is drawn from the pixel it starts in, as
// the 2D display does, so that each texel covers one whole pixel.
TEST_F(GlyphSheetFontTest, TextBetweenPixelsIsDrawnFromWholePixels) {
  const auto font = Make(12.0f, device);
  const struct {
    float x;
    float y;
  } starts[] = {{100.0f, 50.0f}, {100.5f, 50.5f}, {100.75f, 50.25f}, {100.999f, 50.001f}};
  for (const auto& at : starts) {
    // Batches pile up across draws, so they are emptied to let the count below speak for this
    // start alone.
    device.batches.clear();
    ASSERT_TRUE(font->DrawText(at.x, at.y, 0.0f, 1.0f, 1.0f, nullptr, "Ab"));
    ASSERT_EQ(device.batches.size(), 1u);
    const std::vector<TVertex>& quad = device.batches[0];
    // Vertex 1 is the top left corner. The start is floored and then moved by half a pixel:
    // 100.999 becomes 100 and then 99.5, where rounding to the nearest pixel would have given
    // 100.5.
    EXPECT_FLOAT_EQ(quad[1].x, 99.5f) << at.x;
    EXPECT_FLOAT_EQ(quad[1].y, 49.5f) << at.y;
    for (const TVertex& vertex : quad) {
      EXPECT_FLOAT_EQ(vertex.x - std::floor(vertex.x), 0.5f) << "a corner on a pixel's edge, " << at.x;
      EXPECT_FLOAT_EQ(vertex.y - std::floor(vertex.y), 0.5f) << "a corner on a pixel's edge, " << at.y;
    }
  }
}

// A character takes six vertices, so a batch of 300 holds 50 characters. Sixty characters give 360
// vertices, split into 300 and 60, and the tab adds none.
TEST_F(GlyphSheetFontTest, TextBecomesTwoTrianglesACharacterInBatchesOf300Vertices) {
  const auto font = Make(12.0f, device);
  const std::string text(60, 'A');
  const TColour colour(1.0f, 0.0f, 0.0f, 0.5f);
  ASSERT_TRUE(font->DrawText(100.0f, 50.0f, 0.25f, 2.0f, 1.0f, &colour, text + "\t"));
  ASSERT_EQ(device.batches.size(), 2u);
  EXPECT_EQ(device.batches[0].size(), 300u);
  EXPECT_EQ(device.batches[1].size(), 60u);
  // Both batches draw from the same texture, which is made once.
  EXPECT_EQ(device.texturesMade, 1);
  const TGlyphTexCoords& uv = *font->GetSheet()->CoordsOf('A');
  // The coordinates are fractions of the sheet, so its width turns them back into pixels; the
  // factor 2 is the horizontal scale passed to DrawText.
  const float width = (uv.right - uv.left) * static_cast<float>(font->GetSheet()->GetWidth()) * 2.0f;
  const std::vector<TVertex>& quad = device.batches[0];
  // Left-bottom, left-top, right-bottom, right-top, right-bottom, left-top.
  const float xs[] = {99.5f, 99.5f, 99.5f + width, 99.5f + width, 99.5f + width, 99.5f};
  // The top is 50 - 0.5 = 49.5, and the cell of 12 at vertical scale 1 puts the bottom at 61.5.
  const float ys[] = {61.5f, 49.5f, 61.5f, 49.5f, 61.5f, 49.5f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(quad[i].x, xs[i]) << i;
    EXPECT_FLOAT_EQ(quad[i].y, ys[i]) << i;
    EXPECT_FLOAT_EQ(quad[i].z, 0.25f);
    EXPECT_EQ(quad[i].colour, colour.ToARGB());
  }
  // Vertex 0 is bottom left and vertex 3 is top right, so together they check all four texture
  // edges.
  EXPECT_FLOAT_EQ(quad[0].u, uv.left);
  EXPECT_FLOAT_EQ(quad[0].v, uv.bottom);
  EXPECT_FLOAT_EQ(quad[3].u, uv.right);
  EXPECT_FLOAT_EQ(quad[3].v, uv.top);
  EXPECT_FLOAT_EQ(device.batches[1][0].x, 99.5f + 50.0f * width) << "the second batch goes on where the first ended";
}

TEST_F(GlyphSheetFontTest, ReleaseFreesTheTextureAndRestoreMakesTheSheetAgain) {
  const auto font = Make(12.0f, device);
  // Drawing first makes a texture, so that there is one for the release to free.
  font->DrawText(0, 0, 0, 1, 1, nullptr, "a");
  font->ReleaseDevice();
  EXPECT_TRUE(font->RestoreDevice());
  font->DrawText(0, 0, 0, 1, 1, nullptr, "a");
  // One texture from before the release and one from after it: the old one is not used again.
  EXPECT_EQ(device.texturesMade, 2);
  EXPECT_EQ(device.batches.back()[0].colour, 0xFFFFFFFFu) << "no colour draws white";
}

TEST_F(GlyphSheetFontTest, ADeviceWithSmallTexturesGetsGlyphsRenderedSmallerAndDrawnBackToSize) {
  // Declared before the font, so that it is destroyed after the font that points at it.
  RecordingDevice small(128);
  const auto font = Make(16.0f, small);
  const TGlyphSheet& sheet = *font->GetSheet();
  EXPECT_LE(sheet.GetWidth(), 128);
  EXPECT_LT(sheet.GetScale(), 1.0f);
  for (int code = 32; code < 256; ++code) {
    const TGlyphTexCoords* uv = sheet.CoordsOf(static_cast<char>(code));
    EXPECT_TRUE(uv->right <= 1.0f && uv->bottom <= 1.0f) << "every glyph stays on the texture, " << code;
  }
  const float height = font->GetTextHeight("x");
  // Glyphs have a whole number of pixels on the sheet, and drawing them back to size enlarges the
  // rounding too. At a scale of 0.5, for example, one sheet pixel is two on the screen, so the
  // height may be off by up to 2.
  EXPECT_NEAR(height, 16.0f, 1.0f / sheet.GetScale());
}

// A side of 1024 has room for five rows of 200 pixels, or 5,120 pixels of row length. Shared by
// 224 glyphs that is under 23 pixels each, too little at this size, so the sheet must grow instead
// of shrinking its glyphs.
TEST_F(GlyphSheetFontTest, TallFontsTakeALargerTextureThanTheirFirstChoice) {
  const auto font = Make(200.0f, device);
  const TGlyphSheet& sheet = *font->GetSheet();
  EXPECT_GT(sheet.GetWidth(), 1024);
  EXPECT_FLOAT_EQ(sheet.GetScale(), 1.0f);
  EXPECT_FLOAT_EQ(font->GetTextHeight("x"), 200.0f);
}

// The first font has a sheet but no device, the second a device but no sheet. DrawText needs both
// and returns false if either is lacking.
TEST_F(GlyphSheetFontTest, WithoutADeviceOrASheetNothingIsDrawn) {
  auto font = std::make_unique<TGlyphSheetFont>(Faces(), nullptr);
  ASSERT_TRUE(font->Create("Arial", 12.0f, false, false, nullptr)) << "sheets are made without a display";
  EXPECT_FALSE(font->DrawText(0, 0, 0, 1, 1, nullptr, "a"));
  auto empty = std::make_unique<TGlyphSheetFont>(Faces(), &device);
  EXPECT_FALSE(empty->Create("Arial", 0.0f, false, false, nullptr));
  EXPECT_FALSE(empty->DrawText(0, 0, 0, 1, 1, nullptr, "a"));
  EXPECT_FLOAT_EQ(empty->GetTextWidth("a"), 0.0f);
  EXPECT_FLOAT_EQ(empty->GetAscent(), 0.0f);
  EXPECT_TRUE(device.batches.empty());
}

}  // namespace
