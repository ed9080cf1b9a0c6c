// The map designer's placement palette and random-fill variants, worked out
// from a small terrain set: which tiles are offered for a type word, how
// steps of the placement tile stay inside the palette, and which variants a
// tile name has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/map_designer_screen.h"
#include "support/temp_folder.h"
#include "world/game_data.h"
#include "world/terrain_type.h"

namespace {

// Table indices in the comments.
const char* const kTerrain =
    "# designer palette\n[Terrain Data]\n"
    "[Floor]\nType = ground\n"                                              // 0
    "[Wall]\nType = wall\n"                                                 // 1
    "[Grass_1]\nType = ground\n"                                            // 2
    "[Door]\nDoor Type = closed\nType = wall\n"                             // 3
    "[Opening_Door]\nDoor Type = opening\nType = wall\n"                    // 4
    "[Grass_2]\nType = ground\n"                                            // 5
    "[Crate]\nType = object\n"                                              // 6
    "[Grass_3]\nType = ground\n"                                            // 7
    "[Mud]\nType = ground\n"                                                // 8
    "[Sand]\nType = ground\n"                                               // 9
    "[Rock]\nType = ground\n";                                              // 10

// Each test gets its own data_, built from kTerrain. The numbers the tests expect are places of
// sections in that text, so a section put in before the end shifts the later ones and the expected
// lists with them.
class MapDesignerPaletteTest : public ::testing::Test {
 protected:
  TTempFolder folder_;
  TGameData data_{"", "designer", kTerrain};
};

// "wall" gives 1 and 3 but not 4: Wall has no door type and Door is closed, while Opening_Door is
// left out although its type is wall too.
TEST_F(MapDesignerPaletteTest, OnlyTypesOfTheWordAreOfferedAndDoorsOnlyClosed) {
  const std::pair<const char*, std::vector<int32_t>> cases[] = {
      {"ground", {0, 2, 5, 7, 8, 9, 10}},
      {"wall", {1, 3}},
      {"object", {6}},
      {"water", {}},
  };
  for (const auto& [word, expected] : cases) {
    SCOPED_TRACE(word);
    const TPlacementPalette palette(data_, word);
    // A wrong count ends the test here, before the loop could read past the end of expected.
    ASSERT_EQ(palette.Count(), static_cast<int32_t>(expected.size()));
    for (int32_t n = 0; n < palette.Count(); ++n) EXPECT_EQ(palette.TableIndexAt(n), expected[n]);
    // One place before the first and one past the last both answer -1. For "water" the count is 0,
    // so place 0 itself is already outside.
    EXPECT_EQ(palette.TableIndexAt(-1), -1);
    EXPECT_EQ(palette.TableIndexAt(palette.Count()), -1);
  }
}

TEST_F(MapDesignerPaletteTest, StepsOfFourStayInsideThePaletteAtEitherEnd) {
  const TPlacementPalette ground(data_, "ground");  // 0, 2, 5, 7, 8, 9, 10
  struct TCase {
    int32_t from;
    int32_t delta;
    int32_t to;
  };
  // A step counts places in the palette, not table indices, and stops at the ends. From 0 by 4
  // goes from place 0 to place 4, which is index 8; from 8 by 4 would be place 8, so it stops at
  // place 6, index 10; from 10 by -4 goes from place 6 to place 2, index 5.
  const TCase cases[] = {
      {0, 4, 8},    {8, 4, 10},  {10, 4, 10}, {9, 4, 10},  {10, -4, 5}, {5, -4, 0},
      {0, -4, 0},   {2, -4, 0},  {7, 1, 8},   {0, 40, 10}, {10, -40, 0},
      // A tile the palette does not offer (a wall) or none at all steps
      // from the first tile.
      {1, 4, 8},    {-1, -4, 0}, {-1, 4, 8},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ground.Step(c.from, c.delta), c.to) << c.from << " by " << c.delta;
  }
  // An empty palette has no first tile to fall back on, so the step answers -1.
  EXPECT_EQ(TPlacementPalette(data_, "water").Step(0, 4), -1);
}

TEST_F(MapDesignerPaletteTest, RandomFillVariesTheLastDigitFromZeroToThreeAmongTypesThatExist) {
  // The order counts, as whole vectors are compared: rising digits, whichever variant was asked
  // for. Grass_0 is not in kTerrain and is left out; Floor has no digit and stands alone.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"Grass_2", {"Grass_1", "Grass_2", "Grass_3"}},
      {"Grass_1", {"Grass_1", "Grass_2", "Grass_3"}},
      {"Floor", {"Floor"}},
      {"Unknown", {}},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    std::vector<std::string> names;
    for (const TTerrainType* type : TMapDesignerScreen::Variants(data_, name)) names.push_back(type->GetName());
    EXPECT_EQ(names, expected);
  }
  // The result is the position of the last digit from 0 to 3, wherever it stands in the name. The
  // 7 is too high, so "tile_7" has none; in "a3b9" the 9 is passed over for the 3 at position 1.
  EXPECT_EQ(TMapDesignerScreen::VariantDigit("field_001"), 8u);
  EXPECT_EQ(TMapDesignerScreen::VariantDigit("tile_7"), std::string::npos);
  EXPECT_EQ(TMapDesignerScreen::VariantDigit("a3b9"), 1u);
}

// A wall moves half a cell down on both axes, from (4, 6) to (3.5, 5.5), while ground keeps the
// cell's point. Halves are exact in a float, so plain equality holds.
TEST_F(MapDesignerPaletteTest, WallsStandOnTheCornerOfTheirCell) {
  const TVector3 cell(4.0f, 6.0f, 0.0f);
  const TVector3 wall = TMapDesignerScreen::TilePoint(*data_.FindTerrainType("Wall"), cell);
  EXPECT_EQ(wall.x, 3.5f);
  EXPECT_EQ(wall.y, 5.5f);
  const TVector3 ground = TMapDesignerScreen::TilePoint(*data_.FindTerrainType("Floor"), cell);
  EXPECT_EQ(ground.x, 4.0f);
  EXPECT_EQ(ground.y, 6.0f);
}

}  // namespace
