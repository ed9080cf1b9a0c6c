// The memory of a short run that builds its data once and exits.
#pragma once

#include <cstddef>

namespace platform {

// Prepares the heap for a run that will use about `bytes` of it: blocks of
// any size come from the heap, which grows by `bytes` at a time, keeps what
// is freed, and asks for its pages in huge pages where the system gives them
// on request. A run that touches its memory once otherwise pays one page
// fault per 4 KiB page, which costs more than much of its work. Returns
// whether the huge pages were asked for (the heap is set up either way).
// The allocator takes at most 32 MiB as its limit for heap blocks; a larger
// size counts as that.
bool PrepareHeapForShortRun(std::size_t bytes);

// Ends a short run with the exit status, leaving its memory to the system,
// which takes it back whole: freeing a run's structures block by block costs
// more than much of its work and gives nothing back to anyone. The standard
// streams are flushed first; nothing else the run holds is destroyed, so
// every file it writes must be complete before.
[[noreturn]] void EndShortRun(int status);

}  // namespace platform
