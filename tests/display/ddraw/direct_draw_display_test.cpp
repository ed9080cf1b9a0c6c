/*
 * Checks the DirectDraw display from end to end: visuals built from definition text, lines, bars,
 * queued text and glyphs, recovery from lost surfaces, and the choice of display and depth. The
 * fixture writes small pictures into a temporary folder, opens a 320 x 240 display and puts a
 * surface cache and a visual library on top of it. Tests steer the view through the fake host and
 * read the result back from the back buffer, pixel by pixel or as a count of one colour. Fatal
 * errors and sleeps go to vectors, so failed restores can be tested without ending the process or
 * waiting. The fixture's tests run at 32 and at 16 bits.
 */
#include "display/direct_draw_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/vector3.h"
#include "display/colour.h"
#include "display/ddraw/direct_draw_surface.h"
#include "display/ddraw/direct_draw_visual_builders.h"
#include "display/ddraw/direct_draw_visuals.h"
#include "display/ddraw/picture_files.h"
#include "display/surface_cache.h"
#include "display/visuals/bar_visual.h"
#include "display/text/glyph_surface.h"
#include "display/visuals/visual_library.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace {

using ddraw_test::TPicture;
using ddraw_test::TRgba;
using platform::SurfaceResult;

// What the display asks of the map view, set by each test.
class TFakeHost : public TDirectDrawHost {
 public:
  float GetZoom() const override { return zoom; }
  bool GetClearEachFrame() const override { return clearEachFrame; }
  // Scroll and view origin are separate shifts: the bar tests set the scroll and the floor and
  // sprite tests the origin.
  void SubtractScrollOffset(TVector3& point) const override {
    point.x -= scroll.x;
    point.y -= scroll.y;
  }
  void ToViewCoordinates(float& x, float& y) const override {
    x -= originX;
    y -= originY;
  }
  // Counts the calls, so a test can tell that pictures are reloaded once after a successful
  // restore and not at all after a failed one.
  void ReloadSurfaces() override { ++reloads; }

  float zoom = 1.0f;
  bool clearEachFrame = false;
  TVector3 scroll;
  float originX = 0.0f;
  float originY = 0.0f;
  int32_t reloads = 0;
};

// A picture whose every pixel is a different opaque colour (never the key).
TPicture Gradient(int32_t width, int32_t height) {
  TPicture picture(static_cast<std::size_t>(height), std::vector<TRgba>(static_cast<std::size_t>(width)));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Steps of 8 survive the cut to five bits in R5G6B5, so neighbouring pixels still differ at
      // 16 bits and a copy shifted by one pixel shows.
      picture[y][x] = TRgba{static_cast<uint8_t>(8 * x % 256), static_cast<uint8_t>(8 * y % 256), 40, 255};
    }
  }
  return picture;
}

TPicture Solid(int32_t width, int32_t height, TRgba colour) {
  return TPicture(static_cast<std::size_t>(height), std::vector<TRgba>(static_cast<std::size_t>(width), colour));
}

// A section name is what Build asks for. The picture visuals list class, file, size in pixels and
// the left, top, right and bottom of the texture rectangle as fractions; the bar lists its two
// points, its thickness and its colour.
constexpr const char* kDefinitions =
    "# visuals of the display tests\n"
    "[Floor]\n"
    "DirectDrawFloor | Art/floor.tga | 64, 48 | 0,0,1,1 | 0\n"
    "[Terrain]\n"
    "DirectDrawTerrain | Art/floor.tga | 64, 48 | 0,0,1,1\n"
    "[Sprite]\n"
    "DirectDrawSprite | Art/sprite.tga | 40, 60 | 0,0,1,1 | 0.5, 1.0\n"
    "[Picture]\n"
    "DirectDrawPicture | Art/keyed.tga | 8, 4 | 0,0,1,1 | 0, 0\n"
    "[Bar]\n"
    "DirectDrawWorldBar | 0, 0 | 6, 0 | 3 | 1, 1, 1, 1\n";

