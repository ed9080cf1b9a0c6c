// Under AddressSanitizer and UndefinedBehaviorSanitizer a test runs ten to
// twenty times slower than in the normal build. The heaviest sweeps and
// whole-turn goldens therefore run whole in the normal build, which checks
// every answer, and on a sample under the sanitizers, which look there for
// memory faults and undefined behaviour that a sample meets as well.
//
// CI runs both builds' tests, and the sanitizer run checks its sample's
// answers as the normal run would: there (scripts/test.sh sets
// DVX_SAMPLE_RUN_UNDER_SANITIZERS=1 for the normal run) the normal build
// runs only the cases outside the sample, so that each case runs once.
// Without the variable, as `ctest` and a test started by hand run it, the
// normal build runs every case.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace sanitizer_sample {

#ifdef DVX_SANITIZED
inline constexpr bool kActive = true;
#else
inline constexpr bool kActive = false;
#endif

// Whether this run takes a case that is (or is not) in the sample: under
// the sanitizers the sample, normally every case, or those outside the
// sample when the sanitizer run of the same commit takes it.
inline bool Runs(bool inSample) {
  if (kActive) return inSample;
  if (!inSample) return true;
  const char* sampleElsewhere = std::getenv("DVX_SAMPLE_RUN_UNDER_SANITIZERS");
  return sampleElsewhere == nullptr || std::strcmp(sampleElsewhere, "1") != 0;
}

// Whether a sweep runs its case of this index: every case normally, one in
// `stride` under the sanitizers. A stride prime to the sweep's dimensions
// still visits every value of each of them.
inline bool Keeps(uint32_t index, uint32_t stride) { return Runs(index % stride == 0); }

// How many ticks of a turn to run: the whole turn normally, the first
// `sample` under the sanitizers.
inline int32_t TickLimit(int32_t sample) { return kActive ? sample : std::numeric_limits<int32_t>::max(); }

}  // namespace sanitizer_sample
