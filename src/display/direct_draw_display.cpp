/*
 * Draws the 2D display into a back buffer in memory and shows it through a presenter when there is
 * a window. In a frame, BeginFrame clears if the host asks for it, visuals have their quads
 * classified and copied by the canvas, lines and glyphs lock the back buffer and write pixels, and
 * Present draws the queued texts and shows the result. Lost or busy surfaces lead to a restore.
 * Other failures go to ReportError, which ends the program unless the options supply a function to
 * call instead.
 */
#include "display/direct_draw_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/log.h"
#include "app/message_box.h"
#include "app/text_utils.h"
#include "app/vector3.h"
#include "app/version_info.h"
#include "display/ddraw/clipped_line.h"
#include "display/ddraw/direct_draw_surface.h"
#include "display/ddraw/direct_draw_visual_builders.h"
#include "display/pixel_format.h"
#include "display/surface.h"
#include "display/text/display_font_factory.h"
#include "display/visuals/bar_visual.h"
#include "display/visuals/shape.h"
#include "platform/clock.h"

using platform::SurfaceResult;

namespace {

constexpr int32_t kFpsBoxWidth = 75;
constexpr int32_t kFpsBoxHeight = 30;
// A queued text whose scale differs from the font's by this much changes it;
// the font itself is made again only for a change of kFontScaleStep.
constexpr float kQueuedScaleStep = 0.0001f;
constexpr float kFontScaleStep = 0.001f;

// Rounds toward zero, so 7.9 gives 7 and -7.9 gives -7. The value passes through
// SaturatedCoordinate because a plain cast is undefined for a float outside the range of int32_t.
int32_t Truncate(float value) { return SaturatedCoordinate(std::trunc(static_cast<double>(value))); }

bool NeedsRestore(SurfaceResult result) { return result == SurfaceResult::kLost || result == SurfaceResult::kBusy; }

}  // namespace

std::string DirectDrawErrorText(SurfaceResult result) {
  switch (result) {
    case SurfaceResult::kOk:
      return std::string();
    case SurfaceResult::kLost:
      return "Access to the surface is refused because the surface memory is gone.";
    case SurfaceResult::kBusy:
      return "Access to the surface is refused as it is locked by another thread.";
    case SurfaceResult::kNotLocked:
      return "Undefined error condition";
    case SurfaceResult::kInvalidRect:
      return "The provided rectangle was invalid.";
    case SurfaceResult::kInvalidParams:
      return "A parameter is incorrect.";
    case SurfaceResult::kOutOfMemory:
      return "Not enough memory to perform the operation.";
  }
  // Reached only by a value outside the cases above; ReportError then shows its message alone.
  return std::string();
}

// Init comes last because it relies on the rest: the faces for the text font, and the failure hook
// so that errors of the canvas end in ReportError from the start. The hook captures this, so the
// display must stay at its address.
TDirectDrawDisplay::TDirectDrawDisplay(bool fullScreen, int32_t width, int32_t height,
                                       TDirectDrawDisplayOptions options)
    : options_(std::move(options)) {
  faces_ = options_.faces ? options_.faces : LoadFontFaceMap();
  if (!options_.host) options_.host = MakeMapViewDirectDrawHost();
  canvas_.SetFailureHook([this](SurfaceResult result, const char* message) { ReportError(result, message); });
  Init(fullScreen, width, height);
}

TDirectDrawDisplay::~TDirectDrawDisplay() { Shutdown(); }

void TDirectDrawDisplay::RegisterVisualTypes(TVisualLibrary& library) { RegisterDirectDrawVisuals(library, *this); }

platform::WindowHandle TDirectDrawDisplay::Window() const {
  if (options_.window != nullptr) return options_.window;
  // The main window is reached through the version identity, which carries
  // it; tools and tests have none and keep their frames in memory.
  TVersionInfoHolder* holder = GetVersionInfo();
  return holder != nullptr ? holder->Get()->GetWindowHandle() : nullptr;
}