// Each test works in a temporary folder with a 320 x 240 display of the
// depth given, the fake map view and a visual library over it.
class DisplayTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("Art");
    // The definitions name these files with their .tga ending and by relative path, so the files
    // have to be written before any visual is built.
    ASSERT_TRUE(ddraw_test::WriteTga("Art/floor", Gradient(64, 48), 24));
    ASSERT_TRUE(ddraw_test::WriteTga("Art/sprite", Gradient(40, 60), 24));
    ASSERT_TRUE(ddraw_test::WriteTga("Art/red", Solid(64, 48, {255, 0, 0, 255}), 24));
    ASSERT_TRUE(ddraw_test::WriteTga("Art/sheet", Solid(256, 256, {0, 255, 0, 255}), 24));
    // Blue is the key; alpha 100 lies on the checkerboard, 20 is always cut.
    TPicture keyed = Solid(8, 4, {255, 255, 255, 255});
    // Indexed by row and then column, so the blue pixel is at (1, 0) and the two of alpha 100 are
    // at (1, 1) and (2, 1).
    keyed[0][1] = {0, 0, 255, 255};
    keyed[1][1] = {255, 255, 255, 100};
    keyed[1][2] = {255, 255, 255, 100};
    keyed[2][0] = {255, 255, 255, 20};
    // Written with 32 bits, as the cut pixels depend on the alpha that a 24-bit file would drop.
    ASSERT_TRUE(ddraw_test::WriteTga("Art/keyed", keyed, 32));
    Open(GetParam());
  }

  void Open(uint32_t bits) {
    TDirectDrawDisplayOptions options;
    options.bitsPerPixel = bits;
    auto host = std::make_unique<TFakeHost>();
    // The display takes the host over, so this plain pointer is kept to steer it and is valid only
    // as long as the display lives.
    host_ = host.get();
    options.host = std::move(host);
    // Takes the place of the fatal exit, so a test can go on after an error and compare the
    // messages.
    options.fatal = [this](const std::string& message) { fatal_.push_back(message); };
    // Records the wait and returns at once; the restore tests would otherwise sleep for seconds.
    options.sleep = [this](uint32_t milliseconds) { slept_.push_back(milliseconds); };
    // The library holds a pointer to the cache and the cache one to the display, so they have to
    // go in this order before the display is replaced.
    library_.reset();
    surfaces_.reset();
    display_ = std::make_unique<TDirectDrawDisplay>(false, 320, 240, std::move(options));
    surfaces_ = std::make_unique<TSurfaceCache>(display_.get());
    library_ = std::make_unique<TVisualLibrary>("2D.cfg", surfaces_.get());
    // The library has to know the DirectDraw classes before a visual is built from the definitions
    // that name them.
    RegisterDirectDrawVisuals(*library_, *display_);
    library_->SetDefinitionText("Interface", kDefinitions);
  }

  void TearDown() override {
    // Taken down from the user to the used: library, cache, display.
    library_.reset();
    surfaces_.reset();
    display_.reset();
  }

  std::unique_ptr<TVisual> Build(const std::string& name, TVector3 at, bool onTop) {
    std::unique_ptr<TVisual> visual = library_->BuildVisual(&at, true, name, "Interface", nullptr);
    // On top makes the position a screen point; without it, floors, sprites and bars treat it as a
    // point in the world.
    if (visual != nullptr && onTop) visual->SetOnTop();
    return visual;
  }

  // The colour as the pictures are loaded: each channel cut to its bits.
  uint32_t Packed(TRgba c) const {
    // Alpha is dropped, as the back buffer has no alpha bits at either depth.
    if (GetParam() == 32) return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    // Grey {90, 90, 90} becomes 11, 22 and 11, packed as 0x5ACB. The bits are cut, not rounded.
    return uint32_t{c.r} >> 3 << 11 | uint32_t{c.g} >> 2 << 5 | uint32_t{c.b} >> 3;
  }

  uint32_t Back(int32_t x, int32_t y) const { return display_->GetBackBuffer()->GetPixel(x, y); }
  void Fill(uint32_t value) { ASSERT_EQ(display_->GetCanvas().GetBackBuffer()->Fill(nullptr, value), SurfaceResult::kOk); }

  // Every back-buffer pixel: the picture pixel `from` names, or 0.
  template <typename TFrom>
  void ExpectFrame(const TPicture& picture, TFrom from, const std::string& what) {
    // Pixels outside the picture have to be 0, so the frame must be filled with 0 before the
    // drawing under test.
    for (int32_t y = 0; y < display_->GetHeight(); ++y) {
      for (int32_t x = 0; x < display_->GetWidth(); ++x) {
        int32_t sx = 0;
        int32_t sy = 0;
        const uint32_t expected = from(x, y, sx, sy) ? Packed(picture[sy][sx]) : 0u;
        ASSERT_EQ(Back(x, y), expected) << what << " at (" << x << ", " << y << ")";
      }
    }
  }

  // Compares exact values, so a colour must be given as Packed makes it for the current depth.
  int32_t Count(uint32_t value) const {
    int32_t count = 0;
    for (int32_t y = 0; y < display_->GetHeight(); ++y) {
      for (int32_t x = 0; x < display_->GetWidth(); ++x) count += Back(x, y) == value ? 1 : 0;
    }
    return count;
  }

  TTempFolder folder_;
  TFakeHost* host_ = nullptr;
  std::vector<std::string> fatal_;
  std::vector<uint32_t> slept_;
  std::unique_ptr<TDirectDrawDisplay> display_;
  std::unique_ptr<TSurfaceCache> surfaces_;
  std::unique_ptr<TVisualLibrary> library_;
};

