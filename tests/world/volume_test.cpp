/*
 * Exercises box, sphere and segment volumes and the compound that groups them, checking
 * intersections, hit flags, normals, distances, radii and clones against worked numbers. Volumes
 * are built from the address of a position plus local offsets, and moving that position moves
 * them, so the position variables must outlive the volumes that use them. Tables of named cases
 * feed the pair tests, which go through a helper that presets both hit flags. The compound tests
 * rely on call order: an intersection test first marks the members that met, and the hit normal is
 * then taken from those marks.
 */
#include "world/volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// An absolute tolerance, suited to values of a few units; tests with larger coordinates pass a
// wider one.
constexpr float kEps = 1e-5f;

// Compares component by component with non-fatal checks, so one failure still lets the other axes
// be reported. The reported line lies in this helper; the running test's name tells which caller
// failed.
void ExpectVector(const TVector3& actual, const TVector3& expected, float eps = kEps) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// Turns the out-parameter of GetCentre into a return value, so that a centre can be used directly
// inside an expectation.
TVector3 CentreOf(const TVolume& volume) {
  TVector3 out;
  volume.GetCentre(out);
  return out;
}

// Tests `first.Intersects(second)` and checks that the hit flags of both
// volumes tell the result, whatever they held before.
bool TestPair(TVolume& first, TVolume& second) {
  // Both flags start at true so that a miss has to clear them: an Intersects that returned false
  // and left the flags alone would fail the two checks below.
  first.SetHit(true);
  second.SetHit(true);
  const bool hit = first.Intersects(second);
  EXPECT_EQ(first.IsHit(), hit);
  EXPECT_EQ(second.IsHit(), hit);
  return hit;
}

// ---- Box against box --------------------------------------------------------

struct BoxBoxCase {
  // Becomes the suffix of the generated test name, so it has to be unique within its table and
  // hold only letters and digits.
  std::string name;
  TVector3 position;  // of the second box; the first sits at the origin
  // Offset added to the position, not a world point. In CornersTouch, position (1, 1, 1) plus
  // centre (1, 1, 1) puts the middle of the box at (2, 2, 2).
  TVector3 centre;
  // Full edge lengths, not half extents: a size of 2 around 0 spans -1 to 1.
  TVector3 size;
  bool expected;
};

// Holds no state; it only ties the case type to the tests and to the table below.
class BoxBoxTest : public ::testing::TestWithParam<BoxBoxCase> {};

// Asks each pair in both directions, because the answer must not depend on which volume makes the
// call. The second call starts from freshly preset flags, as TestPair sets them again.
TEST_P(BoxBoxTest, IntersectsBothWays) {
  const BoxBoxCase& c = GetParam();
  const TVector3 origin;
  TBoxVolume first(&origin, TVector3(), TVector3(2.0f, 2.0f, 2.0f));  // -1 .. 1
  TBoxVolume second(&c.position, c.centre, c.size);
  EXPECT_EQ(TestPair(first, second), c.expected);
  EXPECT_EQ(TestPair(second, first), c.expected);
}

// Contact counts as a hit. In FacesTouchInX the second box starts at 2 - 1 = 1, exactly where the
// first ends; moving it to 2.0002 leaves a gap of 0.0002 and must miss. FacesTouchInZBelow has
// height 4 around -3, so it spans -5 to -1 and meets the lower face. The Apart cases separate the
// boxes on a single axis while the other two overlap, so leaving out one axis test would show.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxBoxTest,
    ::testing::Values(
        BoxBoxCase{"Overlapping", TVector3(1.0f, 0.0f, 0.0f), TVector3(), TVector3(2.0f, 2.0f, 2.0f), true},
        BoxBoxCase{"Inside", TVector3(), TVector3(0.2f, 0.0f, 0.0f), TVector3(0.5f, 0.5f, 0.5f), true},
        BoxBoxCase{"FacesTouchInX", TVector3(2.0f, 0.0f, 0.0f), TVector3(), TVector3(2.0f, 2.0f, 2.0f), true},
        BoxBoxCase{"FacesTouchInZBelow", TVector3(0.0f, 0.0f, -3.0f), TVector3(), TVector3(2.0f, 2.0f, 4.0f), true},
        BoxBoxCase{"CornersTouch", TVector3(1.0f, 1.0f, 1.0f), TVector3(1.0f, 1.0f, 1.0f), TVector3(2.0f, 2.0f, 2.0f), true},
        BoxBoxCase{"ApartInX", TVector3(2.0002f, 0.0f, 0.0f), TVector3(), TVector3(2.0f, 2.0f, 2.0f), false},
        BoxBoxCase{"ApartInY", TVector3(0.0f, 1.5002f, 0.0f), TVector3(), TVector3(1.0f, 1.0f, 1.0f), false},
        BoxBoxCase{"ApartInZBelow", TVector3(0.0f, 0.0f, -2.0002f), TVector3(), TVector3(2.0f, 2.0f, 2.0f), false},
        BoxBoxCase{"OffsetApart", TVector3(), TVector3(-5.0f, 0.0f, 0.0f), TVector3(1.0f, 1.0f, 1.0f), false}),
    [](const auto& info) { return info.param.name; });

// ---- Sphere against sphere and box ------------------------------------------

struct SphereCase {
  std::string name;
  TVector3 centre;  // of the sphere, in world terms
  float radius;
  bool expected;
};

class SphereSphereTest : public ::testing::TestWithParam<SphereCase> {};

// Splits the wanted centre into a position one unit lower in x and a local offset of (1, 0, 0). A
// volume that ignored either part would end up one unit or more away from where the case wants it.
TEST_P(SphereSphereTest, IntersectsBothWays) {
  const SphereCase& c = GetParam();
  const TVector3 origin;
  const TVector3 position(c.centre.x - 1.0f, c.centre.y, c.centre.z);
  TSphereVolume first(&origin, TVector3(), 1.0f);
  TSphereVolume second(&position, TVector3(1.0f, 0.0f, 0.0f), c.radius);
  EXPECT_EQ(TestPair(first, second), c.expected);
  EXPECT_EQ(TestPair(second, first), c.expected);
}

// The first sphere has radius 1, so the limit is 1 plus the case radius, with equality counted as
// a hit: Touching has distance 3 against 1 + 2. ApartDiagonally is √8, about 2.83, away against a
// limit of 2.8; a comparison axis by axis would see only 2 and wrongly report a hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SphereSphereTest,
    ::testing::Values(SphereCase{"Concentric", TVector3(), 0.5f, true},
                      SphereCase{"Overlapping", TVector3(1.5f, 0.0f, 0.0f), 1.0f, true},
                      SphereCase{"Touching", TVector3(0.0f, 3.0f, 0.0f), 2.0f, true},
                      SphereCase{"Apart", TVector3(0.0f, 0.0f, 3.1f), 2.0f, false},
                      SphereCase{"ApartDiagonally", TVector3(2.0f, 2.0f, 0.0f), 1.8f, false}),
    [](const auto& info) { return info.param.name; });

