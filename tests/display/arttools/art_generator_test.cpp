/*
 * Runs the art generator on a small data set in a temporary folder and checks the definitions,
 * tile sheets, effect images and map view sheets it writes there. The fixture copies the
 * definition files and paints the source images with computed colours, so the expected output
 * pixels follow from the same formulas. A TArtRun names the data folder and collects problems, and
 * a TArtGenerator works on it; the tests then read the results from disk. The tile geometry, the
 * sheet packer and the name check are also tested directly, without files. The last test starts
 * the real program and looks at its exit status.
 */
#include "display/arttools/art_generator.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "app/files.h"
#include "display/arttools/art_run.h"
#include "display/arttools/art_tool_command.h"
#include "display/arttools/map_view_packing.h"
#include "display/image/tga_image.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Equality is needed for EXPECT_EQ and for comparing whole pixels at once.
struct TRgb {
  uint8_t r, g, b;
  bool operator==(const TRgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

// Pure blue marks the sheet pixels that hold no picture.
const TRgb kKey{0, 0, 255};

// A texture colour that tells every pixel of a 256 x 256 image apart.
TRgb TextureColour(uint32_t x, uint32_t y) {
  // Red and green hold x and y, which makes each pixel unique. Blue is masked to at most 127, so
  // no texture pixel can be mistaken for the blue key or for pure white.
  return TRgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>((x * 7 + y * 3) & 0x7F)};
}

// Writes an uncompressed 24-bit BMP. Its rows must fill a multiple of four bytes and no padding is
// added here, so the side must be a multiple of 4; 256 gives rows of 768 bytes.
void WriteBmp(const fs::path& path, uint32_t side, TRgb (*colour)(uint32_t, uint32_t)) {
  const uint32_t rowBytes = side * 3;
  // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right after them.
  std::vector<uint8_t> bytes(54 + rowBytes * side, 0);
  auto put32 = [&](std::size_t at, uint32_t value) {
    // BMP header numbers are stored lowest byte first, whatever the machine's own order.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, side);
  put32(22, side);
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, rowBytes * side);
  for (uint32_t y = 0; y < side; ++y) {
    // With a positive height the BMP stores its bottom row first, so y = 0 goes to the end of the
    // buffer.
    uint8_t* row = &bytes[54 + (side - 1 - y) * rowBytes];
    for (uint32_t x = 0; x < side; ++x) {
      const TRgb c = colour(x, y);
      // BMP pixels are in the order blue, green, red.
      row[x * 3] = c.b;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.r;
    }
  }
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Writes tightly packed RGBA rows, four bytes a pixel from the top. It returns nothing because
// ASSERT_NE can only be used in a function returning void.
void WritePng(const fs::path& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  fs::create_directories(path.parent_path());
  png_image image;
  // libpng wants the control structure zeroed before its version and format are set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_NE(png_image_write_to_file(&image, path.string().c_str(), 0, rgba.data(), 0, nullptr), 0);
}

// A TGA of the given bits per pixel, every pixel zero but the ones set.
struct TPixelSet {
  uint32_t x, y;
  // Channel values from channel 0 up. Giving fewer than the image has leaves the others at zero.
  std::vector<uint8_t> bytes;
};
// The path comes without its extension: saving adds ".tga", so "Art/A" becomes the "Art\A.tga" of
// the definitions.
void WriteTga(const fs::path& stem, uint32_t side, uint32_t bits, const std::vector<TPixelSet>& pixels) {
  fs::create_directories(stem.parent_path());
  TTgaImage image;
  image.Create(side, side, bits);
  for (const TPixelSet& p : pixels) {
    for (uint32_t c = 0; c < p.bytes.size(); ++c) image.SetChannel(p.x, p.y, c, p.bytes[c]);
  }
  image.PrepareForSave();
  ASSERT_TRUE(image.Save(stem.string()));
}

// Reads the first three channels as red, green and blue; a fourth one is ignored.
TRgb SheetPixel(const TTgaImage& sheet, uint32_t x, uint32_t y) {
  return TRgb{sheet.GetChannel(x, y, 0), sheet.GetChannel(x, y, 1), sheet.GetChannel(x, y, 2)};
}

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// text, so the comparison fails and shows the difference.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each channel changes from pixel to pixel at its own rate, alpha included, so a misplaced pixel
// or swapped channel shows. For the 8 x 6 images alpha runs from 255 down to 208.
std::vector<uint8_t> PngPattern(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(width * height * 4);
  for (uint32_t i = 0; i < width * height; ++i) {
    rgba[i * 4] = static_cast<uint8_t>(i);
    rgba[i * 4 + 1] = static_cast<uint8_t>(i * 3);
    rgba[i * 4 + 2] = static_cast<uint8_t>(i * 5);
    rgba[i * 4 + 3] = static_cast<uint8_t>(255 - i);
  }
  return rgba;
}

// The fixture data set in "data/" of a temporary folder, with its images.
class ArtGeneratorSet : public ::testing::Test {
 protected:
  // The run writes its output next to its input, so it gets a copy and the fixture folder of the
  // source tree stays unchanged.
  void SetUp() override {
    fs::copy(fs::path(DVX_TEST_FIXTURES) / "arttools", folder_.Path("data"), fs::copy_options::recursive);
    WriteBmp(Data("Art/Grass.bmp"), 256, TextureColour);
    std::vector<uint8_t> sand(256 * 256 * 4, 0);
    for (uint32_t i = 0; i < 256 * 256; ++i) {
      const TRgb c = TextureColour(i % 256, i / 256);
      sand[i * 4] = c.r;
      sand[i * 4 + 1] = c.g;
      sand[i * 4 + 2] = c.b;
      sand[i * 4 + 3] = 255;
    }
    // Pure white in a PNG texture stays the key colour.
    std::memset(&sand[0], 255, 4);
    WritePng(Data("Art/Sand.png"), 256, 256, sand);
    // The definitions need these images for the explosion's sprites. At 8 x 6 they come out as 16
    // x 12.
    for (int n = 0; n < 3; ++n) WritePng(Data("Art/Effects_" + std::to_string(n) + ".png"), 8, 6, PngPattern(8, 6));
    WriteMapViewImages();
  }

  void WriteMapViewImages() {
    // A: one mixed block at (0, 0) and one block of the key at (2, 0).
    WriteTga(Data("Art/A"), 256, 24,
             {{0, 0, {10, 20, 30}}, {1, 0, {10, 20, 255}}, {0, 1, {14, 24, 255}}, {1, 1, {10, 20, 30}},
              {2, 0, {0, 0, 255}}, {3, 0, {0, 0, 255}}, {2, 1, {0, 0, 255}}, {3, 1, {0, 0, 255}}});
    // All black, which is not the key: black must reach the sheet as a colour.
    WriteTga(Data("Art/B"), 256, 24, {});
    std::vector<uint8_t> c(256 * 256 * 4, 0);
    // Copies exactly four bytes, so each value given must have all four channels.
    auto set = [&](uint32_t x, uint32_t y, std::vector<uint8_t> v) { std::memcpy(&c[(y * 256 + x) * 4], v.data(), 4); };
    for (uint32_t i = 0; i < 256 * 256; ++i) c[i * 4 + 3] = 255;
    set(0, 0, {100, 50, 0, 255});
    set(1, 0, {104, 54, 4, 255});
    set(0, 1, {100, 50, 0, 255});
    set(1, 1, {100, 50, 0, 255});
    // This block has a colour but low alpha, and is expected to come out as the key.
    for (uint32_t x : {2u, 3u}) {
      for (uint32_t y : {0u, 1u}) set(x, y, {9, 9, 9, 40});
    }
    // Five images of 256 shrink to 128 each. Four fill the first sheet and this last one has to
    // open a second.
    WritePng(Data("Art/C.png"), 256, 256, c);
    WritePng(Data("Art/D.png"), 256, 256, c);
    WritePng(Data("Art/E.png"), 256, 256, c);
  }

  fs::path Data(const std::string& name) const { return folder_.Path("data") / name; }

  // The generator records its problems in the caller's run, so they can still be read after the
  // generator is gone.
  bool Run(TArtRun& run) {
    TArtGenerator generator(run);
    return generator.GenerateArt();
  }

  TTempFolder folder_;
};

TEST_F(ArtGeneratorSet, TurnsTheDefinitionsInto2DDefinitions) {
  TArtRun run("data");
  EXPECT_TRUE(Run(run)) << (run.Problems().empty() ? "" : run.Problems().front());
  // Floor lines are either pointed at a tile in a generated sheet or keep their texture and change
  // just their type. The first one's 0.250 to 0.500 across and 0.250 to 0.375 down is the 64 x 32
  // tile at (64, 64) of a 256 x 256 sheet. Comments, indentation and either kind of slash are
  // carried over.
  EXPECT_EQ(ReadText(Data("Configs/groundVisual2D.cfg")),
            "# Ground visuals of the test set\n"
            "[Grass]\n"
            "  DirectDrawFloor | Art\\Grass_2D_3.tga | 64,32 |0.250 ,0.250 ,0.500 ,0.375\n"
            "DirectDrawFloor | Art\\Grass.bmp | 64,64 | 0.25,0.375,0.375,0.5 | 1 | 0,0,0\n"
            "[Sand]\n"
            "  DirectDrawFloor | Art/Sand_2D_0.tga | 64,32 |0.000 ,0.000 ,0.250 ,0.125\n"
            "DirectDrawFloor | Art/Sand.png | 64,64 | 0,0,0.125,0.125 | 0 | 0,0,0\n"
            "[Explosion]\n"
            "Compound\n"
            "  DirectDrawSprite | Art/Effects_0.tga | 16, 16 | 16, 12, 8, 4, 24, 20 | 0.5,0.5\n"
            "End\n"
            "[Wall]\n"
            "DirectDrawTerrain | Art/Wall2D.tga | 64,96 | 0,0,1,1 | 0,0,0\n");
  // The 3D file itself is left as it was.
  EXPECT_EQ(ReadText(Data("Configs/groundVisual3D.cfg")),
            ReadText(fs::path(DVX_TEST_FIXTURES) / "arttools/Configs/groundVisual3D.cfg"));
}

// A 256 x 256 texture has 64 cells of 32 x 32. A sheet holds eight of them, one per 32-pixel row,
// each in four orientations of 64 pixels side by side, which makes eight sheets.
TEST_F(ArtGeneratorSet, CutsFloorTexturesIntoTileSheets) {
  TArtRun run("data");
  ASSERT_TRUE(Run(run));
  for (int n = 0; n < 8; ++n) EXPECT_TRUE(fs::exists(Data("Art/Grass_2D_" + std::to_string(n) + ".tga"))) << n;
  TTgaImage sheet;
  ASSERT_TRUE(sheet.Load(Data("Art/Grass_2D_3.tga").string()));
  ASSERT_EQ(sheet.GetBytesPerPixel(), 3u);
  ASSERT_EQ(sheet.GetWidth(), 256u);
  // Cell 26 (column 2, row 3) is tile row 2 of sheet 3; orientation 1 sits at x = 64.
  const uint32_t cx = 64, cy = 96, left = 64, top = 64;
  struct TCase {
    uint32_t tileX, tileY, cellI, cellJ;
  };
  // Orientation 1 takes cell pixel (k, 31 - r) for step (r, k).
  const TCase cases[] = {{31, 1, 0, 31}, {63, 16, 0, 0}, {0, 16, 31, 31}, {32, 31, 31, 0}};
  // The four cases are the corners of the cell. They land at the top, right, left and bottom of
  // the diamond, so a wrong turn or mirroring fails at least one of them.
  for (const TCase& c : cases) {
    EXPECT_EQ(SheetPixel(sheet, left + c.tileX, top + c.tileY), TextureColour(cx + c.cellI, cy + c.cellJ))
        << c.tileX << "," << c.tileY;
  }
  // The corners of the 64 x 32 rectangle lie outside the diamond and keep the key.
  EXPECT_EQ(SheetPixel(sheet, left, top), kKey);
  EXPECT_EQ(SheetPixel(sheet, left + 63, top + 31), kKey);

  // In a PNG texture pure white is not copied; a BMP is copied whole.
  TTgaImage sand;
  ASSERT_TRUE(sand.Load(Data("Art/Sand_2D_0.tga").string()));
  // Orientation 0 fills this tile pixel from the white texture pixel (0, 0), which is left out.
  // The next check takes texture pixel (31, 0) and shows that the rest is copied.
  EXPECT_EQ(SheetPixel(sand, 31, 1), kKey);
  EXPECT_EQ(SheetPixel(sand, 63, 16), TextureColour(31, 0));
}

// The 1024 cell pixels must reach 1024 different places among the 2048 of the tile. A smaller set
// would mean that two steps write to the same pixel and one is lost.
TEST(FloorTiles, EveryCellPixelLandsOnItsOwnTilePixel) {
  std::set<std::pair<uint32_t, uint32_t>> reached;
  for (uint32_t r = 0; r < 32; ++r) {
    for (uint32_t k = 0; k < 32; ++k) {
      uint32_t x = 0, y = 0;
      floor_tiles::TilePixel(r, k, x, y);
      EXPECT_LT(x, 64u);
      EXPECT_LT(y, 32u);
      reached.insert({x, y});
    }
  }
  EXPECT_EQ(reached.size(), 1024u);
  // Each orientation is a quarter turn of the one before.
  for (uint32_t o = 0; o < 4; ++o) {
    std::set<std::pair<uint32_t, uint32_t>> cell;
    for (uint32_t r = 0; r < 32; ++r) {
      for (uint32_t k = 0; k < 32; ++k) {
        uint32_t i = 0, j = 0;
        floor_tiles::CellPixel(o, r, k, i, j);
        cell.insert({i, j});
      }
    }
    // A full set shows that each orientation uses every cell pixel exactly once.
    EXPECT_EQ(cell.size(), 1024u) << o;
  }
  uint32_t i = 0, j = 0;
  // Counts alone would not notice swapped orientations, so one value is fixed: orientation 3 takes
  // (31 - k, r), here (31 - 7, 5).
  floor_tiles::CellPixel(3, 5, 7, i, j);
  EXPECT_EQ(i, 24u);
  EXPECT_EQ(j, 5u);
}

TEST_F(ArtGeneratorSet, DoublesTheEffectImages) {
  TArtRun run("data");
  ASSERT_TRUE(Run(run));
  const std::vector<uint8_t> source = PngPattern(8, 6);
  TTgaImage doubled;
  ASSERT_TRUE(doubled.Load(Data("Art/Effects_2.tga").string()));
  ASSERT_EQ(doubled.GetWidth(), 16u);
  ASSERT_EQ(doubled.GetHeight(), 12u);
  ASSERT_EQ(doubled.GetBytesPerPixel(), 4u);
  for (uint32_t y = 0; y < 12; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      for (uint32_t c = 0; c < 4; ++c) {
        // Halving the coordinates turns each source pixel into a 2 x 2 block without blending.
        // Output pixel (5, 3) comes from source pixel (2, 1), number 10, whose bytes start at 40.
        // Alpha is doubled along with the colours.
        ASSERT_EQ(doubled.GetChannel(x, y, c), source[((y / 2) * 8 + x / 2) * 4 + c]) << x << "," << y << "," << c;
      }
    }
  }
}

// An explosion drawn from pictures mentions "Effects" only in its paths: it
// has no sprite to readdress, so the effect images are neither needed nor read.
TEST_F(ArtGeneratorSet, AnExplosionWithoutPolygonSpritesIsLeftToTheTypeConversion) {
  // The ground definitions hold an explosion with sprites, which would ask for the effect images
  // removed next.
  fs::remove(Data("Configs/groundVisual3D.cfg"));
  for (int n = 0; n < 3; ++n) fs::remove(Data("Art/Effects_" + std::to_string(n) + ".png"));
  {
    // The stream lives in a block of its own so that it is closed, and the file complete, before
    // the run reads it.
    std::ofstream out(Data("Configs/effectsVisual3D.cfg"), std::ios::binary);
    out << "[Explosion]\n"
           "Cycle | 12.0 | YES\n"
           "PictureVisual | Art\\Effects\\Explosion.tga | 64, 64 | 512, 64, 0, 0, 64, 64 | 0.5, 0.5\n"
           "End\n";
  }
  TArtRun run("data");
  EXPECT_TRUE(Run(run)) << (run.Problems().empty() ? "" : run.Problems().front());
  EXPECT_EQ(ReadText(Data("Configs/effectsVisual2D.cfg")),
            "[Explosion]\n"
            "Cycle | 12.0 | YES\n"
            "DirectDrawPicture | Art\\Effects\\Explosion.tga | 64, 64 | 512, 64, 0, 0, 64, 64 | 0.5, 0.5\n"
            "End\n");
  // No effect image may be written either, as nothing refers to one.
  for (int n = 0; n < 3; ++n) EXPECT_FALSE(fs::exists(Data("Art/Effects_" + std::to_string(n) + ".tga"))) << n;
}

TEST_F(ArtGeneratorSet, PacksTheMapViewImagesAtHalfSize) {
  TArtRun run("data");
  ASSERT_TRUE(Run(run));
  TConfigParser index;
  ASSERT_TRUE(index.LoadFile(Data("Configs/MapViewData.cfg").string()));
  // The index maps each source image, by its name as listed, to "x,y,sheet", the place of its
  // half-size copy.
  ASSERT_TRUE(index.SelectSection("MapView Data"));
  const std::pair<const char*, const char*> expected[] = {{"Art\\A.tga", "0,0,Art/mapView0.tga"},
                                                          {"Art\\B.tga", "128,0,Art/mapView0.tga"},
                                                          {"Art\\C.png", "0,128,Art/mapView0.tga"},
                                                          {"Art\\D.png", "128,128,Art/mapView0.tga"},
                                                          {"Art\\E.png", "0,0,Art/mapView1.tga"}};
  // The copies go left to right, then down; the fifth finds the first sheet full and starts the
  // next at (0, 0).
  for (const auto& [key, value] : expected) {
    std::string found;
    EXPECT_TRUE(index.GetString(key, found)) << key;
    EXPECT_EQ(found, value) << key;
  }
  TTgaImage sheet;
  ASSERT_TRUE(sheet.Load(Data("Art/mapView0.tga").string()));
  ASSERT_EQ(sheet.GetBytesPerPixel(), 3u);
  // A full third byte counts as nothing in a 3-byte image's mean.
  EXPECT_EQ(SheetPixel(sheet, 0, 0), (TRgb{11, 21, 15}));
  // A block wholly of the key stays the key and is not averaged into something else.
  EXPECT_EQ(SheetPixel(sheet, 1, 0), kKey);
  // Sheet pixel 2 covers source columns 4 and 5, which are zero: black is a colour and is kept.
  EXPECT_EQ(SheetPixel(sheet, 2, 0), (TRgb{0, 0, 0}));
  // The third image starts at y = 128. Its first block has the reds 100, 104, 100 and 100, whose
  // mean is 101; green and blue give 51 and 1 in the same way.
  EXPECT_EQ(SheetPixel(sheet, 0, 128), (TRgb{101, 51, 1}));
  EXPECT_EQ(SheetPixel(sheet, 1, 128), kKey);
  TTgaImage second;
  ASSERT_TRUE(second.Load(Data("Art/mapView1.tga").string()));
  EXPECT_EQ(SheetPixel(second, 0, 0), (TRgb{101, 51, 1}));
  // The lone copy covers 128 x 128, and the unused rest of the sheet is filled with the key.
  EXPECT_EQ(SheetPixel(second, 200, 200), kKey);
  EXPECT_FALSE(fs::exists(Data("Art/mapView2.tga")));
}

TEST(MapViewPacking, RowsAndSheetsFollowTheImageBefore) {
  struct TCase {
    uint32_t half;
    std::vector<std::array<uint32_t, 4>> placements;  // x, y, sheet, new sheet
  };
  // A copy may end exactly at 256. With copies of 100 a third in a row would end at 300 and moves
  // to the next row; a third row would also end at 300, so the fifth copy opens a sheet. The very
  // first sheet is not reported as new.
  const TCase cases[] = {
      // Images ending exactly at 256 still fit.
      {128, {{0, 0, 0, 0}, {128, 0, 0, 0}, {0, 128, 0, 0}, {128, 128, 0, 0}, {0, 0, 1, 1}}},
      {100, {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {100, 100, 0, 0}, {0, 0, 1, 1}, {100, 0, 1, 0}}},
  };
  for (const TCase& c : cases) {
    map_view_packing::TPacker packer;
    for (const auto& want : c.placements) {
      const map_view_packing::TPlacement at = packer.Place(c.half, c.half);
      EXPECT_EQ((std::array<uint32_t, 4>{at.x, at.y, at.sheet, at.newSheet ? 1u : 0u}), want) << c.half;
    }
  }
}

// Copies of different sizes: a row ends where the next copy would not fit,
// the next row starts below the row's tallest copy, a sheet ends where the
// next copy would not fit below; no two copies overlap, none leaves its sheet.
TEST(MapViewPacking, CopiesOfDifferentSizesNeitherOverlapNorLeaveTheSheet) {
  struct TCase {
    uint32_t width, height;
    std::array<uint32_t, 4> expected;  // x, y, sheet, new sheet
  };
  // The fifth copy ends at 224 + 32 = 256 and still fits. The sixth would end at 16 + 128 + 128 =
  // 272 across and has no row left below, so it opens sheet 1. The last starts at 64, below the
  // tallest copy of its row, not below the one just before it.
  const TCase cases[] = {
      {256, 128, {0, 0, 0, 0}},  {32, 32, {0, 128, 0, 0}},   {256, 64, {0, 160, 0, 0}},
      {16, 16, {0, 224, 0, 0}},  {128, 32, {16, 224, 0, 0}}, {128, 32, {0, 0, 1, 1}},
      {64, 16, {128, 0, 1, 0}},  {32, 64, {192, 0, 1, 0}},   {64, 8, {0, 64, 1, 0}},
  };
  // One packer serves all rows of the table, so the order of the rows matters: each place depends
  // on the copies before it.
  map_view_packing::TPacker packer;
  std::vector<std::array<uint32_t, 5>> placed;  // x, y, width, height, sheet
  for (const TCase& c : cases) {
    const map_view_packing::TPlacement at = packer.Place(c.width, c.height);
    EXPECT_EQ((std::array<uint32_t, 4>{at.x, at.y, at.sheet, at.newSheet ? 1u : 0u}), c.expected)
        << c.width << " x " << c.height;
    EXPECT_LE(at.x + c.width, 256u);
    EXPECT_LE(at.y + c.height, 256u);
    for (const auto& other : placed) {
      // Two copies are apart if they are on different sheets or one ends, across or down, no later
      // than the other begins. Touching edges are allowed.
      const bool apart = other[4] != at.sheet || at.x >= other[0] + other[2] || other[0] >= at.x + c.width ||
                         at.y >= other[1] + other[3] || other[1] >= at.y + c.height;
      EXPECT_TRUE(apart) << c.width << " x " << c.height << " at " << at.x << ", " << at.y;
    }
    placed.push_back({at.x, at.y, c.width, c.height, at.sheet});
  }
}

TEST(ArtRunNames, OnlyNamesInsideTheDataFolderAreAdmitted) {
  // Both slashes separate folders. Two dots are refused as a whole part of the path but allowed
  // within a file name, as in "Grass..png". Empty names, absolute paths, drive letters and line
  // breaks are refused too.
  const std::pair<const char*, bool> cases[] = {
      {"Art\\Grass.png", true},  {"Art/Sub/Grass.png", true}, {"Grass..png", true},
      {"", false},               {"../Grass.png", false},     {"Art\\..\\..\\Grass.png", false},
      {"..", false},             {"/tmp/Grass.png", false},   {"\\Grass.png", false},
      {"C:\\Grass.png", false},  {"Art/\nGrass.png", false},
  };
  for (const auto& [name, admitted] : cases) EXPECT_EQ(TArtRun::IsDataRelativeName(name), admitted) << name;
}

// Two floor lines and one map view entry lead out of the data folder, which makes three refusals.
// A refusal makes the run fail but does not stop it.
TEST_F(ArtGeneratorSet, RefusesNamesOutsideTheDataFolder) {
  folder_.Write("data/Configs/badVisual3D.cfg",
                "# Names that lead away\n[Up]\n  Mesh | ../Grass.bmp | 64,64 | 0,0,1,1 | 0 | 0,0,0\n"
                "[Abs]\n  Mesh | " + folder_.Path("Grass.bmp").string() + " | 64,64 | 0,0,1,1 | 0 | 0,0,0\n");
  // The image really exists outside the folder, so the names are refused for where they lead and
  // not because the file is missing.
  WriteBmp(folder_.Path("Grass.bmp"), 256, TextureColour);
  folder_.Write("data/Configs/MapView.cfg", "# list\n[MapView Data]\n  ..\\Out.tga = 1\n");
  std::ostringstream echo;
  TArtRun run("data", &echo);
  EXPECT_FALSE(Run(run));
  int refused = 0;
  // The comparison adds 1 for each problem that contains the word.
  for (const std::string& problem : run.Problems()) refused += problem.find("Refused") != std::string::npos;
  EXPECT_EQ(refused, 3);
  // Problems also go to the stream given to the run, as they would to a console.
  EXPECT_NE(echo.str().find("Refused the name \"../Grass.bmp\""), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_.Path("Grass_2D_0.tga")));
  // The refused lines stay as they were; everything else is still made.
  EXPECT_NE(ReadText(Data("Configs/badVisual2D.cfg")).find("DirectDrawFloor | ../Grass.bmp"), std::string::npos);
  EXPECT_TRUE(fs::exists(Data("Configs/groundVisual2D.cfg")));
}

