#include "app/system_clock.h"

#include <cmath>

#include "platform/clock.h"

namespace {

constexpr float kSecondsPerTick = 0.001f;

}  // namespace

std::unique_ptr<TSystemClock> TSystemClock::instance_;

TSystemClock* TSystemClock::Instance() {
  if (!instance_) {
    instance_.reset(new TSystemClock());
  }
  return instance_.get();
}

void TSystemClock::Free() { instance_.reset(); }

uint64_t TSystemClock::FirstTickAt(double seconds) {
  // The factor is a hair above 1/1000, so the tick rounded up reads the
  // time or later.
  return seconds > 0.0 ? static_cast<uint64_t>(std::ceil(seconds * 1000.0)) : 0;
}

double TSystemClock::GetSeconds() const {
  return static_cast<double>(platform::GetTickMilliseconds()) * static_cast<double>(kSecondsPerTick);
}
