#include "app/frame_pacer.h"

#include <algorithm>
#include <cmath>

TFrameRest TFramePacer::AfterFrame(uint64_t startedMs, uint64_t nowMs, bool atRest,
                                   std::optional<uint64_t> nextStepMs) const {
  TFrameRest rest;
  if (!windowed_) return rest;
  // Rounded up, so that a frame never comes sooner than its share.
  const auto frameMs = static_cast<uint64_t>(std::ceil(1000.0 / kFramesPerSecond));
  const uint64_t due = startedMs + frameMs;
  if (nowMs < due) rest.sleepMilliseconds = static_cast<uint32_t>(due - nowMs);
  if (!atRest) return rest;
  rest.inputWaitMilliseconds = kRestMilliseconds;
  if (nextStepMs) {
    // The frame after the sleep shows the step when it is due by then.
    const uint64_t awake = nowMs + rest.sleepMilliseconds;
    const uint64_t untilStep = *nextStepMs > awake ? *nextStepMs - awake : 0;
    rest.inputWaitMilliseconds = static_cast<uint32_t>(std::min<uint64_t>(untilStep, kRestMilliseconds));
  }
  return rest;
}