TEST_P(DisplayTest, VisualsLandOnTheirPixelsByTheFastCopy) {
  struct Case {
    const char* name;
    TVector3 position;
    bool onTop;
    int32_t left, top;  // where the picture's first pixel lands
    int32_t width, height;
  };
  // Floors stand on (width / 2, height - 16) and sprites on their anchor,
  // both half a pixel up and left; projected positions then lose the view
  // origin (10, 20). World (4, 2) projects to (64, 112).
  const Case cases[] = {
      {"Floor", {100.0f, 200.0f, 0.0f}, true, 67, 167, 64, 48},
      {"Terrain", {100.0f, 200.0f, 0.0f}, true, 67, 167, 64, 48},
      {"Floor", {4.0f, 2.0f, 0.0f}, false, 64 - 32 - 10 - 1, 112 - 32 - 20 - 1, 64, 48},
      {"Sprite", {4.0f, 2.0f, 0.0f}, false, 64 - 20 - 10 - 1, 112 - 60 - 20 - 1, 40, 60},
      {"Sprite", {150.0f, 100.0f, 0.0f}, true, 129, 39, 40, 60},
  };
  host_->originX = 10.0f;
  host_->originY = 20.0f;
  for (const Case& c : cases) {
    // Wipes the visual drawn by the case before, which ExpectFrame would report as stray pixels.
    Fill(0);
    const std::unique_ptr<TVisual> visual = Build(c.name, c.position, c.onTop);
    ASSERT_NE(visual, nullptr) << c.name;
    // The offset is zero, so the position given to Build alone decides where the picture lands.
    visual->Draw(TVector3(), nullptr);
    // Placement 2 stands for a picture drawn whole and unscaled inside the frame; the clipped
    // floor in the next test gets 1. It is read after Draw.
    EXPECT_EQ(dynamic_cast<TDirectDrawQuadVisual*>(visual.get())->GetPlacement(), 2) << c.name;
    const TPicture picture = Gradient(c.width, c.height);
    // The fast copy takes the picture whole, last column and row included.
    ExpectFrame(
        picture,
        [&c](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
          sx = x - c.left;
          sy = y - c.top;
          return sx >= 0 && sy >= 0 && sx < c.width && sy < c.height;
        },
        c.name);
  }
  EXPECT_TRUE(fatal_.empty());
}

TEST_P(DisplayTest, ClippedCopiesLeaveOutTheLastColumnAndRow) {
  // On top at (20, 100) the floor's quad starts at (-12.5, 67.5): clipped on
  // the left, and its last column and row are not copied.
  const std::unique_ptr<TVisual> floor = Build("Floor", {20.0f, 100.0f, 0.0f}, true);
  floor->Draw(TVector3(), nullptr);
  EXPECT_EQ(dynamic_cast<TDirectDrawQuadVisual*>(floor.get())->GetPlacement(), 1);
  const TPicture picture = Gradient(64, 48);
  ExpectFrame(
      picture,
      [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
        sx = x + 13;
        sy = y - 67;
        // Columns 0 to 49 show source columns 13 to 62, so source column 63 is missing, and so is
        // source row 47.
        return x < 50 && sy >= 0 && sy < 47;
      },
      "left edge");
  // Reaching past the right edge, the copy stops at the second last column.
  Fill(0);
  const std::unique_ptr<TVisual> right = Build("Floor", {300.0f, 100.0f, 0.0f}, true);
  right->Draw(TVector3(), nullptr);
  ExpectFrame(
      picture,
      [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
        sx = x - 267;
        sy = y - 67;
        // The quad starts at 267.5, floored to 267. Columns 267 to 318 are drawn and the frame's
        // own last column, 319, stays empty.
        return sx >= 0 && x < 319 && sy >= 0 && sy < 47;
      },
      "right edge");
}

TEST_P(DisplayTest, KeyAndAlphaCheckerboardLeaveTheFrameBehind) {
  const uint32_t grey = Packed({90, 90, 90, 255});
  // A grey frame tells a pixel that was left out from one that was drawn black.
  Fill(grey);
  // Although not built on top, the picture lands on (30, 40) itself: its position is not projected
  // and not moved by half a pixel.
  const std::unique_ptr<TVisual> picture = Build("Picture", {30.0f, 40.0f, 0.0f}, false);
  picture->Draw(TVector3(), nullptr);
  const uint32_t white = Packed({255, 255, 255, 255});
  // A picture is placed on its position exactly, at every zoom.
  EXPECT_EQ(Back(30, 40), white);
  EXPECT_EQ(Back(31, 40), grey) << "the key colour";
  EXPECT_EQ(Back(30, 42), grey) << "alpha below 63";
  // Picture pixel (1, 1) has an even sum and is cut, while (2, 1) has an odd one and stays. The
  // sum is taken in the picture, not on the screen.
  EXPECT_EQ(Back(31, 41), grey) << "alpha 100 with x + y even in the picture";
  EXPECT_EQ(Back(32, 41), white) << "alpha 100 with x + y odd in the picture";
  EXPECT_EQ(Back(37, 43), white) << "last column and row by the fast copy";
  EXPECT_EQ(Back(38, 40), grey);
  EXPECT_EQ(Back(29, 40), grey);
}

