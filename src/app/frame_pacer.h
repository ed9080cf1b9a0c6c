// How long the main loop rests after a frame shown in a window. Frames come
// at most 60 a second (a display that waits for its refresh slows them
// further by itself), and a screen on which nothing moves is drawn again
// only when input comes, or a few times a second for what changes by the
// clock alone (a caret, a timed screen); a still screen with a slow
// animation in view (the map cursor's marker) is drawn again when the
// animation's next picture is due, and no sooner. A run without a window
// never rests: tests, the server and the missions runner go as fast as they
// can.
#pragma once

#include <cstdint>
#include <optional>

struct TFrameRest {
  // Slept in any case.
  uint32_t sleepMilliseconds = 0;
  // Then waited for input, at most this long.
  uint32_t inputWaitMilliseconds = 0;
};

class TFramePacer {
 public:
  static constexpr double kFramesPerSecond = 60.0;
  static constexpr uint32_t kRestMilliseconds = 250;

  explicit TFramePacer(bool windowed) : windowed_(windowed) {}

  // The rest after a frame that began at `startedMs` and ended at `nowMs`
  // (ticks of one monotonic clock); `atRest` when nothing moves on screen
  // but, at most, an animation whose next picture is due at `nextStepMs`.
  TFrameRest AfterFrame(uint64_t startedMs, uint64_t nowMs, bool atRest,
                        std::optional<uint64_t> nextStepMs = std::nullopt) const;

 private:
  bool windowed_;
};
