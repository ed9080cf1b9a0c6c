/*
 * Checks the placing, colouring, hit testing and zoomed drawing of polygon sprites, pictures and
 * terrain sprites. Each visual is made from a position, the scene's view, a texture that may be
 * null and a quad shape, and Draw places the quad and colours its vertices. Tests of geometry and
 * colour read the vertices back, while those of texturing compare pixels of the back buffer, for
 * which BeginFrame has to come before Draw. SetOnTop makes positions screen pixels; without it
 * they are world squares. LitColour and LitOpaqueColour, which turn brightness and tint into a
 * vertex colour, are also tested directly.
 */
#include <gtest/gtest.h>

#include "display/colour.h"
#include "display/d3d/d3d_test_support.h"
#include "display/d3d/d3d_visual_support.h"
#include "display/d3d/sprite_visuals.h"
#include "display/d3d/terrain_sprite.h"
#include "display/mapview/lighting_grid.h"
#include "support/temp_folder.h"

namespace {

using d3d_test::SoftwareScene;

// Sixteen opaque colours, one per texel of a 4 x 4 texture.
std::vector<uint32_t> Distinct4x4() {
  std::vector<uint32_t> texels;
  // Red rises with the index while green falls, so no two texels are alike and a shifted or
  // mirrored image cannot pass. Index 5, for example, has red 88, green 175 and blue 25.
  for (uint32_t i = 0; i < 16; ++i) texels.push_back(0xFF000000u | (i * 16u + 8u) << 16 | (255u - i * 16u) << 8 | (i * 5u));
  return texels;
}

// The texture coordinates cover the whole image. Callers pass the shape dereferenced, as a
// temporary that is gone after the statement, so the sprite must keep its own.
std::unique_ptr<TShape> FullQuad(SoftwareScene& scene, float width, float height) {
  std::unique_ptr<TShape> shape = scene.view.GetShapeFactory().CreateShape("QuadDD8", {"0,0,1,1", "0"});
  shape->SetWidth(width);
  shape->SetHeight(height);
  return shape;
}

TEST(PolygonSprite, AKnownTextureLandsTexelForPixelOnPixelEdges) {
  TTempFolder folder;
  SoftwareScene scene(64, 48);
  const std::vector<uint32_t> texels = Distinct4x4();
  const std::unique_ptr<TSurface> texture =
      scene.display->CreateSurface(TSurfaceKey(d3d_test::WriteTga("tex", 4, 4, texels), nullptr));
  TVector3 at(10.0f, 20.0f, 0.0f);
  TPolygonSprite sprite(&at, true, scene.view, texture.get(), *FullQuad(scene, 4.0f, 4.0f), TVector3());
  sprite.SetOnTop();
  scene.display->BeginFrame();
  sprite.Draw(TVector3(), nullptr);

  const TShape& shape = sprite.GetQuad().GetShape();
  // Pixel centres lie on whole coordinates in this device, so the corners are moved by -0.5. Pixel
  // 10 is then 0.5 inside the left edge and samples u = 0.5 / 4, the middle of the first texel.
  // Without the shift the samples would fall on the borders between texels.
  const float corners[4][2] = {{9.5f, 19.5f}, {13.5f, 19.5f}, {9.5f, 23.5f}, {13.5f, 23.5f}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(shape.GetX(i), corners[i][0]) << i;
    EXPECT_FLOAT_EQ(shape.GetY(i), corners[i][1]) << i;
  }
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(scene.Pixel(10 + x, 20 + y), texels[static_cast<std::size_t>(y * 4 + x)] & 0xFFFFFFu) << x << "," << y;
    }
  }
  // One pixel beyond each side: the sprite covers columns 10 to 13 and rows 20 to 23.
  for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{9, 20}, {14, 20}, {10, 19}, {10, 24}}) {
    EXPECT_EQ(scene.Pixel(x, y), 0u) << x << "," << y;
  }
}

