/*
 * Creates an OpenGL context, checks that it offers what the renderer needs, and supplies the one
 * shader program and the vertex buffer that drawing goes through. A core 3.3 context is tried
 * first and a 2.1 context after it; the resulting core flag then selects the shader prologue and
 * decides whether a vertex array object is used. For a draw, GlProgram::Use loads the render
 * states as uniforms, and GlVertexStream::Draw then copies the vertices and issues the call, so
 * Use has to come first. Everything here acts on the context that is current.
 */
#include "platform/render_device_gl_api.h"

#include <string>

namespace platform {

namespace {

// Fixed attribute slots, shared by the program, which binds its input names to them before
// linking, and by the vertex stream, which fills them without asking the program.
enum Attribute : GLuint { kPosition = 0, kColour = 1, kUv = 2 };

// Written once for both shading-language versions; the prologue supplies the
// words that differ.
const char* const kVertexBody = R"(
IN vec4 aPosition;
IN vec4 aColour;
IN vec2 aUv;
OUT vec4 vColour;
OUT vec2 vUv;
uniform vec2 uSize;
void main() {
  // Pixel centres sit at integer positions: shift by half a pixel.
  vec2 p = (aPosition.xy + 0.5) / uSize;
  gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
  vColour = aColour.bgra;  // the bytes of 0xAARRGGBB in memory are B, G, R, A
  vUv = aUv;
}
)";

// Does the texture stages, the alpha test and the linear filter. The bare numbers compared with
// the uniforms are the enum values that Use casts, so both sides must change together. An alpha
// function without a branch lets the pixel pass. As a filter example, u = 0.25 on a 16-texel width
// gives s = 3.5, so columns 3 and 4 count half each; if column 4 is fully transparent, the colour
// comes from column 3 alone and the alpha is halved, which keeps dark fringes away.
const char* const kFragmentBody = R"(
IN vec4 vColour;
IN vec2 vUv;
uniform sampler2D uTexture;
uniform int uColourOp;
uniform int uAlphaOp;
uniform int uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;
uniform int uFilter;
uniform vec2 uTextureSize;
uniform int uFilterHeld;
uniform vec4 uFilterBox;  // first column and row, last column and row
// One texel by its index: the texture itself samples the nearest texel and
// wraps or clamps as the address mode says.
vec4 Texel(vec2 index) { return TEXTURE(uTexture, (index + 0.5) / uTextureSize); }
// The software device's linear filter: the four texels round the point,
// weighted by nearness in 256ths and by their alpha.
vec4 Filtered() {
  vec2 s = vUv * uTextureSize - 0.5;
  vec2 i = floor(s);
  vec2 f = min(floor((s - i) * 256.0), 255.0) / 256.0;
  vec2 j = i + 1.0;
  if (uFilterHeld != 0) {
    i = clamp(i, uFilterBox.xy, uFilterBox.zw);
    j = clamp(j, uFilterBox.xy, uFilterBox.zw);
  }
  vec4 t00 = Texel(i);
  vec4 t10 = Texel(vec2(j.x, i.y));
  vec4 t01 = Texel(vec2(i.x, j.y));
  vec4 t11 = Texel(j);
  vec4 w = vec4((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y) *
           vec4(t00.a, t10.a, t01.a, t11.a);
  float a = w.x + w.y + w.z + w.w;
  if (a <= 0.0) return vec4(0.0);
  return vec4((t00.rgb * w.x + t10.rgb * w.y + t01.rgb * w.z + t11.rgb * w.w) / a, a);
}
void main() {
  vec4 t = uFilter == 2 ? Filtered() : TEXTURE(uTexture, vUv);
  vec4 d = vColour;
  vec3 c = uColourOp == 4 ? t.rgb * d.rgb : (uColourOp == 2 ? t.rgb : d.rgb);
  float a = uAlphaOp == 4 ? t.a * d.a : (uAlphaOp == 2 ? t.a : d.a);
  if (uAlphaTest != 0) {
    // Compared as the byte the software device compares.
    float a8 = floor(a * 255.0 + 0.5);
    bool pass = true;
    if (uAlphaFunc == 1) pass = false;
    else if (uAlphaFunc == 2) pass = a8 < uAlphaRef;
    else if (uAlphaFunc == 3) pass = a8 == uAlphaRef;
    else if (uAlphaFunc == 4) pass = a8 <= uAlphaRef;
    else if (uAlphaFunc == 5) pass = a8 > uAlphaRef;
    else if (uAlphaFunc == 6) pass = a8 != uAlphaRef;
    else if (uAlphaFunc == 7) pass = a8 >= uAlphaRef;
    if (!pass) discard;
  }
  FRAGMENT = vec4(c, a);
}
)";

// The version directive must come before anything else in a shader, so each prologue is passed as
// the first string, ahead of the shared body.
const char* const kCoreVertexPrologue = "#version 330 core\n#define IN in\n#define OUT out\n";
const char* const kLegacyVertexPrologue = "#version 120\n#define IN attribute\n#define OUT varying\n";
// Core GLSL has no gl_FragColor, so this prologue declares an output of its own and points
// FRAGMENT at it.
const char* const kCoreFragmentPrologue =
    "#version 330 core\n#define IN in\n#define TEXTURE texture\n#define FRAGMENT fragColour\n"
    "out vec4 fragColour;\n";
const char* const kLegacyFragmentPrologue =
    "#version 120\n#define IN varying\n#define TEXTURE texture2D\n#define FRAGMENT gl_FragColor\n";

// Returns 0 on failure, which OpenGL never uses as a shader name. The null length array means that
// both strings end at their terminating zero.
GLuint Compile(GLenum kind, const char* prologue, const char* body) {
  const GLuint shader = glCreateShader(kind);
  const char* parts[2] = {prologue, body};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Needs a current context, because libepoxy asks the driver. Versions are numbered as ten times
// the major plus the minor, so 21 is 2.1.
bool ContextServes(bool core) {
  const int version = epoxy_gl_version();
  if (version < 21) return false;
  // Frame-buffer objects came with 3.0; a 2.1 context needs the extension.
  if (version < 30 && !epoxy_has_gl_extension("GL_ARB_framebuffer_object")) return false;
  // GlVertexStream creates a vertex array object only in core mode, so only then is support for it
  // required.
  return !core || version >= 30 || epoxy_has_gl_extension("GL_ARB_vertex_array_object");
}

// Returns null if neither kind of context can be made; otherwise the new context is made current.
// The core flag tells which kind it is, and the program and the vertex stream must be given the
// same value.
SDL_GLContext CreateContext(SDL_Window* window, bool allowCore, bool& core) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = allowCore ? SDL_GL_CreateContext(window) : nullptr;
  core = context != nullptr;
  if (context == nullptr) {
    // SDL keeps attributes until they are changed, so the core request has to be overwritten; a
    // profile mask of 0 leaves the choice of profile to the driver.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    context = SDL_GL_CreateContext(window);
  }
  if (context != nullptr) SDL_GL_MakeCurrent(window, context);
  return context;
}

// If compiling or linking fails, program_ is not set and the uniform locations are not looked up.
GlProgram::GlProgram(bool core) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, core ? kCoreVertexPrologue : kLegacyVertexPrologue,
                                kVertexBody);
  const GLuint fragment = Compile(
      GL_FRAGMENT_SHADER, core ? kCoreFragmentPrologue : kLegacyFragmentPrologue, kFragmentBody);
  if (vertex != 0 && fragment != 0) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Slot bindings take effect at the next link, so they must come before glLinkProgram.
    glBindAttribLocation(program, kPosition, "aPosition");
    glBindAttribLocation(program, kColour, "aColour");
    glBindAttribLocation(program, kUv, "aUv");
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
      program_ = program;
    } else {
      glDeleteProgram(program);
    }
  }
  // The shaders are no longer needed once the link is done. OpenGL keeps an attached shader until
  // its program is deleted, so this is right after success as well as after failure.
  if (vertex != 0) glDeleteShader(vertex);
  if (fragment != 0) glDeleteShader(fragment);
  if (program_ == 0) return;
  size_ = glGetUniformLocation(program_, "uSize");
  texture_ = glGetUniformLocation(program_, "uTexture");
  colourOp_ = glGetUniformLocation(program_, "uColourOp");
  alphaOp_ = glGetUniformLocation(program_, "uAlphaOp");
  alphaTest_ = glGetUniformLocation(program_, "uAlphaTest");
  alphaFunc_ = glGetUniformLocation(program_, "uAlphaFunc");
  alphaRef_ = glGetUniformLocation(program_, "uAlphaRef");
  filter_ = glGetUniformLocation(program_, "uFilter");
  textureSize_ = glGetUniformLocation(program_, "uTextureSize");
  filterHeld_ = glGetUniformLocation(program_, "uFilterHeld");
  filterBox_ = glGetUniformLocation(program_, "uFilterBox");
}