class BoxSphereTest : public ::testing::TestWithParam<SphereCase> {};

// Both volumes stand at (10, 10, 0), so here the case centre acts as an offset from the middle of
// the box. Being away from the origin, the pair also shows that both sides add their position
// before comparing.
TEST_P(BoxSphereTest, IntersectsBothWays) {
  const SphereCase& c = GetParam();
  const TVector3 boxPosition(10.0f, 10.0f, 0.0f);
  const TVector3 spherePosition(10.0f, 10.0f, 0.0f);
  TBoxVolume box(&boxPosition, TVector3(), TVector3(2.0f, 2.0f, 2.0f));  // 9 .. 11, -1 .. 1
  TSphereVolume sphere(&spherePosition, c.centre, c.radius);
  EXPECT_EQ(TestPair(box, sphere), c.expected);
  EXPECT_EQ(TestPair(sphere, box), c.expected);
}

// What counts is the distance from the sphere's centre to the nearest point of the box.
// TouchesFace lies 3 - 1 = 2 from the face with radius 2 and hits; ShortOfFace has the same
// distance with radius 1.9 and misses. From (2, 2, 2) the nearest point is the corner (1, 1, 1),
// √3 or about 1.73 away, so radius 1.5 misses and 1.8 hits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxSphereTest,
    ::testing::Values(SphereCase{"CentreInside", TVector3(0.5f, 0.0f, 0.0f), 0.1f, true},
                      SphereCase{"ReachesFace", TVector3(0.0f, 0.0f, 2.5f), 1.6f, true},
                      SphereCase{"TouchesFace", TVector3(-3.0f, 0.0f, 0.0f), 2.0f, true},
                      SphereCase{"ShortOfFace", TVector3(0.0f, -3.0f, 0.0f), 1.9f, false},
                      // Within reach of each face plane but not of the corner.
                      SphereCase{"BesideCorner", TVector3(2.0f, 2.0f, 2.0f), 1.5f, false},
                      SphereCase{"ReachesCorner", TVector3(2.0f, 2.0f, 2.0f), 1.8f, true}),
    [](const auto& info) { return info.param.name; });

// ---- Segments against boxes and spheres -------------------------------------

struct SegmentCase {
  std::string name;
  // The segment starts here and runs towards endB; which end comes first decides what lies behind
  // the start.
  TVector3 endA;  // world ends
  TVector3 endB;
  bool expected;
};

class BoxSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

// The table gives world ends, while a segment takes ends relative to its position. The position is
// therefore taken off first: world end (0, 0, 0) is passed as (-1, -1, -1), and adding (1, 1, 1)
// brings it back.
TEST_P(BoxSegmentTest, IntersectsBothWays) {
  const SegmentCase& c = GetParam();
  const TVector3 boxPosition(5.0f, 0.0f, 0.0f);
  const TVector3 segmentPosition(1.0f, 1.0f, 1.0f);
  // Must stay the exact negative of segmentPosition, or the segments no longer lie where the table
  // says.
  const TVector3 back(-1.0f, -1.0f, -1.0f);
  TBoxVolume box(&boxPosition, TVector3(), TVector3(2.0f, 2.0f, 2.0f));  // 4 .. 6, -1 .. 1
  TSegmentVolume segment(&segmentPosition, TVector3(c.endA.x + back.x, c.endA.y + back.y, c.endA.z + back.z),
                         TVector3(c.endB.x + back.x, c.endB.y + back.y, c.endB.z + back.z));
  EXPECT_EQ(TestPair(box, segment), c.expected);
  EXPECT_EQ(TestPair(segment, box), c.expected);
}

// A start inside the box or on its face hits whatever the direction, even with no length. From
// outside, the segment must reach the box within its length: ending at x = 4 touches the face,
// ending at 3.9 does not. EntersDiagonally follows y = x - 4 and so meets the face x = 4 at y = 0.
// PassesBesideCorner climbs 1.05 per unit of x and is already at y = 3.2 there, above the box's
// top edge at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxSegmentTest,
    ::testing::Values(
        SegmentCase{"InsideTowardsFace", TVector3(5.0f, 0.0f, 0.0f), TVector3(20.0f, 0.0f, 0.0f), true},
        SegmentCase{"InsideAway", TVector3(5.0f, 0.0f, 0.0f), TVector3(-20.0f, 3.0f, 7.0f), true},
        SegmentCase{"InsideStraightUp", TVector3(5.5f, 0.5f, 0.5f), TVector3(5.5f, 0.5f, 30.0f), true},
        SegmentCase{"InsideNoLength", TVector3(4.5f, 0.0f, 0.0f), TVector3(4.5f, 0.0f, 0.0f), true},
        SegmentCase{"StartsOnFace", TVector3(4.0f, 0.0f, 0.0f), TVector3(0.0f, 0.0f, 0.0f), true},
        SegmentCase{"EntersThroughFace", TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f), true},
        SegmentCase{"EntersFromAbove", TVector3(5.0f, 0.5f, 10.0f), TVector3(5.0f, 0.5f, -10.0f), true},
        SegmentCase{"EntersDiagonally", TVector3(0.0f, -4.0f, 0.0f), TVector3(10.0f, 6.0f, 0.0f), true},
        SegmentCase{"EndsOnFace", TVector3(0.0f, 0.5f, 0.0f), TVector3(4.0f, 0.5f, 0.0f), true},
        SegmentCase{"EndsShort", TVector3(0.0f, 0.5f, 0.0f), TVector3(3.9f, 0.5f, 0.0f), false},
        SegmentCase{"PointsAway", TVector3(0.0f, 0.0f, 0.0f), TVector3(-10.0f, 0.0f, 0.0f), false},
        // Starts within a unit of the face: the face lies behind the start.
        SegmentCase{"NearFacePointsAway", TVector3(3.5f, 0.0f, 0.0f), TVector3(-10.0f, 0.0f, 0.0f), false},
        SegmentCase{"NearFacePointsAwayShort", TVector3(3.5f, 0.0f, 0.0f), TVector3(2.5f, 0.0f, 0.0f), false},
        SegmentCase{"NearTopPointsUp", TVector3(5.0f, 0.0f, 1.6f), TVector3(5.0f, 0.0f, 3.0f), false},
        SegmentCase{"PointsAwayAlongSide", TVector3(8.0f, 0.0f, 0.0f), TVector3(8.0f, 10.0f, 0.0f), false},
        SegmentCase{"PassesBeside", TVector3(0.0f, 1.5f, 0.0f), TVector3(10.0f, 1.5f, 0.0f), false},
        SegmentCase{"PassesAbove", TVector3(0.0f, 0.0f, 1.2f), TVector3(10.0f, 0.0f, 1.2f), false},
        SegmentCase{"PassesBesideCorner", TVector3(0.0f, -1.0f, 0.0f), TVector3(10.0f, 9.5f, 0.0f), false},
        SegmentCase{"OutsideNoLength", TVector3(0.0f, 0.0f, 0.0f), TVector3(0.0f, 0.0f, 0.0f), false}),
    [](const auto& info) { return info.param.name; });

class SphereSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

// The sphere's offset cancels its position, leaving it at the origin with radius 2. Using only one
// of the two would put it 5 units away and change the results.
TEST_P(SphereSegmentTest, IntersectsBothWays) {
  const SegmentCase& c = GetParam();
  const TVector3 spherePosition(0.0f, 0.0f, 5.0f);
  const TVector3 origin;
  TSphereVolume sphere(&spherePosition, TVector3(0.0f, 0.0f, -5.0f), 2.0f);  // at the origin
  TSegmentVolume segment(&origin, c.endA, c.endB);
  EXPECT_EQ(TestPair(sphere, segment), c.expected);
  EXPECT_EQ(TestPair(segment, sphere), c.expected);
}

// Lines that meet the sphere only behind the start must miss. In PointsAwayAtAnAngle the line,
// carried on backwards, passes about 1.05 from the centre, well within the radius, yet the segment
// itself begins 3 away and moves outwards. Crossing passes at distance 1 and hits, PassesBeside at
// 2.5 misses, and EndsShort stops half a unit before the surface.
INSTANTIATE_TEST_SUITE_P(
    Cases, SphereSegmentTest,
    ::testing::Values(
        SegmentCase{"FromInsideOutwards", TVector3(0.5f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f), true},
        SegmentCase{"FromInsideNoLength", TVector3(0.0f, 1.0f, 0.0f), TVector3(0.0f, 1.0f, 0.0f), true},
        SegmentCase{"Crossing", TVector3(-5.0f, 1.0f, 0.0f), TVector3(5.0f, 1.0f, 0.0f), true},
        SegmentCase{"EndingInside", TVector3(0.0f, -6.0f, 0.0f), TVector3(0.0f, -1.0f, 0.0f), true},
        SegmentCase{"PointsAway", TVector3(3.0f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f), false},
        SegmentCase{"PointsAwayAtAnAngle", TVector3(0.0f, 3.0f, 0.0f), TVector3(2.0f, 9.0f, 1.0f), false},
        SegmentCase{"EndsShort", TVector3(-10.0f, 0.0f, 0.0f), TVector3(-2.5f, 0.0f, 0.0f), false},
        SegmentCase{"PassesBeside", TVector3(-5.0f, 2.5f, 0.0f), TVector3(5.0f, 2.5f, 0.0f), false},
        SegmentCase{"OutsideNoLength", TVector3(3.0f, 0.0f, 0.0f), TVector3(3.0f, 0.0f, 0.0f), false}),
    [](const auto& info) { return info.param.name; });

// ---- Segment against segment ------------------------------------------------

struct SegmentPairCase {
  std::string name;
  // Which segment asks is part of the case, since swapping the two can change the answer for
  // parallel segments.
  TVector3 firstA, firstB;  // the segment that asks
  TVector3 secondA, secondB;
  bool expected;
};

class SegmentSegmentTest : public ::testing::TestWithParam<SegmentPairCase> {};

// Asks in one direction only, unlike the other pair tests, because this check is not symmetric:
// the table expects a hit when the first segment covers the second and a miss when the second
// covers the first.
TEST_P(SegmentSegmentTest, FirstAsksSecond) {
  const SegmentPairCase& c = GetParam();
  const TVector3 firstPosition(2.0f, 0.0f, 0.0f);
  const TVector3 secondPosition;
  // Cancels the x of firstPosition so that the first segment's world ends match the table. Only x
  // is applied below, so giving firstPosition a y or z would need the other components added there
  // too.
  const TVector3 shift(-2.0f, 0.0f, 0.0f);
  TSegmentVolume first(&firstPosition,
                       TVector3(c.firstA.x + shift.x, c.firstA.y, c.firstA.z),
                       TVector3(c.firstB.x + shift.x, c.firstB.y, c.firstB.z));
  TSegmentVolume second(&secondPosition, c.secondA, c.secondB);
  EXPECT_EQ(TestPair(first, second), c.expected);
}

// Segments that are not parallel hit when they pass close enough: a gap of 0.15 counts, 0.3 does
// not. Parallel ones follow another rule, where an end of the second has to lie on the first, so
// ParallelSideBySide misses at a gap of only 0.1. Crossing points beyond either segment's ends do
// not count: at x = 7 the first has already stopped at 5. A segment 0.0005 long is treated as
// having no length and misses even though it touches the other at the origin.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentSegmentTest,
    ::testing::Values(
        SegmentPairCase{"Crossing", TVector3(-5.0f, 0.0f, 0.0f), TVector3(5.0f, 0.0f, 0.0f),
                        TVector3(0.0f, -5.0f, 0.0f), TVector3(0.0f, 5.0f, 0.0f), true},
        SegmentPairCase{"SkewWithinClearance", TVector3(-5.0f, 0.0f, 0.0f), TVector3(5.0f, 0.0f, 0.0f),
                        TVector3(1.0f, -5.0f, 0.15f), TVector3(1.0f, 5.0f, 0.15f), true},
        SegmentPairCase{"SkewBeyondClearance", TVector3(-5.0f, 0.0f, 0.0f), TVector3(5.0f, 0.0f, 0.0f),
                        TVector3(1.0f, -5.0f, 0.3f), TVector3(1.0f, 5.0f, 0.3f), false},
        SegmentPairCase{"LinesCrossBeyondTheEnd", TVector3(-5.0f, 0.0f, 0.0f), TVector3(5.0f, 0.0f, 0.0f),
                        TVector3(7.0f, -5.0f, 0.0f), TVector3(7.0f, 5.0f, 0.0f), false},
        SegmentPairCase{"LinesCrossBeforeTheStart", TVector3(-5.0f, 0.0f, 0.0f), TVector3(5.0f, 0.0f, 0.0f),
                        TVector3(0.0f, 1.0f, 0.0f), TVector3(0.0f, 6.0f, 0.0f), false},
        SegmentPairCase{"ParallelStartOnFirst", TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f),
                        TVector3(5.0f, 0.0f, 0.0f), TVector3(20.0f, 0.0f, 0.0f), true},
        SegmentPairCase{"ParallelEndOnFirst", TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f),
                        TVector3(-5.0f, 0.0f, 0.0f), TVector3(5.0f, 0.0f, 0.0f), true},
        SegmentPairCase{"OppositeFromSameStart", TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f),
                        TVector3(0.0f, 0.0f, 0.0f), TVector3(-5.0f, 0.0f, 0.0f), true},
        // Neither end of the second lies on the first, though the first lies
        // on the second.
        SegmentPairCase{"ParallelSecondCoversFirst", TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f),
                        TVector3(-5.0f, 0.0f, 0.0f), TVector3(20.0f, 0.0f, 0.0f), false},
        SegmentPairCase{"ParallelFirstCoversSecond", TVector3(-5.0f, 0.0f, 0.0f), TVector3(20.0f, 0.0f, 0.0f),
                        TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f), true},
        SegmentPairCase{"CollinearDisjoint", TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f),
                        TVector3(12.0f, 0.0f, 0.0f), TVector3(20.0f, 0.0f, 0.0f), false},
        SegmentPairCase{"ParallelSideBySide", TVector3(0.0f, 0.0f, 0.0f), TVector3(10.0f, 0.0f, 0.0f),
                        TVector3(2.0f, 0.1f, 0.0f), TVector3(8.0f, 0.1f, 0.0f), false},
        SegmentPairCase{"FirstDegenerate", TVector3(0.0f, 0.0f, 0.0f), TVector3(0.0005f, 0.0f, 0.0f),
                        TVector3(0.0f, -5.0f, 0.0f), TVector3(0.0f, 5.0f, 0.0f), false},
        SegmentPairCase{"SecondDegenerate", TVector3(-5.0f, 0.0f, 0.0f), TVector3(5.0f, 0.0f, 0.0f),
                        TVector3(1.0f, 0.0f, 0.0f), TVector3(1.0f, 0.0f, 0.0f), false}),
    [](const auto& info) { return info.param.name; });