TEST_P(DisplayTest, ZoomHalfShowsTheReducedCopies) {
  library_->SetDefinitionText("Interface",
                              "# reduced\n[Red]\nDirectDrawFloor | Art/red.tga | 64, 48 | 0,0,1,1 | 0\n");
  // The entry gives an offset and the sheet that holds the reduced copy. Its key is written with a
  // backslash and still matches Art/red.tga of the definition.
  library_->SetMapViewDataText("# sheets\n[MapView Data]\nArt\\red.tga = 0, 0, Art/sheet.tga\n");
  const std::unique_ptr<TVisual> floor = Build("Red", {100.0f, 100.0f, 0.0f}, true);
  const uint32_t red = Packed({255, 0, 0, 255});
  const uint32_t green = Packed({0, 255, 0, 255});
  struct Step {
    float zoom;
    int32_t reds, greens;
  };
  // Zooms within 0.0001 of 1 keep the full picture.
  const Step steps[] = {{0.5f, 0, 32 * 24}, {1.0f, 64 * 48, 0}, {1.00005f, 64 * 48, 0}, {0.9998f, 0, 32 * 24}};
  for (const Step& step : steps) {
    Fill(0);
    host_->zoom = step.zoom;
    // One visual serves all the steps, so the view is marked as changed whenever the zoom moves.
    display_->SetViewChanged(true);
    floor->Draw(TVector3(), nullptr);
    EXPECT_EQ(Count(red), step.reds) << step.zoom;
    EXPECT_EQ(Count(green), step.greens) << step.zoom;
  }
}

// A floor tile of a 256 x 256 sheet shows, at zoom 0.5, the half-size part of
// the map-view sheet its index entry places: its texture rectangle halved and
// moved by the entry's offset, copied whole; on top, the full-size floor
// anchor still places it.
TEST_P(DisplayTest, ZoomHalfCopiesTheReducedTileFromItsPlaceOnTheMapViewSheet) {
  TPicture mapView = Solid(256, 256, {0, 0, 0, 255});
  for (int32_t y = 0; y < 256; ++y) {
    // Red holds the column and green the row, so a copy taken from a wrong place on the sheet
    // shows in its colours.
    for (int32_t x = 0; x < 256; ++x) mapView[y][x] = TRgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 40, 255};
  }
  ASSERT_TRUE(ddraw_test::WriteTga("Art/mapView", mapView, 24));
  library_->SetDefinitionText(
      "Interface", "# reduced\n[Tile]\nDirectDrawFloor | Art/sheet.tga | 64, 32 | 0.25, 0.125, 0.5, 0.25 | 0\n");
  library_->SetMapViewDataText("# sheets\n[MapView Data]\nArt\\sheet.tga = 64, 32, Art/mapView.tga\n");
  const std::unique_ptr<TVisual> floor = Build("Tile", {100.0f, 100.0f, 0.0f}, true);
  ASSERT_NE(floor, nullptr);
  host_->zoom = 0.5f;
  // Zoom and flag have to be set before Draw, which picks the full or the reduced copy.
  display_->SetViewChanged(true);
  floor->Draw(TVector3(), nullptr);
  EXPECT_EQ(dynamic_cast<TDirectDrawQuadVisual*>(floor.get())->GetPlacement(), 2);
  // Floor anchor (32, 16), half a pixel up and left. On the map-view sheet
  // the tile (64, 32)-(128, 64) is (32, 16)-(64, 32), moved by (64, 32).
  constexpr int32_t kLeft = 100 - 32 - 1;
  constexpr int32_t kTop = 100 - 16 - 1;
  ExpectFrame(
      mapView,
      [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
        // The first pixel drawn at (67, 83) shows sheet pixel (96, 48), and the copy runs on to
        // (127, 63).
        sx = x - kLeft + 32 + 64;
        sy = y - kTop + 16 + 32;
        return x >= kLeft && y >= kTop && x < kLeft + 32 && y < kTop + 16;
      },
      "reduced copy");
  EXPECT_TRUE(fatal_.empty());
}

