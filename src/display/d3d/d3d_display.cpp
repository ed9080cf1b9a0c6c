/*
 * Creates a render device, keeps it going across losses and resizes, and turns quads, glyphs and
 * bars into device draws. The constructor runs Init, which chooses the presentation parameters,
 * creates the device, then sets blending, pixel format and viewport; a frame runs from BeginFrame
 * to Present. SetTexture records the binding in boundTexture_, which must agree with the device
 * because a repeated bind is skipped and the scaling test reads texel sizes from it. Screen
 * positions are made relative to viewport_, which is read again after a successful reset. Without
 * a device the drawing calls do nothing.
 */
#include "display/d3d/d3d_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/log.h"
#include "app/message_box.h"
#include "display/d3d/d3d_view.h"
#include "display/d3d/d3d_visual_support.h"
#include "display/d3d/d3d_visual_builders.h"
#include "display/text/font_manager.h"
#include "display/text/text_run.h"
#include "display/visuals/bar_visual.h"
#include "display/visuals/shape.h"

namespace {

bool IsThirtyTwoBit(platform::TextureFormat format) {
  return format == platform::TextureFormat::kA8R8G8B8 || format == platform::TextureFormat::kX8R8G8B8;
}

// A float truncated toward zero, saturated into int32 (NaN gives 0).
int32_t Truncated(float value) {
  if (!(value == value)) return 0;
  // Converting a float outside the int32 range is undefined in C++, so both ends are caught before
  // the cast.
  if (value <= -2147483648.0f) return INT32_MIN;
  // The literal rounds to 2147483648.0f as a float; the largest float that gets past this test is
  // 2147483520, which fits.
  if (value >= 2147483647.0f) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// A glyph sheet's texels on the device.
class TD3DGlyphTexture : public TGlyphSheetTexture {
 public:
  explicit TD3DGlyphTexture(std::unique_ptr<platform::RenderTexture> texture) : texture_(std::move(texture)) {}
  const platform::RenderTexture& Get() const { return *texture_; }

 private:
  std::unique_ptr<platform::RenderTexture> texture_;
};

// Copies 16-bit texels row by row into a locked texture of the same size.
bool UploadTexels(platform::RenderTexture& texture, const std::vector<uint16_t>& texels) {
  const auto width = static_cast<std::size_t>(texture.Width());
  const auto height = static_cast<std::size_t>(texture.Height());
  // A sheet with fewer texels than the texture holds is refused before locking, as the copy below
  // would read past its end.
  if (texels.size() < width * height) return false;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  if (!platform::Succeeded(texture.Lock(bits, pitch)) || bits == nullptr) return false;
  const std::size_t rowBytes = width * sizeof(uint16_t);
  // The pitch is in bytes and may exceed the row: 100 texels take 200 bytes, yet with a pitch of
  // 256 row 2 starts at byte 512 of the texture and at texel 200 of the source.
  const bool fits = pitch >= 0 && static_cast<std::size_t>(pitch) >= rowBytes;
  if (fits) {
    for (std::size_t row = 0; row < height; ++row) {
      std::memcpy(bits + row * static_cast<std::size_t>(pitch), texels.data() + row * width, rowBytes);
    }
  }
  // Unlock comes first in the condition so that a locked texture is released even when the pitch
  // was too small and nothing was copied.
  return platform::Succeeded(texture.Unlock()) && fits;
}

}  // namespace

// A failed Init does not throw; the object exists without a device, and the caller has to ask
// whether it is initialised.
TDirect3D8Display::TDirect3D8Display(bool fullScreen, int32_t width, int32_t height, TD3DDisplayOptions options)
    : options_(std::move(options)), pixelFormat_(std::make_unique<TPixelFormat>()) {
  Init(fullScreen, width, height);
}

// Shutdown drops the device here, before the members are destroyed, so an adopted view outlives
// the device.
TDirect3D8Display::~TDirect3D8Display() { Shutdown(); }

// Takes ownership and makes this the view in use. A view set later through SetView replaces it in
// use but does not free it.
void TDirect3D8Display::AdoptView(std::unique_ptr<TD3DView> view) {
  ownedView_ = std::move(view);
  view_ = ownedView_.get();
}

// The visuals are registered against the view, so one must be set or adopted beforehand; without
// it nothing is registered.
void TDirect3D8Display::RegisterVisualTypes(TVisualLibrary& library) {
  if (view_ != nullptr) RegisterDirect3DVisuals(library, *view_);
}

bool TDirect3D8Display::CheckCapability() {
  WriteLog("Checking Capability\n");
  return true;
}

// For failures during start: reports, marks the display uninitialised and returns false so that
// Init can return the result directly. The program goes on, unlike after Fatal.
bool TDirect3D8Display::Fail(const std::string& message, const std::string& logLine) {
  ShowMessageText(message);
  SetInitialised(false);
  WriteLog(logLine);
  return false;
}

// With a handler installed this returns, so callers must leave their own state usable and stop by
// themselves afterwards.
void TDirect3D8Display::Fatal(const std::string& message) {
  if (options_.fatal) {
    options_.fatal(message);
    return;
  }
  ShowMessageText(message);
  std::exit(1);
}

// Works on a copy, leaving presentParameters_ with its zero size. With no window, a requested 800
// x 600 gives a back buffer of 800 x 600 and a requested 0 x 0 gives 1 x 1. Once Resize has stored
// a size, that size is used instead.
platform::PresentParameters TDirect3D8Display::DeviceParameters() const {
  platform::PresentParameters parameters = presentParameters_;
  if (options_.window == nullptr && parameters.backBufferWidth == 0 && parameters.backBufferHeight == 0) {
    parameters.backBufferWidth = std::max<int32_t>(requestedWidth_, 1);
    parameters.backBufferHeight = std::max<int32_t>(requestedHeight_, 1);
  }
  return parameters;
}

bool TDirect3D8Display::Init(bool fullScreen, int32_t width, int32_t height) {
  WriteLog("Initialising Direct8 3D\n");
  requestedWidth_ = width;
  requestedHeight_ = height;
  platform::DisplayMode mode;
  if (!platform::Succeeded(platform::GetAdapterDisplayMode(mode, options_.faults.get()))) {
    return Fail("Failed to get adapter display mode.", "Failed to get adapter display mode\n");
  }
  // Starts from fresh parameters so that a second Init inherits no size from an earlier mode or
  // Resize.
  presentParameters_ = platform::PresentParameters{};
  presentParameters_.windowed = !fullScreen;
  presentParameters_.swapEffect = 4;
  presentParameters_.backBufferFormat = mode.format;
  // In windowed mode the size stays 0, which leaves it to the window, or to DeviceParameters when
  // there is none.
  if (fullScreen) {
    presentParameters_.backBufferWidth = width;
    presentParameters_.backBufferHeight = height;
  }
  platform::DeviceCreateParams params;
  params.window = options_.window;
  params.present = DeviceParameters();
  params.faults = options_.faults;
  platform::DeviceResult result = platform::DeviceResult::kOk;
  device_ = options_.createDevice ? options_.createDevice(params, result) : platform::CreateRenderDevice(params, result);
  // A factory may hand back a device along with a failing result. It is dropped, so that a
  // non-null device_ means creation succeeded.
  if (device_ == nullptr || !platform::Succeeded(result)) {
    device_.reset();
    return Fail("Failed to create Direct3D Device.", fullScreen ? "Failed to create full screen Direct3D Device.\n"
                                                                : "Failed to create Windowed Direct3D Device.\n");
  }
  fullScreen_ = fullScreen;
  // These steps need the device: ApplyRenderStates uses it unchecked, MakePixelFormat reads its
  // display mode and OnWindowMoved its viewport.
  ApplyRenderStates();
  Clear();
  MakePixelFormat();
  OnWindowMoved();
  WriteLog("Initialised Direct8 3D Successfully\n");
  return IsInitialised();
}

// Can be called again after an explicit shutdown, as the destructor does. The bound texture
// belongs to its surface, so the pointer is just forgotten.
void TDirect3D8Display::Shutdown() {
  pixelFormat_.reset();
  boundTexture_ = nullptr;
  device_.reset();
}

// Changes the blending fields and keeps the device's other states. A source pixel counts by its
// alpha and the pixel below by the rest: white at alpha 0.25 over black gives 0.25. Modulating
// alpha multiplies the texture's by the vertex's, so a vertex colour can fade a picture.
void TDirect3D8Display::ApplyRenderStates() {
  platform::RenderStates states = device_->GetRenderStates();
  states.alphaBlend = true;
  states.srcBlend = platform::BlendFactor::kSrcAlpha;
  states.destBlend = platform::BlendFactor::kInvSrcAlpha;
  states.alphaOp = platform::TextureOp::kModulate;
  device_->SetRenderStates(states);
}

// The masks describe the textures made for this display, not the screen itself:
// TD3D8Texture::Create chooses A8R8G8B8 when the format says 32 bits and A4R4G4B4 otherwise. That
// is why an X8R8G8B8 screen still gets an alpha mask. Change the two together, or texels are
// packed in the wrong layout.
void TDirect3D8Display::MakePixelFormat() {
  auto format = std::make_unique<TPixelFormat>();
  platform::DisplayMode mode;
  if (device_ != nullptr) device_->GetDisplayMode(mode);
  if (IsThirtyTwoBit(mode.format)) {
    format->SetMask(TPixelFormat::kAlpha, 0xFF000000u);
    format->SetMask(TPixelFormat::kRed, 0x00FF0000u);
    format->SetMask(TPixelFormat::kGreen, 0x0000FF00u);
    format->SetMask(TPixelFormat::kBlue, 0x000000FFu);
    format->SetBitsPerPixel(32);
  } else {
    format->SetMask(TPixelFormat::kAlpha, 0xF000u);
    format->SetMask(TPixelFormat::kRed, 0x0F00u);
    format->SetMask(TPixelFormat::kGreen, 0x00F0u);
    format->SetMask(TPixelFormat::kBlue, 0x000Fu);
    format->SetBitsPerPixel(16);
  }
  pixelFormat_ = std::move(format);
}

// Answers 16 when there is no device or its mode cannot be read.
int32_t TDirect3D8Display::GetColourDepth() const {
  platform::DisplayMode mode;
  if (device_ == nullptr || !platform::Succeeded(device_->GetDisplayMode(mode))) return 16;
  return IsThirtyTwoBit(mode.format) ? 32 : 16;
}

void TDirect3D8Display::BeginFrame() {
  if (device_ == nullptr) return;
  // A view can turn clearing off, in which case the frame is drawn over what the back buffer
  // already holds; without a view each frame is cleared.
  if (view_ == nullptr || view_->GetClearEachFrame()) Clear();
  device_->BeginScene();
}

// Ends the scene opened by BeginFrame and shows it. A lost device is recovered inside this call,
// which can therefore block for seconds; other failures are fatal.
void TDirect3D8Display::Present() {
  if (device_ == nullptr) return;
  device_->EndScene();
  const platform::DeviceResult result = device_->Present();
  if (result == platform::DeviceResult::kDeviceLost) {
    HandleDeviceLost();
  } else if (!platform::Succeeded(result)) {
    Fatal("Failed to update render target.");
  }
}

// Waits for a lost device to become resettable, then resets it. Returns at once if the device is
// already usable, so calling it without need is harmless.
void TDirect3D8Display::HandleDeviceLost() {
  if (device_ == nullptr) return;
  platform::DeviceResult result = device_->TestCooperativeLevel();
  if (platform::Succeeded(result)) return;
  if (result == platform::DeviceResult::kDeviceLost) {
    // At most 20 tests with a 500 ms pause after each, so about 10 seconds before giving up. The
    // pause also follows the test that ends the loop.
    for (int32_t test = 0; test < kLostDeviceTests; ++test) {
      result = device_->TestCooperativeLevel();
      device_->Sleep(kLostDeviceWaitMs);
      if (result != platform::DeviceResult::kDeviceLost) break;
    }
  }
  if (result != platform::DeviceResult::kDeviceNotReset) {
    Fatal("Failed to update render target.");
    // Needed because Fatal returns when a handler is installed; the reset must not be tried then.
    return;
  }
  ResetDevice();
  if (!platform::Succeeded(device_->TestCooperativeLevel()) && view_ != nullptr) view_->RebuildDisplay();
  // Makes visuals recompute screen placements cached before the loss.
  SetViewChanged(true);
}

// The reset is taken to lose states and binding, so both are set up anew. Returns false, with the
// states, binding and viewport here untouched, when there is no device or the reset fails.
bool TDirect3D8Display::ResetDevice() {
  if (device_ == nullptr || !platform::Succeeded(device_->Reset(DeviceParameters()))) return false;
  ApplyRenderStates();
  // Forgetting the binding makes the next SetTexture reach the device; otherwise it could skip the
  // call as a repeat.
  boundTexture_ = nullptr;
  // The back buffer may have a new size, and GetWidth, GetHeight and the off-screen test answer
  // from the stored viewport.
  OnWindowMoved();
  Clear();
  return true;
}

bool TDirect3D8Display::Resize(int32_t width, int32_t height) {
  // A zero width or height counts as success and keeps the present size, since no back buffer can
  // be made from it.
  if (width == 0 || height == 0) return true;
  presentParameters_.backBufferWidth = width;
  presentParameters_.backBufferHeight = height;
  return ResetDevice();
}

// Reads the viewport into viewport_. If that fails and a handler lets the program go on, the
// previous one stays in force.
void TDirect3D8Display::OnWindowMoved() {
  if (device_ == nullptr) return;
  platform::Viewport viewport;
  if (!platform::Succeeded(device_->GetViewport(viewport))) {
    Fatal("Failed to obtain viewport.");
    return;
  }
  viewport_ = viewport;
}

void TDirect3D8Display::Clear() {
  if (device_ == nullptr) return;
  // Clears to opaque black.
  if (!platform::Succeeded(device_->Clear(0xFF000000u))) Fatal("Failed to clear DirectX render target.");
}

std::unique_ptr<TSurface> TDirect3D8Display::CreateSurface(const TSurfaceKey& key) {
  return std::make_unique<TD3D8Texture>(*this, key);
}

// Needs the view's fonts and draws nothing without them.
void TDirect3D8Display::DrawFps(int32_t framesPerSecond) {
  const TFontManager* fonts = view_ != nullptr ? view_->GetFontManager() : nullptr;
  if (device_ == nullptr || fonts == nullptr) return;
  char text[32];
  // The longest result, "-2147483648 fps", takes 15 characters, well within the buffer.
  std::snprintf(text, sizeof text, "%d fps", framesPerSecond);
  const std::unique_ptr<TTextRun> run = TTextRun::Layout(*fonts, "^1", text);
  if (run != nullptr) run->DrawOnBaseline(0.0f, 0.0f);
}

int32_t TDirect3D8Display::GetMaxTextureWidth() const {
  return device_ != nullptr ? device_->MaxTextureWidth() : 0;
}

// Returns null on failure, after logging when creation or filling failed; the caller owns the
// texture otherwise. The format is fixed at 16 bits whatever the display's depth, because the
// sheet's texels are 16-bit words.
std::unique_ptr<TGlyphSheetTexture> TDirect3D8Display::CreateGlyphTexture(const TGlyphSheet& sheet) {
  if (device_ == nullptr || sheet.GetWidth() <= 0 || sheet.GetHeight() <= 0) return nullptr;
  std::unique_ptr<platform::RenderTexture> texture;
  const platform::DeviceResult result =
      device_->CreateTexture(sheet.GetWidth(), sheet.GetHeight(), platform::TextureFormat::kA4R4G4B4,
                             platform::TexturePool::kManaged, texture);
  if (!platform::Succeeded(result) || texture == nullptr) {
    WriteLog("Failed to create the texture of font " + sheet.GetFace() + ": " + platform::DeviceResultName(result) +
             "\n");
    return nullptr;
  }
  if (!UploadTexels(*texture, sheet.GetTexels())) {
    WriteLog("Failed to fill the texture of font " + sheet.GetFace() + "\n");
    return nullptr;
  }
  return std::make_unique<TD3DGlyphTexture>(std::move(texture));
}

// Draws glyphs straight on the device, passing by SetTexture and the display's own
// DrawPrimitiveUP, so boundTexture_ keeps naming the texture of the visuals.
void TDirect3D8Display::DrawGlyphTriangles(const TGlyphSheetTexture& texture, const TVertex* vertices,
                                           uint32_t vertexCount) {
  // A sheet texture of another kind of device gives null here and is not drawn.
  const auto* glyphs = dynamic_cast<const TD3DGlyphTexture*>(&texture);
  if (device_ == nullptr || glyphs == nullptr || vertices == nullptr || vertexCount < 3) return;
  const platform::RenderStates saved = device_->GetRenderStates();
  platform::RenderStates states = saved;
  states.alphaBlend = true;
  states.srcBlend = platform::BlendFactor::kSrcAlpha;
  states.destBlend = platform::BlendFactor::kInvSrcAlpha;
  // Pixels whose alpha falls below 8 of 255 are dropped rather than blended.
  states.alphaTest = true;
  states.alphaRef = 8;
  states.alphaFunc = platform::CompareFunction::kGreaterEqual;
  states.colourOp = platform::TextureOp::kModulate;
  states.alphaOp = platform::TextureOp::kModulate;
  device_->SetRenderStates(states);
  device_->SetTexture(&glyphs->Get());
  // Vertices left over after the last full triangle are ignored: 7 vertices draw 2 triangles.
  device_->DrawPrimitiveUP(platform::PrimitiveType::kTriangleList, vertexCount / 3, vertices, sizeof(TVertex));
  // The textures of the visuals expect their own binding and state back.
  device_->SetTexture(boundTexture_);
  device_->SetRenderStates(saved);
}

// The edges themselves count as on screen. With a width of 800 and a margin of 20, x from -20 to
// 820 is kept and -21 is off.
bool TDirect3D8Display::IsOffScreen(const TVector3& point, float marginX, float marginY) const {
  const auto width = static_cast<float>(GetWidth());
  const auto height = static_cast<float>(GetHeight());
  return point.x < -marginX || point.y < -marginY || point.x > width + marginX || point.y > height + marginY;
}

// Shifts window coordinates in place; both pointers must be valid. With the viewport starting at x
// = 10, 110 becomes 100.
void TDirect3D8Display::ToViewport(float* x, float* y) const {
  *x -= static_cast<float>(viewport_.x);
  *y -= static_cast<float>(viewport_.y);
}

TVector3 TDirect3D8Display::GetViewportOrigin() const {
  return {static_cast<float>(viewport_.x), static_cast<float>(viewport_.y), 0.0f};
}

void TDirect3D8Display::DrawPrimitiveUP(TPrimitiveType type, uint32_t primitiveCount, const TVertex* vertices,
                                        uint32_t stride) {
  if (device_ == nullptr || vertices == nullptr) return;
  // Quads drawn at another size than their texels take the filtered path; everything else goes to
  // the device with its states as they are.
  if (DrawsScaled(type, primitiveCount, vertices, stride)) {
    DrawScaledQuad(vertices);
    return;
  }
  device_->DrawPrimitiveUP(static_cast<platform::PrimitiveType>(type), primitiveCount, vertices, stride);
}

// Applies to a two-triangle strip of TVertex with a texture bound, while smooth scaling is on. It
// compares the size on screen with the texels covered: on a texture 64 texels wide, u from 0 to
// 0.5 covers 32 texels, which is set against the width in pixels.
bool TDirect3D8Display::DrawsScaled(TPrimitiveType type, uint32_t primitiveCount, const TVertex* vertices,
                                    uint32_t stride) const {
  if (!smoothScaling_ || boundTexture_ == nullptr || type != TPrimitiveType::kTriangleStrip || primitiveCount != 2 ||
      stride != sizeof(TVertex)) {
    return false;
  }
  // Vertices 0, 1, 2: top-left, top-right, bottom-left.
  const float texelsAcross = (vertices[1].u - vertices[0].u) * static_cast<float>(boundTexture_->Width());
  const float texelsDown = (vertices[2].v - vertices[0].v) * static_cast<float>(boundTexture_->Height());
  return d3d_visuals::DrawnScaled(vertices[1].x - vertices[0].x, vertices[2].y - vertices[0].y, texelsAcross,
                                  texelsDown);
}

// Relies on DrawsScaled having accepted the quad: boundTexture_ is used unchecked and four
// vertices are read.
void TDirect3D8Display::DrawScaledQuad(const TVertex* vertices) {
  // The texels of the quad's picture: the filter reads no texel outside.
  const int32_t width = boundTexture_->Width();
  const int32_t height = boundTexture_->Height();
  const platform::RenderStates saved = device_->GetRenderStates();
  platform::RenderStates smooth = saved;
  smooth.filter = platform::TextureFilter::kLinear;
  // A mirrored quad has its larger u or v first, so min and max put the filter's edges in order.
  smooth.filterLeft = d3d_visuals::TexelEdge(std::min(vertices[0].u, vertices[1].u), width);
  smooth.filterRight = d3d_visuals::TexelEdge(std::max(vertices[0].u, vertices[1].u), width);
  smooth.filterTop = d3d_visuals::TexelEdge(std::min(vertices[0].v, vertices[2].v), height);
  smooth.filterBottom = d3d_visuals::TexelEdge(std::max(vertices[0].v, vertices[2].v), height);
  device_->SetRenderStates(smooth);
  device_->DrawPrimitiveUP(platform::PrimitiveType::kTriangleStrip, 2, vertices, sizeof(TVertex));
  device_->SetRenderStates(saved);
}

platform::TextureFormat TDirect3D8Display::GetBackBufferFormat() const {
  return device_ != nullptr ? device_->BackBufferFormat() : platform::TextureFormat::kUnknown;
}

bool TDirect3D8Display::IsHighTextureResolution() const {
  return view_ == nullptr || view_->GetTextureResolutionFlag();
}

// Passing null unbinds and reaches the device each time, while binding the same device texture
// again is skipped. A surface whose device texture has been released counts as no texture.
void TDirect3D8Display::SetTexture(TD3D8Texture* texture) {
  if (device_ == nullptr) return;
  if (texture == nullptr) {
    boundTexture_ = nullptr;
    device_->SetTexture(nullptr);
    return;
  }
  const platform::RenderTexture* deviceTexture = texture->GetDeviceTexture();
  if (deviceTexture == boundTexture_) return;
  boundTexture_ = deviceTexture;
  device_->SetTexture(deviceTexture);
}

// The texture is bound first because the quad draws with whatever is bound. A null quad still
// leaves the binding changed.
void TDirect3D8Display::DrawTexturedQuad(TShape* quad, TD3D8Texture* texture) {
  SetTexture(texture);
  if (quad != nullptr) quad->Draw();
}

// Copies texels to the back buffer at their own size, without blending or scaling. Corner 0 of the
// quad gives the place and the start of the source rectangle, corner 3 its end.
void TDirect3D8Display::CopyToBackBuffer(TShape* quad, TD3D8Texture* texture) {
  if (device_ == nullptr || quad == nullptr || texture == nullptr || texture->GetDeviceTexture() == nullptr) return;
  const platform::RenderTexture& source = *texture->GetDeviceTexture();
  // A non-zero image size means the texture was created at another size than its picture; the
  // quad's u and v then span the picture, not the whole texture.
  const int32_t width = texture->GetImageWidth() != 0 ? texture->GetImageWidth() : source.Width();
  const int32_t height = texture->GetImageHeight() != 0 ? texture->GetImageHeight() : source.Height();
  platform::SourceRect rect;
  rect.left = Truncated(quad->GetU(0) * static_cast<float>(width));
  rect.right = Truncated(quad->GetU(3) * static_cast<float>(width));
  rect.top = Truncated(quad->GetV(0) * static_cast<float>(height));
  rect.bottom = Truncated(quad->GetV(3) * static_cast<float>(height));
  int32_t x = Truncated(quad->GetX(0));
  int32_t y = Truncated(quad->GetY(0));
  if (x < 0) {
    rect.left = -x;
    x = 0;
  }
  if (y < 0) {
    rect.top = -y;
    y = 0;
  }
  const int64_t backWidth = device_->BackBufferWidth();
  const int64_t backHeight = device_->BackBufferHeight();
  // Cuts the source where it would pass the back buffer's edge: 128 columns placed at x = 700
  // would reach 828 on a buffer 800 wide, so right becomes 800 - 700 + 0 = 100. The sums are made
  // in 64 bits so that saturated coordinates cannot overflow.
  if (int64_t{x} - rect.left + rect.right > backWidth) rect.right = static_cast<int32_t>(backWidth - x + rect.left);
  if (int64_t{y} - rect.top + rect.bottom > backHeight) rect.bottom = static_cast<int32_t>(backHeight - y + rect.top);
  // Texture coordinates past the texels must not read beyond them.
  rect.right = std::min(rect.right, source.Width());
  rect.bottom = std::min(rect.bottom, source.Height());
  // Nothing is left to copy when the quad lies wholly outside or is empty.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  device_->CopyRects(source, rect, x, y);
}

// Draws a bar as a coloured quad starting at the position and running along its direction. With
// onTop the position is taken as screen coordinates, otherwise it is projected with the zoom; the
// scroll offset is subtracted in both cases.
void TDirect3D8Display::DrawVisual(TBarVisual* bar, const TVector3& position, bool onTop) {
  if (device_ == nullptr || bar == nullptr) return;
  TVector3 point = position;
  const float zoom = view_ != nullptr ? view_->GetZoom() : 1.0f;
  if (!onTop) {
    point = TVector3(static_cast<float>(position.ScreenX(zoom)), static_cast<float>(position.ScreenY(zoom)), 0.0f);
  }
  if (view_ != nullptr) view_->SubtractScrollOffset(point);
  const float length = bar->GetSize().x;
  // The bar can point any way from its start, so its full zoomed length is the margin on each
  // side.
  if (IsOffScreen(point, zoom * length, zoom * length)) return;
  // Cut to whole pixels before the viewport's origin is taken off, so the bar's start lies on a
  // pixel.
  const float sx = static_cast<float>(Truncated(point.x) - viewport_.x);
  const float sy = static_cast<float>(Truncated(point.y) - viewport_.y);
  TVector3 along = bar->GetDirection();
  along.Normalise();
  // The perpendicular, scaled to half the thickness. For direction (1, 0), size 20 x 4 and zoom 1
  // it is (0, -2), which puts vertex 0 at (sx, sy - 2) and vertex 3 at (sx + 20, sy + 2).
  TVector3 across(along.y, -along.x, 0.0f);
  across.Normalise();
  across.Scale(zoom * bar->GetSize().y * 0.5f);
  along.Scale(zoom * length);
  QuadDD8 quad(this);
  quad.SetVertex(0, sx + across.x, sy + across.y, 0xFFFFFFFFu, 0.0f, 0.0f);
  quad.SetVertex(1, sx + across.x + along.x, sy + across.y + along.y, 0xFFFFFFFFu, 1.0f, 0.0f);
  quad.SetVertex(2, sx - across.x, sy - across.y, 0xFFFFFFFFu, 0.0f, 1.0f);
  quad.SetVertex(3, sx - across.x + along.x, sy - across.y + along.y, 0xFFFFFFFFu, 1.0f, 1.0f);
  for (int32_t i = 0; i < 4; ++i) {
    // A corner without a colour of its own stays white.
    if (const TColour* colour = bar->GetVertexColour(i)) quad.SetColour(i, colour->ToARGB());
  }
  // Unbound so that the quad shows its vertex colours and not the last picture modulated by them.
  SetTexture(nullptr);
  quad.Draw();
}
