// Every fuzz target is a part of one libFuzzer program, dvx_fuzz: a target
// registers its entry points under its name, and the program runs the target
// it is started as (build/fuzz_bmp is a link to dvx_fuzz).
//
//   namespace fuzz_bmp {                                  the file's name
//   DVX_FUZZ_INITIALIZE(bmp) { ...; return 0; }           optional, once per run
//   DVX_FUZZ_TARGET(bmp, data, size) { ...; return 0; }   every input
//   }  // namespace fuzz_bmp
//
// The sanitizer build compiles several targets as one file, so each target
// keeps its names, its unnamed namespaces too, in a namespace of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

using TInitialize = int (*)(int* argc, char*** argv);
using TTestOneInput = int (*)(const uint8_t* data, std::size_t size);

// Both return true, so that a static constant can hold the registration.
bool RegisterInitialize(const char* target, TInitialize initialize);
bool RegisterTestOneInput(const char* target, TTestOneInput testOneInput);

}  // namespace fuzz

#define DVX_FUZZ_INITIALIZE(name)                                                                    \
  static int FuzzInitialize_##name(int*, char***);                                                   \
  [[maybe_unused]] static const bool kFuzzInitializeOf_##name =                                      \
      fuzz::RegisterInitialize("fuzz_" #name, &FuzzInitialize_##name);                               \
  static int FuzzInitialize_##name(int*, char***)

#define DVX_FUZZ_TARGET(name, data, size)                                                            \
  static int FuzzTestOneInput_##name(const uint8_t*, std::size_t);                                   \
  [[maybe_unused]] static const bool kFuzzTestOneInputOf_##name =                                    \
      fuzz::RegisterTestOneInput("fuzz_" #name, &FuzzTestOneInput_##name);                           \
  static int FuzzTestOneInput_##name(const uint8_t* data, std::size_t size)