// Without a current context (its window gone first) nothing is called:
// libepoxy cannot resolve an entry point then, and the context's deletion
// frees what it holds.
GlProgram::~GlProgram() {
  if (program_ != 0 && SDL_GL_GetCurrentContext() != nullptr) glDeleteProgram(program_);
}

// Loads every uniform on each call, so nothing lingers from the previous draw. Width and height
// are those of the back buffer, the units of the vertex positions, even when the window is the
// target.
void GlProgram::Use(const RenderStates& states, float width, float height, float textureWidth,
                    float textureHeight) {
  glUseProgram(program_);
  glUniform2f(size_, width, height);
  // The sampler takes the number of a texture unit, not a texture name; the device binds its
  // textures on unit 0.
  glUniform1i(texture_, 0);
  glUniform1i(colourOp_, static_cast<GLint>(states.colourOp));
  glUniform1i(alphaOp_, static_cast<GLint>(states.alphaOp));
  glUniform1i(alphaTest_, states.alphaTest ? 1 : 0);
  glUniform1i(alphaFunc_, static_cast<GLint>(states.alphaFunc));
  // Passed without scaling to 0..1, because the shader turns its alpha into a value from 0 to 255
  // before comparing.
  glUniform1f(alphaRef_, static_cast<float>(states.alphaRef));
  glUniform1i(filter_, static_cast<GLint>(states.filter));
  glUniform2f(textureSize_, textureWidth, textureHeight);
  // An empty or inverted box means that the filter is not confined. Right and bottom are exclusive
  // while the shader clamps to the last texel, hence the minus one: a box from 0 to 16 allows
  // columns 0 to 15.
  const bool held = states.filterRight > states.filterLeft && states.filterBottom > states.filterTop;
  glUniform1i(filterHeld_, held ? 1 : 0);
  glUniform4f(filterBox_, static_cast<float>(states.filterLeft), static_cast<float>(states.filterTop),
              static_cast<float>(states.filterRight - 1), static_cast<float>(states.filterBottom - 1));
}

