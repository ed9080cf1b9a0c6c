#include "app/frame_pacer.h"

#include <cmath>

TFrameRest TFramePacer::AfterFrame(uint64_t startedMs, uint64_t nowMs, bool atRest) const {
  TFrameRest rest;
  if (!windowed_) return rest;
  // Rounded up, so that a frame never comes sooner than its share.
  const auto frameMs = static_cast<uint64_t>(std::ceil(1000.0 / kFramesPerSecond));
  const uint64_t due = startedMs + frameMs;
  if (nowMs < due) rest.sleepMilliseconds = static_cast<uint32_t>(due - nowMs);
  if (atRest) rest.inputWaitMilliseconds = kRestMilliseconds;
  return rest;
}
