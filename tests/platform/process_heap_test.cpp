// The heap of a short run: blocks of every size come from the heap, which
// grows ahead by the run's size and keeps what is freed. Each case runs in a
// child process, whose allocator settings go with it.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/process_heap.h"
#include "support/sanitizers.h"

namespace {

constexpr std::size_t kRunBytes = std::size_t{32} << 20;

// The child's exit status for a case: 0 when it holds.
int RunInChild(int (*check)()) {
  const pid_t child = fork();
  if (child == 0) _exit(check());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::uintptr_t Break() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// A block far above the allocator's usual limit for heap blocks lies below
// the break, and the heap had grown by the run's size before it was asked.
int LargeBlocksComeFromTheGrownHeap() {
  // The child starts with the heap of the test program, which may have run
  // many tests and keep a large free top: given back first, the heap is
  // as a short run's starts.
  malloc_trim(0);
  const std::uintptr_t before = Break();
  platform::PrepareHeapForShortRun(kRunBytes);
  const std::uintptr_t grown = Break();
  if (grown < before + kRunBytes) return 1;
  constexpr std::size_t kBlock = std::size_t{4} << 20;
  auto* block = static_cast<unsigned char*>(std::malloc(kBlock));
  if (block == nullptr) return 2;
  std::memset(block, 0x5a, kBlock);
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  if (at + kBlock > Break() || Break() != grown) return 3;
  if (block[0] != 0x5a || block[kBlock - 1] != 0x5a) return 4;
  std::free(block);
  return 0;
}

// Freeing every block gives nothing back: the next run of blocks finds its
// memory where the last one left it.
int FreedMemoryIsKept() {
  platform::PrepareHeapForShortRun(kRunBytes);
  const std::uintptr_t grown = Break();
  void* blocks[8] = {};
  for (void*& block : blocks) block = std::malloc(std::size_t{1} << 20);
  for (void* block : blocks) std::free(block);
  return Break() == grown ? 0 : 1;
}

// Where the system gives huge pages on request, they were asked for.
int HugePagesAreAskedForWhereTheSystemHasThem() {
  const bool asked = platform::PrepareHeapForShortRun(kRunBytes);
  return asked == std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled") ? 0 : 1;
}

// Ending a run keeps what it wrote through a buffered stream and reports
// its status, for every status a run ends with.
TEST(ProcessHeapTest, AnEndedRunKeepsItsBufferedOutputAndStatus) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("dvx-ended-run-" + std::to_string(getpid()) + ".txt");
  for (const int status : {0, 1, 7}) {
    SCOPED_TRACE(status);
    const pid_t child = fork();
    if (child == 0) {
      std::FILE* out = std::fopen(file.c_str(), "w");
      if (out == nullptr) _exit(100);
      std::fputs("written before the end", out);
      platform::EndShortRun(status);
    }
    int result = 0;
    ASSERT_EQ(waitpid(child, &result, 0), child);
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), status);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "written before the end");
  }
  std::filesystem::remove(file);
}

TEST(ProcessHeapTest, APreparedHeapServesTheRunAndKeepsItsMemory) {
#ifdef DVX_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer keeps its own heap";
#endif
  const struct {
    const char* name;
    int (*check)();
  } cases[] = {
      {"large blocks come from the grown heap", LargeBlocksComeFromTheGrownHeap},
      {"freed memory is kept", FreedMemoryIsKept},
      {"huge pages are asked for where the system has them", HugePagesAreAskedForWhereTheSystemHasThem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunInChild(c.check), 0);
  }
}

}  // namespace
