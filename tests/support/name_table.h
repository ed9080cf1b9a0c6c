// A name table of many names, made through its load rather than one append
// at a time: each append searches the whole table, so filling it to its
// limit that way costs hundreds of millions of comparisons.
#pragma once

#include <cstdint>
#include <string>

#include "app/data_stream.h"
#include "app/files.h"

namespace name_table {

// The names `prefix` + 0 .. `prefix` + (count - 1), in that order; count is
// at most the table's limit of 32,767.
inline TStringList Filled(int32_t count, const std::string& prefix = "") {
  TDataStream stream("Vorhelm-3-10");
  stream.WriteShort(static_cast<uint16_t>(count));
  for (int32_t i = 0; i < count; ++i) stream.WriteString(prefix + std::to_string(i));
  stream.Rewind();
  TStringList names;
  names.Load(stream);
  return names;
}

}  // namespace name_table