TEST_P(DisplayTest, LinesStopBeforeTheirEndAndBlackIsACheckerboard) {
  struct Point {
    int32_t x, y;
  };
  struct Case {
    const char* what;
    int32_t x0, y0, x1, y1, thickness;
    bool black;
    std::vector<Point> drawn;
  };
  // The expected points are listed in full. A thick line spreads across its main direction, by
  // rows when it is flat and by columns when it is steep, with the line itself in the middle.
  const std::vector<Case> cases = {
      {"equal ends", 10, 10, 10, 10, 5, false, {}},
      {"thin", 0, 0, 4, 0, 1, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"thick, row -1 outside", 0, 0, 4, 0, 3, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {"steep spreads sideways", 5, 5, 5, 7, 3, false, {{4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}},
      {"black on odd x + y only", 0, 0, 6, 0, 1, true, {{1, 0}, {3, 0}, {5, 0}}},
      {"off the right edge", 317, 3, 325, 3, 1, false, {{317, 3}, {318, 3}, {319, 3}}},
  };
  const uint32_t white = Packed({255, 255, 255, 255});
  for (const Case& c : cases) {
    // Black lines are looked for on white.
    Fill(c.black ? white : 0u);
    // Ink 0 is what makes a line black and so a checkerboard; any white line is solid.
    const uint32_t ink = c.black ? 0u : white;
    display_->DrawLine(c.x0, c.y0, c.x1, c.y1, c.thickness, ink);
    int32_t inked = 0;
    for (int32_t y = 0; y < 240; ++y) {
      for (int32_t x = 0; x < 320; ++x) inked += Back(x, y) == ink ? 1 : 0;
    }
    // The count and the points belong together: the right number of inked pixels with each listed
    // point among them leaves no room for a stray one.
    EXPECT_EQ(inked, static_cast<int32_t>(c.drawn.size())) << c.what;
    for (const Point& p : c.drawn) EXPECT_EQ(Back(p.x, p.y), ink) << c.what << " (" << p.x << ", " << p.y << ")";
  }
}

// Lines and bars of any length and thickness cost what the back buffer
// holds of them: a bar of two billion pixels is drawn by its part on the
// surface, and one as thick covers the surface.
TEST_P(DisplayTest, EndlessLinesAndBarsDrawOnlyWhatTheSurfaceHolds) {
  const uint32_t white = Packed({255, 255, 255, 255});
  Fill(0);
  // The span in x is 4000000000, more than int32_t holds, and the thickness alone covers the frame
  // many times over.
  display_->DrawLine(-2000000000, 100, 2000000000, 120, 2000000000, white);
  EXPECT_EQ(Count(white), 320 * 240);

  Fill(0);
  // The first vector is the bar's direction; the second holds its length in x and its thickness in
  // y, here two billion by three.
  TBarVisual longBar(nullptr, true, TVector3(1.0f, 0.0f, 0.0f), TVector3(2e9f, 3.0f, 0.0f),
                     std::make_unique<TColour>(1.0f, 1.0f, 1.0f, 1.0f), false);
  display_->DrawVisual(&longBar, TVector3(20.0f, 20.0f, 0.0f), true);
  // The bar runs from column 20 to the right edge on rows 19 to 21: 300 * 3 = 900 pixels.
  EXPECT_EQ(Count(white), (320 - 20) * 3);
  EXPECT_EQ(Back(319, 21), white);

  Fill(0);
  TBarVisual thickBar(nullptr, true, TVector3(1.0f, 0.0f, 0.0f), TVector3(10.0f, 2e9f, 0.0f),
                      std::make_unique<TColour>(1.0f, 1.0f, 1.0f, 1.0f), false);
  display_->DrawVisual(&thickBar, TVector3(20.0f, 20.0f, 0.0f), true);
  // Ten columns from 20 to 29 over the full height; the end column 30 stays empty.
  EXPECT_EQ(Count(white), 10 * 240);
  EXPECT_EQ(Back(29, 0), white);
  EXPECT_EQ(Back(30, 0), 0u);
}

TEST_P(DisplayTest, WorldBarsDrawAsThickLines) {
  const std::unique_ptr<TVisual> bar = Build("Bar", TVector3(), true);
  ASSERT_NE(bar, nullptr);
  // On top the corners are screen points moved by the offset: (10, 10) to
  // (16, 10), three pixels thick.
  bar->Draw(TVector3(10.0f, 10.0f, 0.0f), nullptr);
  const uint32_t white = Packed({255, 255, 255, 255});
  // Six points along and three across. The end point at x 16 is left out, as with every line here.
  EXPECT_EQ(Count(white), 18);
  for (int32_t x = 10; x < 16; ++x) {
    for (int32_t y = 9; y <= 11; ++y) EXPECT_EQ(Back(x, y), white) << x << ", " << y;
  }
  EXPECT_EQ(Back(16, 10), 0u);
}

// A bar in the world (the map designer's area outlines, the node graph's
// links) is built at its first point with corners about it: it stands where
// the same bar at the origin stands when moved by that point.
TEST_P(DisplayTest, AWorldBarRunsFromItsOwnPosition) {
  host_->scroll = TVector3(10.0f, 8.0f, 0.0f);
  const uint32_t white = Packed({255, 255, 255, 255});
  // Gathers the positions row by row, so two drawings can be compared as whole shapes.
  const auto whitePixels = [this, white] {
    std::vector<std::pair<int32_t, int32_t>> pixels;
    for (int32_t y = 0; y < display_->GetHeight(); ++y) {
      for (int32_t x = 0; x < display_->GetWidth(); ++x) {
        if (Back(x, y) == white) pixels.emplace_back(x, y);
      }
    }
    return pixels;
  };
  Fill(0);
  const std::unique_ptr<TVisual> atOrigin = Build("Bar", TVector3(), false);
  ASSERT_NE(atOrigin, nullptr);
  // First the reference: the bar built at the origin and moved by the draw offset alone.
  atOrigin->Draw(TVector3(2.0f, 1.0f, 0.0f), nullptr);
  const auto moved = whitePixels();
  // If both bars fell outside the frame, the comparison of two empty lists would pass.
  ASSERT_FALSE(moved.empty());
  // The first bar has to be gone, or its pixels would be counted with those of the second.
  Fill(0);
  // Now the same point goes in as the bar's position and the offset is zero.
  const std::unique_ptr<TVisual> placed = Build("Bar", TVector3(2.0f, 1.0f, 0.0f), false);
  placed->Draw(TVector3(), nullptr);
  EXPECT_EQ(whitePixels(), moved);
}

TEST_P(DisplayTest, BarVisualsScaleTheirLengthButNotTheirThickness) {
  struct Case {
    const char* what;
    TVector3 position;
    bool onTop;
    float zoom;
    int32_t left, top, length;  // the first point, and the points along
  };
  // World (2, 0) projects to (64, 48), less the scroll offset (10, 8).
  const Case cases[] = {
      {"on top, zoom 1", {20.0f, 20.0f, 0.0f}, true, 1.0f, 20, 20, 10},
      {"on top, zoom 0.5", {20.0f, 20.0f, 0.0f}, true, 0.5f, 20, 20, 5},
      {"world position", {2.0f, 0.0f, 0.0f}, false, 1.0f, 54, 40, 10},
  };
  host_->scroll = TVector3(10.0f, 8.0f, 0.0f);
  const uint32_t white = Packed({255, 255, 255, 255});
  for (const Case& c : cases) {
    Fill(0);
    host_->zoom = c.zoom;
    // The direction has length 2 here, yet the bar is still 10 long: only where it points matters.
    TBarVisual bar(nullptr, true, TVector3(2.0f, 0.0f, 0.0f), TVector3(10.0f, 3.0f, 0.0f),
                   std::make_unique<TColour>(1.0f, 1.0f, 1.0f, 1.0f), false);
    display_->DrawVisual(&bar, c.position, c.onTop);
    EXPECT_EQ(Count(white), c.length * 3) << c.what;
    // Opposite corners of the bar are probed, one row above the line at its start and one row
    // below at its last point, followed by the first column past its end.
    EXPECT_EQ(Back(c.left, c.top - 1), white) << c.what;
    EXPECT_EQ(Back(c.left + c.length - 1, c.top + 1), white) << c.what;
    EXPECT_EQ(Back(c.left + c.length, c.top), 0u) << c.what;
  }
  // A bar without a colour draws nothing, not black.
  Fill(white);
  TBarVisual plain(nullptr, true, TVector3(1.0f, 0.0f, 0.0f), TVector3(10.0f, 3.0f, 0.0f), nullptr, false);
  display_->DrawVisual(&plain, TVector3(20.0f, 20.0f, 0.0f), true);
  EXPECT_EQ(Count(white), 320 * 240);
}

TEST_P(DisplayTest, QueuedTextIsDrawnAtPresentAndKeepsItsScale) {
  const std::string font = display_->GetTextCellHeight() > 0 ? "yes" : "";
  // A cell height of 0 means that no font was found, so there is nothing to measure or draw.
  if (font.empty()) GTEST_SKIP() << "no font file for Arial";
  const uint32_t white = Packed({255, 255, 255, 255});
  display_->DrawText("  HH\n", 20, 30, TColour(1.0f, 1.0f, 1.0f, 1.0f));
  // The scale in force when a text is queued belongs to that text: the first keeps 1 and the
  // second 2, whatever is set before the frame is presented.
  display_->SetTextScale(2.0f);
  display_->DrawText("HH", 20, 100, TColour(1.0f, 1.0f, 1.0f, 1.0f));
  display_->SetTextScale(1.0f);
  EXPECT_EQ(Count(white), 0) << "nothing is drawn before present";
  display_->Present();
  EXPECT_EQ(display_->QueuedTextCount(), 0u);
  // The second text changed the font, and the change stays.
  EXPECT_FLOAT_EQ(display_->GetTextScale(), 2.0f);
  EXPECT_EQ(display_->GetTextCellHeight(), 32);
  // Each text's ink lies within its cell: 16 rows from y 30, 32 from y 100;
  // blanks at the start were trimmed, so the ink starts near x 20.
  int32_t firstTop = 1000, firstBottom = -1, secondTop = 1000, secondBottom = -1, left = 1000;
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      if (Back(x, y) != white) continue;
      left = std::min(left, x);
      // Row 90 lies between the two cells, which span rows 30 to 45 and 100 to 131.
      if (y < 90) {
        firstTop = std::min(firstTop, y);
        firstBottom = std::max(firstBottom, y);
      } else {
        secondTop = std::min(secondTop, y);
        secondBottom = std::max(secondBottom, y);
      }
    }
  }
  // This has to stop the test, because firstTop would still be 1000 and index far past the frame
  // below.
  ASSERT_GE(firstBottom, 0);
  ASSERT_GE(secondBottom, 0);
  EXPECT_GE(firstTop, 30);
  EXPECT_LT(firstBottom, 46);
  EXPECT_GE(secondTop, 100);
  EXPECT_LT(secondBottom, 132);
  // Both texts read HH, so the greater ink height of the second comes from its scale alone.
  EXPECT_GT(secondBottom - secondTop, firstBottom - firstTop + 4);
  EXPECT_GE(left, 20);
  EXPECT_LT(left, 24);
  // The frame shown is the back buffer.
  EXPECT_EQ(display_->GetPresenter().LastWidth(), 320);
  // The frame is stored row by row, 320 pixels each, and is compared as X8R8G8B8 at both depths.
  EXPECT_EQ(display_->GetPresenter().LastFrame()[static_cast<std::size_t>(firstTop * 320 + 20)],
            display_->GetBackBuffer()->GetPixelX8R8G8B8(20, firstTop));
}

