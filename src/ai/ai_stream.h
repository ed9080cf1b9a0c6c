// Small reading helpers shared by the computer opponent's saved forms.
#pragma once

#include <cstddef>
#include <cstdint>

class TDataStream;

// Byte size of one point in the stream's version (a component count comes
// first in old streams).
std::size_t AIPointBytes(const TDataStream& stream);

// Reads a count that the bytes left can hold at the given size per entry; a
// negative or too large count fails the stream.
bool ReadAICount(TDataStream& stream, std::size_t entryBytes, int32_t& count);
