// The OpenGL entry points the game uses, through libepoxy opened at the
// first call rather than when the program starts: a server run, like most
// tools, draws nothing and would otherwise load it and resolve its thousands
// of entry points for nothing.
//
// libepoxy hands out its entry points as pointer variables; each of ours
// starts at a forwarder that calls through libepoxy's own variable, which
// libepoxy points at the context's function on its first call. A new entry
// point needs its line in the list below: without it the program does not
// link ("undefined reference to epoxy_gl...").
#include <epoxy/gl.h>

#include "platform/deferred_library.h"

namespace {

// libepoxy's stable interface, as the linker would have recorded it.
DVX_DEFERRED_LIBRARY(EpoxySymbol, "libepoxy.so.0", "the OpenGL loader library cannot be loaded")

// The forwarder of an entry point variable of type Pointer named Name.
template <typename Pointer, const char* Name>
struct TEntryPoint;

template <typename Result, typename... Arguments, const char* Name>
struct TEntryPoint<Result (*)(Arguments...), Name> {
  using TFunction = Result (*)(Arguments...);
  static Result Call(Arguments... arguments) {
    static TFunction* const target = static_cast<TFunction*>(EpoxySymbol(Name));
    return (*target)(arguments...);
  }
};

}  // namespace

#define DVX_GL_ENTRY_POINT(name)                             \
  namespace {                                                \
  constexpr char kName_##name[] = "epoxy_" #name;            \
  }                                                          \
  decltype(epoxy_##name) epoxy_##name = &TEntryPoint<decltype(epoxy_##name), kName_##name>::Call;

#define DVX_GL_FUNCTION(result, name, parameters, arguments)                            \
  result name parameters {                                                              \
    static const auto function = reinterpret_cast<decltype(&name)>(EpoxySymbol(#name)); \
    return function arguments;                                                          \
  }

DVX_GL_FUNCTION(bool, epoxy_has_gl_extension, (const char* extension), (extension))
DVX_GL_FUNCTION(int, epoxy_gl_version, (void), ())

DVX_GL_ENTRY_POINT(glAttachShader)
DVX_GL_ENTRY_POINT(glBindAttribLocation)
DVX_GL_ENTRY_POINT(glBindBuffer)
DVX_GL_ENTRY_POINT(glBindFramebuffer)
DVX_GL_ENTRY_POINT(glBindTexture)
DVX_GL_ENTRY_POINT(glBindVertexArray)
DVX_GL_ENTRY_POINT(glBlendFunc)
DVX_GL_ENTRY_POINT(glBufferData)
DVX_GL_ENTRY_POINT(glCheckFramebufferStatus)
DVX_GL_ENTRY_POINT(glClear)
DVX_GL_ENTRY_POINT(glClearColor)
DVX_GL_ENTRY_POINT(glCompileShader)
DVX_GL_ENTRY_POINT(glCreateProgram)
DVX_GL_ENTRY_POINT(glCreateShader)
DVX_GL_ENTRY_POINT(glDeleteBuffers)
DVX_GL_ENTRY_POINT(glDeleteFramebuffers)
DVX_GL_ENTRY_POINT(glDeleteProgram)
DVX_GL_ENTRY_POINT(glDeleteShader)
DVX_GL_ENTRY_POINT(glDeleteTextures)
DVX_GL_ENTRY_POINT(glDeleteVertexArrays)
DVX_GL_ENTRY_POINT(glDisable)
DVX_GL_ENTRY_POINT(glDrawArrays)
DVX_GL_ENTRY_POINT(glEnable)
DVX_GL_ENTRY_POINT(glEnableVertexAttribArray)
DVX_GL_ENTRY_POINT(glFramebufferTexture2D)
DVX_GL_ENTRY_POINT(glGenBuffers)
DVX_GL_ENTRY_POINT(glGenFramebuffers)
DVX_GL_ENTRY_POINT(glGenTextures)
DVX_GL_ENTRY_POINT(glGenVertexArrays)
DVX_GL_ENTRY_POINT(glGetError)
DVX_GL_ENTRY_POINT(glGetIntegerv)
DVX_GL_ENTRY_POINT(glGetProgramiv)
DVX_GL_ENTRY_POINT(glGetShaderiv)
DVX_GL_ENTRY_POINT(glGetUniformLocation)
DVX_GL_ENTRY_POINT(glLinkProgram)
DVX_GL_ENTRY_POINT(glPixelStorei)
DVX_GL_ENTRY_POINT(glReadPixels)
DVX_GL_ENTRY_POINT(glScissor)
DVX_GL_ENTRY_POINT(glShaderSource)
DVX_GL_ENTRY_POINT(glTexImage2D)
DVX_GL_ENTRY_POINT(glTexParameteri)
DVX_GL_ENTRY_POINT(glUniform1f)
DVX_GL_ENTRY_POINT(glUniform1i)
DVX_GL_ENTRY_POINT(glUniform2f)
DVX_GL_ENTRY_POINT(glUniform4f)
DVX_GL_ENTRY_POINT(glUseProgram)
DVX_GL_ENTRY_POINT(glVertexAttribPointer)
DVX_GL_ENTRY_POINT(glViewport)