// A core context refuses to draw without a vertex array object, so one is made there; the older
// context keeps the attribute setup in the context itself.
GlVertexStream::GlVertexStream(bool core) : core_(core) {
  if (core_) {
    glGenVertexArrays(1, &array_);
    glBindVertexArray(array_);
  }
  glGenBuffers(1, &buffer_);
}

GlVertexStream::~GlVertexStream() {
  if (SDL_GL_GetCurrentContext() == nullptr) return;
  glDeleteBuffers(1, &buffer_);
  if (core_) glDeleteVertexArrays(1, &array_);
}

// Copies the vertices into the buffer on every call, so the caller's memory is free again on
// return. A count of zero is left out early, as count - 1 below would wrap round.
void GlVertexStream::Draw(GLenum mode, const void* vertices, uint32_t stride, uint64_t count) {
  // More vertices than this is no drawing the game does; it would be a
  // runaway count.
  constexpr uint64_t kMostVertices = uint64_t{1} << 22;
  if (count == 0 || count > kMostVertices) return;
  if (core_) glBindVertexArray(array_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // The last vertex counts with its own size and not a whole stride, so nothing is read beyond it.
  // With a stride of 32, three vertices of 28 bytes take 2 * 32 + 28 = 92 bytes.
  const uint64_t bytes = (count - 1) * stride + sizeof(RenderVertex);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STREAM_DRAW);
  const GLsizei step = static_cast<GLsizei>(stride);
  // With a buffer bound, the last argument is a byte offset into it. The offsets must match
  // RenderVertex: four floats of position, four colour bytes at 16, two floats of texture
  // coordinates at 20. The vertex shader reads only x and y of the position.
  glVertexAttribPointer(kPosition, 4, GL_FLOAT, GL_FALSE, step, reinterpret_cast<const void*>(0));
  // Normalised, so a colour byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, step,
                          reinterpret_cast<const void*>(16));
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, step, reinterpret_cast<const void*>(20));
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kColour);
  glEnableVertexAttribArray(kUv);
  glDrawArrays(mode, 0, static_cast<GLsizei>(count));
}

}  // namespace platform
