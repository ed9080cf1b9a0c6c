/*
 * Checks the box geometry, its grid walk and its stream format, then the list that owns such
 * boxes. Expected values are worked out by hand, with exact comparison where the floats are exact
 * and ExpectNear where rotation or repeated steps round. The walk is state inside the box:
 * successive NextGridPoint calls return points until a null, and the next call starts over. The
 * stream tests depend on the tag given to TDataStream, because it decides whether a box takes 24
 * or 32 bytes, and a written stream must be rewound before it is read.
 */
#include "display/bounding_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "app/data_stream.h"
#include "display/colour.h"
#include "support/vector_expect.h"

namespace {

// Appends low byte first, the order in which the stream reads its integers.
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

TDataStream StreamOf(const char* tag, const std::vector<uint8_t>& body) {
  TDataStream stream(tag);
  stream.Body() = body;
  // Reading has to begin at the first byte of the body just assigned.
  stream.Rewind();
  return stream;
}

TEST(BoundingBoxTest, CornersAreSortedPerAxis) {
  // Neither argument is the lower corner: x and z come from the second one and y from the first,
  // so whole corners cannot simply be swapped.
  const TBoundingBox box(TVector3(3.0f, -1.0f, 2.0f), TVector3(1.0f, 4.0f, -2.0f));
  EXPECT_EQ(box.Min(), TVector3(1.0f, -1.0f, -2.0f));
  EXPECT_EQ(box.Max(), TVector3(3.0f, 4.0f, 2.0f));
  EXPECT_FLOAT_EQ(box.Extent(0), 2.0f);
  EXPECT_FLOAT_EQ(box.Extent(1), 5.0f);
  EXPECT_FLOAT_EQ(box.Extent(2), 4.0f);
  TVector3 centre;
  box.Centre(centre);
  EXPECT_EQ(centre, TVector3(2.0f, 1.5f, 0.0f));
  TVector3 offset;
  box.OffsetFromMin(TVector3(2.0f, 0.0f, 1.0f), offset);
  // The point minus the lower corner: (2 - 1, 0 + 1, 1 + 2).
  EXPECT_EQ(offset, TVector3(1.0f, 1.0f, 3.0f));
}

TEST(BoundingBoxTest, ContainsWithATenThousandthOfTheExtent) {
  // The extents 10, 20 and 1 give tolerances of 0.001, 0.002 and 0.0001. Each axis has its own, so
  // an overshoot of 0.0019 passes on y but would fail on x.
  const TBoundingBox box(TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 20.0f, 1.0f));
  const struct {
    TVector3 point;
    bool inside;
  } cases[] = {
      {TVector3(10.0f, 20.0f, 1.0f), true},          // the max corner
      {TVector3(0.0f, 0.0f, 0.0f), true},            // the min corner
      {TVector3(10.0005f, 5.0f, 0.5f), true},        // within 10 / 10000 on x
      {TVector3(-0.0009f, 20.0019f, 1.00009f), true},  // within on every axis
      {TVector3(10.002f, 5.0f, 0.5f), false},
      {TVector3(5.0f, 20.003f, 0.5f), false},
      {TVector3(5.0f, 5.0f, -0.001f), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(box.Contains(c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
  }
}

TEST(BoundingBoxTest, EqualCornersContainOnlyThatPoint) {
  const TVector3 corner(2.0f, 3.0f, 0.0f);
  // The tolerance is a share of the extent. With no extent it is zero, so even 0.0001 off is
  // outside.
  const TBoundingBox box(corner, corner);
  EXPECT_TRUE(box.Contains(corner));
  EXPECT_FALSE(box.Contains(TVector3(2.0001f, 3.0f, 0.0f)));
  EXPECT_FALSE(box.Contains(TVector3(2.0f, 3.0f, -0.0001f)));
}

TEST(BoundingBoxTest, ContainsWithRadiusLooksAtTheGroundOnly) {
  // The point (5, 2) lies 1 beyond the x side at 4, so a radius of 1 just touches and counts,
  // while 0.9 falls short.
  const TBoundingBox box(TVector3(0.0f, 0.0f, 0.0f), TVector3(4.0f, 4.0f, 1.0f));
  const struct {
    TVector3 point;
    float radius;
    bool overlaps;
  } cases[] = {
      {TVector3(5.0f, 2.0f, 0.0f), 1.0f, true},
      {TVector3(5.0f, 2.0f, 0.0f), 0.9f, false},
      {TVector3(2.0f, -0.5f, 0.0f), 0.5f, true},
      {TVector3(2.0f, 2.0f, 50.0f), 0.0f, true},  // height is not asked
      {TVector3(-2.0f, 2.0f, 0.0f), 1.0f, false},
  };
  for (const auto& c : cases) EXPECT_EQ(box.ContainsWithRadius(c.point, c.radius), c.overlaps) << c.point.x;
}

TEST(BoundingBoxTest, ContainsBoxWithAMargin) {
  const TBoundingBox outer(TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 10.0f, 10.0f));
  const TBoundingBox inner(TVector3(1.0f, 1.0f, 1.0f), TVector3(9.0f, 9.0f, 9.0f));
  // Sticks out by 0.5 below on x and by 0.5 above on y, so a margin of 0.4 is too small and
  // exactly 0.5 is enough.
  const TBoundingBox over(TVector3(-0.5f, 1.0f, 1.0f), TVector3(9.0f, 10.5f, 9.0f));
  EXPECT_TRUE(outer.ContainsBox(inner, 0.0f));
  // Touching sides count as contained, so a box holds itself without a margin.
  EXPECT_TRUE(outer.ContainsBox(outer, 0.0f));
  EXPECT_FALSE(outer.ContainsBox(over, 0.4f));
  EXPECT_TRUE(outer.ContainsBox(over, 0.5f));
  EXPECT_FALSE(inner.ContainsBox(outer, 0.0f));
}

TEST(BoundingBoxTest, ExtendGrowsOnTheGroundOnly) {
  TBoundingBox box(TVector3(0.0f, 0.0f, 0.0f), TVector3(1.0f, 1.0f, 1.0f));
  // The z of 5 is ignored, so the upper z stays 1; x and y stretch just far enough to reach the
  // point.
  box.Extend(TVector3(-2.0f, 3.0f, 5.0f));
  EXPECT_EQ(box.Min(), TVector3(-2.0f, 0.0f, 0.0f));
  EXPECT_EQ(box.Max(), TVector3(1.0f, 3.0f, 1.0f));
  // Unlike Extend, a translation moves both corners on z too.
  box.Translate(TVector3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(box.Min(), TVector3(-1.0f, 1.0f, 1.0f));
  EXPECT_EQ(box.Max(), TVector3(2.0f, 4.0f, 2.0f));
}

TEST(BoundingBoxTest, RotationAboutTheVerticalKeepsMinBelowMax) {
  TMatrix3 quarter;
  // A new matrix must be the identity before an angle is set.
  EXPECT_FLOAT_EQ(quarter.At(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(quarter.At(0, 1), 0.0f);
  quarter.RotationZ(std::numbers::pi_v<float> / 2.0f);
  TBoundingBox box(TVector3(1.0f, 0.0f, 0.0f), TVector3(3.0f, 1.0f, 2.0f));
  // A quarter turn maps (x, y) to (-y, x), so x from 1 to 3 becomes the new y range and y from 0
  // to 1 becomes x from -1 to 0. Turning only the two stored corners would leave them unsorted on
  // x.
  box.Rotate(quarter);
  ExpectNear(box.Min(), TVector3(-1.0f, 1.0f, 0.0f));
  ExpectNear(box.Max(), TVector3(0.0f, 3.0f, 2.0f));

  // An eighth of a turn: the box grows to hold every turned corner.
  TMatrix3 eighth;
  TBoundingBox square(TVector3(-1.0f, -1.0f, 0.0f), TVector3(1.0f, 1.0f, 0.0f));
  TVector3 corner(1.0f, 1.0f, 0.0f);
  // Apply sets the matrix to the angle as well as turning the vector. The Rotate call below
  // depends on that, since this matrix gets no angle elsewhere.
  eighth.Apply(std::numbers::pi_v<float> / 4.0f, corner);
  ExpectNear(corner, TVector3(0.0f, std::sqrt(2.0f), 0.0f));
  square.Rotate(eighth);
  ExpectNear(square.Min(), TVector3(-std::sqrt(2.0f), -std::sqrt(2.0f), 0.0f));
  ExpectNear(square.Max(), TVector3(std::sqrt(2.0f), std::sqrt(2.0f), 0.0f));
}

TEST(BoundingBoxTest, GridWalkGoesAlongXThenYThenZ) {
  TBoundingBox box(TVector3(0.0f, 0.0f, 0.0f), TVector3(1.0f, 1.0f, 0.0f));
  // Spacing is in ten-thousandths of a unit, so 5000 makes a step of 0.5 and three points on each
  // axis of length 1. The flat z axis adds no further layers.
  box.SetSpacing(5000.0f);
  const std::vector<TVector3> expected = {
      {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f},
      {1.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f},
  };
  for (const TVector3& point : expected) {
    const TVector3* next = box.NextGridPoint();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(*next, point);
  }
  // A null marks the end of one pass; it is not a lasting state.
  EXPECT_EQ(box.NextGridPoint(), nullptr);
  // A finished walk starts again from the min corner.
  const TVector3* again = box.NextGridPoint();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*again, box.Min());
}

TEST(BoundingBoxTest, GridWalkStopsARowWhenLessThanAStepIsLeft) {
  TBoundingBox box(TVector3(0.0f, 0.0f, 0.0f), TVector3(1.0f, 0.0f, 1.0f));
  box.SetSpacing(4000.0f);  // step 0.4: 0, 0.4, 0.8; from 0.8 a step would pass the max
  std::vector<TVector3> points;
  while (const TVector3* next = box.NextGridPoint()) points.push_back(*next);
  // Three x positions times three z positions; y has no extent and contributes one.
  ASSERT_EQ(points.size(), 9u);
  // The 0.4 steps are not exact in binary, hence the near comparison. Point 3 shows the walk
  // moving on to z at once, as y has nowhere to go.
  ExpectNear(points[2], TVector3(0.8f, 0.0f, 0.0f));
  ExpectNear(points[3], TVector3(0.0f, 0.0f, 0.4f));
  ExpectNear(points[8], TVector3(0.8f, 0.0f, 0.8f));
}

TEST(BoundingBoxTest, SpacingChangeRestartsTheWalk) {
  TBoundingBox box(TVector3(0.0f, 0.0f, 0.0f), TVector3(2.0f, 0.0f, 0.0f));
  box.SetSpacing(10000.0f);
  box.NextGridPoint();
  box.NextGridPoint();
  // Two points with a step of 1 have been handed out. Without a restart the new step of 2 would
  // carry on from there and the min corner would be missing from the list.
  box.SetSpacing(20000.0f);
  std::vector<TVector3> points;
  while (const TVector3* next = box.NextGridPoint()) points.push_back(*next);
  EXPECT_EQ(points, (std::vector<TVector3>{{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}}));
}

TEST(BoundingBoxTest, WalkWithoutAPositiveStepGivesTheMinCornerOnly) {
  // A step of zero or less can never reach the upper corner, so the walk must end after one point
  // or a caller's loop would run forever.
  for (const float spacing : {0.0f, -5000.0f}) {
    TBoundingBox box(TVector3(1.0f, 2.0f, 0.0f), TVector3(3.0f, 4.0f, 0.0f));
    box.SetSpacing(spacing);
    const TVector3* first = box.NextGridPoint();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, TVector3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(box.NextGridPoint(), nullptr) << spacing;
  }
}

TEST(BoundingBoxTest, WalkFarFromTheOriginStillEnds) {
  // The step is lost in rounding at this distance; each row must still end.
  TBoundingBox box(TVector3(1.0e8f, 0.0f, 0.0f), TVector3(1.0e8f + 64.0f, 0.0f, 0.0f));
  // The step is 0.0001, but neighbouring floats near 1.0e8 are 8 apart, so adding it changes
  // nothing. The row then ends on the max corner, giving two points where plain stepping would
  // loop without end.
  box.SetSpacing(1.0f);
  std::vector<TVector3> points;
  while (const TVector3* next = box.NextGridPoint()) points.push_back(*next);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points.back(), box.Max());
}

TEST(BoundingBoxTest, CopyKeepsTheWalkPosition) {
  TBoundingBox box(TVector3(0.0f, 0.0f, 0.0f), TVector3(1.0f, 0.0f, 0.0f));
  box.SetSpacing(5000.0f);
  box.NextGridPoint();
  TBoundingBox copy(box);
  // The copy resumes after the point already taken: this call uses up 0.5, so the next one gives
  // 1.0.
  ASSERT_NE(copy.NextGridPoint(), nullptr);
  EXPECT_EQ(*copy.NextGridPoint(), TVector3(1.0f, 0.0f, 0.0f));
  TBoundingBox assigned{TVector3(), TVector3()};
  assigned = box;
  EXPECT_EQ(*assigned.NextGridPoint(), TVector3(0.5f, 0.0f, 0.0f));
  // Still 0.5, although the copy and the assigned box have both moved on.
  EXPECT_EQ(*box.NextGridPoint(), TVector3(0.5f, 0.0f, 0.0f));  // the original walks on its own
}

TEST(BoundingBoxTest, SaveCarriesThePointCountBelowVersion1059) {
  const TBoundingBox box(TVector3(1.0f, 2.0f, 3.0f), TVector3(4.0f, 5.0f, 6.0f));
  const struct {
    const char* tag;
    std::size_t bytes;
  } cases[] = {{"Vorhelm-1-05", 32}, {"Vorhelm-1-059", 24}, {"Vorhelm-3-10", 24}};
  for (const auto& c : cases) {
    TDataStream stream(c.tag);
    box.Save(stream);
    ASSERT_EQ(stream.Body().size(), c.bytes) << c.tag;
    if (c.bytes == 32) {
      stream.Rewind();
      EXPECT_EQ(stream.ReadInt(), 3u);
      // The first count and its three floats take 4 + 12 bytes, so the second count starts at 16.
      stream.Seek(16);
      EXPECT_EQ(stream.ReadInt(), 3u);
    }
    stream.Rewind();
    const TBoundingBox loaded(stream);
    EXPECT_FALSE(stream.HasFailed());
    EXPECT_EQ(loaded.Min(), box.Min()) << c.tag;
    EXPECT_EQ(loaded.Max(), box.Max()) << c.tag;
  }
}

TEST(BoundingBoxTest, LoadedCornersAreSorted) {
  TDataStream stream("Vorhelm-3-10");
  // Written as bare vectors, because saving a box would have sorted the corners already.
  TVector3(5.0f, 0.0f, 1.0f).Write(stream);
  TVector3(1.0f, 2.0f, 0.0f).Write(stream);
  stream.Rewind();
  const TBoundingBox box(stream);
  EXPECT_EQ(box.Min(), TVector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(box.Max(), TVector3(5.0f, 2.0f, 1.0f));
}

// The boxes overlap between (1, 1) and (2, 2), so a point there tests which one wins. The list
// takes ownership of both.
TAreaList TwoAreas() {
  TAreaList list;
  list.Add(std::make_unique<TBoundingBox>(TVector3(0.0f, 0.0f, 0.0f), TVector3(2.0f, 2.0f, 1.0f)));
  list.Add(std::make_unique<TBoundingBox>(TVector3(1.0f, 1.0f, 0.0f), TVector3(5.0f, 5.0f, 1.0f)));
  return list;
}

TEST(AreaListTest, FindContainingGivesTheFirstHoldingBox) {
  TAreaList list = TwoAreas();
  EXPECT_EQ(list.FindContaining(TVector3(1.5f, 1.5f, 0.5f)), list.At(0));
  EXPECT_EQ(list.FindContaining(TVector3(4.0f, 4.0f, 0.5f)), list.At(1));
  EXPECT_EQ(list.FindContaining(TVector3(9.0f, 9.0f, 0.5f)), nullptr);

  // Removal goes by address and closes the gap: the second box moves to index 0 and now answers
  // for the overlap.
  EXPECT_TRUE(list.Remove(list.At(0)));
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.FindContaining(TVector3(1.5f, 1.5f, 0.5f)), list.At(0));
  const TBoundingBox stranger{TVector3(), TVector3()};
  // A box that is not in the list is refused and leaves it unchanged.
  EXPECT_FALSE(list.Remove(&stranger));
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(AreaListTest, SaveAndLoadRoundTrip) {
  for (const char* tag : {"Vorhelm-1-05", "Vorhelm-3-10"}) {
    const TAreaList source = TwoAreas();
    TDataStream stream(tag);
    source.Save(stream);
    stream.Rewind();
    TAreaList loaded;
    loaded.Add(std::make_unique<TBoundingBox>(TVector3(), TVector3()));  // replaced by the load
    ASSERT_TRUE(loaded.Load(stream)) << tag;
    // The load must consume exactly what was saved: 4 + 2 * 32 = 68 bytes for the old tag and 4 +
    // 2 * 24 = 52 for the new one. Anything left over would shift whatever follows in a real
    // stream.
    EXPECT_EQ(stream.Remaining(), 0u);
    ASSERT_EQ(loaded.Count(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(loaded.At(i)->Min(), source.At(i)->Min()) << tag;
      EXPECT_EQ(loaded.At(i)->Max(), source.At(i)->Max()) << tag;
    }
    EXPECT_EQ(loaded.FindContaining(TVector3(4.0f, 4.0f, 0.5f)), loaded.At(1));
  }
}

TEST(AreaListTest, BadCountFailsAndLeavesTheListEmpty) {
  const struct {
    const char* tag;
    uint32_t count;
    std::size_t bytesAfter;
  } cases[] = {
      {"Vorhelm-3-10", 0xFFFFFFFFu, 48},  // negative
      {"Vorhelm-3-10", 0x80000000u, 48},  // negative
      {"Vorhelm-3-10", 3, 48},            // two boxes' worth
      {"Vorhelm-3-10", 2, 47},            // one byte short
      {"Vorhelm-1-05", 2, 48},            // old boxes are 32 bytes each
      {"Vorhelm-3-10", 0x7FFFFFFFu, 64},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> body;
    AppendU32(body, c.count);
    // The filler is zeros, so the count is the one thing wrong. Three new boxes need 72 bytes and
    // two old ones 64, both more than the 48 supplied.
    body.resize(body.size() + c.bytesAfter, 0);
    TDataStream stream = StreamOf(c.tag, body);
    // Starts with two boxes, so the zero count below proves that a failed load drops the old
    // contents instead of keeping them.
    TAreaList list = TwoAreas();
    EXPECT_FALSE(list.Load(stream)) << c.tag << " " << c.count;
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_EQ(list.Count(), 0u);
  }
}

TEST(AreaListTest, EmptyListAndTruncatedCount) {
  TDataStream empty = StreamOf("Vorhelm-3-10", {0, 0, 0, 0});
  TAreaList list;
  // A zero count is valid and must not be confused with a failed read.
  EXPECT_TRUE(list.Load(empty));
  EXPECT_EQ(list.Count(), 0u);

  // Two bytes cannot hold the 4-byte count.
  TDataStream truncated = StreamOf("Vorhelm-3-10", {1, 0});
  EXPECT_FALSE(list.Load(truncated));
  EXPECT_TRUE(truncated.HasFailed());
}

TEST(AreaListTest, ColourIsReplaced) {
  TAreaList list;
  // The colour is optional and null until one is set.
  EXPECT_EQ(list.GetColour(), nullptr);
  list.SetColour(std::make_unique<TColour>(1.0f, 0.0f, 0.0f, 1.0f));
  list.SetColour(std::make_unique<TColour>(0.0f, 1.0f, 0.0f, 0.5f));
  ASSERT_NE(list.GetColour(), nullptr);
  EXPECT_FLOAT_EQ(list.GetColour()->g, 1.0f);
  EXPECT_FLOAT_EQ(list.GetColour()->a, 0.5f);
}

}  // namespace