TEST_P(DisplayTest, TextScaleAndMeasuring) {
  if (display_->GetTextCellHeight() == 0) GTEST_SKIP() << "no font file for Arial";
  EXPECT_EQ(display_->GetTextCellHeight(), 16);
  // A change of 0.0005 is too small to count, and the scale stays at 1.
  display_->SetTextScale(1.0005f);
  EXPECT_FLOAT_EQ(display_->GetTextScale(), 1.0f);
  display_->SetTextScale(1.5f);
  EXPECT_EQ(display_->GetTextCellHeight(), 24);
  EXPECT_FLOAT_EQ(display_->GetTextHeight("abc"), 24.0f);
  // The range is a start and an end, not a start and a length: 2 to 5 takes characters 2, 3 and 4,
  // which are cde.
  EXPECT_FLOAT_EQ(display_->GetTextWidth("abcdefg", 2, 5), display_->GetStringWidth("cde"));
  EXPECT_GT(display_->GetStringWidth("cde"), 0.0f);
}

TEST_P(DisplayTest, GlyphCopiesWriteInkInTheGlyphColourClippedToTheFrame) {
  TGlyphSurface glyphs;
  glyphs.width = 4;
  glyphs.height = 2;
  // Row by row, four to a row: the upper row has ink in columns 0, 2 and 3, the lower one in
  // columns 1 and 3.
  glyphs.ink = {1, 0, 1, 1, 0, 1, 0, 1};
  glyphs.colour = TColour(1.0f, 0.0f, 0.0f, 1.0f);
  // Through the interface the display fonts find on the current display.
  TGlyphSurfaceTarget& target = *display_;
  // The target ends at x 321 but the frame at 320, so glyph column 3 falls away together with its
  // two inked pixels.
  target.BlitGlyphs(glyphs, {0, 0, 4, 2}, {317, 5, 321, 7});
  const uint32_t red = Packed({255, 0, 0, 255});
  EXPECT_EQ(Back(317, 5), red);
  // Cells without ink leave the frame as it was.
  EXPECT_EQ(Back(318, 5), 0u);
  EXPECT_EQ(Back(319, 5), red);
  EXPECT_EQ(Back(317, 6), 0u);
  EXPECT_EQ(Back(318, 6), red);
  EXPECT_EQ(Count(red), 3) << "the column past the frame is cut";
}

