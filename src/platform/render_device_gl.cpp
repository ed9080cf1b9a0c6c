// The OpenGL device: draws into a frame-buffer object the size of the back
// buffer (so read-back works for hidden windows too) and shows it in the window
// on Present. Screen positions keep the pixel-centre convention of the
// software device through a projection shifted by half a pixel.
// The OpenGL declarations first: libepoxy's header must come before any other.
#include "platform/render_device_gl_api.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/png_file.h"
#include "platform/render_device.h"
#include "platform/render_device_internal.h"
#include "platform/sdl_window.h"

namespace platform {

namespace {

// What a texture keeps on the GL side: its name and the revision uploaded.
struct GlTexture final : RenderTexture::BackendData {
  // Holding the link, and not only comparing it, keeps its address in use for as long as this
  // texture data exists, so a later device's link can never be mistaken for it in Upload.
  GlTexture(std::shared_ptr<GlContextLink> link) : link(std::move(link)) {}
  ~GlTexture() override {
    // Without a current context there is nothing to call; the context frees
    // the texture when it goes.
    if (name != 0 && link->alive && SDL_GL_GetCurrentContext() != nullptr) glDeleteTextures(1, &name);
  }
  std::shared_ptr<GlContextLink> link;
  GLuint name = 0;
  // The starting value stands for nothing uploaded yet: Upload compares it with the texture's
  // revision and sends the texels when the two differ.
  uint64_t revision = UINT64_MAX;
  // Zero is neither GL_REPEAT nor GL_CLAMP_TO_EDGE, so it marks the sampling parameters as not yet
  // set and makes Upload set them, filters included.
  GLint wrapS = 0;
  GLint wrapT = 0;
};

// Used for both the source and the destination factor in DrawRaw. A value outside the listed cases
// falls through to GL_ONE, so glBlendFunc still receives a valid factor.
GLenum ToGl(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::kZero: return GL_ZERO;
    case BlendFactor::kOne: return GL_ONE;
    case BlendFactor::kSrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::kInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

// Every mode other than kWrap clamps to the edge texel.
GLint ToGl(TextureAddress address) {
  return address == TextureAddress::kWrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

// Draws are collected in framebuffer_, whose colour goes to colourTexture_, and Present draws that
// texture over the window. Between calls framebuffer_ stays bound and the scissor stays on the
// viewport; a method that disturbs either, as Present and CopyClipped do, puts it back before it
// returns. The public methods that call OpenGL make the device's own context current first, since
// another one may have been made current in between.
class OpenGLDevice final : public DeviceBase {
 public:
  explicit OpenGLDevice(std::shared_ptr<RenderFaults> faults) : DeviceBase(std::move(faults)) {}

  // Also cleans up after a Start that stopped halfway, which is why each member is tested or may
  // still be zero; glDelete calls ignore the name 0. The screenshot needs no context, as it is
  // written from a copy in main memory.
  ~OpenGLDevice() override {
    WriteScreenshot();
    // The window may be gone before the device, and its context with it:
    // OpenGL is called only while the context is current (libepoxy cannot
    // resolve an entry point without one), and deleting the context frees
    // what it holds anyway.
    const bool current = context_ != nullptr && MakeCurrent();
    if (link_) {
      if (link_->alive && current) {
        glDeleteTextures(1, &white_);
        glDeleteTextures(1, &scratch_);
        glDeleteTextures(1, &colourTexture_);
        glDeleteFramebuffers(1, &framebuffer_);
      }
      // Textures can outlive the device. Their destructors read this flag through the shared link
      // and then leave their names alone, which matters when another context is current and uses
      // the same numbers.
      link_->alive = false;
    }
    // The program and the vertex stream call OpenGL in their destructors, so they have to go
    // before the context. The context in turn goes before the window it was made for, and the
    // video subsystem last.
    program_.reset();
    buffers_.reset();
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (ownWindow_ != nullptr) SDL_DestroyWindow(ownWindow_);
    if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The order is fixed by what each step needs: a window for the context, a current context for
  // the version check and all GL calls, core_ for the shader dialect and the vertex array, and
  // maxTexture_ for the back buffer. A failed step simply returns and leaves the cleanup to the
  // destructor.
  DeviceResult Start(const DeviceCreateParams& params) {
    if (!OpenWindow(params)) return DeviceResult::kNotAvailable;
    // Sets core_ as well: it turns false when the core context is refused, or skipped through
    // failCoreContext, and the older kind is tried instead.
    context_ = CreateContext(window_, !faults_->failCoreContext, core_);
    if (context_ == nullptr) return DeviceResult::kNotAvailable;
    if (!ContextServes(core_)) return DeviceResult::kNotAvailable;
    link_ = std::make_shared<GlContextLink>();
    program_ = std::make_unique<GlProgram>(core_);
    if (!program_->Ok()) return DeviceResult::kNotAvailable;
    buffers_ = std::make_unique<GlVertexStream>(core_);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);
    // Asks for buffer swaps in step with the display's refresh. The result is not needed, because
    // the device works the same without it.
    SDL_GL_SetSwapInterval(1);
    MakeWhiteTexture();
    glGenTextures(1, &scratch_);
    if (!MakeBackBuffer(params.present)) return DeviceResult::kNotAvailable;
    return DeviceResult::kOk;
  }

  RenderBackend Backend() const override { return RenderBackend::kOpenGL; }

  DeviceResult Present() override {
    const DeviceResult allowed = loss_.BeforePresent();
    if (!Succeeded(allowed)) return allowed;
    MakeCurrent();
    // Has to come before the window's frame buffer is bound, because glReadPixels reads from
    // whatever frame buffer is bound at the time.
    KeepFrameForScreenshot();
    int drawableWidth = 0, drawableHeight = 0;
    // The drawable size is in real pixels and can differ from the back buffer's size; the viewport
    // set from it is what stretches the picture over the window.
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    // The scissor holds the game's viewport in back-buffer pixels and would cut the picture shown
    // in the window.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // The frame-buffer texture's first row is the bottom of the picture.
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // The corners lie half a pixel outside the first and last pixel centres, so that the shader's
    // shift lands them exactly on the edges. With a width of 640, x = -0.5 becomes 0 / 640 and x =
    // 639.5 becomes 640 / 640, the full width of the viewport. The v coordinate runs from 1 at the
    // top to 0 at the bottom to turn the picture upright.
    const RenderVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
                                  {w - 0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                                  {-0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                  {w - 0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f}};
    DrawRaw(CopyStates(), colourTexture_, PrimitiveType::kTriangleStrip, 2, quad, sizeof(RenderVertex));
    SDL_GL_SwapWindow(window_);
    // Later draws must land in the back buffer again. Its contents are not cleared here, so they
    // carry over into the next frame.
    BindTarget();
    return DeviceResult::kOk;
  }

  bool RemakeBackBuffer(const PresentParameters& parameters) override {
    MakeCurrent();
    return MakeBackBuffer(parameters);
  }

  // The colour is packed as 0xAARRGGBB. For example 0xFF336699 gives red 51 / 255 = 0.2, green
  // 0.4, blue 0.6 and alpha 1.
  void FillViewport(uint32_t colour) override {
    MakeCurrent();
    const auto channel = [colour](int shift) {
      return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f;
    };
    glClearColor(channel(16), channel(8), channel(0), channel(24));
    glClear(GL_COLOR_BUFFER_BIT);  // the scissor keeps it to the viewport
  }

  int32_t MaxTextureWidth() const override { return MaxTextureWidthFor(maxTexture_, *faults_); }

  DeviceResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                               uint32_t stride) override {
    // Starts as true so that nothing is drawn unless CheckDraw clears it. When it stays set, the
    // result of the check is handed on unchanged.
    bool skip = true;
    const DeviceResult check = CheckDraw(type, primitiveCount, vertices, stride, skip);
    if (skip) return check;
    MakeCurrent();
    // Without a texture, or while the texture is locked, a single white texel stands in:
    // multiplying by it leaves the vertex colour as it is, so the shader needs no untextured
    // variant.
    GLuint name = white_;
    float textureWidth = 1.0f, textureHeight = 1.0f;
    if (texture_ != nullptr && !texture_->IsLocked()) {
      name = Upload(*texture_);
      textureWidth = static_cast<float>(texture_->Width());
      textureHeight = static_cast<float>(texture_->Height());
    }
    DrawRaw(states_, name, type, primitiveCount, vertices, stride, textureWidth, textureHeight);
    return DeviceResult::kOk;
  }

  // The cut is copied into a packed array, loaded into the scratch texture and drawn as a quad of
  // the same size, one texel to a pixel. The cut must lie inside the source and must not be
  // inverted, since its width and height are turned into unsigned sizes unchecked. Parts of the
  // quad beyond the back buffer are dropped by OpenGL's own clipping.
  void CopyClipped(const RenderTexture& source, const SourceRect& cut, int32_t destX,
                   int32_t destY) override {
    MakeCurrent();
    const int32_t w = cut.right - cut.left, h = cut.bottom - cut.top;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        // The alpha is forced to full, so the copy leaves opaque pixels whatever the source holds.
        pixels[static_cast<size_t>(y) * w + x] = source.ArgbAt(cut.left + x, cut.top + y) | 0xFF000000u;
      }
    }
    glBindTexture(GL_TEXTURE_2D, scratch_);
    SetNearest(GL_CLAMP_TO_EDGE);
    // UploadTexels can leave a row length behind from another texture. Zero means rows exactly w
    // texels long, as they are in this array; a leftover longer row would make OpenGL read past
    // its end.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // GL_BGRA with the 8_8_8_8_REV type describes a 32-bit value 0xAARRGGBB, the layout ArgbAt is
    // used with here, so no channel has to be swapped by hand.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   pixels.data());
    const float left = static_cast<float>(destX) - 0.5f;
    const float top = static_cast<float>(destY) - 0.5f;
    const float right = left + static_cast<float>(w), bottom = top + static_cast<float>(h);
    const RenderVertex quad[4] = {{left, top, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                  {right, top, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                  {left, bottom, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
                                  {right, bottom, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f}};
    glDisable(GL_SCISSOR_TEST);  // a copy ignores the viewport, as the software device does
    DrawRaw(CopyStates(), scratch_, PrimitiveType::kTriangleStrip, 2, quad, sizeof(RenderVertex));
    ApplyScissor();
  }

  // Hands out rows from the top with the alpha set to full. OpenGL delivers the bottom row first,
  // so the rows are reversed: with a height of 480, output row 0 is taken from row 479. The caller
  // must have framebuffer_ bound, which is the normal state between calls.
  bool ReadBackBuffer(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
    MakeCurrent();
    std::vector<uint32_t> upsideDown(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, upsideDown.data());
    pixels.resize(upsideDown.size());
    for (int32_t y = 0; y < height_; ++y) {
      const uint32_t* from = upsideDown.data() + static_cast<size_t>(height_ - 1 - y) * width_;
      std::transform(from, from + width_, pixels.data() + static_cast<size_t>(y) * width_,
                     [](uint32_t p) { return p | 0xFF000000u; });
    }
    width = width_;
    height = height_;
    return glGetError() == GL_NO_ERROR;
  }

 private:
  // DVX_SCREENSHOT names a PNG file that receives the last frame presented,
  // as the software device's presenter does. The frame is kept at each
  // Present, since the frame-buffer texture may be cleared or gone by the
  // time the device closes.
  static const char* ScreenshotPath() {
    const char* screenshot = std::getenv("DVX_SCREENSHOT");
    return screenshot != nullptr && *screenshot != '\0' ? screenshot : nullptr;
  }
  // The read-back waits for the graphics card, so it is done only when a screenshot is asked for.
  // A failed read empties the frame, and WriteScreenshot then writes no file in place of a damaged
  // one.
  void KeepFrameForScreenshot() {
    if (ScreenshotPath() == nullptr || window_ == nullptr) return;
    if (!ReadBackBuffer(lastFrame_, lastFrameWidth_, lastFrameHeight_)) lastFrame_.clear();
  }
  void WriteScreenshot() const {
    if (ScreenshotPath() != nullptr && !lastFrame_.empty()) {
      WritePng(ScreenshotPath(), lastFrame_, lastFrameWidth_, lastFrameHeight_);
    }
  }

  // Built from fresh states and not from states_, so that the blending and alpha test the game has
  // set do not reach copies. Selecting the texture for colour and alpha makes the white vertex
  // colour irrelevant.
  static RenderStates CopyStates() {
    RenderStates copy;
    copy.colourOp = TextureOp::kSelectTexture;
    copy.alphaOp = TextureOp::kSelectTexture;
    copy.addressU = TextureAddress::kClamp;
    copy.addressV = TextureAddress::kClamp;
    return copy;
  }

  // A window passed in stays the caller's property; only one created here goes into ownWindow_,
  // and the destructor destroys only that one. In the same way startedVideo_ is set only if the
  // video subsystem was not running before.
  bool OpenWindow(const DeviceCreateParams& params) {
    if (params.window != nullptr) {
      if (!MakeOpenGLCapable(params.window)) return false;
      window_ = GetSdlWindow(params.window);
      shownIn_ = params.window;
      return window_ != nullptr;
    }
    // Without a window of its own the device draws into a hidden one.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
      startedVideo_ = true;
    }
    const int w = params.present.backBufferWidth > 0 ? params.present.backBufferWidth : 640;
    const int h = params.present.backBufferHeight > 0 ? params.present.backBufferHeight : 480;
    ownWindow_ = SDL_CreateWindow("render device", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    window_ = ownWindow_;
    return window_ != nullptr;
  }

  // False when the context cannot be made current.
  bool MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
    return context_ != nullptr && SDL_GL_GetCurrentContext() == context_;
  }

  void MakeWhiteTexture() {
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    // Repeating a single texel gives white for any texture coordinates a vertex may carry.
    SetNearest(GL_REPEAT);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
  }

  // Point filtering without mipmaps (a texture with a mipmapped filter and
  // one level draws black).
  void SetNearest(GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }

  void OnViewportChanged() override {
    MakeCurrent();
    ApplyScissor();
  }

  // Used both at the start and when the back buffer is remade. The names are generated once; later
  // calls give the same texture new storage of the new size. width_ and height_ are read only
  // after TakeBackBuffer has accepted the parameters.
  bool MakeBackBuffer(const PresentParameters& parameters) {
    int32_t drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    if (!TakeBackBuffer(parameters, drawableWidth, drawableHeight, maxTexture_)) return false;
    // The back buffer is stretched over the window: the mouse is told in its pixels.
    if (shownIn_ != nullptr) SetWindowFrameSize(shownIn_, width_, height_);
    if (framebuffer_ == 0) {
      glGenFramebuffers(1, &framebuffer_);
      glGenTextures(1, &colourTexture_);
    }
    glBindTexture(GL_TEXTURE_2D, colourTexture_);
    SetNearest(GL_CLAMP_TO_EDGE);
    // The null pointer allocates storage with undefined contents, so the clear below is needed to
    // start from black. The scissor is off for that clear, or only the viewport would be covered.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    BindTarget();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ApplyScissor();
    return true;
  }

  void BindTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The GL viewport covers the whole target, because vertices arrive in back-buffer pixels. The
    // game's viewport therefore only clips, through the scissor, and neither moves nor scales
    // anything.
    glViewport(0, 0, width_, height_);
    ApplyScissor();
  }

  // Drawing and clearing stay inside the viewport; rows count from the bottom.
  void ApplyScissor() {
    glEnable(GL_SCISSOR_TEST);
    // With a height of 480, a viewport at y = 10 that is 100 high starts at 480 - 10 - 100 = 370
    // from the bottom.
    glScissor(viewport_.x, height_ - viewport_.y - viewport_.height, viewport_.width,
                viewport_.height);
  }

  // Returns the GL name for the texture, bound and up to date. Data made under another device's
  // link is replaced, since its name means nothing in this context. Texels are sent again only
  // when the revision has moved on, so drawing an unchanged texture costs no transfer.
  GLuint Upload(const RenderTexture& texture) {
    auto* data = static_cast<GlTexture*>(texture.Backend());
    if (data == nullptr || data->link != link_) {
      auto made = std::make_unique<GlTexture>(link_);
      glGenTextures(1, &made->name);
      data = made.get();
      texture.SetBackend(std::move(made));
    }
    glBindTexture(GL_TEXTURE_2D, data->name);
    if (data->revision != texture.Revision()) {
      UploadTexels(texture);
      data->revision = texture.Revision();
      data->wrapS = data->wrapT = 0;
    }
    const GLint wrapS = ToGl(states_.addressU), wrapT = ToGl(states_.addressV);
    if (data->wrapS != wrapS || data->wrapT != wrapT) {
      // Sets the filters and both directions to the S mode; the next line then corrects T, which
      // may differ.
      SetNearest(wrapS);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
      data->wrapS = wrapS;
      data->wrapT = wrapT;
    }
    return data->name;
  }

  void UploadTexels(const RenderTexture& texture) {
    const int32_t w = texture.Width(), h = texture.Height();
    const int32_t bytes = BytesPerTexel(texture.Format());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length is counted in texels, not bytes: a 16-bit texture with a pitch of 256 bytes
    // gives 128, even if only 100 texels of each row are used.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.Pitch() / bytes);
    switch (texture.Format()) {
      case TextureFormat::kA8R8G8B8:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                       texture.Bits());
        return;
      case TextureFormat::kA4R4G4B4:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, w, h, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
                       texture.Bits());
        return;
      case TextureFormat::kR5G6B5:
        // The internal format has no alpha, and OpenGL then samples alpha as 1.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                       texture.Bits());
        return;
      default:
        break;
    }
    // Formats without an alpha channel of their own read as opaque.
    std::vector<uint32_t> argb(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) argb[static_cast<size_t>(y) * w + x] = texture.ArgbAt(x, y);
    }
    // The converted array has no padding, unlike the texture's own rows, so the row length set
    // above must be taken back.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   argb.data());
  }

