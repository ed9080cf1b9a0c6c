// The entry points libFuzzer calls: they choose the target the program was
// started as (the last part of its path, "fuzz_bmp") and hand each call to it.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fuzz_target.h"

namespace {

struct TTarget {
  fuzz::TInitialize initialize = nullptr;
  fuzz::TTestOneInput testOneInput = nullptr;
};

// Filled before main by the targets' static registrations; a function's
// static, so that it exists before the first of them.
std::map<std::string, TTarget>& Targets() {
  static std::map<std::string, TTarget> targets;
  return targets;
}

fuzz::TTestOneInput gChosen = nullptr;

std::string NameOfProgram(const char* path) {
  const std::string whole = path != nullptr ? path : "";
  const std::size_t slash = whole.find_last_of('/');
  return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

[[noreturn]] void RefuseUnknownTarget(const std::string& name) {
  std::fprintf(stderr, "dvx_fuzz: no fuzz target is named \"%s\"; start the program as one of:\n", name.c_str());
  for (const auto& [target, entries] : Targets()) {
    if (entries.testOneInput != nullptr) std::fprintf(stderr, "  %s\n", target.c_str());
  }
  std::exit(2);
}

// A set-up registered under a name that no target has would never run, and
// its target would fuzz without it.
void RefuseSetUpOfNoTarget() {
  for (const auto& [target, entries] : Targets()) {
    if (entries.testOneInput == nullptr) {
      std::fprintf(stderr, "dvx_fuzz: \"%s\" has a set-up but no target\n", target.c_str());
      std::exit(2);
    }
  }
}

[[noreturn]] void RefuseSecondTarget(const char* name) {
  std::fprintf(stderr, "dvx_fuzz: two fuzz targets are named \"%s\"\n", name);
  std::abort();
}

}  // namespace

namespace fuzz {

// A second target of one name would silently take the first one's place.
bool RegisterInitialize(const char* target, TInitialize initialize) {
  TInitialize& entry = Targets()[target].initialize;
  if (entry != nullptr) RefuseSecondTarget(target);
  entry = initialize;
  return true;
}

bool RegisterTestOneInput(const char* target, TTestOneInput testOneInput) {
  TTestOneInput& entry = Targets()[target].testOneInput;
  if (entry != nullptr) RefuseSecondTarget(target);
  entry = testOneInput;
  return true;
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  RefuseSetUpOfNoTarget();
  const std::string name = NameOfProgram(*argc > 0 ? (*argv)[0] : nullptr);
  const auto found = Targets().find(name);
  if (found == Targets().end() || found->second.testOneInput == nullptr) RefuseUnknownTarget(name);
  gChosen = found->second.testOneInput;
  return found->second.initialize != nullptr ? found->second.initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return gChosen(data, size); }
