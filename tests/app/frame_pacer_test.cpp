// The main loop's rest after a frame: times of one clock go in, the rest
// comes out, so no test waits for real time.
#include "app/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(FramePacerTest, AWindowedFrameRestsForWhatIsLeftOfItsShareAndAStillScreenWaitsForInput) {
  // A windowed frame's share is 17 ms, and the sleep is what the frame left of it. On a still
  // screen, a wait for input follows, up to 250 ms or until the next picture is due, counted from
  // the end of the sleep. A frame from 1000 to 1002 sleeps 15 ms to 1017; a picture due at 1167
  // then leaves a wait of 150.
  const struct {
    const char* what;
    uint64_t started;
    uint64_t ended;
    bool atRest;
    // A time on the same clock as started and ended, not a duration; empty if no picture is due.
    std::optional<uint64_t> nextStep;
    uint32_t sleep;
    uint32_t inputWait;
  } kCases[] = {
      {"a quick frame of a moving screen sleeps to its 17 ms", 1000, 1004, false, std::nullopt, 13, 0},
      {"a frame that took its share goes on at once", 1000, 1017, false, std::nullopt, 0, 0},
      {"a slow frame goes on at once", 1000, 1040, false, std::nullopt, 0, 0},
      {"a moving screen is drawn at its pace whatever steps are due", 1000, 1004, false, 1500, 13, 0},
      {"a quick frame of a still screen sleeps, then waits for input", 1000, 1002, true, std::nullopt, 15, 250},
      {"a slow frame of a still screen only waits for input", 1000, 1030, true, std::nullopt, 0, 250},
      {"a still screen's wait ends when its animation's next picture is due", 1000, 1002, true, 1167, 15, 150},
      {"a slow frame waits from its end to the next picture", 1000, 1030, true, 1167, 0, 137},
      {"a picture due before the sleep ends is drawn after the sleep", 1000, 1002, true, 1010, 15, 0},
      {"a picture overdue is drawn after the sleep", 1000, 1030, true, 900, 0, 0},
      {"a picture due later than a quarter second waits no longer", 1000, 1002, true, 5000, 15, 250},
  };
  const TFramePacer pacer(true);
  for (const auto& c : kCases) {
    const TFrameRest rest = pacer.AfterFrame(c.started, c.ended, c.atRest, c.nextStep);
    EXPECT_EQ(rest.sleepMilliseconds, c.sleep) << c.what;
    EXPECT_EQ(rest.inputWaitMilliseconds, c.inputWait) << c.what;
  }
}

TEST(FramePacerTest, FramesOfAWindowComeAtMostSixtyASecond) {
  const TFramePacer pacer(true);
  uint64_t now = 0;
  int frames = 0;
  // Frames that cost nothing, for one second of the clock.
  while (now < 1000) {
    // Only the sleep moves this clock, so a sleep of zero would never end the loop. Steps of 17 ms
    // give 59 frames; 16 ms would give 63 and break the limit.
    ++frames;
    now += pacer.AfterFrame(now, now, false).sleepMilliseconds;
  }
  EXPECT_LE(frames, 60);
  EXPECT_GE(frames, 55);
}

TEST(FramePacerTest, ARunWithoutAWindowNeverRests) {
  const TFramePacer pacer(false);
  for (const bool atRest : {false, true}) {
    // With a window, these times would give a sleep of 16 ms, and on a still screen a further wait
    // of 83 ms.
    const TFrameRest rest = pacer.AfterFrame(1000, 1001, atRest, 1100);
    EXPECT_EQ(rest.sleepMilliseconds, 0U);
    EXPECT_EQ(rest.inputWaitMilliseconds, 0U);
  }
}

}  // namespace
