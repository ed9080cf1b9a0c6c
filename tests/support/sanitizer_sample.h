// Under AddressSanitizer and UndefinedBehaviorSanitizer a test runs ten to
// twenty times slower than in the normal build. The heaviest sweeps and
// whole-turn goldens therefore run whole in the normal build, which checks
// every answer, and on a sample under the sanitizers, which look there for
// memory faults and undefined behaviour that a sample meets as well.
#pragma once

#include <cstdint>
#include <limits>

namespace sanitizer_sample {

#ifdef DVX_SANITIZED
inline constexpr bool kActive = true;
#else
inline constexpr bool kActive = false;
#endif

// Whether a sweep runs its case of this index: every case normally, one in
// `stride` under the sanitizers. A stride prime to the sweep's dimensions
// still visits every value of each of them.
inline bool Keeps(uint32_t index, uint32_t stride) { return !kActive || index % stride == 0; }

// How many ticks of a turn to run: the whole turn normally, the first
// `sample` under the sanitizers.
inline int32_t TickLimit(int32_t sample) { return kActive ? sample : std::numeric_limits<int32_t>::max(); }

}  // namespace sanitizer_sample