// Returns true on every path; a failure is told through ReportError alone. When a fatal function
// is set, that call returns, so the early returns keep later steps off a canvas that did not open.
bool TDirectDrawDisplay::Init(bool fullScreen, int32_t width, int32_t height) {
  WriteLog("Initialising DirectDraw\n");
  WriteLog("FullScreen = " + BoolToString(fullScreen) + ", ");
  WriteLog("Width = " + IntToString(width) + ", ");
  WriteLog("Height = " + IntToString(height) + "\n");
  fullScreen_ = fullScreen;
  width_ = width;
  height_ = height;
  locked_ = false;
  if (!platform::SurfaceFormatForBits(options_.bitsPerPixel)) {
    ReportError(SurfaceResult::kInvalidParams, "Failed to set display mode.");
    return true;
  }
  if (!canvas_.Open(options_.bitsPerPixel, width, height)) {
    ReportError(SurfaceResult::kInvalidParams, "Failed to create back buffer surface.");
    return true;
  }
  // Without a window the presenter is left unopened. A failure here does not return, as the back
  // buffer already exists and can still be cleared and drawn on.
  if (const platform::WindowHandle window = Window(); window != nullptr && !presenter_.Open(window, width, height)) {
    ReportError(SurfaceResult::kInvalidParams, fullScreen ? "Failed to create full screen primary surface."
                                                          : "Failed to create windowed primary surface.");
  }
  Clear();
  CreateTextFont();
  WriteLog("Initialised DirectDraw Successfully\n");
  return true;
}

// The lock is given back first, while the canvas still has the back buffer it was taken on.
void TDirectDrawDisplay::Shutdown() {
  WriteLog("Destroying DirectDraw\n");
  if (locked_) UnlockBackBuffer();
  font_.Delete();
  canvas_.Close();
  presenter_.Close();
  WriteLog("Destroyed DirectDraw Successfully\n");
}

void TDirectDrawDisplay::BeginFrame() {
  if (options_.host->GetClearEachFrame()) Clear();
}

// Texts are flushed first so that they lie over everything drawn in the frame. A lost or busy
// surface is no error here: this frame is dropped and the surfaces are restored.
void TDirectDrawDisplay::Present() {
  FlushText();
  const platform::SoftSurface* back = canvas_.GetBackBuffer();
  if (back == nullptr) return;
  const SurfaceResult result = platform::PresentSurface(presenter_, *back);
  if (NeedsRestore(result)) {
    RestoreSurfaces();
    return;
  }
  ReportError(result, fullScreen_ ? "Flip failed" : "Blit from backbuffer failed");
}

void TDirectDrawDisplay::Sleep(uint32_t milliseconds) const {
  if (options_.sleep) {
    options_.sleep(milliseconds);
  } else {
    platform::SleepMilliseconds(milliseconds);
  }
}

// Blocks the caller, since a wait follows each attempt, the successful one included. Once the
// buffer is back the host reloads its surfaces, and the view is flagged as changed so that visuals
// place and classify their quads again instead of using cached answers.
void TDirectDrawDisplay::RestoreSurfaces() {
  platform::SoftSurface* back = canvas_.GetBackBuffer();
  if (back == nullptr) return;
  // The window itself cannot be lost here: only the back buffer is tried.
  SurfaceResult result = SurfaceResult::kLost;
  for (int32_t attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    result = back->Restore();
    Sleep(kRestoreWaitMs);
    if (result == SurfaceResult::kOk) break;
  }
  if (result != SurfaceResult::kOk) {
    ReportError(result, "Failed to update render target.");
    return;
  }
  options_.host->ReloadSurfaces();
  SetViewChanged(true);
}

bool TDirectDrawDisplay::Resize(int32_t width, int32_t height) {
  // Full screen keeps its mode; a window's drawing area follows its size.
  if (fullScreen_) return true;
  if (!canvas_.ResizeBackBuffer(width, height)) {
    ReportError(SurfaceResult::kInvalidParams, "Failed to create back buffer surface.");
    return true;
  }
  // Taken over only after the canvas has resized, so that BlitQuad classifies against the size the
  // back buffer really has.
  width_ = width;
  height_ = height;
  presenter_.Resize(width, height);
  Clear();
  return true;
}