// One file of each kind is missing: a floor texture, an effect image and a map view image. Each
// must be reported, and none may stop the others.
TEST_F(ArtGeneratorSet, ReportsFilesItCouldNotRead) {
  fs::remove(Data("Art/Sand.png"));
  fs::remove(Data("Art/Effects_1.png"));
  fs::remove(Data("Art/B.tga"));
  TArtRun run("data");
  EXPECT_FALSE(Run(run));
  const std::vector<std::string> wanted = {"Art/Sand.png", "Art/Effects_1.png", "Art\\B.tga"};
  for (const std::string& name : wanted) {
    bool named = false;
    // The quotes are part of the search, so the whole name must match, with the slashes written as
    // in the definitions.
    for (const std::string& problem : run.Problems()) named = named || problem.find("\"" + name + "\"") != std::string::npos;
    EXPECT_TRUE(named) << name;
  }
  // Each missing file is reported once, even if several steps or lines refer to it.
  EXPECT_EQ(run.Problems().size(), wanted.size());
  // The rest of the set is still generated; a missing image takes no place.
  TConfigParser index;
  ASSERT_TRUE(index.LoadFile(Data("Configs/MapViewData.cfg").string()));
  ASSERT_TRUE(index.SelectSection("MapView Data"));
  std::string value;
  EXPECT_FALSE(index.GetString("Art\\B.tga", value));
  ASSERT_TRUE(index.GetString("Art\\C.png", value));
  // This is the place the missing image would have had: the packer is not advanced for an image
  // that could not be read.
  EXPECT_EQ(value, "128,0,Art/mapView0.tga");
  EXPECT_TRUE(fs::exists(Data("Art/Effects_2.tga")));
}

