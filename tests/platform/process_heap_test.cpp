// The heap of a short run: blocks of every size come from the heap, which
// grows ahead by the run's size and keeps what is freed. Each case runs in a
// new run of the test program, whose allocator settings go with it.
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

std::uintptr_t Break() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// A block far above the allocator's usual limit for heap blocks lies below
// the break, and the heap had grown by the run's size before it was asked.
int LargeBlocksComeFromTheGrownHeap() {
  // What the program's start left free at the heap's top is given back
  // first: the growth measured is the preparation's alone.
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
  // A short run prepares the heap at its start. A fork of this process
  // would start with the heap the tests before this one left, where a free
  // block in the middle, larger than the run's first, serves that block and
  // the heap does not grow; the program started anew, as a death test
  // starts it, has a heap as a short run's.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(std::_Exit(c.check()), ::testing::ExitedWithCode(0), "");
  }
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
