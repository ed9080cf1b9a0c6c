// Screen positions read from config text.
#include "ui/screen_position.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct PositionCase {
  const char* text;
  float x, y;
  int32_t modeX, modeY;
};

class ParseScreenPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ParseScreenPositionTest, TheFirstPresentKeyOfEachAxisDecides) {
  const PositionCase& c = GetParam();
  const TScreenPosition position = ParseScreenPosition(c.text);
  EXPECT_FLOAT_EQ(position.GetX(), c.x);
  EXPECT_FLOAT_EQ(position.GetY(), c.y);
  EXPECT_EQ(position.GetModeX(), c.modeX);
  EXPECT_EQ(position.GetModeY(), c.modeY);
}

// An axis whose key is missing falls back to 0 in kRelative: "FracPosX = 0.25" alone gives y = 0,
// and the empty text gives that for both axes. Order counts too, X before Y, so the swapped pair
// yields 0, 0 although both keys are present. Spaces around "=" and after the comma are optional.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseScreenPositionTest,
    ::testing::Values(
        PositionCase{"CentrePosX = -20, CentrePosY = 5", -20, 5, TScreenPosition::kCentred,
                     TScreenPosition::kCentred},
        PositionCase{"RelPosX = 10, FracPosY = 0.5", 10, 0.5f, TScreenPosition::kRelative,
                     TScreenPosition::kFraction},
        PositionCase{"AbsPosX=3,AbsPosY=4", 3, 4, TScreenPosition::kAbsolute,
                     TScreenPosition::kAbsolute},
        PositionCase{"FracPosX = 0.25", 0.25f, 0, TScreenPosition::kFraction,
                     TScreenPosition::kRelative},
        PositionCase{"Nothing = 1, CentrePosY = 8", 0, 8, TScreenPosition::kRelative,
                     TScreenPosition::kCentred},
        // Keys of the wrong axis do not count.
        PositionCase{"CentrePosY = 1, CentrePosX = 2", 0, 0, TScreenPosition::kRelative,
                     TScreenPosition::kRelative},
        PositionCase{"", 0, 0, TScreenPosition::kRelative, TScreenPosition::kRelative}));

// The loop index is both the place in the name tables and the expected mode, so the tables must
// keep the order of the mode values.
TEST(ScreenPositionTest, ModesFollowTheKeyNames) {
  for (int32_t mode = 0; mode < 4; ++mode) {
    // Y runs backwards, giving the pairs 0/3, 1/2, 2/1 and 3/0. The two modes differ in each pair,
    // so mixed-up axes would show.
    const TScreenPosition position(1.0f, 2.0f, TScreenPosition::kXModeNames[mode],
                                   TScreenPosition::kYModeNames[3 - mode]);
    EXPECT_EQ(position.GetModeX(), mode);
    EXPECT_EQ(position.GetModeY(), 3 - mode);
  }
  // A Y name given for X is as unknown as "Other".
  const TScreenPosition unknown(1.0f, 2.0f, "CentrePosY", "Other");
  EXPECT_EQ(unknown.GetModeX(), TScreenPosition::kRelative);
  EXPECT_EQ(unknown.GetModeY(), TScreenPosition::kRelative);
  const TScreenPosition defaults;
  EXPECT_EQ(defaults.GetX(), 0.0f);
  EXPECT_EQ(defaults.GetY(), 0.0f);
  EXPECT_EQ(defaults.GetModeX(), TScreenPosition::kRelative);
}

}  // namespace