void TDirectDrawDisplay::OnWindowMoved() {
  // The presenter always fills the window's client area, wherever it is.
}

// A lost or busy buffer gets one restore and one more fill. If either fails, the last result is
// reported like any other error.
void TDirectDrawDisplay::Clear() {
  platform::SoftSurface* back = canvas_.GetBackBuffer();
  if (back == nullptr) return;
  SurfaceResult result = back->Fill(nullptr, 0);
  if (NeedsRestore(result)) {
    result = back->Restore();
    if (result == SurfaceResult::kOk) result = back->Fill(nullptr, 0);
  }
  ReportError(result, "Clearing back buffer failed");
}

// Success returns at once, so callers may pass any result without testing it. A fatal function
// receives the message without the error text, and control then returns to the caller, which must
// cope with the failed step itself.
void TDirectDrawDisplay::ReportError(SurfaceResult result, const std::string& message) {
  if (result == SurfaceResult::kOk) return;
  const std::string text = DirectDrawErrorText(result);
  WriteLog(message + "\n");
  if (options_.fatal) {
    options_.fatal(message);
    return;
  }
  // The program cannot go on drawing: a failure status, not a clean one.
  ShowMessageText(text.empty() ? message : message + "\n" + text);
  std::exit(1);
}

std::unique_ptr<TSurface> TDirectDrawDisplay::CreateSurface(const TSurfaceKey& key) {
  return std::make_unique<TDirectDrawSurface>(key, &canvas_);
}

// The black box is filled at once but the number is only queued, so it appears over the box when
// Present flushes the texts.
void TDirectDrawDisplay::DrawFps(int32_t framesPerSecond) {
  platform::SoftSurface* back = canvas_.GetBackBuffer();
  if (back == nullptr) return;
  const platform::SurfaceRect corner{0, 0, kFpsBoxWidth, kFpsBoxHeight};
  ReportError(back->Fill(&corner, 0), "Failed Blit");
  char text[32];
  std::snprintf(text, sizeof text, "%d fps", framesPerSecond);
  DrawText(text, 4, 4, TColour(1.0f, 1.0f, 1.0f, 1.0f));
}

int32_t TDirectDrawDisplay::BlitQuad(const TShape* quad, const TSurface* surface) {
  if (quad == nullptr || surface == nullptr) return 0;
  return ClassifyQuadBlit(*quad, surface->GetWidth(), surface->GetHeight(), width_, height_);
}

// The entry the visuals use through TDirectDrawView. Taking the address selects the pointer
// overload, which handles a null surface, so this does not call itself.
int32_t TDirectDrawDisplay::BlitQuad(const TShape& quad, const TDirectDrawSurface* surface) {
  return BlitQuad(&quad, surface);
}

float TDirectDrawDisplay::GetZoom() const { return options_.host->GetZoom(); }

void TDirectDrawDisplay::ToViewCoordinates(float& x, float& y) const { options_.host->ToViewCoordinates(x, y); }

void TDirectDrawDisplay::BlitQuadClipped(const TShape& quad, const TDirectDrawSurface& surface) {
  canvas_.BlitQuadClipped(quad, surface);
}

void TDirectDrawDisplay::BlitQuadFast(const TShape& quad, const TDirectDrawSurface& surface) {
  canvas_.BlitQuadFast(quad, surface);
}

void TDirectDrawDisplay::BlitRect(const TVector3& sourceTopLeft, const TVector3& sourceBottomRight,
                                  const TVector3& destTopLeft, const TVector3& destBottomRight,
                                  const TDirectDrawSurface& surface) {
  canvas_.BlitRect(sourceTopLeft, sourceBottomRight, destTopLeft, destBottomRight, surface);
}