TEST_P(DisplayTest, LostBackBufferIsRestoredAndPicturesReloaded) {
  // Starts from an unchanged view, so the flag checked below can only come from the recovery.
  display_->SetViewChanged(false);
  display_->GetCanvas().GetSurfaceDevice()->LoseSurfaces();
  // The next two restores fail and the third succeeds, which makes three attempts.
  display_->GetCanvas().GetSurfaceDevice()->FailRestores(2);
  display_->Present();
  EXPECT_TRUE(fatal_.empty());
  // There is one wait of 500 milliseconds for each attempt, the successful one included.
  EXPECT_EQ(slept_, (std::vector<uint32_t>{500, 500, 500}));
  EXPECT_EQ(host_->reloads, 1);
  // After a restore the view counts as changed and the host is asked to reload its pictures, once
  // for the whole recovery.
  EXPECT_TRUE(display_->IsViewChanged());
  EXPECT_FALSE(display_->GetBackBuffer()->IsLost());
  // Clearing a lost back buffer restores it at once.
  display_->GetCanvas().GetSurfaceDevice()->LoseSurfaces();
  display_->Clear();
  EXPECT_TRUE(fatal_.empty());
  EXPECT_FALSE(display_->GetBackBuffer()->IsLost());
}

TEST_P(DisplayTest, BackBufferThatStaysLostIsFatal) {
  display_->GetCanvas().GetSurfaceDevice()->LoseSurfaces();
  // Every attempt Present makes will fail, so it has to give up.
  display_->GetCanvas().GetSurfaceDevice()->FailRestores(TDirectDrawDisplay::kRestoreAttempts);
  display_->Present();
  // One wait for each of the 20 attempts, then a single fatal message and no reload.
  EXPECT_EQ(slept_.size(), 20u);
  EXPECT_EQ(fatal_, (std::vector<std::string>{"Failed to update render target."}));
  EXPECT_EQ(host_->reloads, 0);
  // Clearing reports a restore that fails with its own result.
  fatal_.clear();
  display_->GetCanvas().GetSurfaceDevice()->LoseSurfaces();
  // One failed restore is enough here: Clear does not go on trying as Present does.
  display_->GetCanvas().GetSurfaceDevice()->FailRestores(1);
  display_->Clear();
  EXPECT_EQ(fatal_, (std::vector<std::string>{"Clearing back buffer failed"}));
}