// ---- Box normal and distance ------------------------------------------------

struct BoxQueryCase {
  std::string name;
  TVector3 size;  // of a box centred on (10, 20, 0)
  // A world point, not an offset from the box.
  TVector3 point;
  TVector3 expectedNormal;
};

// The cases fix the order in which faces are chosen. Above or below wins first, so (0, 0, -3)
// gives down although it is also outside both sides. Next comes the axis on which the box is
// shorter: with size 4 by 2, a point outside in x and y gets the y face, with 2 by 4 the x face,
// and a square box takes x. A point exactly on a face counts as outside it, and one inside gets
// straight up.
class BoxNormalTest : public ::testing::TestWithParam<BoxQueryCase> {};

TEST_P(BoxNormalTest, FaceTowardsPoint) {
  const BoxQueryCase& c = GetParam();
  const TVector3 position(10.0f, 20.0f, 0.0f);
  const TBoxVolume box(&position, TVector3(), c.size);
  // Filled with values no normal can have, so a component that the call leaves unwritten shows up.
  TVector3 out(7.0f, 7.0f, 7.0f);
  box.NormalTowards(c.point, out);
  // Exact comparison works here because the expected normals are axis vectors made of 0 and ±1,
  // with no rounding involved.
  EXPECT_EQ(out, c.expectedNormal);
}

// The box of x-length 4 and y-length 2 spans 8..12 x 19..21 x -1..1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxNormalTest,
    ::testing::Values(
        BoxQueryCase{"Above", TVector3(4, 2, 2), TVector3(10, 20, 3), TVector3(0, 0, 1)},
        BoxQueryCase{"BelowBeatsSides", TVector3(4, 2, 2), TVector3(0, 0, -3), TVector3(0, 0, -1)},
        BoxQueryCase{"OnBottomFace", TVector3(4, 2, 2), TVector3(10, 20, -1), TVector3(0, 0, -1)},
        BoxQueryCase{"LongInXTakesYFirst", TVector3(4, 2, 2), TVector3(20, 30, 0), TVector3(0, 1, 0)},
        BoxQueryCase{"LongInXOnlyX", TVector3(4, 2, 2), TVector3(5, 20, 0), TVector3(-1, 0, 0)},
        BoxQueryCase{"LongInYTakesXFirst", TVector3(2, 4, 2), TVector3(0, 30, 0), TVector3(-1, 0, 0)},
        BoxQueryCase{"LongInYOnlyY", TVector3(2, 4, 2), TVector3(10, 10, 0), TVector3(0, -1, 0)},
        BoxQueryCase{"SquareTakesXFirst", TVector3(2, 2, 2), TVector3(12, 22, 0), TVector3(1, 0, 0)},
        BoxQueryCase{"OnMaxFace", TVector3(2, 2, 2), TVector3(10, 21, 0), TVector3(0, 1, 0)},
        BoxQueryCase{"Inside", TVector3(4, 2, 2), TVector3(10.5f, 20.5f, 0.5f), TVector3(0, 0, 1)}),
    [](const auto& info) { return info.param.name; });

struct DistanceCase {
  std::string name;
  TVector3 point;
  float expected;
};

class BoxDistanceTest : public ::testing::TestWithParam<DistanceCase> {};