// On true the back buffer is locked and the caller must unlock it; on false nothing is locked and
// the target is untouched. A refused lock is not reported, so that drawing is simply skipped.
bool TDirectDrawDisplay::LockTarget(TPixelTarget& target) {
  platform::SoftSurface* back = canvas_.GetBackBuffer();
  if (back == nullptr) return false;
  platform::SurfaceLock lock;
  if (back->Lock(lock) != SurfaceResult::kOk) return false;
  target.pixels = lock.bits;
  target.pitch = lock.pitch;
  target.width = back->GetWidth();
  target.height = back->GetHeight();
  target.bytesPerPixel = static_cast<int32_t>(back->GetBytesPerPixel());
  return true;
}

// Keeps only the lock, not the target. The flag stops a second call from locking again.
void TDirectDrawDisplay::LockBackBuffer() {
  TPixelTarget target;
  if (!locked_) locked_ = LockTarget(target);
}

void TDirectDrawDisplay::UnlockBackBuffer() {
  if (!locked_) return;
  locked_ = false;
  canvas_.GetBackBuffer()->Unlock();
}

// Thickness spreads evenly about the line: 3 gives half 1 and three pixels across, while 4 and 5
// both give half 2 and five pixels. Zero, one or a negative thickness leaves a single pixel.
void TDirectDrawDisplay::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                                  uint32_t pixel) {
  TPixelTarget target;
  if (!LockTarget(target)) return;
  // A line at exactly 45 degrees counts as steep and is widened sideways. The differences are
  // taken in 64 bits because two far-apart int32_t ends would overflow.
  const bool steep = std::llabs(static_cast<int64_t>(x1) - x0) <= std::llabs(static_cast<int64_t>(y1) - y0);
  // A line thicker than the surface covers no more of it than one as thick
  // as the surface.
  const int32_t half = std::clamp(thickness / 2, 0, std::max(target.width, target.height));
  // Black would hide what lies under a bar; every other pixel lets it show.
  const auto put = [&target, pixel](int32_t x, int32_t y) {
    if (pixel == 0 && ((x + y) & 1) == 0) return;
    target.Put(x, y, pixel);
  };
  // Only the points on the surface are walked, each spread across the line
  // as far as the surface reaches.
  clipped_line::Walk(x0, y0, x1, y1, target.width, target.height, [&](int32_t x, int32_t y) {
    if (steep) {
      // The sum is made in 64 bits and cut to the last column before narrowing, so the loop stays
      // on the surface.
      const int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + half, target.width - 1));
      for (int32_t across = std::max(x - half, 0); across <= last; ++across) put(across, y);
    } else {
      const int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + half, target.height - 1));
      for (int32_t across = std::max(y - half, 0); across <= last; ++across) put(x, across);
    }
  });
  canvas_.GetBackBuffer()->Unlock();
}

void TDirectDrawDisplay::DrawVisual(TBarVisual* bar, const TVector3& position, bool onTop) {
  if (bar == nullptr || bar->GetColour() == nullptr || GetPixelFormat() == nullptr) return;
  TVector3 start = position;
  if (!onTop) {
    start = TVector3(static_cast<float>(position.ScreenX(GetZoom())), static_cast<float>(position.ScreenY(GetZoom())),
                     0.0f);
    options_.host->SubtractScrollOffset(start);
  }
  const int32_t startX = Truncate(start.x);
  const int32_t startY = Truncate(start.y);
  TVector3 along = bar->GetDirection();
  const float length = along.Length();
  // Stretches the direction to the bar's length times the zoom: direction (3, 4), length 20 and
  // zoom 0.5 give scale 2 and an end 6 right and 8 down. A zero direction gives scale 0 instead of
  // a division by zero, and the line shrinks to a point.
  const float scale = length > 0.0f ? GetZoom() * bar->GetSize().x / length : 0.0f;
  along = TVector3(along.x * scale, along.y * scale, along.z * scale);
  const int32_t endX = Truncate(static_cast<float>(startX) + along.x);
  const int32_t endY = Truncate(static_cast<float>(startY) + along.y);
  DrawLine(startX, startY, endX, endY, Truncate(bar->GetSize().y), GetPixelFormat()->PackColour(*bar->GetColour()));
}

