// Small reading helpers shared by the computer opponent's saved forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"

// Byte size of one point in the stream's version (a component count comes
// first in old streams).
std::size_t AIPointBytes(const TDataStream& stream);

// Reads a count that the bytes left can hold at the given size per entry; a
// negative or too large count fails the stream.
bool ReadAICount(TDataStream& stream, std::size_t entryBytes, int32_t& count);

// Logs that a part of the AI's state was damaged and dropped.
void LogDamagedAIState(const std::string& what);

// A counted list of entries, each read by `readOne` (null or a failed
// stream for an entry that does not read). A damaged list is dropped whole:
// false, the list empty, the stream failed and the damage logged.
template <class TEntry, class TReadOne>
bool ReadAIList(TDataStream& stream, std::size_t leastEntryBytes, std::vector<std::unique_ptr<TEntry>>& list,
                TReadOne readOne, const std::string& what) {
  list.clear();
  int32_t count = 0;
  bool whole = ReadAICount(stream, leastEntryBytes, count);
  for (int32_t i = 0; whole && i < count; ++i) {
    std::unique_ptr<TEntry> entry = readOne(stream);
    whole = entry != nullptr && !stream.HasFailed();
    if (whole) list.push_back(std::move(entry));
  }
  if (whole) return true;
  stream.SetFailed();
  list.clear();
  LogDamagedAIState(what);
  return false;
}
