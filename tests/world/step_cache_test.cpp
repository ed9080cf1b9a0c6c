/*
 * Checks two shortcuts around exact collision tests. A TStepCache is used in a fixed round: Find
 * picks the slot for a step and its combination of shape, access and point, or returns false if
 * the step cannot be kept; Answer then reads that slot and Remember fills it, neither naming the
 * step again. A held cache must answer like one that is not held. A TShapeBox is made from a
 * volume and may call two shapes apart only where the exact test finds no contact; in doubt it
 * says no.
 */
#include "world/step_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "world/volume.h"

namespace {

using EAnswer = TStepCache::EAnswer;

constexpr int32_t kWidth = 10;
constexpr int32_t kHeight = 10;

// Two calls with one radius give separate volume objects of equal shape, which lets a test tell a
// match by contents from a match by address.
TCompoundVolume Sphere(float radius) {
  TCompoundVolume volume;
  volume.Add(std::make_unique<TSphereVolume>(nullptr, TVector3(0.0f, 0.0f, 0.5f), radius));
  return volume;
}

// The defaults stand for one plain combination: access "0", no ignored point, and a grid change
// number of 1. Calls that leave the number alone therefore ask about an unchanged grid.
bool FindStep(TStepCache& cache, const TVector3& from, const TVector3& to, const TCompoundVolume& volume,
              const std::string& access = "0", const TVector3* via = nullptr, uint32_t changes = 1) {
  return cache.Find(from, to, volume, access, via, kWidth, kHeight, changes);
}

// Runs the body on a fresh cache, and again on one held as during a route
// search: the answers must be the same.
template <class TBody>
void HeldAndNot(TBody body) {
  // The cache is made inside the loop, so no answer from the first pass can feed the second. The
  // bodies never alter a volume they have passed in, so the held pass sees fixed shapes.
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    TStepCache cache;
    if (held) cache.Hold();
    body(cache);
  }
}