void TDirectDrawDisplay::DrawBar(TWorldBar* bar, const TVector3& offset) {
  if (bar == nullptr || bar->GetColour() == nullptr || GetPixelFormat() == nullptr) return;
  // A bar in the world runs between its corners about its position, as the
  // 3D display lays it; a bar on top stands in screen pixels.
  const TVector3 origin = bar->IsOnTop() || bar->GetPositionObject() == nullptr
                              ? offset
                              : TVector3(offset.x + bar->GetPositionObject()->x, offset.y + bar->GetPositionObject()->y,
                                         offset.z + bar->GetPositionObject()->z);
  // Each corner is added to the origin before projection, since the sum is in world units: origin
  // (10, 5, 0) and corner (-1, 0, 0) project the point (9, 5, 0). On top, the sum is used as
  // screen pixels directly.
  const auto place = [this, bar, &origin](const TVector3& corner) {
    const TVector3 point(origin.x + corner.x, origin.y + corner.y, origin.z + corner.z);
    if (bar->IsOnTop()) return std::pair<int32_t, int32_t>(Truncate(point.x), Truncate(point.y));
    float x = static_cast<float>(point.ScreenX(GetZoom()));
    float y = static_cast<float>(point.ScreenY(GetZoom()));
    options_.host->ToViewCoordinates(x, y);
    return std::pair<int32_t, int32_t>(Truncate(x), Truncate(y));
  };
  const auto [ax, ay] = place(bar->GetStartCorner());
  const auto [bx, by] = place(bar->GetEndCorner());
  DrawLine(ax, ay, bx, by, Truncate(bar->GetValue()), GetPixelFormat()->PackColour(*bar->GetColour()));
}

void TDirectDrawDisplay::BlitGlyphs(const TGlyphSurface& surface, const TGlyphRect& source, const TGlyphRect& dest) {
  if (GetPixelFormat() == nullptr) return;
  TPixelTarget target;
  if (!LockTarget(target)) return;
  CopyGlyphs(surface, source, dest, target, GetPixelFormat()->PackColour(surface.colour));
  canvas_.GetBackBuffer()->Unlock();
}

void TDirectDrawDisplay::CreateTextFont() {
  font_.Delete();
  if (faces_) font_.Create(*faces_, textScale_);
}

// Compares with the last scale applied, so small steps add up: from 1.0, a call with 1.0005 is
// ignored and leaves textScale_ alone, but 1.002 rebuilds the font.
void TDirectDrawDisplay::SetTextScale(float scale) {
  if (std::fabs(scale - textScale_) < kFontScaleStep) return;
  textScale_ = scale;
  CreateTextFont();
}

// Nothing is drawn yet. The scale is stored with the text, so a later SetTextScale does not alter
// how this one is drawn.
void TDirectDrawDisplay::DrawText(const std::string& text, int32_t x, int32_t y, const TColour& colour) {
  queue_.push_back(TQueuedText{text, x, y, colour, textScale_});
}

float TDirectDrawDisplay::GetTextWidth(const std::string& text, int32_t begin, int32_t end) {
  return font_.GetTextWidth(text, begin, end);
}

float TDirectDrawDisplay::GetStringWidth(const std::string& text) {
  return GetTextWidth(text, 0, static_cast<int32_t>(text.size()));
}

float TDirectDrawDisplay::GetTextHeight(const std::string& text) { return font_.GetTextHeight(text); }

// One lock serves the whole queue, and texts are drawn in the order they were queued, later ones
// over earlier ones.
void TDirectDrawDisplay::FlushText() {
  if (queue_.empty()) return;
  TPixelTarget target;
  if (GetPixelFormat() != nullptr && LockTarget(target)) {
    for (const TQueuedText& entry : queue_) {
      // A text queued at another scale changes the font, and the change
      // stays for the texts and frames after it.
      if (std::fabs(entry.scale - textScale_) >= kQueuedScaleStep) SetTextScale(entry.scale);
      font_.DrawText(TrimText(entry.text), entry.x, entry.y, GetPixelFormat()->PackColour(entry.colour), target);
    }
    canvas_.GetBackBuffer()->Unlock();
  }
  // Cleared even when the lock was refused: those texts are dropped rather than piling up for the
  // next frame.
  queue_.clear();
}