// Expects the straight-line distance to the nearest point of the box, and 0 inside or on the
// surface. Gaps on several axes combine by their squares: (5, 25, 0) is 3 out in x and 4 in y,
// giving 5, and (14, 24, 7) is 2, 3 and 6 out, giving 7. The gaps are chosen so that the roots
// come out whole.
TEST_P(BoxDistanceTest, DistanceToPoint) {
  const DistanceCase& c = GetParam();
  const TVector3 position(10.0f, 20.0f, 0.0f);
  const TBoxVolume box(&position, TVector3(), TVector3(4.0f, 2.0f, 2.0f));  // 8..12 x 19..21 x -1..1
  EXPECT_FLOAT_EQ(box.DistanceTo(c.point), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxDistanceTest,
    ::testing::Values(DistanceCase{"Inside", TVector3(9, 20, 0), 0.0f},
                      DistanceCase{"OnCorner", TVector3(12, 21, 1), 0.0f},
                      DistanceCase{"OutInX", TVector3(15, 20.5f, 0), 3.0f},
                      DistanceCase{"OutInYBelow", TVector3(11, 17.5f, -1), 1.5f},
                      DistanceCase{"OutInZ", TVector3(10, 20, 6), 5.0f},
                      DistanceCase{"OutInXAndY", TVector3(5, 25, 0), 5.0f},
                      DistanceCase{"OutInYAndZ", TVector3(10, 11, -7), 10.0f},
                      DistanceCase{"OutOnAllAxes", TVector3(14, 24, 7), 7.0f}),
    [](const auto& info) { return info.param.name; });

// The distance is measured to the surface and held at 0 inside. The point (2, 1, 1) is 1 from the
// centre, which less the radius 2 would be -1, so 0 is expected. The point (4, 5, 1) is 5 from the
// centre and 3 from the surface.
TEST(SphereVolumeTest, DistanceNeverBelowZero) {
  const TVector3 position(1.0f, 1.0f, 0.0f);
  const TSphereVolume sphere(&position, TVector3(0.0f, 0.0f, 1.0f), 2.0f);  // centre (1, 1, 1)
  EXPECT_FLOAT_EQ(sphere.DistanceTo(TVector3(1.0f, 1.0f, 1.0f)), 0.0f);
  EXPECT_FLOAT_EQ(sphere.DistanceTo(TVector3(2.0f, 1.0f, 1.0f)), 0.0f);
  EXPECT_FLOAT_EQ(sphere.DistanceTo(TVector3(1.0f, 1.0f, 3.0f)), 0.0f);
  EXPECT_FLOAT_EQ(sphere.DistanceTo(TVector3(4.0f, 5.0f, 1.0f)), 3.0f);
}

// A segment reports 0 even for a point far away from it, so its result says nothing about how near
// the point is. This carries over to compounds, where one segment pulls the smallest distance down
// to 0.
TEST(SegmentVolumeTest, DistanceIsZero) {
  const TVector3 origin;
  const TSegmentVolume segment(&origin, TVector3(), TVector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(segment.DistanceTo(TVector3(50.0f, 50.0f, 50.0f)), 0.0f);
}

// ---- Sizes and centres --------------------------------------------------------

struct SizeCase {
  std::string name;
  // Shared ownership keeps the case copyable, which a unique_ptr member would prevent; gtest
  // copies the values given to the table.
  std::shared_ptr<TVolume> volume;  // placed at (100, 200, 300)
  // Farthest horizontal reach from the position, not from the volume's own centre; height plays no
  // part. Segments report 0.
  float groundRadius;
  // Radius around the volume's own centre, so the offset does not enter: half the diagonal for a
  // box, half the length for a segment.
  float boundingRadius;
  TVector3 centre;
};

// Lives at namespace scope because the volumes in the table hold its address and are used long
// after the table was built.
const TVector3 kPlaced(100.0f, 200.0f, 300.0f);

class VolumeSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(VolumeSizeTest, RadiiAndCentre) {
  const SizeCase& c = GetParam();
  EXPECT_FLOAT_EQ(c.volume->GroundRadius(), c.groundRadius);
  EXPECT_FLOAT_EQ(c.volume->BoundingRadius(), c.boundingRadius);
  // Near 300 neighbouring floats are about 3e-5 apart, more than the default tolerance, so the
  // wider one is needed.
  ExpectVector(CentreOf(*c.volume), c.centre, 1e-4f);
}

// For the offset sphere, (3, 4) is 5 from the position in the ground plane and the radius adds 1,
// giving 6; its height of 9 is ignored. The segment is 10 long, so its bounding radius is 5 and
// its centre lies (3, 4, 0) from the position.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeSizeTest,
    ::testing::Values(
        // Corners (-4, -3, 0) .. (-2, 3, 4): x reaches 4 on the minimum side.
        SizeCase{"BoxLeftOfOrigin",
                 std::make_shared<TBoxVolume>(&kPlaced, TVector3(-3, 0, 2), TVector3(2, 6, 4)), 5.0f,
                 0.5f * std::sqrt(4.0f + 36.0f + 16.0f), TVector3(97, 200, 302)},
        // Corners (2, 3, -1) .. (4, 5, 1): the larger of max and |min| per axis.
        SizeCase{"BoxOffCentre",
                 std::make_shared<TBoxVolume>(&kPlaced, TVector3(3, 4, 0), TVector3(2, 2, 2)),
                 std::sqrt(16.0f + 25.0f), 0.5f * std::sqrt(12.0f), TVector3(103, 204, 300)},
        SizeCase{"SphereOffset", std::make_shared<TSphereVolume>(&kPlaced, TVector3(3, 4, 9), 1.0f), 6.0f, 1.0f,
                 TVector3(103, 204, 309)},
        SizeCase{"Segment",
                 std::make_shared<TSegmentVolume>(&kPlaced, TVector3(0, 0, 0), TVector3(6, 8, 0)), 0.0f, 5.0f,
                 TVector3(103, 204, 300)}),
    [](const auto& info) { return info.param.name; });

// With a null position the local offset is taken as the world centre, so the lower corner is (1,
// 2, 3) less half the size, or (0, 1, 2).
TEST(VolumeTest, NoPositionMeansOrigin) {
  const TBoxVolume box(nullptr, TVector3(1, 2, 3), TVector3(2, 2, 2));
  ExpectVector(CentreOf(box), TVector3(1, 2, 3));
  ExpectVector(box.WorldMin(), TVector3(0, 1, 2));
}

// Local corners are the centre plus and minus half the size: in z, -1 ± 0.5 gives -1.5 and -0.5.
// World corners add the position on top, which moves these to -0.5 and 0.5.
TEST(BoxVolumeTest, CornersFromCentreAndSize) {
  const TVector3 position(1.0f, 1.0f, 1.0f);
  const TBoxVolume box(&position, TVector3(2.0f, 0.0f, -1.0f), TVector3(4.0f, 2.0f, 1.0f));
  ExpectVector(box.LocalCorners().Min(), TVector3(0.0f, -1.0f, -1.5f));
  ExpectVector(box.LocalCorners().Max(), TVector3(4.0f, 1.0f, -0.5f));
  ExpectVector(box.WorldMin(), TVector3(1.0f, 0.0f, -0.5f));
  ExpectVector(box.WorldMax(), TVector3(5.0f, 2.0f, 0.5f));
}

// ---- Normals of spheres and segments ----------------------------------------

TEST(SphereVolumeTest, NormalPointsFromCentre) {
  const TVector3 position(1.0f, 0.0f, 0.0f);
  const TSphereVolume sphere(&position, TVector3(0.0f, 1.0f, 0.0f), 0.5f);  // centre (1, 1, 0)
  TVector3 out;
  // From the centre (1, 1, 0) the point lies (3, 4, 0) away, at distance 5, which gives (0.6, 0.8,
  // 0).
  sphere.NormalTowards(TVector3(4.0f, 5.0f, 0.0f), out);
  ExpectVector(out, TVector3(0.6f, 0.8f, 0.0f));
  // At the centre there is no direction; the zero vector stays.
  sphere.NormalTowards(TVector3(1.0f, 1.0f, 0.0f), out);
  // The vector still held (0.6, 0.8, 0) from the call before, so this passes only if the call
  // writes the zeros itself.
  ExpectVector(out, TVector3());
}

// The direction is taken from the segment's start, not its middle, and scaled to length 1; the
// part along the segment is then dropped and the rest reversed. The start is (0, 0, 1), so the
// first point lies (5, 3, 0) away at distance √34, leaving -3/√34 in y. The result is not scaled
// up again, so it is shorter than 1 unless the point lies straight across from the start, as the
// second one does.
TEST(SegmentVolumeTest, NormalIsTheReversedCrossPart) {
  const TVector3 position(0.0f, 0.0f, 1.0f);
  const TSegmentVolume segment(&position, TVector3(), TVector3(10.0f, 0.0f, 0.0f));
  TVector3 out;
  segment.NormalTowards(TVector3(5.0f, 3.0f, 1.0f), out);
  const float across = 3.0f / std::sqrt(34.0f);
  ExpectVector(out, TVector3(0.0f, -across, 0.0f));
  segment.NormalTowards(TVector3(0.0f, 0.0f, 5.0f), out);
  ExpectVector(out, TVector3(0.0f, 0.0f, -1.0f));
}

TEST(SegmentVolumeTest, EndsSetDirectionAndLength) {
  const TVector3 origin;
  TSegmentVolume segment(&origin, TVector3(1, 1, 1), TVector3(4, 5, 1));
  ExpectVector(segment.Direction(), TVector3(0.6f, 0.8f, 0.0f));
  EXPECT_FLOAT_EQ(segment.Length(), 5.0f);

  // Changing one end keeps the other and must refresh both direction and length: from (1, 1, 1) to
  // (1, 1, -1) is 2 straight down.
  segment.SetEndB(TVector3(1, 1, -1));
  ExpectVector(segment.Direction(), TVector3(0, 0, -1));
  EXPECT_FLOAT_EQ(segment.Length(), 2.0f);

  // Ends that coincide leave a zero direction, not a division by zero.
  segment.SetEnds(TVector3(2, 2, 2), TVector3(2, 2, 2));
  EXPECT_EQ(segment.Direction(), TVector3());
  EXPECT_EQ(segment.Length(), 0.0f);
  TVector3 normal;
  segment.NormalTowards(TVector3(5, 5, 5), normal);
  // Only rules out NaN; the test leaves open which normal a zero-length segment gives.
  EXPECT_FALSE(std::isnan(normal.x) || std::isnan(normal.y) || std::isnan(normal.z));

  // Moving one end away from the shared point must bring back a usable direction, so the zero
  // direction is not a lasting state.
  segment.SetEndA(TVector3(2, 2, 0));
  ExpectVector(segment.Direction(), TVector3(0, 0, 1));
}

// Any pairing with a zero-length segment stays finite and only counts
// when its point lies in the other volume.
TEST(SegmentVolumeTest, ZeroLengthSegmentAgainstEveryKind) {
  const TVector3 origin;
  TBoxVolume box(&origin, TVector3(), TVector3(2, 2, 2));
  TSphereVolume sphere(&origin, TVector3(), 1.0f);
  TSegmentVolume line(&origin, TVector3(-5, 0, 0), TVector3(5, 0, 0));
  // This point lies in the box and the sphere and also exactly on the line, yet the segment
  // pairing expects a miss in both orders.
  TSegmentVolume inside(&origin, TVector3(0.5f, 0, 0), TVector3(0.5f, 0, 0));
  TSegmentVolume outside(&origin, TVector3(0, 3, 0), TVector3(0, 3, 0));
  EXPECT_TRUE(inside.Intersects(box));
  EXPECT_TRUE(inside.Intersects(sphere));
  EXPECT_FALSE(inside.Intersects(line));
  EXPECT_FALSE(line.Intersects(inside));
  EXPECT_FALSE(outside.Intersects(box));
  EXPECT_FALSE(outside.Intersects(sphere));
  EXPECT_FALSE(outside.Intersects(inside));
}

// ---- Clones -------------------------------------------------------------------

TEST(VolumeTest, CloneKeepsKindAndSizeOnNewPosition) {
  const TVector3 first(1.0f, 2.0f, 3.0f);
  const TVector3 second(-10.0f, 0.0f, 5.0f);
  std::vector<std::unique_ptr<TVolume>> originals;
  originals.push_back(std::make_unique<TBoxVolume>(&first, TVector3(1, 0, 0), TVector3(2, 4, 6)));
  originals.push_back(std::make_unique<TSphereVolume>(&first, TVector3(0, 1, 0), 2.5f));
  originals.push_back(std::make_unique<TSegmentVolume>(&first, TVector3(0, 0, 1), TVector3(3, 4, 1)));
  for (const auto& original : originals) {
    // Marks the original so that the clear flag on the copy shows that the hit state is not
    // carried over.
    original->SetHit(true);
    const std::unique_ptr<TVolume> copy = original->Clone(&second);
    const TVolume& copied = *copy;
    const TVolume& source = *original;
    // The comparison goes through references to the base class, since typeid then gives the actual
    // kind of the object; applied to the pointers it would only compare the pointer types.
    EXPECT_EQ(typeid(copied), typeid(source));
    EXPECT_EQ(copy->PositionRef(), &second);
    EXPECT_FALSE(copy->IsHit());
    EXPECT_FLOAT_EQ(copy->BoundingRadius(), original->BoundingRadius());
    EXPECT_FLOAT_EQ(copy->GroundRadius(), original->GroundRadius());
    const TVector3 moved = CentreOf(*copy);
    const TVector3 from = CentreOf(*original);
    // The second position less the first is (-11, -2, 2), so each centre has to move by exactly
    // that while the local offset stays the same.
    ExpectVector(moved, TVector3(from.x - 11.0f, from.y - 2.0f, from.z + 2.0f), 1e-4f);
  }
}

// ---- Compounds ----------------------------------------------------------------

class CompoundVolumeTest : public ::testing::Test {
 protected:
  // As fixture members these outlive the compounds created inside the test bodies, whose volumes
  // point at them. Assigning a new value moves the volumes already attached.
  TVector3 mine_{0.0f, 0.0f, 0.0f};
  TVector3 theirs_{0.0f, 0.0f, 0.0f};
};

TEST_F(CompoundVolumeTest, EmptyCompounds) {
  TCompoundVolume empty;
  TCompoundVolume other;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.AnyIntersects(other));
  EXPECT_EQ(empty.MinDistanceTo(TVector3(5, 5, 5)), 0.0f);
  EXPECT_EQ(empty.MaxGroundRadius(), 0.0f);
  EXPECT_EQ(empty.PositionRef(), nullptr);
  // Starts away from zero so that the empty compound has to write the zero vector itself.
  TVector3 centre(1, 1, 1);
  empty.Centre(centre);
  EXPECT_EQ(centre, TVector3());

  // Against a non-empty compound, either way round.
  other.Add(std::make_unique<TBoxVolume>(&theirs_, TVector3(), TVector3(100, 100, 100)));
  EXPECT_FALSE(empty.AnyIntersects(other));
  EXPECT_FALSE(other.AnyIntersects(empty));
}

