// The fuzz targets' one check of what must hold whatever the input: a broken
// promise stops the run at once, and libFuzzer keeps the input that broke it.
#pragma once

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}