// Lattice points lie half a unit apart, and a neighbour is one point away along x, along y or
// along both: 1.0 to 1.5 is a step, 1.0 to 2.0 skips a point. The kept rows reach from -1 to 10 on
// a map of 10 by 10.
TEST(StepCacheTest, OnlyStepsBetweenLatticeNeighboursOnTheMapAreKept) {
  const struct {
    TVector3 from;
    TVector3 to;
    bool kept;
  } cases[] = {
      {{1.0f, 1.0f, 0.0f}, {1.5f, 1.0f, 0.0f}, true},
      {{1.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.0f}, true},
      {{9.5f, 9.5f, 0.0f}, {10.0f, 10.0f, 0.0f}, true},
      {{-0.5f, -0.5f, 0.0f}, {-1.0f, -1.0f, 0.0f}, true},
      // Not neighbours, or no step at all.
      {{1.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, false},
      {{1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, false},
      // Off the lattice (a unit's own position, a Regenerator's entry point).
      {{1.2f, 1.0f, 0.0f}, {1.7f, 1.0f, 0.0f}, false},
      {{1.0f, 1.0f, 0.0f}, {1.5f, 1.25f, 0.0f}, false},
      // A step that climbs or falls.
      {{1.0f, 1.0f, 0.0f}, {1.5f, 1.0f, 0.5f}, false},
      // Beyond what the lattice covers around the map.
      {{-1.5f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, false},
      {{11.5f, 1.0f, 0.0f}, {11.0f, 1.0f, 0.0f}, false},
      {{1.0e9f, 1.0f, 0.0f}, {1.0e9f, 1.5f, 0.0f}, false},
  };
  const TCompoundVolume volume = Sphere(0.3f);
  for (const auto& c : cases) {
    TStepCache cache;
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
    EXPECT_EQ(FindStep(cache, c.from, c.to, volume), c.kept);
  }
}

TEST(StepCacheTest, AnswersAreKeptPerStepShapeAccessAndIgnoredPoint) {
  HeldAndNot([](TStepCache& cache) {
    const TCompoundVolume small = Sphere(0.3f);
    const TCompoundVolume large = Sphere(0.45f);
    const TVector3 from(2.0f, 2.0f, 0.0f);
    const TVector3 east(2.5f, 2.0f, 0.0f);
    const TVector3 goal(5.0f, 5.0f, 0.0f);
    ASSERT_TRUE(FindStep(cache, from, east, small, "0", &goal));
    EXPECT_EQ(cache.Answer(), EAnswer::kUnknown);
    // The answer goes into the slot chosen by the Find just above, so another Find in between
    // would send it to a different step.
    cache.Remember(false);
    ASSERT_TRUE(FindStep(cache, from, east, small, "0", &goal));
    EXPECT_EQ(cache.Answer(), EAnswer::kBlocked);

    // Anything that may change the answer finds a slot of its own, and the
    // first step keeps its answer after each.
    const TVector3 otherGoal(5.0f, 5.5f, 0.0f);
    const TVector3 north(2.0f, 1.5f, 0.0f);
    const TVector3 fromAbove(2.0f, 2.0f, 0.5f);
    const TVector3 eastAbove(2.5f, 2.0f, 0.5f);
    // Each row changes one thing about the first step. No row is followed by Remember, so kUnknown
    // shows that the row did not pick up the kBlocked stored for the first step. The row at
    // another height stays level at 0.5, so it is still a step that can be kept.
    const struct {
      const char* what;
      TVector3 from;
      TVector3 to;
      const TCompoundVolume* volume;
      std::string access;
      const TVector3* via;
    } others[] = {
        {"larger shape", from, east, &large, "0", &goal},
        {"other access", from, east, &small, "1", &goal},
        {"other goal", from, east, &small, "0", &otherGoal},
        {"no goal", from, east, &small, "0", nullptr},
        {"other direction", from, north, &small, "0", &goal},
        {"reversed", east, from, &small, "0", &goal},
        {"other height", fromAbove, eastAbove, &small, "0", &goal},
    };
    const std::string access = "0";
    for (const auto& other : others) {
      SCOPED_TRACE(other.what);
      ASSERT_TRUE(FindStep(cache, other.from, other.to, *other.volume, other.access, other.via));
      EXPECT_EQ(cache.Answer(), EAnswer::kUnknown);
      ASSERT_TRUE(FindStep(cache, from, east, small, access, &goal));
      EXPECT_EQ(cache.Answer(), EAnswer::kBlocked);
    }

    // The same shape in another volume shares the answers.
    const TCompoundVolume sameShape = Sphere(0.3f);
    // This volume has its own address, so kBlocked can only come from comparing the shapes
    // themselves.
    ASSERT_TRUE(FindStep(cache, from, east, sameShape, "0", &goal));
    EXPECT_EQ(cache.Answer(), EAnswer::kBlocked);
  });
}

TEST(StepCacheTest, AChangeOfTheGridDropsEveryAnswer) {
  HeldAndNot([](TStepCache& cache) {
    const TCompoundVolume volume = Sphere(0.3f);
    const TVector3 from(2.0f, 2.0f, 0.0f);
    const TVector3 to(2.5f, 2.5f, 0.0f);
    ASSERT_TRUE(FindStep(cache, from, to, volume, "0", nullptr, 7));
    cache.Remember(true);
    ASSERT_TRUE(FindStep(cache, from, to, volume, "0", nullptr, 7));
    EXPECT_EQ(cache.Answer(), EAnswer::kFree);
    // Only the change number differs from the call before, 8 instead of 7. The old answer must be
    // gone, and the count of one shows that the old layer does not linger beside the new one.
    ASSERT_TRUE(FindStep(cache, from, to, volume, "0", nullptr, 8));
    EXPECT_EQ(cache.Answer(), EAnswer::kUnknown);
    EXPECT_EQ(cache.LayerCount(), 1u);
  });
}

TEST(StepCacheTest, TheLeastRecentlyUsedCombinationMakesRoomForANewOne) {
  HeldAndNot([](TStepCache& cache) {
    const TCompoundVolume volume = Sphere(0.3f);
    const TVector3 from(2.0f, 2.0f, 0.0f);
    const TVector3 to(2.0f, 2.5f, 0.0f);
    // Remainder and quotient together give every index its own point: 3 becomes (3, 0) and 13
    // becomes (3, 1). So each round below asks for a new combination.
    const auto goal = [](std::size_t i) {
      return TVector3(static_cast<float>(i % 10), static_cast<float>(i / 10), 0.0f);
    };
    for (std::size_t i = 0; i < TStepCache::kMaxLayers; ++i) {
      // This point ends with its round, and the later lookups pass other objects with equal
      // coordinates. The cache therefore has to match the point by value.
      const TVector3 via = goal(i);
      ASSERT_TRUE(FindStep(cache, from, to, volume, "0", &via));
      cache.Remember(true);
    }
    // The first combination is used again; the second is now the oldest.
    const TVector3 first = goal(0);
    ASSERT_TRUE(FindStep(cache, from, to, volume, "0", &first));
    // The other goals have whole coordinates, so this one is new for certain and forces a layer
    // out while the cache is full.
    const TVector3 extra(9.5f, 9.5f, 0.0f);
    ASSERT_TRUE(FindStep(cache, from, to, volume, "0", &extra));
    EXPECT_EQ(cache.LayerCount(), TStepCache::kMaxLayers);
    ASSERT_TRUE(FindStep(cache, from, to, volume, "0", &first));
    EXPECT_EQ(cache.Answer(), EAnswer::kFree);
    const TVector3 second = goal(1);
    ASSERT_TRUE(FindStep(cache, from, to, volume, "0", &second));
    EXPECT_EQ(cache.Answer(), EAnswer::kUnknown);
  });
}

TEST(StepCacheTest, OnceEveryHoldIsReleasedAChangedShapeIsNoticed) {
  TStepCache cache;
  TCompoundVolume volume = Sphere(0.3f);
  const TVector3 from(2.0f, 2.0f, 0.0f);
  const TVector3 to(2.5f, 2.0f, 0.0f);
  // Held twice and released once, the cache is still held, and the unchanged volume must go on
  // finding its answer. Only the second release ends the hold, after which the shape may change.
  cache.Hold();
  cache.Hold();
  ASSERT_TRUE(FindStep(cache, from, to, volume));
  cache.Remember(false);
  cache.Release();
  ASSERT_TRUE(FindStep(cache, from, to, volume));
  EXPECT_EQ(cache.Answer(), EAnswer::kBlocked);
  cache.Release();
  // The same volume object, now of another shape.
  volume.DeleteAll();
  // Without the DeleteAll before it, the volume would hold both spheres. The address is the same
  // as before, so a cache that still went by address would return the old kBlocked.
  volume.Add(std::make_unique<TSphereVolume>(nullptr, TVector3(0.0f, 0.0f, 0.5f), 0.45f));
  ASSERT_TRUE(FindStep(cache, from, to, volume));
  EXPECT_EQ(cache.Answer(), EAnswer::kUnknown);
}

// --- TShapeBox -----------------------------------------------------------------------

TCompoundVolume BoxShape(const TVector3* at, const TVector3& size) {
  // The size is in full edge lengths, so 0.8 reaches 0.4 to each side. The callers keep the point
  // alive for as long as the volume is in use.
  TCompoundVolume volume;
  volume.Add(std::make_unique<TBoxVolume>(at, TVector3(0.0f, 0.0f, 0.5f), size));
  return volume;
}

TCompoundVolume SphereShape(const TVector3* at, float radius) {
  TCompoundVolume volume;
  volume.Add(std::make_unique<TSphereVolume>(at, TVector3(0.0f, 0.0f, 0.5f), radius));
  return volume;
}

TEST(ShapeBoxTest, BoxesApartHoldShapesThatNeverTouchAndTouchingShapesAreNeverApart) {
  // The second shape stands `gap` beyond where the two would just meet
  // along x (or along the diagonal, where the boxes of spheres meet
  // before the spheres do).
  enum EKind { kBox, kSphere };
  // Here touch is the exact answer and apart the answer of the boxes, and no row may have both
  // true. Both may be false: at a gap of 0.001 two boxes no longer touch, yet their shape boxes
  // keep a margin and leave the decision to the exact test. At 0.06 the margin is passed.
  struct TCase {
    EKind first;
    EKind second;
    float gap;
    bool diagonal;
    bool touch;
    bool apart;
  };
  const TCase cases[] = {
      {kBox, kBox, -0.01f, false, true, false},
      {kBox, kBox, 0.0f, false, true, false},
      {kBox, kBox, 0.00005f, false, true, false},
      {kBox, kBox, 0.001f, false, false, false},
      {kBox, kBox, 0.06f, false, false, true},
      {kBox, kSphere, 0.0f, false, true, false},
      {kBox, kSphere, 0.0001f, false, true, false},
      {kBox, kSphere, 0.03f, false, false, false},
      {kBox, kSphere, 0.06f, false, false, true},
      {kSphere, kSphere, 0.0f, false, true, false},
      {kSphere, kSphere, 0.00005f, false, true, false},
      {kSphere, kSphere, 0.0002f, false, false, false},
      {kSphere, kSphere, 0.06f, false, false, true},
      {kSphere, kSphere, 0.06f, true, false, false},
      {kSphere, kSphere, 0.5f, true, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << "-" << c.second << " gap " << c.gap << (c.diagonal ? " diagonal" : ""));
    const TVector3 here(10.0f, 20.0f, 0.0f);
    // Half sizes 0.4 (box) or radii 0.4 (sphere) on both sides.
    const float meet = 0.8f + c.gap;
    // On the diagonal a gap of 0.06 puts the centres 0.86 apart, about 0.61 along each axis. That
    // is less than 0.8, so the boxes overlap although the spheres do not touch. A gap of 0.5 gives
    // about 0.92 along each axis, and the boxes part.
    const TVector3 there = c.diagonal ? TVector3(here.x + meet / std::sqrt(2.0f), here.y + meet / std::sqrt(2.0f), 0.0f)
                                      : TVector3(here.x + meet, here.y, 0.0f);
    TCompoundVolume first = c.first == kBox ? BoxShape(&here, TVector3(0.8f, 0.8f, 0.8f)) : SphereShape(&here, 0.4f);
    TCompoundVolume second =
        c.second == kBox ? BoxShape(&there, TVector3(0.8f, 0.8f, 0.8f)) : SphereShape(&there, 0.4f);
    EXPECT_EQ(first.AnyIntersects(second), c.touch);
    const TShapeBox a = TShapeBox::Of(first, false);
    const TShapeBox b = TShapeBox::Of(second, false);
    // A shape without bounds is never apart, so the rows that expect false would pass for the
    // wrong reason if this were not checked first.
    ASSERT_TRUE(a.bounded && b.bounded);
    EXPECT_EQ(a.IsApartFrom(b), c.apart);
    // The box around the origin, moved, is the box where the shape stands.
    EXPECT_EQ(TShapeBox::Of(second, true).PlacedAt(there).IsApartFrom(a), c.apart);
  }
}

TEST(ShapeBoxTest, ShapesWithoutAFaithfulBoxAreNeverApartAlongTheAxesThatTellNothing) {
  const TVector3 here(1.0f, 1.0f, 0.0f);
  const TVector3 far(5000.0f, 1.0f, 0.0f);
  const TVector3 nowhere(std::nanf(""), 1.0f, 0.0f);
  TCompoundVolume segment;
  segment.Add(std::make_unique<TSegmentVolume>(&here, TVector3(0.0f, 0.0f, 0.0f), TVector3(1.0f, 0.0f, 0.0f)));
  TCompoundVolume mixed = SphereShape(&here, 0.3f);
  mixed.Add(std::make_unique<TSegmentVolume>(&here, TVector3(0.0f, 0.0f, 0.0f), TVector3(1.0f, 0.0f, 0.0f)));
  // The checks after the loop pick rows 1, 4 and 5 by index, so a new row belongs at the end.
  const struct {
    const char* name;
    TCompoundVolume volume;
  } cases[] = {
      {"empty", TCompoundVolume()},
      {"a segment", std::move(segment)},
      {"a sphere and a segment", std::move(mixed)},
      {"a sphere of negative radius", SphereShape(&here, -0.5f)},
      {"a box far from the origin", BoxShape(&far, TVector3(1.0f, 1.0f, 1.0f))},
      {"a box at no number", BoxShape(&nowhere, TVector3(1.0f, 1.0f, 1.0f))},
  };
  // Far along y of the point, on the same x.
  const TShapeBox near = TShapeBox::Of(SphereShape(&here, 0.3f), false);
  const TVector3 aside(1.0f, 9.0f, 0.0f);
  const TShapeBox beside = TShapeBox::Of(SphereShape(&aside, 0.3f), false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TShapeBox box = TShapeBox::Of(c.volume, false);
    // Never apart, so the exact test always runs.
    EXPECT_FALSE(box.IsApartFrom(near));
    EXPECT_FALSE(near.IsApartFrom(box));
  }
  EXPECT_FALSE(TShapeBox::Of(cases[1].volume, false).bounded);
  // Far or at no number along x, a box still tells along y.
  EXPECT_TRUE(TShapeBox::Of(cases[4].volume, false).IsApartFrom(beside));
  EXPECT_TRUE(TShapeBox::Of(cases[5].volume, false).IsApartFrom(beside));
  // Moved far or to no number along x, likewise.
  const TShapeBox local = TShapeBox::Of(SphereShape(&here, 0.3f), true);
  // The first point is the ordinary case, where the box lands on the near sphere itself.
  for (const TVector3& at : {here, far, nowhere}) {
    EXPECT_FALSE(local.PlacedAt(at).IsApartFrom(near));
    EXPECT_TRUE(local.PlacedAt(at).IsApartFrom(beside));
  }
}

}  // namespace
