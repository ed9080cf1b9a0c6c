/*
 * Turns clock readings into playback steps, both methods keeping the last one.
 */
#include "session/playback_pace.h"

#include <algorithm>

#include "app/system_clock.h"

float TPlaybackPace::NextStep() {
  const double now = TSystemClock::Instance()->GetSeconds();
  const double elapsed = started_ ? now - last_ : 0.0;
  last_ = now;
  started_ = true;
  // A gap of 3 seconds gives 0.25, a negative one 0.
  return static_cast<float>(std::clamp(elapsed, 0.0, kLongestStep));
}

void TPlaybackPace::Restart() {
  last_ = TSystemClock::Instance()->GetSeconds();
  started_ = true;
}