// The exit status is 0 for a full run, 1 when the run met problems, and 2 when the folder does not
// exist or there are too many arguments.
TEST_F(ArtGeneratorSet, TheProgramEntryRunsTheToolAndReportsByExitStatus) {
  // The quotes keep a program path with spaces in one piece for the shell.
  const std::string program = std::string("\"") + DVX_PROGRAM + "\" --arttool ";
  // system returns a wait status, from which WEXITSTATUS takes the program's own exit code. Both
  // output streams go to one file, so the text is found whichever one it was written to.
  EXPECT_EQ(WEXITSTATUS(std::system((program + "data > out.txt 2>&1").c_str())), 0);
  EXPECT_NE(ReadText(folder_.Path("out.txt")).find("Generating mapView1"), std::string::npos);
  EXPECT_TRUE(fs::exists(Data("Configs/groundVisual2D.cfg")));
  // The folder still holds the output of the first run, so this also covers a repeated run, now
  // with an image missing.
  fs::remove(Data("Art/C.png"));
  EXPECT_EQ(WEXITSTATUS(std::system((program + "data > out.txt 2>&1").c_str())), 1);
  EXPECT_NE(ReadText(folder_.Path("out.txt")).find("Art\\C.png"), std::string::npos);
  EXPECT_EQ(WEXITSTATUS(std::system((program + "missing > out.txt 2>&1").c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((program + "data extra > out.txt 2>&1").c_str())), 2);
}

}  // namespace
