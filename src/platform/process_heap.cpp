#include "platform/process_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// The allocator refuses a larger limit for the blocks it takes from the heap.
constexpr std::size_t kMostHeapBlockLimit = std::size_t{32} << 20;

std::uintptr_t AlignUp(std::uintptr_t value) { return (value + kHugePage - 1) & ~(kHugePage - 1); }
std::uintptr_t AlignDown(std::uintptr_t value) { return value & ~(kHugePage - 1); }

}  // namespace

bool PrepareHeapForShortRun(std::size_t bytes) {
  bytes = std::min(bytes, kMostHeapBlockLimit);
  const int size = static_cast<int>(bytes);
  mallopt(M_MMAP_THRESHOLD, size);
  mallopt(M_TOP_PAD, size);
  // The free top after the first block goes is larger than the pad: kept.
  mallopt(M_TRIM_THRESHOLD, 2 * size);
  // A block of half the run's size (below the limit for heap blocks) makes
  // the heap grow now, by the pad beyond it too; freed, it leaves the heap's
  // free top, into which the run's blocks go.
  void* probe = std::malloc(bytes / 2);
  if (probe == nullptr) return false;
  // The block is only there to be freed: the compiler must not leave it out.
  asm volatile("" : : "r"(probe) : "memory");
  const auto from = AlignUp(reinterpret_cast<std::uintptr_t>(probe));
  const auto to = AlignDown(reinterpret_cast<std::uintptr_t>(sbrk(0)));
  const bool asked = to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
  std::free(probe);
  return asked;
}

void EndShortRun(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace platform
