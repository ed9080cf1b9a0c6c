// The OpenGL context of the device (3.3 core, or 2.1 where only that exists),
// whose entry points libepoxy resolves, and the shader program and vertex
// stream the device draws with.
#pragma once

// Before any other OpenGL header: it declares every entry point itself.
#include <epoxy/gl.h>

#include <SDL.h>

#include <cstdint>

#include "platform/render_device.h"

namespace platform {

// Whether the current context offers everything the device draws with:
// shaders, buffers and frame-buffer objects, and vertex arrays in a core
// context. libepoxy resolves each entry point from the context on first use,
// and a call to one the context lacks ends the program, so this is asked once
// before any drawing.
bool ContextServes(bool core);

// Whether the context the device made still exists: textures freed after it
// are freed with it.
struct GlContextLink {
  bool alive = true;
};

// Makes a 3.3 core context, or a 2.1 one when that fails (core tells which).
SDL_GLContext CreateContext(SDL_Window* window, bool allowCore, bool& core);

// The one program: the half-pixel projection, stage-0 operations and the
// alpha test.
class GlProgram {
 public:
  explicit GlProgram(bool core);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  bool Ok() const { return program_ != 0; }
  // The target's size, and the size in texels of the texture drawn with
  // (the linear filter reads its texels one by one).
  void Use(const RenderStates& states, float width, float height, float textureWidth, float textureHeight);

 private:
  GLuint program_ = 0;
  GLint size_ = -1;
  GLint texture_ = -1;
  GLint colourOp_ = -1;
  GLint alphaOp_ = -1;
  GLint alphaTest_ = -1;
  GLint alphaFunc_ = -1;
  GLint alphaRef_ = -1;
  GLint filter_ = -1;
  GLint textureSize_ = -1;
  GLint filterHeld_ = -1;
  GLint filterBox_ = -1;
};

// Streams caller vertex arrays (any stride) into one buffer and draws them.
class GlVertexStream {
 public:
  explicit GlVertexStream(bool core);
  ~GlVertexStream();
  GlVertexStream(const GlVertexStream&) = delete;
  GlVertexStream& operator=(const GlVertexStream&) = delete;
  void Draw(GLenum mode, const void* vertices, uint32_t stride, uint64_t count);

 private:
  bool core_;
  GLuint buffer_ = 0;
  GLuint array_ = 0;
};

}  // namespace platform