// The order of adding decides which pair is found first. The sphere misses all targets, then the
// segment along x from 0 to 20 passes the first box, which spans y 19 to 21, and enters the
// second, which spans y -0.5 to 1.5. Later members on both sides would meet as well, so the marks
// show whether the search stopped at the first pair.
TEST_F(CompoundVolumeTest, HitMarksNameTheIntersectingPair) {
  theirs_ = TVector3(10.0f, 0.0f, 0.0f);
  TCompoundVolume shot;
  shot.Add(std::make_unique<TSphereVolume>(&mine_, TVector3(0, 50, 0), 1.0f));           // far away
  shot.Add(std::make_unique<TSegmentVolume>(&mine_, TVector3(0, 0, 0), TVector3(20, 0, 0)));
  shot.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(10, 0, 0), TVector3(1, 1, 1)));  // would hit too
  TCompoundVolume target;
  target.Add(std::make_unique<TBoxVolume>(&theirs_, TVector3(0, 20, 0), TVector3(2, 2, 2)));  // missed
  target.Add(std::make_unique<TBoxVolume>(&theirs_, TVector3(0, 0.5f, 0), TVector3(2, 2, 2)));  // hit
  target.Add(std::make_unique<TSphereVolume>(&theirs_, TVector3(0, 0, 0), 1.0f));           // hit too
  // Stale marks from an earlier test.
  shot.At(0)->SetHit(true);
  target.At(0)->SetHit(true);

  ASSERT_TRUE(shot.AnyIntersects(target));
  EXPECT_FALSE(shot.At(0)->IsHit());
  EXPECT_TRUE(shot.At(1)->IsHit());
  EXPECT_FALSE(target.At(0)->IsHit());
  EXPECT_TRUE(target.At(1)->IsHit());

  // The segment's centre (10, 0, 0) is inside the hit box: straight up.
  TVector3 normal;
  // The normal comes from the marked member of the argument and faces the centre of the caller's
  // marked member, so swapping caller and argument asks a different question.
  shot.HitNormal(target, normal);
  EXPECT_EQ(normal, TVector3(0, 0, 1));
  // From the box's side: the segment's normal towards the box centre
  // (10, 0.5, 0), the part across the segment reversed.
  target.HitNormal(shot, normal);
  ExpectVector(normal, TVector3(0, -0.5f / std::sqrt(100.25f), 0));
}