  // The common end of every draw. It sets blending, texture and uniforms anew each time, so no
  // draw depends on what the one before it left. The texture size matters to the shader's linear
  // filter, which counts in texels.
  void DrawRaw(const RenderStates& states, GLuint texture, PrimitiveType type, uint32_t count,
               const void* vertices, uint32_t stride, float textureWidth = 1.0f, float textureHeight = 1.0f) {
    if (states.alphaBlend) {
      glEnable(GL_BLEND);
      glBlendFunc(ToGl(states.srcBlend), ToGl(states.destBlend));
    } else {
      glDisable(GL_BLEND);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    program_->Use(states, static_cast<float>(width_), static_cast<float>(height_), textureWidth, textureHeight);
    const uint64_t vertexCount = VerticesFor(type, count);
    // Whatever is neither a list nor a strip is drawn as a fan.
    const GLenum mode = type == PrimitiveType::kTriangleList
                            ? GL_TRIANGLES
                            : (type == PrimitiveType::kTriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN);
    buffers_->Draw(mode, vertices, stride, vertexCount);
  }

  // Shared with every GlTexture made by this device; it tells them whose they are and whether the
  // context still lives.
  std::shared_ptr<GlContextLink> link_;
  std::unique_ptr<GlProgram> program_;
  std::unique_ptr<GlVertexStream> buffers_;
  // The window drawn into: either the caller's or the same pointer as ownWindow_.
  SDL_Window* window_ = nullptr;
  SDL_Window* ownWindow_ = nullptr;
  // The game window shown into, told the size of the picture stretched over it.
  WindowHandle shownIn_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool startedVideo_ = false;
  bool core_ = true;
  GLint maxTexture_ = 0;
  GLuint white_ = 0;
  GLuint scratch_ = 0;
  // Zero until the first back buffer is made; in OpenGL, zero also names the window's own frame
  // buffer.
  GLuint framebuffer_ = 0;
  std::vector<uint32_t> lastFrame_;
  int32_t lastFrameWidth_ = 0;
  int32_t lastFrameHeight_ = 0;
  GLuint colourTexture_ = 0;
};

}  // namespace

// Sets the result on every path and returns a device only on success. A device whose Start failed
// is destroyed here, and its destructor releases whatever had been set up.
std::unique_ptr<RenderDevice> CreateOpenGLDevice(const DeviceCreateParams& params,
                                                 DeviceResult& result) {
  auto faults = params.faults ? params.faults : std::make_shared<RenderFaults>();
  if (faults->failDeviceCreation) {
    result = DeviceResult::kNotAvailable;
    return nullptr;
  }
  auto device = std::make_unique<OpenGLDevice>(faults);
  result = device->Start(params);
  if (!Succeeded(result)) return nullptr;
  return device;
}

}  // namespace platform
