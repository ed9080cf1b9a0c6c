// The stack layout of the windows built in code: items follow each other
// inside the margin, the rectangle fits around them, aligned items are
// centred or stretched, and nested layouts move with their group.
#include "screens/stack_layout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the edges in the order given and doesn't sort them, so an expected value is compared
// exactly as a test writes it.
TLayoutRect Rect(float left, float top, float right, float bottom) { return TLayoutRect{left, top, right, bottom}; }

// The checks don't stop the test, so one bad rectangle reports each edge that differs. A failure
// names the line in here, not the caller's.
void ExpectRect(const TLayoutRect& actual, const TLayoutRect& expected) {
  EXPECT_FLOAT_EQ(actual.left, expected.left);
  EXPECT_FLOAT_EQ(actual.top, expected.top);
  EXPECT_FLOAT_EQ(actual.right, expected.right);
  EXPECT_FLOAT_EQ(actual.bottom, expected.bottom);
}

// The size is the items plus a margin on both sides: 20 + 200 + 20 = 240 wide and 20 + 30 + 30 +
// 20 = 100 high. The spacing isn't put between the rows: the second starts at 200, where the first
// ends.
TEST(StackLayoutTest, TheRenameWindowsTwoRowsGiveItsRectangles) {
  TStackLayout layout(TStackLayout::kTopToBottom);
  layout.MoveTo(150.0f, 150.0f);
  layout.SetSpacing(20.0f, 20.0f);
  EXPECT_EQ(layout.AddBox(TLayoutRect::FromCorners(0, 0, 200, 30), TLayoutAlignment::kNone), 0U);
  EXPECT_EQ(layout.AddBox(TLayoutRect::FromCorners(0, 0, 200, 30), TLayoutAlignment::kNone), 1U);
  layout.Arrange();
  ExpectRect(layout.GetRect(), Rect(150, 150, 390, 250));
  EXPECT_FLOAT_EQ(layout.Width(), 240.0f);
  EXPECT_FLOAT_EQ(layout.Height(), 100.0f);
  layout.ResetIteration();
  ExpectRect(layout.NextItemRect(), Rect(170, 170, 370, 200));
  ExpectRect(layout.NextItemRect(), Rect(170, 200, 370, 230));
  // Past the last item the answer is -1 on each edge, and it stays so on further calls until the
  // iteration is reset.
  ExpectRect(layout.NextItemRect(), Rect(-1, -1, -1, -1));
  ExpectRect(layout.NextItemRect(), Rect(-1, -1, -1, -1));
}

TEST(StackLayoutTest, LeftToRightItemsFollowWithoutGapsAndACentredLastItemIsCentredBothWays) {
  TStackLayout layout(TStackLayout::kLeftToRight);
  layout.SetSpacing(10.0f, 5.0f);
  layout.AddBox(TLayoutRect::FromCorners(0, 0, 50, 40), TLayoutAlignment::kNone);
  layout.AddBox(TLayoutRect::FromCorners(0, 0, 30, 20), TLayoutAlignment::kCentre);
  layout.Arrange();
  // From (0, 0): 10 + 50 + 30 + 10 wide, 5 + 40 + 5 high.
  ExpectRect(layout.GetRect(), Rect(0, 0, 100, 50));
  layout.ResetIteration();
  // The halves of the free space, 25 and 10, are added to where the item would otherwise start,
  // (60, 5), which gives (85, 15).
  ExpectRect(layout.NextItemRect(), Rect(10, 5, 60, 45));
  // Free space: 100 - 20 - 30 across and 50 - 10 - 20 down, half of each.
  ExpectRect(layout.NextItemRect(), Rect(85, 15, 115, 35));
}

// Arranging the outer layout is enough: the inner one is never arranged by the test, yet counts as
// one item of 20 + 20 by 10.
TEST(StackLayoutTest, MovingALayoutMovesItsItemsAndANestedGroupArrangesItself) {
  auto inner = std::make_unique<TStackLayout>(TStackLayout::kLeftToRight);
  inner->AddBox(TLayoutRect::FromCorners(0, 0, 20, 10), TLayoutAlignment::kNone);
  inner->AddBox(TLayoutRect::FromCorners(0, 0, 20, 10), TLayoutAlignment::kNone);
  TStackLayout outer(TStackLayout::kTopToBottom);
  outer.AddBox(TLayoutRect::FromCorners(0, 0, 40, 10), TLayoutAlignment::kNone);
  outer.AddGroup(std::move(inner), TLayoutAlignment::kNone);
  outer.Arrange();
  outer.ResetIteration();
  ExpectRect(outer.NextItemRect(), Rect(0, 0, 40, 10));
  ExpectRect(outer.NextItemRect(), Rect(0, 10, 40, 20));
  // A move after Arrange shifts the items at once, without arranging again.
  outer.MoveTo(100.0f, 50.0f);
  ExpectRect(outer.GetRect(), Rect(100, 50, 140, 70));
  outer.ResetIteration();
  ExpectRect(outer.NextItemRect(), Rect(100, 50, 140, 60));
  ExpectRect(outer.NextItemRect(), Rect(100, 60, 140, 70));
}

// The layout comes to 4 + 100 + 4 = 108 by 4 + 10 + 10 + 4 = 28, so the stretched item ends at 104
// and 24.
TEST(StackLayoutTest, StretchedItemsTakeTheFarEdgeLessTheSpacing) {
  TStackLayout layout(TStackLayout::kTopToBottom);
  layout.SetSpacing(4.0f, 4.0f);
  layout.AddBox(TLayoutRect::FromCorners(0, 0, 100, 10), TLayoutAlignment::kNone);
  layout.AddBox(TLayoutRect::FromCorners(0, 0, 20, 10), TLayoutAlignment::kStretch);
  layout.Arrange();
  layout.ResetIteration();
  // Steps past the first box to reach the stretched one.
  layout.NextItemRect();
  // The last item stretches both ways.
  ExpectRect(layout.NextItemRect(), Rect(4, 14, 104, 24));
  // Setting the right edge carries the stretched item to 200 itself, with no margin taken off.
  layout.SetRight(200.0f);
  EXPECT_FLOAT_EQ(layout.GetRect().right, 200.0f);
  layout.ResetIteration();
  layout.NextItemRect();
  EXPECT_FLOAT_EQ(layout.NextItemRect().right, 200.0f);
}

// FromCorners sorts each axis by itself: x 10 and 0 become 0 and 10. Offset gives back a shifted
// rectangle, while Translate changes its own.
TEST(StackLayoutTest, RectanglesFromCornersAndOffsetsAreNormalised) {
  ExpectRect(TLayoutRect::FromCorners(10, 20, 0, 5), Rect(0, 5, 10, 20));
  ExpectRect(Rect(0, 0, 10, 10).Offset(5, -5), Rect(5, -5, 15, 5));
  TLayoutRect moved = Rect(1, 2, 3, 4);
  moved.Translate(10, 20);
  ExpectRect(moved, Rect(11, 22, 13, 24));
}

}  // namespace