TEST(PolygonSprite, TheAnchorIsAFractionOfTheSize) {
  SoftwareScene scene;
  TVector3 at;
  // The last argument is a fraction and GetAnchor answers pixels: 0.5 * 64 = 32 and 1.0 * 80 = 80.
  // The fraction is kept, so a later change of size moves the anchor too, to 0.5 * 100 = 50 for
  // the new width.
  TPolygonSprite sprite(&at, true, scene.view, nullptr, *FullQuad(scene, 64.0f, 80.0f), TVector3(0.5f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(sprite.GetQuad().GetAnchor().x, 32.0f);
  EXPECT_FLOAT_EQ(sprite.GetQuad().GetAnchor().y, 80.0f);
  sprite.SetWidth(100.0f);
  EXPECT_FLOAT_EQ(sprite.GetQuad().GetAnchor().x, 50.0f);
  sprite.SetSize(10.0f, 20.0f);
  EXPECT_FLOAT_EQ(sprite.GetWidth(), 10.0f);
  EXPECT_FLOAT_EQ(sprite.GetQuad().GetAnchor().y, 20.0f);
}

TEST(PolygonSprite, HitTestIncludesTheTopLeftEdgesOnly) {
  SoftwareScene scene;
  TVector3 at(100.0f, 100.0f, 0.0f);
  TPolygonSprite sprite(&at, true, scene.view, nullptr, *FullQuad(scene, 64.0f, 80.0f), TVector3(0.5f, 1.0f, 0.0f));
  sprite.SetOnTop();
  struct Case {
    float x, y;
    bool hit;
  };
  // The anchor (32, 80) puts the rectangle at 68 to 132 across and 20 to 100 down. The left and
  // top edges belong to it, the right and bottom ones do not, so sprites side by side never both
  // claim a point.
  const Case cases[] = {{68.0f, 20.0f, true}, {131.9f, 99.9f, true}, {132.0f, 50.0f, false}, {100.0f, 100.0f, false},
                        {67.9f, 50.0f, false}, {100.0f, 19.9f, false}};
  for (const Case& c : cases) EXPECT_EQ(sprite.HitTest(TVector3(c.x, c.y, 0.0f)), c.hit) << c.x << "," << c.y;
  // GetPosition answers the middle of the rectangle, not the anchored point: y is (20 + 100) / 2 =
  // 60.
  const TVector3 centre = sprite.GetPosition();
  EXPECT_FLOAT_EQ(centre.x, 100.0f);
  EXPECT_FLOAT_EQ(centre.y, 60.0f);
}

TEST(PolygonSprite, AViewChangeReplacesTheQuadButKeepsTheWorldPosition) {
  SoftwareScene scene(800, 600);
  TVector3 at(5.0f, 5.0f, 0.0f);
  TPolygonSprite sprite(&at, true, scene.view, nullptr, *FullQuad(scene, 64.0f, 80.0f), TVector3());
  sprite.Draw(TVector3(), nullptr);
  const float firstX = sprite.GetQuad().GetShape().GetX(0);
  scene.display->SetViewChanged(true);
  scene.view.camera = TVector3(10.0f, 0.0f, 0.0f);
  // The vector passed to Draw must not be added to the world position, which stays at 5. The quad
  // moves by the camera's 10 pixels alone.
  sprite.Draw(TVector3(3.0f, 3.0f, 0.0f), nullptr);
  EXPECT_FLOAT_EQ(sprite.GetQuad().GetWorldPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(sprite.GetQuad().GetShape().GetX(0), firstX - 10.0f);
}

TEST(PolygonSprite, WithoutLightOrTintTheVertexColoursStay) {
  SoftwareScene scene(800, 600);
  TVector3 at(5.0f, 5.0f, 0.0f);
  std::unique_ptr<TShape> shape = FullQuad(scene, 64.0f, 80.0f);
  // Set on the shape before the sprite is made: a Draw with neither light nor tint must carry this
  // colour through instead of writing white.
  shape->SetColour(2, 0x80112233u);
  TPolygonSprite sprite(&at, true, scene.view, nullptr, *shape, TVector3());
  sprite.Draw(TVector3(), nullptr);
  EXPECT_EQ(static_cast<const TVertexShape&>(sprite.GetQuad().GetShape()).GetVertices()[2].colour,
            0x80112233u);
  const TColour tint(0.0f, 0.0f, 0.0f, 0.5f);
  sprite.SetTint(&tint, 0.25f);
  // Clearing ignores the new amount 0.9 and turns the vertices white. The colour the shape came
  // with, 0x80112233, does not return.
  sprite.SetTint(nullptr, 0.9f);
  EXPECT_FLOAT_EQ(sprite.GetTintAmount(), 0.25f) << "clearing the tint keeps the amount";
  for (const TVertex& vertex : static_cast<const TVertexShape&>(sprite.GetQuad().GetShape()).GetVertices()) {
    EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
  }
}

TEST(D3DVisualColours, BrightnessAndTintMakeTheVertexColour) {
  struct Case {
    float brightness;
    TColour tint;
    bool tinted;
    float amount;
    uint32_t colour;
  };
  // A colour channel is brightness + (1 - tint) * amount, held at 1.0, and the tint's alpha
  // becomes the vertex alpha; without a tint the alpha is FF. With 0.8 and no tint this gives 0.8
  // * 255 = 204, or CC. Black at amount 0.5 gives 0.8 + 0.5 = 1.3, held at FF, and red at -0.5
  // leaves green and blue at 0.5, or 7F. A white tint cancels whatever the amount is, even -5.0.
  const Case cases[] = {
      {0.8f, TColour(), false, 0.0f, 0xFFCCCCCCu},
      {0.8f, TColour(1.0f, 1.0f, 1.0f, 0.5f), true, 0.7f, 0x7FCCCCCCu},  // white adds nothing
      {0.8f, TColour(0.0f, 0.0f, 0.0f, 1.0f), true, 0.5f, 0xFFFFFFFFu},  // held at 1.0
      {1.0f, TColour(1.0f, 0.0f, 0.0f, 1.0f), true, -0.5f, 0xFFFF7F7Fu},
      {0.2f, TColour(1.0f, 1.0f, 1.0f, 1.0f), true, -5.0f, 0xFF333333u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d3d_visuals::LitColour(c.brightness, c.tinted ? &c.tint : nullptr, c.amount), c.colour) << c.brightness;
  }
  // The opaque variant ignores the tint's alpha of 0.2 and writes FF.
  const TColour translucent(1.0f, 0.0f, 0.0f, 0.2f);
  EXPECT_EQ(d3d_visuals::LitOpaqueColour(1.0f, &translucent, -0.5f), 0xFFFF7F7Fu);
}

TEST(PictureVisual, CornersAreWholePixelsAndItIsNotLit) {
  SoftwareScene scene(800, 600);
  TVector3 at(10.7f, 20.2f, 0.0f);
  TPictureVisual picture(&at, true, scene.view, nullptr, *FullQuad(scene, 8.0f, 6.0f), TVector3(0.5f, 0.5f, 0.0f));
  picture.SetOnTop();
  picture.Draw(TVector3(), nullptr);
  const TShape& shape = picture.GetQuad().GetShape();
  EXPECT_FLOAT_EQ(shape.GetX(0), 6.0f);  // trunc(10.7 - 4)
  EXPECT_FLOAT_EQ(shape.GetY(0), 17.0f);  // trunc(20.2 - 3)
  // The far corner is the truncated near corner plus the size, 6 + 8 and 17 + 6, so the picture
  // keeps its exact size wherever it stands.
  EXPECT_FLOAT_EQ(shape.GetX(3), 14.0f);
  EXPECT_FLOAT_EQ(shape.GetY(3), 23.0f);
  // The point lies inside the picture, yet a picture never answers a hit.
  EXPECT_FALSE(picture.HitTest(TVector3(10.0f, 20.0f, 0.0f)));
}

// A sheet of two 4 x 4 pictures: the left one red in its first two columns,
// blue in the third, clear in the last; the right one all green.
std::vector<uint32_t> RedBlueClearBesideGreen() {
  std::vector<uint32_t> texels;
  for (int32_t y = 0; y < 4; ++y) {
    for (const uint32_t texel : {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0x00000000u}) texels.push_back(texel);
    for (int32_t x = 0; x < 4; ++x) texels.push_back(0xFF00FF00u);
  }
  return texels;
}

// The shift is 16 for red, 8 for green and 0 for blue.
uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// The map's pictures that the zoom scales: the units' pictures and the
// terrain's sprites (walls, crates, doors).
enum class TMapPicture { kPicture, kTerrain };

// On the map, the left picture of the sheet at a zoom, over white: the
// pixels of its 4 x 4 texels scaled, rows from the top.
std::vector<std::vector<uint32_t>> DrawnOverWhite(TMapPicture kind, float zoom) {
  TTempFolder folder;
  SoftwareScene scene(128, 128);
  scene.view.zoom = zoom;
  const std::unique_ptr<TSurface> sheet =
      scene.display->CreateSurface(TSurfaceKey(d3d_test::WriteTga("sheet", 8, 4, RedBlueClearBesideGreen()), nullptr));
  // u ends at 0.5, so the quad shows the left picture alone. Its right edge touches the green one,
  // where smooth sampling could pick up a wrong colour.
  std::unique_ptr<TShape> shape = scene.view.GetShapeFactory().CreateShape("QuadDD8", {"0,0,0.5,1", "0"});
  shape->SetWidth(4.0f);
  shape->SetHeight(4.0f);
  TVector3 at(1.0f, 0.0f, 0.0f);
  std::unique_ptr<TVisual> visual;
  if (kind == TMapPicture::kPicture) {
    visual = std::make_unique<TPictureVisual>(&at, true, scene.view, sheet.get(), *shape, TVector3());
  } else {
    visual = std::make_unique<TTerrainSpriteVisual>(&at, true, scene.view, sheet.get(), *shape);
  }
  scene.display->BeginFrame();
  // BeginFrame clears to black, so white has to be laid down after it and before Draw. On white,
  // both transparency and a dark fringe can be seen.
  scene.display->GetRenderDevice()->Clear(0xFFFFFFFFu);
  visual->Draw(TVector3(), nullptr);
  const TShape& placed = kind == TMapPicture::kPicture ? static_cast<TPictureVisual&>(*visual).GetQuad().GetShape()
                                                      : static_cast<TTerrainSpriteVisual&>(*visual).GetShape();
  // The first corner, cut to whole pixels, is the first pixel the picture covers. The block read
  // from there is 4 pixels wide at zoom 1.0 and 8 at 2.0.
  const auto left = static_cast<int32_t>(placed.GetX(0));
  const auto top = static_cast<int32_t>(placed.GetY(0));
  const auto size = static_cast<int32_t>(4.0f * zoom);
  std::vector<std::vector<uint32_t>> rows(static_cast<std::size_t>(size));
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) rows[static_cast<std::size_t>(y)].push_back(scene.Pixel(left + x, top + y));
  }
  return rows;
}

// At full size each texel is one pixel of its own colour (the clear one
// shows the white below); zoomed in, the colours of neighbouring texels run
// into each other, the clear column fades out in the blue beside it rather
// than in black, and nothing of the next picture of the sheet shows.
TEST(MapPictures, ZoomedInOnTheMapTheyAreDrawnSmoothAndAtFullSizeTexelForPixel) {
  for (const TMapPicture kind : {TMapPicture::kPicture, TMapPicture::kTerrain}) {
    SCOPED_TRACE(kind == TMapPicture::kPicture ? "a unit's picture" : "a terrain sprite");
    const std::vector<std::vector<uint32_t>> full = DrawnOverWhite(kind, 1.0f);
    ASSERT_EQ(full.size(), 4u);
    for (const std::vector<uint32_t>& row : full) {
      EXPECT_EQ(row, (std::vector<uint32_t>{0xFF0000u, 0xFF0000u, 0x0000FFu, 0xFFFFFFu}));
    }

    const std::vector<std::vector<uint32_t>> zoomed = DrawnOverWhite(kind, 2.0f);
    ASSERT_EQ(zoomed.size(), 8u);
    int32_t between = 0;
    int32_t fading = 0;
    for (const std::vector<uint32_t>& row : zoomed) {
      ASSERT_EQ(row.size(), 8u);
      for (const uint32_t pixel : row) {
        // Blue over white has equal red and green, for instance 7F7FFF at half alpha. Solid blue
        // and bare white satisfy this too, so the checks below add conditions on the single
        // channels.
        const bool whiteOverBlue = Channel(pixel, 16) == Channel(pixel, 8);
        EXPECT_TRUE(Channel(pixel, 8) == 0 || whiteOverBlue) << std::hex << pixel << ": the green picture beside it";
        // Blending blue with the clear texel's black would darken the blue. At half way that is 7F
        // at half alpha over white, which leaves about BF where FF is wanted.
        EXPECT_FALSE(Channel(pixel, 0) < 0xFFu && whiteOverBlue && Channel(pixel, 16) > 0)
            << std::hex << pixel << ": a dark fringe where it fades out";
        // Red and blue together without green can come only from neighbouring red and blue texels;
        // drawing in blocks gives no such pixel.
        if (Channel(pixel, 16) > 0 && Channel(pixel, 16) < 0xFFu && Channel(pixel, 0) > 0 && Channel(pixel, 8) == 0) {
          ++between;
        }
        if (whiteOverBlue && Channel(pixel, 16) > 0 && Channel(pixel, 16) < 0xFFu) ++fading;
      }
      // The outermost columns must keep the colour of the edge texels, as sampling may not reach
      // past the picture on either side.
      EXPECT_EQ(row.front(), 0xFF0000u) << "its left edge stays red";
      EXPECT_EQ(row.back(), 0xFFFFFFu) << "its clear edge stays clear";
    }
    EXPECT_GT(between, 0) << "no pixel mixes the red and the blue: drawn in blocks";
    EXPECT_GT(fading, 0) << "the blue does not fade out into the clear column";
  }
}

TEST(TerrainSprite, StandsOnItsProjectedPoint) {
  SoftwareScene scene(800, 600);
  // This world point projects to (400, 300) at zoom 1.0.
  TVector3 at(15.125f, 2.625f, 0.0f);
  // x = (15.125 - 2.625) * 32 = 400 and y = (15.125 + 2.625) * 16 + 16 = 300. The asserts stop the
  // test if the projection differs, since the corners below build on it.
  ASSERT_EQ(at.ScreenX(1.0f), 400);
  ASSERT_EQ(at.ScreenY(1.0f), 300);
  TTerrainSpriteVisual sprite(&at, true, scene.view, nullptr, *FullQuad(scene, 64.0f, 48.0f));
  sprite.Draw(TVector3(), nullptr);
  const TShape& shape = sprite.GetShape();
  // The point lies 32 right of and 32 below the top-left corner, so 16 of the 48 rows hang below
  // it. The corners are whole numbers, without the half pixel of a polygon sprite.
  EXPECT_FLOAT_EQ(shape.GetX(0), 368.0f);
  EXPECT_FLOAT_EQ(shape.GetY(0), 268.0f);
  EXPECT_FLOAT_EQ(shape.GetX(3), 432.0f);
  EXPECT_FLOAT_EQ(shape.GetY(3), 316.0f);
  EXPECT_TRUE(sprite.IsVisible());

  // Unchanged and no view change: the last placement and culling stay,
  // even when the view has moved far away.
  scene.display->SetViewChanged(false);
  scene.view.camera = TVector3(5000.0f, 0.0f, 0.0f);
  sprite.Draw(TVector3(), nullptr);
  EXPECT_TRUE(sprite.IsVisible());
  EXPECT_FLOAT_EQ(sprite.GetShape().GetX(0), 368.0f);
  // Now Draw has to place the sprite again: 368 - 5000 is far left of the screen, and it is
  // culled.
  scene.display->SetViewChanged(true);
  sprite.Draw(TVector3(), nullptr);
  EXPECT_FALSE(sprite.IsVisible());
}

TEST(TerrainSprite, CornersAreLitFromTheirNeighboursAndTintable) {
  SoftwareScene scene(800, 600);
  TVector3 at(15.125f, 2.625f, 0.0f);
  TTerrainSpriteVisual sprite(&at, true, scene.view, nullptr, *FullQuad(scene, 64.0f, 48.0f));
  const TColour red(1.0f, 0.0f, 0.0f, 1.0f);
  sprite.SetTint(&red, -0.5f);
  sprite.Draw(TVector3(), nullptr);
  for (const TVertex& vertex : static_cast<const TVertexShape&>(sprite.GetShape()).GetVertices()) {
    // Without a grid the brightness is 1.0, so the red tint at -0.5 halves green and blue to 7F.
    EXPECT_EQ(vertex.colour, 0xFFFF7F7Fu);
  }
  // The vertices are white again before the next Draw, and the amount 3.0 has no effect without a
  // tint.
  sprite.SetTint(nullptr, 3.0f);
  for (const TVertex& vertex : static_cast<const TVertexShape&>(sprite.GetShape()).GetVertices()) {
    EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
  }

  // A dark grid: every sample is black.
  TLightGrid grid(40, 40);
  // Nothing was stamped into the grid. Passing it is enough to relight the corners, although
  // neither the sprite nor the view has moved.
  sprite.Draw(TVector3(), &grid);
  for (const TVertex& vertex : static_cast<const TVertexShape&>(sprite.GetShape()).GetVertices()) {
    EXPECT_EQ(vertex.colour, 0xFF000000u);
  }
}

TEST(TerrainSprite, HitTestScalesTheExtentButNotTheAnchor) {
  SoftwareScene scene;
  TVector3 at(100.0f, 100.0f, 0.0f);
  TTerrainSpriteVisual sprite(&at, true, scene.view, nullptr, *FullQuad(scene, 64.0f, 48.0f));
  sprite.SetOnTop();
  // The rectangle starts 32 left of and 32 above the point, at (68, 68), and that corner is
  // included. The right edge at 68 + 64 = 132 is not.
  EXPECT_TRUE(sprite.HitTest(TVector3(68.0f, 68.0f, 0.0f)));
  EXPECT_FALSE(sprite.HitTest(TVector3(132.0f, 68.0f, 0.0f)));
  const TVector3 middle = sprite.GetPosition();
  EXPECT_FLOAT_EQ(middle.x, 100.0f);
  // The middle is half the height below the top: 68 + 24 = 92.
  EXPECT_FLOAT_EQ(middle.y, 92.0f);
}

}  // namespace
