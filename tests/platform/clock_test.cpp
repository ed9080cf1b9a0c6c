/*
 * Checks that the tick count can be driven by a test's own source and falls back to the real
 * clock.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  // The source outlives a test, so it is reset even after a failed one.
  void TearDown() override { SetTickSource({}); }
};

TEST_F(ClockTest, InjectedSourceDrivesTheTicks) {
  uint64_t now = 10;
  SetTickSource([&now] { return now; });
  EXPECT_TRUE(IsTickSourceReplaced());
  EXPECT_EQ(GetTickMilliseconds(), 10u);
  now = (uint64_t{1} << 32) + 25;  // beyond any 32-bit tick
  EXPECT_EQ(GetTickMilliseconds(), (uint64_t{1} << 32) + 25);
}

TEST_F(ClockTest, EmptySourceRestoresTheMonotonicClock) {
  // 2^40 ms is about 35 years, so a lower reading later can't be this source's.
  SetTickSource([] { return uint64_t{1} << 40; });
  SetTickSource({});
  EXPECT_FALSE(IsTickSourceReplaced());
  const uint64_t first = GetTickMilliseconds();
  SleepMilliseconds(1);
  const uint64_t second = GetTickMilliseconds();
  EXPECT_LT(first, uint64_t{1} << 40);
  EXPECT_GE(second, first);
}

}  // namespace
}  // namespace platform
