// Libraries the program opens at the first call into them rather than when it
// starts: a server run, like most tools, never draws, reads a picture or
// renders a glyph, and would otherwise spend part of its start loading them.
#pragma once

namespace platform {

// The handle of the library of that name (its stable interface, as the
// linker would have recorded it). Without the library the program could not
// have started before; now it ends as the loader would have ended it, naming
// what the library is for.
void* OpenDeferredLibrary(const char* soname, const char* purpose);

// The function of that name in the library itself, never the program's own
// forwarder of the same name; the program ends when the library lacks it.
void* DeferredFunction(void* library, const char* name);

}  // namespace platform

// Defines `void* lookup(const char* name)`, which finds the function of that
// name in the library, opened at the first lookup and kept.
#define DVX_DEFERRED_LIBRARY(lookup, soname, purpose)                                         \
  void* lookup(const char* name) {                                                           \
    static void* const library = ::platform::OpenDeferredLibrary(soname, purpose);           \
    return ::platform::DeferredFunction(library, name);                                      \
  }

// Defines the program's own `name`, which forwards to the function `lookup`
// gives for the name (a `void* (const char*)` that finds it in its library)
// on the first call and keeps it.
#define DVX_DEFERRED_FORWARD(lookup, result, name, parameters, arguments)                  \
  extern "C" result name parameters {                                                      \
    static const auto function = reinterpret_cast<decltype(&name)>(lookup(#name));        \
    return function arguments;                                                             \
  }
