// The clipped walk of a line gives exactly the points of the line stepper's
// walk that lie inside the rectangle, in the same order, however far off
// the rectangle the line starts or ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/text_utils.h"
#include "display/ddraw/clipped_line.h"

namespace {

using TPoints = std::vector<std::pair<int32_t, int32_t>>;

// Steps along the whole line and keeps the points inside the rectangle, which makes it the
// reference. The end point is not recorded, as the loop stops on reaching it, so a line with equal
// ends gives no points.
TPoints Stepped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height) {
  TPoints points;
  TLineStepper stepper;
  stepper.Init(x0, y0, x1, y1);
  int32_t x = x0;
  int32_t y = y0;
  while (x != x1 || y != y1) {
    if (x >= 0 && y >= 0 && x < width && y < height) points.emplace_back(x, y);
    stepper.Step(x, y);
  }
  return points;
}

// Collects the points in the order Walk visits them, so comparing the two lists checks their order
// too.
TPoints Clipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height) {
  TPoints points;
  clipped_line::Walk(x0, y0, x1, y1, width, height, [&points](int32_t x, int32_t y) { points.emplace_back(x, y); });
  return points;
}

TEST(ClippedLine, EveryShortLineAroundASmallRectangleGivesTheSteppersPoints) {
  constexpr int32_t kWidth = 7;
  constexpr int32_t kHeight = 5;
  // The ends reach four pixels past each side of the 7 x 5 rectangle, which covers ends inside,
  // outside and on the border, and lines with equal ends.
  for (int32_t x0 = -4; x0 <= 10; ++x0) {
    for (int32_t y0 = -4; y0 <= 8; ++y0) {
      for (int32_t x1 = -4; x1 <= 10; ++x1) {
        for (int32_t y1 = -4; y1 <= 8; ++y1) {
          ASSERT_EQ(Clipped(x0, y0, x1, y1, kWidth, kHeight), Stepped(x0, y0, x1, y1, kWidth, kHeight))
              << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
        }
      }
    }
  }
}

TEST(ClippedLine, LongLinesFromFarOffGiveTheSteppersPoints) {
  struct TCase {
    int32_t x0, y0, x1, y1;
  };
  const TCase cases[] = {
      {-100000, 3, 100000, 57}, {100000, 90, -100000, -20}, {5, -70001, 31, 70003},
      {-40000, -40010, 40000, 39990}, {60000, 7, 10, 7},    {13, 20, 13, -90000},
  };
  for (const TCase& c : cases) {
    const TPoints stepped = Stepped(c.x0, c.y0, c.x1, c.y1, 64, 48);
    // Two empty lists would agree, so each line has to cross the 64 x 48 rectangle.
    EXPECT_FALSE(stepped.empty());
    EXPECT_EQ(Clipped(c.x0, c.y0, c.x1, c.y1, 64, 48), stepped) << c.x0 << ", " << c.y0;
  }
}

TEST(ClippedLine, ALineOfTwoBillionPixelsVisitsOnlyThoseInside) {
  // The span of 4000000000 does not fit in int32_t and is too long to step through, so the
  // expected points are written out: x from 0 to 319 on row 10.
  const TPoints across = Clipped(-2000000000, 10, 2000000000, 10, 320, 240);
  ASSERT_EQ(across.size(), 320u);
  EXPECT_EQ(across.front(), std::make_pair(0, 10));
  EXPECT_EQ(across.back(), std::make_pair(319, 10));
  EXPECT_TRUE(Clipped(-2000000000, -5, 2000000000, -5, 320, 240).empty());
  EXPECT_TRUE(Clipped(0, 0, 5, 5, 0, 240).empty());
}

}  // namespace