// The ground box ends at z = 1 and the crate box begins there, so the contact alone makes the hit.
// The crate's sphere at height 52 stays unmarked, and its presence as the first member shows that
// the normal follows the mark and not the order of adding.
TEST_F(CompoundVolumeTest, HitNormalFacesTheOtherCentre) {
  theirs_ = TVector3(0.0f, 0.0f, 2.0f);  // resting on top of mine
  TCompoundVolume ground;
  ground.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(), TVector3(4, 4, 2)));
  TCompoundVolume crate;
  crate.Add(std::make_unique<TSphereVolume>(&theirs_, TVector3(0, 0, 50), 1.0f));
  crate.Add(std::make_unique<TBoxVolume>(&theirs_, TVector3(), TVector3(2, 2, 2)));

  ASSERT_TRUE(crate.AnyIntersects(ground));
  TVector3 normal;
  crate.HitNormal(ground, normal);
  EXPECT_EQ(normal, TVector3(0, 0, 1));  // the ground's top face
  ground.HitNormal(crate, normal);
  EXPECT_EQ(normal, TVector3(0, 0, -1));  // the crate's bottom face
}

// HitNormal needs a marked member on both sides; without one it falls back to straight up. The
// output is set to (5, 5, 5) before each call, so a call that wrote nothing would be noticed.
TEST_F(CompoundVolumeTest, HitNormalWithoutMarksIsUp) {
  TCompoundVolume a;
  a.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(), TVector3(1, 1, 1)));
  TCompoundVolume b;
  b.Add(std::make_unique<TSphereVolume>(&theirs_, TVector3(10, 0, 0), 1.0f));
  ASSERT_FALSE(a.AnyIntersects(b));
  TVector3 normal(5, 5, 5);
  a.HitNormal(b, normal);
  EXPECT_EQ(normal, TVector3(0, 0, 1));

  TCompoundVolume empty;
  // Marked by hand, so the fallback is now due to the empty compound alone, whichever side it is
  // on.
  a.At(0)->SetHit(true);
  normal = TVector3(5, 5, 5);
  a.HitNormal(empty, normal);
  EXPECT_EQ(normal, TVector3(0, 0, 1));
  normal = TVector3(5, 5, 5);
  empty.HitNormal(a, normal);
  EXPECT_EQ(normal, TVector3(0, 0, 1));
}

TEST_F(CompoundVolumeTest, IntersectsVolumeStopsAtFirstHit) {
  TCompoundVolume shape;
  shape.Add(std::make_unique<TSphereVolume>(&mine_, TVector3(0, 0, 0), 1.0f));
  shape.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(3, 0, 0), TVector3(2, 2, 2)));
  shape.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(3, 0, 0), TVector3(4, 4, 4)));
  // Runs along y at x = 3, passing the unit sphere at the origin and entering both boxes. Only the
  // first box may be marked, as the larger one would count as a hit too if it were reached.
  TSegmentVolume probe(&theirs_, TVector3(3, -5, 0), TVector3(3, 5, 0));
  ASSERT_TRUE(shape.IntersectsVolume(probe));
  EXPECT_TRUE(probe.IsHit());
  EXPECT_FALSE(shape.At(0)->IsHit());
  EXPECT_TRUE(shape.At(1)->IsHit());
  EXPECT_FALSE(shape.At(2)->IsHit());  // never looked at

  // At y = 5 it runs above the largest box, which ends at y = 2, so all members are tried and the
  // probe's own flag has to end up clear.
  TSegmentVolume miss(&theirs_, TVector3(-5, 5, 0), TVector3(5, 5, 0));
  EXPECT_FALSE(shape.IntersectsVolume(miss));
  EXPECT_FALSE(miss.IsHit());
}

// The largest ground radius is kept between asks: it must follow every
// change of the members, and a moved compound gives its own away.
TEST_F(CompoundVolumeTest, LargestGroundRadiusFollowsTheMembers) {
  TCompoundVolume shape;
  shape.Add(std::make_unique<TSphereVolume>(&mine_, TVector3(3, 4, 0), 1.0f));
  EXPECT_FLOAT_EQ(shape.MaxGroundRadius(), 6.0f);
  // Its reach is 10 + 1 = 11, larger than the 5 + 1 = 6 already asked for, so a kept 6 would fail.
  shape.Add(std::make_unique<TSphereVolume>(&mine_, TVector3(6, 8, 0), 1.0f));
  EXPECT_FLOAT_EQ(shape.MaxGroundRadius(), 11.0f);
  // Where the shape stands changes no ground radius.
  TVector3 elsewhere(40.0f, 40.0f, 0.0f);
  shape.SetPositionRef(&elsewhere);
  EXPECT_FLOAT_EQ(shape.MaxGroundRadius(), 11.0f);

  TCompoundVolume small;
  small.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(), TVector3(3, 4, 1)));
  EXPECT_FLOAT_EQ(small.MaxGroundRadius(), 2.5f);  // corners at (±1.5, ±2)
  // Replaces the members after 2.5 has been asked for, so the kept value has to be replaced with
  // them.
  small.Clone(shape, &mine_);
  EXPECT_FLOAT_EQ(small.MaxGroundRadius(), 11.0f);

  TCompoundVolume moved(std::move(shape));
  EXPECT_FLOAT_EQ(moved.MaxGroundRadius(), 11.0f);
  EXPECT_EQ(shape.MaxGroundRadius(), 0.0f);  // NOLINT(bugprone-use-after-move): moved-from is empty
  // A moved-from compound can be filled again, and its radius must come from the new member alone,
  // not from the 11 it gave away.
  shape.Add(std::make_unique<TSphereVolume>(&mine_, TVector3(), 2.0f));
  EXPECT_FLOAT_EQ(shape.MaxGroundRadius(), 2.0f);
  // The target already held 11, so move assignment has to drop the larger old value as well as the
  // old members.
  moved = std::move(shape);
  EXPECT_FLOAT_EQ(moved.MaxGroundRadius(), 2.0f);

  moved.DeleteAll();
  EXPECT_EQ(moved.MaxGroundRadius(), 0.0f);
}

