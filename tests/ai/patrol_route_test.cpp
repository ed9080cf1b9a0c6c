/*
 * Exercises patrol routes by giving units a place on a line of points, moving them on, and
 * checking the step and the point that result. A member's step is a 1-based point number, negative
 * while it walks back along a reverse route, and a second step is held from the start of the turn.
 * AddUnit sets both, Advance moves only the first, MarkTurnStart makes the current step the new
 * base, and UpdateFromEvents works the step out again from that base. The stream tests save one
 * fixed route, then read it back whole, damaged or with a patched step.
 */
#include "ai/patrol_route.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data_stream.h"

namespace {

TVector3 P(float x) { return TVector3(x, 0.0f, 0.0f); }

// Points lie 10 apart from x = 0, so step n stands for x = 10 * (n - 1): three points give 0, 10
// and 20.
TPatrolRoute Route(const std::string& type, int32_t pointCount) {
  TPatrolRoute route("Wall", type);
  for (int32_t i = 0; i < pointCount; ++i) route.AddPoint(P(10.0f * static_cast<float>(i)));
  return route;
}

TEST(PatrolRouteTest, AddUnitStartsAtTheNearestPoint) {
  TPatrolRoute route = Route("plain", 3);
  ASSERT_TRUE(route.AddUnit(1, P(12.0f)));
  ASSERT_TRUE(route.AddUnit(2, P(5.0f)));  // as near to 0 as to 10: the first wins
  EXPECT_EQ(route.Step(1), 2);
  EXPECT_EQ(route.Step(2), 1);
  EXPECT_EQ(route.TurnStartStep(1), 2);
  EXPECT_EQ(route.GetCurrentPoint(1), P(10.0f));
}

TEST(PatrolRouteTest, ReverseRouteWalksBackAndForth) {
  TPatrolRoute route = Route("reverse", 3);
  route.AddUnit(1, P(0.0f));
  std::vector<int32_t> steps;
  std::vector<float> points;
  for (int i = 0; i < 5; ++i) {
    steps.push_back(*route.Advance(1));
    points.push_back(route.GetCurrentPoint(1)->x);
  }
  // The step's size picks the point and its sign the direction. The last point is held as -3, not
  // 3, because the walk turns there, and the first is positive again because the next move is
  // forward.
  EXPECT_EQ(steps, (std::vector<int32_t>{2, -3, -2, 1, 2}));
  EXPECT_EQ(points, (std::vector<float>{10.0f, 20.0f, 10.0f, 0.0f, 10.0f}));
}

// Every way of writing a loop wraps from the last point to the first.
TEST(PatrolRouteTest, LoopRoutesWrapToTheFirstPoint) {
  for (const char* kind : {"circular", "cycle", "loop"}) {
    SCOPED_TRACE(kind);
    TPatrolRoute route = Route(kind, 3);
    route.AddUnit(1, P(20.0f));
    EXPECT_EQ(route.Advance(1), 1);
    EXPECT_EQ(route.GetCurrentPoint(1), P(0.0f));
    EXPECT_EQ(route.Advance(1), 2);
  }
}

TEST(PatrolRouteTest, KnownKindsAreTheOnesRoutesAreWrittenWith) {
  const struct {
    const char* kind;
    bool known;
  } cases[] = {{"reverse", true}, {"circular", true}, {"cycle", true}, {"loop", true},
               {"plain", true},   {"", true},         {"cycel", false}, {"Cycle", false}};
  for (const auto& c : cases) EXPECT_EQ(TPatrolRoute::IsKnownKind(c.kind), c.known) << c.kind;
}

TEST(PatrolRouteTest, UnitAddedAtTheEndOfAReverseRouteWalksBackwards) {
  TPatrolRoute route = Route("reverse", 3);
  route.AddUnit(1, P(19.0f));
  // 19 is nearest to the point at 20, the last one, from which a reverse route can only go back,
  // so AddUnit itself must set the negative sign.
  EXPECT_EQ(route.Step(1), -3);
  EXPECT_EQ(route.Advance(1), -2);
  EXPECT_EQ(route.GetCurrentPoint(1), P(10.0f));
}

// A plain route's member past the end stays at the last point.
TEST(PatrolRouteTest, PlainRouteStaysAtItsLastPoint) {
  TPatrolRoute route = Route("plain", 2);
  route.AddUnit(1, P(10.0f));
  // The step goes on counting past the two points, so callers must not use it as an index;
  // GetCurrentPoint holds it to the last point.
  EXPECT_EQ(route.Advance(1), 3);
  EXPECT_EQ(route.Advance(1), 4);
  EXPECT_EQ(route.GetCurrentPoint(1), P(10.0f));
}

TEST(PatrolRouteTest, RouteWithoutPointsTakesNoMembers) {
  TPatrolRoute route = Route("circular", 0);
  EXPECT_FALSE(route.AddUnit(1, P(0.0f)));
  EXPECT_FALSE(route.HasUnit(1));
  EXPECT_FALSE(route.GetCurrentPoint(1).has_value());
}

TEST(PatrolRouteTest, OnePointReverseRouteStaysAtStepOne) {
  TPatrolRoute route = Route("reverse", 1);
  route.AddUnit(1, P(3.0f));
  // With one point the first and the last are the same, and the first point's positive form wins:
  // the step is 1, never -1.
  EXPECT_EQ(route.Step(1), 1);
  EXPECT_EQ(route.Advance(1), 1);
  EXPECT_EQ(route.Advance(1), 1);
  EXPECT_EQ(route.GetCurrentPoint(1), P(0.0f));
}

TEST(PatrolRouteTest, NonMembersAreLeftAlone) {
  TPatrolRoute route = Route("circular", 3);
  route.AddUnit(1, P(0.0f));
  EXPECT_FALSE(route.Advance(2).has_value());
  EXPECT_FALSE(route.GetCurrentPoint(2).has_value());
  route.UpdateFromEvents(2, {P(10.0f)});
  EXPECT_EQ(route.Step(1), 1);
}

TEST(PatrolRouteTest, RemoveUnitTakesEveryEntryOfTheUnit) {
  TPatrolRoute route = Route("circular", 3);
  route.AddUnit(1, P(0.0f));
  route.AddUnit(2, P(10.0f));
  // Unit 1 now has two entries with unit 2 between them. Removing both must take the matching
  // steps out too, or unit 2 would be paired with a step of unit 1.
  route.AddUnit(1, P(20.0f));
  route.RemoveUnit(1);
  EXPECT_EQ(route.Members(), std::vector<int32_t>{2});
  EXPECT_EQ(route.Step(2), 2);
  EXPECT_EQ(route.TurnStartStep(2), 2);
}

TEST(PatrolRouteTest, ReplayAdvancesOnlyWhereTheUnitReachedItsPoint) {
  struct TCase {
    const char* what;
    std::vector<TVector3> moves;
    int32_t step;
  };
  for (const TCase& c : {TCase{"never near", {P(4.0f), P(6.0f), TVector3(10.0f, 1.5f, 0.0f)}, 2},
                         TCase{"at one point", {P(9.0f), P(10.5f)}, 3},
                         TCase{"at two points", {P(9.5f), P(15.0f), P(20.0f)}, 1},
                         TCase{"no movement", {}, 2}}) {
    SCOPED_TRACE(c.what);
    TPatrolRoute route = Route("circular", 3);
    route.AddUnit(1, P(10.0f));  // step 2 at the start of the turn
    route.Advance(1);            // what the last plan assumed
    // The replay drops the planned step 3 and begins again at 2, moving on once for a move that
    // comes close to the point then aimed at. In the third case 9.5 reaches 10 (step 3), 15
    // reaches nothing, and 20 reaches the last point and wraps to 1. A miss of 1.5 to the side is
    // too far.
    route.UpdateFromEvents(1, c.moves);
    // The turn started at step 2 (the point at 10).
    EXPECT_EQ(route.Step(1), c.step);
  }
}

TEST(PatrolRouteTest, MarkTurnStartMakesTheStepsTheReplayBase) {
  TPatrolRoute route = Route("plain", 3);
  route.AddUnit(1, P(0.0f));
  route.Advance(1);
  route.MarkTurnStart();
  route.Advance(1);
  route.UpdateFromEvents(1, {});
  // The base is 2, set after the first Advance. An empty replay undoes only the second one;
  // without the mark it would go back to 1.
  EXPECT_EQ(route.Step(1), 2);
}

TPatrolRoute SavedRoute() {
  TPatrolRoute route("Gate", "reverse");
  route.AddPoint(TVector3(1.0f, 2.0f, 0.0f));
  route.AddPoint(TVector3(3.5f, 4.0f, 1.0f));
  // The second point is nearest and is the end of a reverse route, so unit 8 starts at -2. Unit 9
  // starts at 1 and is advanced to -2, which leaves its step and its turn start different, so that
  // a mix-up of the two saved lists would show.
  route.AddUnit(8, TVector3(3.0f, 4.0f, 0.0f));
  route.AddUnit(9, TVector3(1.0f, 2.0f, 0.0f));
  route.Advance(9);
  return route;
}

TEST(PatrolRouteTest, StreamFormRoundTripsAtEachVersion) {
  for (const char* tag : {"Vorhelm-1-05", "Vorhelm-2-249", "Vorhelm-2-25"}) {
    SCOPED_TRACE(tag);
    TDataStream stream(tag);
    SavedRoute().Save(stream);
    const std::size_t point = stream.GetVersion() < 1.059f ? 16 : 12;
    // Two strings with a length in front, the point count and points, then members, steps and turn
    // start steps, each list with its own count. That is 83 bytes with 12-byte points and 91 with
    // 16-byte ones.
    EXPECT_EQ(stream.Body().size(), (4 + 4) + (4 + 7) + 4 + 2 * point + 3 * (4 + 2 * 4));
    stream.Rewind();
    const std::unique_ptr<TPatrolRoute> read = TPatrolRoute::Read(stream);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(stream.Remaining(), 0u);
    EXPECT_EQ(read->Name(), "Gate");
    EXPECT_EQ(read->Type(), "reverse");
    EXPECT_EQ(read->PointCount(), 2);
    EXPECT_EQ(read->Members(), (std::vector<int32_t>{8, 9}));
    EXPECT_EQ(read->Step(8), -2);
    EXPECT_EQ(read->Step(9), -2);
    EXPECT_EQ(read->TurnStartStep(9), 1);
    EXPECT_EQ(read->GetCurrentPoint(8), TVector3(3.5f, 4.0f, 1.0f));
  }
}

// Offsets of the counts in the saved route of two points (version 2.25).
constexpr std::size_t kPointCountAt = 4 + 4 + 4 + 7;
// Adds up to 47, and the step count below to 59; both hold only for the names, points and members
// of SavedRoute and must change with it.
constexpr std::size_t kMemberCountAt = kPointCountAt + 4 + 2 * 12;
constexpr std::size_t kStepCountAt = kMemberCountAt + 4 + 2 * 4;

// Writes the value with its lowest byte first. The body is taken by value, so the caller's good
// stream stays whole for the next case.
std::vector<uint8_t> WithInt(std::vector<uint8_t> body, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) body[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  return body;
}

TEST(PatrolRouteTest, DamagedStreamsAreRefused) {
  TDataStream good("Vorhelm-2-25");
  SavedRoute().Save(good);
  std::vector<uint8_t> truncated = good.Body();
  truncated.pop_back();
  // One step fewer than members, the bytes still adding up.
  std::vector<uint8_t> unequal = WithInt(good.Body(), kStepCountAt, 1);
  // Taking out the four bytes of one step keeps the turn start list readable, so the refusal has
  // to come from comparing the list lengths and not from running out of data.
  unequal.erase(unequal.begin() + static_cast<std::ptrdiff_t>(kStepCountAt + 4),
                unequal.begin() + static_cast<std::ptrdiff_t>(kStepCountAt + 8));
  struct TCase {
    const char* what;
    std::vector<uint8_t> body;
  };
  for (const TCase& c : {TCase{"truncated", truncated}, TCase{"unequal lists", unequal},
                         TCase{"huge points", WithInt(good.Body(), kPointCountAt, 0x10000000)},
                         TCase{"negative members", WithInt(good.Body(), kMemberCountAt, 0xffffffff)},
                         TCase{"empty", {}}}) {
    SCOPED_TRACE(c.what);
    TDataStream stream("Vorhelm-2-25");
    stream.Body() = c.body;
    EXPECT_EQ(TPatrolRoute::Read(stream), nullptr);
    EXPECT_TRUE(stream.HasFailed());
  }
}

// Steps in a file may be anything; the point stays within the route.
TEST(PatrolRouteTest, SavedStepsOutsideTheRouteAreClamped) {
  TDataStream good("Vorhelm-2-25");
  SavedRoute().Save(good);
  // 0 names no point, 99 is past the end, and 0x80000000 is the lowest int32_t, whose size cannot
  // be had by negating it. Each replaces the step of unit 8, the first in the list.
  for (const uint32_t step : {0u, 0x80000000u, 99u}) {
    SCOPED_TRACE(step);
    TDataStream stream("Vorhelm-2-25");
    stream.Body() = WithInt(good.Body(), kStepCountAt + 4, step);
    const std::unique_ptr<TPatrolRoute> read = TPatrolRoute::Read(stream);
    ASSERT_NE(read, nullptr);
    const std::optional<TVector3> point = read->GetCurrentPoint(8);
    ASSERT_TRUE(point.has_value());
    EXPECT_TRUE(*point == TVector3(1.0f, 2.0f, 0.0f) || *point == TVector3(3.5f, 4.0f, 1.0f));
  }
}

}  // namespace
