/*
 * Wraps dlopen and dlsym so that a caller gets a non-null pointer or the process ends.
 */
#include "platform/deferred_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/log_file.h"

namespace platform {

namespace {

[[noreturn]] void FailToLoad(const char* what) {
  // Reading dlerror() clears it, so the one result is kept.
  const char* const why = dlerror();
  PrintErrorLine(std::string("dvx: ") + what + ": " + (why != nullptr ? why : "not found"));
  // Ends at once, without atexit handlers or static destructors.
  std::_Exit(127);
}

}  // namespace

void* OpenDeferredLibrary(const char* soname, const char* purpose) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) FailToLoad(purpose);
  return handle;
}

void* DeferredFunction(void* library, const char* name) {
  void* function = dlsym(library, name);
  if (function == nullptr) FailToLoad(name);
  return function;
}

}  // namespace platform
