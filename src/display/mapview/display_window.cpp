/*
 * Carries out the window steps of a display mode change on the platform's main window. The class
 * keeps no state: each step asks the platform for the main window at the moment of the call.
 * Hiding, showing, restyling and placing do nothing while there is no main window.
 */
#include "display/mapview/display_window.h"

#include "platform/window.h"

namespace {

// The platform's windows carry their frame outside the client size, so a
// client rectangle is the window's own.
class TMainDisplayWindow : public TDisplayWindow {
 public:
  void Hide() override {
    if (platform::WindowHandle window = platform::GetMainWindow()) platform::HideWindow(window);
  }
  void Show() override {
    if (platform::WindowHandle window = platform::GetMainWindow()) platform::ShowWindow(window);
  }
  platform::FullScreenRefusal SetFullScreenMode(int32_t width, int32_t height) override {
    return platform::SetWindowFullScreenMode(platform::GetMainWindow(), platform::ScreenMode{width, height});
  }
  void SetWindowedStyle() override {
    if (platform::WindowHandle window = platform::GetMainWindow()) platform::SetWindowFullScreenStyle(window, false);
  }
  TWindowRect GetScreenRect() const override {
    // Left and top stay 0, so right and bottom equal the width and height; a failed query leaves
    // the rectangle empty.
    TWindowRect screen;
    int32_t width = 0;
    int32_t height = 0;
    if (platform::GetScreenSize(platform::GetMainWindow(), width, height)) {
      screen.right = width;
      screen.bottom = height;
    }
    return screen;
  }
  TWindowRect AdjustForFrame(const TWindowRect& client) const override { return client; }
  void Place(const TWindowRect& rect) override {
    if (platform::WindowHandle window = platform::GetMainWindow()) {
      // Edges become a corner and a size: 100, 50, 900, 650 is 800 by 600 at 100, 50.
      platform::MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
    }
  }
};

}  // namespace

std::unique_ptr<TDisplayWindow> CreateMainDisplayWindow() { return std::make_unique<TMainDisplayWindow>(); }
