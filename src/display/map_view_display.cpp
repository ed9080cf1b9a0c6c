// The map view's display settings and the rebuilds of the display: mode
// changes asked for by the options screens, window resizes and the release
// and restore around them.
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/message_box.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/display.h"
#include "display/map_view.h"
#include "display/surface_cache.h"
#include "display/text/font_manager.h"

namespace {

struct TRequestedSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The largest mode the game asks a display for, the same bounds the frame
// holds its configured sizes to: a resolution text from replaceable data
// must not make the display allocate a back buffer of gigabytes.
constexpr double kMaxRequestedWidth = 5000.0;
constexpr double kMaxRequestedHeight = 4000.0;

// One size of a "W,H" text: the number truncated toward zero. A size that
// is not a positive number up to the limit is refused, so that no cast of
// an unrepresentable value can happen and no display of no size (or of an
// impossible one) can be asked for.
std::optional<int32_t> ReadSize(const std::string& field, double limit) {
  const double value = std::trunc(StringToFloat(field));
  if (!std::isfinite(value) || value < 1.0 || value > limit) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<TRequestedSize> ParseResolution(const std::string& text) {
  const std::vector<std::string> fields = SplitString(text, ",");
  if (fields.size() < 2) return std::nullopt;
  const std::optional<int32_t> width = ReadSize(fields[0], kMaxRequestedWidth);
  const std::optional<int32_t> height = ReadSize(fields[1], kMaxRequestedHeight);
  if (!width || !height) return std::nullopt;
  return TRequestedSize{*width, *height};
}

// The text with its first "%s" filled in.
std::string FillIn(const std::string& text, const std::string& value) {
  const std::size_t at = text.find("%s");
  return at == std::string::npos ? text : text.substr(0, at) + value + text.substr(at + 2);
}

std::string ModeText(int32_t width, int32_t height) { return IntToString(width) + " x " + IntToString(height); }

std::string InterfaceText(const char* number) { return GetStringTable()->TranslateIn("Interface", number); }

}  // namespace

void TMapView::SetRequestedSize(int32_t width, int32_t height) {
  requestedWidth_ = keptWidth_ = width;
  requestedHeight_ = keptHeight_ = height;
}

void TMapView::SetResolution(const std::string& text) {
  if (const std::optional<TRequestedSize> size = ParseResolution(text)) {
    requestedWidth_ = size->width;
    requestedHeight_ = size->height;
  }
}

bool TMapView::GetResolution(const std::string& text) const {
  const std::optional<TRequestedSize> size = ParseResolution(text);
  return size && size->width == requestedWidth_ && size->height == requestedHeight_;
}

void TMapView::SetTextureResolution(bool high) {
  if (high == highTextureResolution_) return;
  highTextureResolution_ = high;
  changePending_ = true;
}

void TMapView::ChangeDisplay() {
  if (display_) {
    const bool fullScreen = display_->IsFullScreen();
    if (fullScreen != requestedFullScreen_) changePending_ = modeChangePending_ = true;
    // A window's size follows the window; only a full-screen mode has a
    // size of its own to change.
    if (fullScreen && (requestedWidth_ != display_->GetWidth() || requestedHeight_ != display_->GetHeight())) {
      changePending_ = modeChangePending_ = true;
    }
    if (display_->GetTypeName() != requestedDisplayType_) changePending_ = typeChangePending_ = true;
    // Another display type is written to the settings at shutdown and made
    // at the next start, with every other requested value.
    if (changePending_ && !typeChangePending_) ApplyDisplayMode();
    // In a window the size applied is the one of the next full screen.
    if (!requestedFullScreen_) {
      keptWidth_ = requestedWidth_;
      keptHeight_ = requestedHeight_;
    }
  }
  changePending_ = modeChangePending_ = typeChangePending_ = false;
}

void TMapView::OnWindowMoved() {
  if (display_) display_->OnWindowMoved();
}

void TMapView::ReleaseDisplay() {
  fontManager_->ReleaseFonts();
  surfaceCache_->ReleaseAll();
  if (display_) display_->Shutdown();
}

void TMapView::RestoreDisplay() { RestoreDisplayAs({requestedFullScreen_, requestedWidth_, requestedHeight_}); }

void TMapView::RestoreDisplayAs(const TDisplayMode& mode) {
  // The display reports its own failures.
  if (display_) display_->Init(mode.fullScreen, mode.width, mode.height);
  surfaceCache_->RestoreAll();
  fontManager_->RestoreFonts();
}

void TMapView::ReloadSurfaces() {
  surfaceCache_->ReleaseAll();
  surfaceCache_->RestoreAll();
}

TWindowRect TMapView::CentredWindowRect() const {
  const TWindowRect screen = window_->GetScreenRect();
  int32_t screenWidth = screen.right - screen.left;
  int32_t screenHeight = screen.bottom - screen.top;
  // A screen of unknown size is taken as large as the window.
  if (screenWidth <= 0 || screenHeight <= 0) {
    screenWidth = requestedWidth_;
    screenHeight = requestedHeight_;
  }
  TWindowRect client;
  client.left = (screenWidth - requestedWidth_) / 2;
  client.top = (screenHeight - requestedHeight_) / 2;
  client.right = client.left + requestedWidth_;
  client.bottom = client.top + requestedHeight_;
  return window_->AdjustForFrame(client);
}

void TMapView::ApplyDisplayMode() {
  TDisplayMode before{requestedFullScreen_, requestedWidth_, requestedHeight_};
  if (display_) before = {display_->IsFullScreen(), display_->GetWidth(), display_->GetHeight()};
  ReleaseDisplay();
  window_->Hide();
  if (requestedFullScreen_ && !EnterFullScreen(before)) {
    // The window was left as it was: so is the display.
    RestoreDisplayAs(before);
  } else if (requestedFullScreen_) {
    keptWidth_ = requestedWidth_;
    keptHeight_ = requestedHeight_;
    RestoreDisplay();
  } else {
    window_->SetWindowedStyle();
    const TWindowRect rect = CentredWindowRect();
    RestoreDisplay();
    window_->Place(rect);
  }
  window_->Show();
}

bool TMapView::EnterFullScreen(const TDisplayMode& before) {
  platform::FullScreenRefusal why = window_->SetFullScreenMode(requestedWidth_, requestedHeight_);
  if (!why) return true;
  modeRefusal_ = TModeRefusal{requestedWidth_, requestedHeight_, std::move(why)};
  requestedFullScreen_ = before.fullScreen;
  requestedWidth_ = keptWidth_;
  requestedHeight_ = keptHeight_;
  return false;
}

std::optional<TMapView::TModeRefusal> TMapView::TakeModeRefusal() { return std::exchange(modeRefusal_, std::nullopt); }

void TMapView::DropUnappliedMode() {
  if (display_) requestedFullScreen_ = display_->IsFullScreen();
  requestedWidth_ = keptWidth_;
  requestedHeight_ = keptHeight_;
}

void TMapView::ApplyResolution(int32_t width, int32_t height) {
  if (modeChangePending_ || !display_) return;
  TVector3 centre;
  camera_->GetViewCentre(centre);
  // The 2D display's surfaces live in the memory that a resize rebuilds.
  const bool is2D = IsDirectDraw2D();
  if (is2D) surfaceCache_->ReleaseAll();
  fontManager_->ReleaseFonts();
  if (display_->Resize(width, height)) {
    if (is2D) surfaceCache_->RestoreAll();
  } else {
    surfaceCache_->ReleaseAll();
    if (!display_->Resize(width, height)) ShowMessageBox("Error resizing to %dx%d", width, height);
    // The display goes on at whatever size it has.
    surfaceCache_->RestoreAll();
  }
  fontManager_->RestoreFonts();
  camera_->CentreOn(centre);
  display_->SetViewChanged(true);
}

namespace {

// Why the mode was refused, in the player's language where the game has
// the words; the window system's own words stay as it gave them.
std::string ModeRefusalReason(const TMapView::TModeRefusal& refusal) {
  using Kind = platform::FullScreenRefusal::Kind;
  const std::string mode = ModeText(refusal.width, refusal.height);
  switch (refusal.why.kind) {
    case Kind::kNoSuchMode: {
      std::string offered;
      for (const platform::ScreenMode& size : refusal.why.offered) {
        offered += (offered.empty() ? "" : ", ") + ModeText(size.width, size.height);
      }
      return FillIn(FillIn(InterfaceText("@1960"), mode), offered);
    }
    case Kind::kNoScreen:
      return FillIn(InterfaceText("@1961"), mode);
    case Kind::kSystemRefused:
    case Kind::kNone:
      break;
  }
  return FillIn(FillIn(InterfaceText("@1962"), mode), refusal.why.systemError);
}

}  // namespace

std::string ModeRefusalText(const TMapView::TModeRefusal& refusal, TModeOutcome outcome) {
  return ModeRefusalReason(refusal) + " " + InterfaceText(outcome == TModeOutcome::kAsItWas ? "@1963" : "@1964");
}

std::string AppliedModeText(const TMapView& view) {
  const std::string textures = InterfaceText(view.GetTextureResolutionFlag() ? "@2975" : "@2976");
  std::string mode = InterfaceText(view.GetFullScreen(true) ? "@2973" : "@2974");
  mode = ReplaceAll(ReplaceAll(mode, "%m", ModeText(view.GetRequestedWidth(), view.GetRequestedHeight())), "%x",
                    textures);
  const TDisplay* display = view.GetDisplay();
  const std::string& type = view.GetRequestedDisplayType();
  // Another display type waits for the next start, and every choice with it.
  if (display == nullptr || display->GetTypeName() == type) return FillIn(InterfaceText("@2971"), mode);
  const std::string typeName = InterfaceText(type == kDirectDrawTypeName ? "@1505" : "@1506");
  return FillIn(ReplaceAll(InterfaceText("@2972"), "%d", typeName), mode);
}