TEST_F(CompoundVolumeTest, GroundRadiusAndDistanceOverMembers) {
  TCompoundVolume shape;
  shape.Add(std::make_unique<TSegmentVolume>(&mine_, TVector3(0, 0, 0), TVector3(0, 0, 9)));
  shape.Add(std::make_unique<TSphereVolume>(&mine_, TVector3(3, 4, 0), 1.0f));    // ground 6
  shape.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(), TVector3(2, 2, 2)));  // ground √2
  EXPECT_FLOAT_EQ(shape.MaxGroundRadius(), 6.0f);
  // The segment's distance is always 0.
  EXPECT_FLOAT_EQ(shape.MinDistanceTo(TVector3(50, 0, 0)), 0.0f);

  TCompoundVolume solids;
  solids.Add(std::make_unique<TSphereVolume>(&mine_, TVector3(10, 0, 0), 1.0f));
  solids.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(), TVector3(2, 2, 2)));
  // Both members tie here: the box face at x = 1 and the sphere's surface at x = 9 are each 4 from
  // the point. At x = 8 the sphere is nearer, so the second check shows that the answer is not
  // just that of the last member.
  EXPECT_FLOAT_EQ(solids.MinDistanceTo(TVector3(5, 0, 0)), 4.0f);
  EXPECT_FLOAT_EQ(solids.MinDistanceTo(TVector3(8, 0, 0)), 1.0f);
}

TEST_F(CompoundVolumeTest, SetPositionRefMovesEveryMember) {
  TCompoundVolume shape;
  shape.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(1, 0, 0), TVector3(1, 1, 1)));
  shape.Add(std::make_unique<TSphereVolume>(&mine_, TVector3(0, 2, 0), 1.0f));
  shape.Add(std::make_unique<TSegmentVolume>(&mine_, TVector3(0, 0, 0), TVector3(0, 0, 6)));
  // Centres relative to the position, in the order of adding; the segment's is halfway along its
  // length of 6.
  const std::vector<TVector3> offsets = {TVector3(1, 0, 0), TVector3(0, 2, 0), TVector3(0, 0, 3)};

  TVector3 moving(5.0f, 5.0f, 5.0f);
  shape.SetPositionRef(&moving);
  EXPECT_EQ(shape.PositionRef(), &moving);
  for (const TVector3& place : {TVector3(5, 5, 5), TVector3(-2, 7, 0.5f)}) {
    // Only the variable changes, with no further call on the shape, so the members must read the
    // position when asked instead of keeping a copy.
    moving = place;
    for (std::size_t i = 0; i < shape.Count(); ++i) {
      EXPECT_EQ(shape.At(i)->PositionRef(), &moving);
      ExpectVector(CentreOf(*shape.At(i)),
                   TVector3(place.x + offsets[i].x, place.y + offsets[i].y, place.z + offsets[i].z));
    }
  }
  TVector3 centre;
  shape.Centre(centre);
  // This is the centre of the first member, (-2, 7, 0.5) plus its offset (1, 0, 0), and not an
  // average over the members.
  ExpectVector(centre, TVector3(-1, 7, 0.5f));
}

TEST_F(CompoundVolumeTest, CloneOntoNewPosition) {
  mine_ = TVector3(1, 1, 1);
  theirs_ = TVector3(-4, 0, 2);
  TCompoundVolume source;
  source.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(1, 0, 0), TVector3(2, 2, 2)));
  source.Add(std::make_unique<TSphereVolume>(&mine_, TVector3(0, 2, 0), 0.5f));
  source.Add(std::make_unique<TSegmentVolume>(&mine_, TVector3(0, 0, 0), TVector3(0, 0, 4)));

  TCompoundVolume copy;
  copy.Add(std::make_unique<TSphereVolume>(&theirs_, TVector3(), 9.0f));  // replaced by the clone
  copy.Clone(source, &theirs_);
  const TCompoundVolume constructed(source, &theirs_);
  // Cloning into an existing compound and constructing from a source must give the same result, so
  // both go through the same checks.
  const std::vector<const TCompoundVolume*> clones = {&copy, &constructed};
  for (const TCompoundVolume* clone : clones) {
    ASSERT_EQ(clone->Count(), source.Count());
    EXPECT_EQ(clone->PositionRef(), &theirs_);
    for (std::size_t i = 0; i < source.Count(); ++i) {
      const TVolume& from = *source.At(i);
      const TVolume& to = *clone->At(i);
      EXPECT_NE(&from, &to);
      EXPECT_EQ(typeid(to), typeid(from));
      EXPECT_FLOAT_EQ(to.BoundingRadius(), from.BoundingRadius());
      const TVector3 c = CentreOf(from);
      // The new position less the old one is (-5, -1, 1), so each member's centre moves by that
      // amount.
      ExpectVector(CentreOf(to), TVector3(c.x - 5.0f, c.y - 1.0f, c.z + 1.0f));
    }
  }
  // The source is untouched and still follows its own position.
  EXPECT_EQ(source.PositionRef(), &mine_);
  ExpectVector(CentreOf(*source.At(0)), TVector3(2, 1, 1));

  // Cloning onto itself keeps the members and moves them.
  copy.Clone(copy, &mine_);
  EXPECT_EQ(copy.Count(), 3u);
  EXPECT_EQ(copy.PositionRef(), &mine_);
}

TEST_F(CompoundVolumeTest, DeleteAllEmpties) {
  TCompoundVolume shape;
  shape.Add(std::make_unique<TBoxVolume>(&mine_, TVector3(), TVector3(1, 1, 1)));
  // A null member is ignored and does not count, so code that walks the members by index finds no
  // empty slot from it.
  shape.Add(nullptr);
  EXPECT_EQ(shape.Count(), 1u);
  shape.DeleteAll();
  EXPECT_TRUE(shape.IsEmpty());
}

}  // namespace