TEST_P(DisplayTest, BeginFrameClearsOnlyWhenTheMapViewAsks) {
  const uint32_t grey = Packed({90, 90, 90, 255});
  Fill(grey);
  display_->BeginFrame();
  // With the host's flag off, BeginFrame keeps what the last frame drew.
  EXPECT_EQ(Back(5, 5), grey);
  host_->clearEachFrame = true;
  display_->BeginFrame();
  EXPECT_EQ(Back(5, 5), 0u);
}

// The names become part of the test names, where googletest accepts just letters, digits and
// underscores, each name once.
INSTANTIATE_TEST_SUITE_P(Depths, DisplayTest, ::testing::Values(32u, 16u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return info.param == 32 ? std::string("X8R8G8B8") : std::string("R5G6B5");
                         });

TEST(DirectDrawDisplayFormat, SixteenBitModeIsFiveSixFiveAndOtherDepthsAreFatal) {
  TDirectDrawDisplayOptions options;
  options.bitsPerPixel = 16;
  options.host = std::make_unique<TFakeHost>();
  TDirectDrawDisplay display(false, 32, 16, std::move(options));
  const TPixelFormat* format = display.GetPixelFormat();
  EXPECT_EQ(format->GetBitsPerPixel(), 16u);
  EXPECT_EQ(format->GetMask(TPixelFormat::kRed), 0xF800u);
  EXPECT_EQ(format->GetMask(TPixelFormat::kGreen), 0x07E0u);
  EXPECT_EQ(format->GetMask(TPixelFormat::kBlue), 0x001Fu);
  // Red gives 31 in the top five bits. Green at 0.5 gives 31 of 63, as the half is cut off, and 31
  // << 5 is 0x03E0.
  EXPECT_EQ(format->PackColour(TColour(1.0f, 0.5f, 0.0f, 1.0f)), 0xFBE0u);

  std::vector<std::string> fatal;
  TDirectDrawDisplayOptions bad;
  bad.bitsPerPixel = 24;
  bad.host = std::make_unique<TFakeHost>();
  // Writes into the local vector by reference, so the vector is declared before the display that
  // holds this hook.
  bad.fatal = [&fatal](const std::string& message) { fatal.push_back(message); };
  TDirectDrawDisplay refused(false, 32, 16, std::move(bad));
  EXPECT_EQ(fatal, (std::vector<std::string>{"Failed to set display mode."}));
  // With the hook in place the constructor returns after the error and leaves a display without a
  // back buffer.
  EXPECT_EQ(refused.GetBackBuffer(), nullptr);
  // Without a back buffer every drawing call is a no-op.
  refused.Clear();
  refused.DrawLine(0, 0, 5, 5, 1, 1);
  refused.Present();
}

TEST(DirectDrawDisplayFormat, DisplayTypeAndDepthSettingChooseTheDisplay) {
  // The type name does not decide anything here: an unknown one gives the same display as
  // DIRECTDRAW_2D.
  for (const char* name : {"DIRECTDRAW_2D", "dd8_3d", "anything"}) {
    const std::unique_ptr<TDisplay> display = CreateDisplay(name, false, 40, 30);
    EXPECT_EQ(display->GetTypeName(), "DIRECTDRAW_2D") << name;
    EXPECT_EQ(display->GetConfigName(), "2D.cfg") << name;
    EXPECT_EQ(display->GetPixelFormat()->GetBitsPerPixel(), 32u) << name;
  }
  std::unique_ptr<TDisplay> display;
  {
    const TProcessStateGuard kept;
    ::setenv("DVX_DISPLAY_DEPTH", "16", 1);
    // The variable is read while the display is created, so it has to be set first and inside the
    // guard's scope.
    display = CreateDisplay("DIRECTDRAW_2D", false, 40, 30);
  }
  // Checked after the block, as the display keeps the depth it was created with.
  EXPECT_EQ(display->GetPixelFormat()->GetBitsPerPixel(), 16u);
}

TEST(DirectDrawDisplayFormat, ErrorTextsAndTheFatalExitStatus) {
  EXPECT_EQ(DirectDrawErrorText(SurfaceResult::kOk), "");
  EXPECT_EQ(DirectDrawErrorText(SurfaceResult::kLost),
            "Access to the surface is refused because the surface memory is gone.");
  EXPECT_EQ(DirectDrawErrorText(SurfaceResult::kOutOfMemory), "Not enough memory to perform the operation.");
  // No fatal hook is set in the block, so the error ends the process with status 1; EXPECT_EXIT
  // runs it in a child process to let the tests go on.
  EXPECT_EXIT(
      {
        TDirectDrawDisplayOptions options;
        options.host = std::make_unique<TFakeHost>();
        TDirectDrawDisplay display(false, 16, 16, std::move(options));
        display.ReportError(SurfaceResult::kOk, "not a failure");
        display.ReportError(SurfaceResult::kLost, "Failed Blit");
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
