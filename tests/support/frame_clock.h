// The platform's tick for tests that run the program's frames themselves:
// time stands still within a frame and moves on by one frame's length when
// the test runs the next, so that what follows the real clock (a turn's
// playback, a cursor's blink) moves by the frames run, however long the
// machine takes for each. The drivers of frames (the screen harness, the
// hot-seat driver) step it; while several are alive they share one clock,
// and the last to go gives the real tick back. A test that set a tick
// source of its own keeps it: its time moves only as the test moves it.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace testing_clock {

class FrameClock {
 public:
  // A display drawing 30 frames a second, unless a test says otherwise.
  static constexpr int32_t kFramesPerSecond = 30;

  FrameClock() {
    if (Users() == 0) {
      if (platform::IsTickSourceReplaced()) return;
      FrameMicroseconds() = kMicrosecondsPerSecond / kFramesPerSecond;
      platform::SetTickSource([] { return Microseconds() / 1000; });
    }
    ++Users();
    installed_ = true;
  }
  ~FrameClock() {
    if (installed_ && --Users() == 0) platform::SetTickSource({});
  }
  FrameClock(const FrameClock&) = delete;
  FrameClock& operator=(const FrameClock&) = delete;

  // One frame's time on.
  static void Step() { Microseconds() += FrameMicroseconds(); }
  // A pause of the machine between two frames.
  static void Wait(uint64_t milliseconds) { Microseconds() += milliseconds * 1000; }
  // The frames from now on come this many to the second.
  static void SetFramesPerSecond(int32_t frames) { FrameMicroseconds() = kMicrosecondsPerSecond / frames; }

 private:
  static constexpr uint64_t kMicrosecondsPerSecond = 1000000;

  static uint64_t& Microseconds() {
    // Well past zero: nothing takes a reading of 0 for "never".
    static uint64_t now = 1000 * kMicrosecondsPerSecond;
    return now;
  }
  static uint64_t& FrameMicroseconds() {
    static uint64_t length = kMicrosecondsPerSecond / kFramesPerSecond;
    return length;
  }
  static int32_t& Users() {
    static int32_t users = 0;
    return users;
  }

  bool installed_ = false;
};

}  // namespace testing_clock
