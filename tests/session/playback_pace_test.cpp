// A turn's playback moves on by the real clock: a slow display and a fast
// one show the same game time after the same seconds, and a frame that
// comes after a stall moves it on by no more than a short step.
#include "session/playback_pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "sim/clock.h"

namespace {

class PlaybackPaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetTickSource([this] { return ticks_; });
    // Turn 1 from its start, played at rate 1 up to the end of turn 2.
    clock_.SetTurn(2);
    clock_.SetTurn(1);
    clock_.Start();
  }
  void TearDown() override { platform::SetTickSource({}); }

  // The frames, each this many milliseconds after the one before: the
  // turn clock moved on by the pace of each.
  void Frames(const std::vector<uint64_t>& gaps) {
    for (const uint64_t gap : gaps) {
      ticks_ += gap;
      clock_.Advance(pace_.NextStep());
    }
  }

  uint64_t ticks_ = 500000;
  TTurnClock clock_;
  TPlaybackPace pace_;
};

// Frames evenly spread over one second at the given rate.
std::vector<uint64_t> OneSecondAt(int32_t framesPerSecond) {
  std::vector<uint64_t> gaps;
  uint64_t last = 0;
  for (int32_t frame = 1; frame <= framesPerSecond; ++frame) {
    const uint64_t at = static_cast<uint64_t>(frame) * 1000 / static_cast<uint64_t>(framesPerSecond);
    gaps.push_back(at - last);
    last = at;
  }
  return gaps;
}

TEST_F(PlaybackPaceTest, TheFirstFrameHasNoFrameBeforeItAndMovesNothing) {
  ticks_ += 7000;
  EXPECT_EQ(pace_.NextStep(), 0.0f);
  ticks_ += 40;
  EXPECT_FLOAT_EQ(pace_.NextStep(), 0.04f);
}

TEST_F(PlaybackPaceTest, ASecondOfFramesIsASecondOfGameTimeAtAnyFrameRate) {
  for (const int32_t rate : {10, 24, 30, 60, 144}) {
    SCOPED_TRACE(std::to_string(rate) + " frames a second");
    clock_.SetTurn(1);
    clock_.Start();
    pace_.Restart();
    Frames(OneSecondAt(rate));
    EXPECT_FLOAT_EQ(clock_.GetTime(), 11.0f);
    Frames(OneSecondAt(rate));
    EXPECT_FLOAT_EQ(clock_.GetTime(), 12.0f);
  }
}

TEST_F(PlaybackPaceTest, AStallMovesThePlaybackOnByOneLongStepOnly) {
  pace_.Restart();
  Frames({33, 33, 34});
  ASSERT_FLOAT_EQ(clock_.GetTime(), 10.1f);
  // Five seconds without a frame: the turn has five more seconds to show.
  Frames({5000});
  EXPECT_FLOAT_EQ(clock_.GetTime(), 10.1f + static_cast<float>(TPlaybackPace::kLongestStep));
  // And goes on at the real pace from there.
  Frames({100, 100});
  EXPECT_FLOAT_EQ(clock_.GetTime(), 10.3f + static_cast<float>(TPlaybackPace::kLongestStep));
}

TEST_F(PlaybackPaceTest, TheTimeSpentBeforeARestartIsNotThePlaybacks) {
  pace_.Restart();
  Frames({50});
  ticks_ += 3000;
  pace_.Restart();
  Frames({50});
  EXPECT_FLOAT_EQ(clock_.GetTime(), 10.1f);
}

}  // namespace
