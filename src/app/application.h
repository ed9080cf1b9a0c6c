// The application frame: one main window, one window procedure and one
// application object that start-up, the main loop and every window message
// go through. What the application runs is its subclass's: the program's
// entry hands RunProgram the maker of the game's application.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/frame_pacer.h"
#include "platform/window.h"

class TSettingsStore;

// The mail server setting's value while the player has chosen none.
inline constexpr const char* kNoSmtpServer = "NotSet";

class TApplication {
 public:
  explicit TApplication(std::string name);
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  virtual bool Init() { return false; }
  virtual void Frame() {}
  virtual bool IsFinished() { return false; }
  virtual void Shutdown() {}
  virtual bool OnCreate(const void* /*createParams*/) { return true; }
  virtual bool OnDestroy();
  virtual bool OnMove(int32_t /*x*/, int32_t /*y*/) { return false; }
  virtual bool OnSize(int32_t /*width*/, int32_t /*height*/, uint32_t /*kind*/) { return false; }
  virtual bool OnChar(uint32_t /*character*/, intptr_t /*keyData*/) { return false; }
  virtual bool OnKeyDown(uint32_t /*virtualKey*/, intptr_t /*keyData*/) { return false; }
  virtual bool OnKeyUp(uint32_t /*virtualKey*/, intptr_t /*keyData*/) { return false; }
  virtual bool OnLeftButtonDown(int32_t /*x*/, int32_t /*y*/, uintptr_t /*keyState*/) { return false; }
  virtual bool OnLeftButtonUp(int32_t /*x*/, int32_t /*y*/, uintptr_t /*keyState*/) { return false; }
  virtual bool OnRightButtonDown(int32_t /*x*/, int32_t /*y*/, uintptr_t /*keyState*/) { return false; }
  virtual bool OnRightButtonUp(int32_t /*x*/, int32_t /*y*/, uintptr_t /*keyState*/) { return false; }
  virtual bool OnMiddleButtonDown(int32_t /*x*/, int32_t /*y*/, uintptr_t /*keyState*/) { return false; }
  virtual bool OnMiddleButtonUp(int32_t /*x*/, int32_t /*y*/, uintptr_t /*keyState*/) { return false; }
  virtual bool OnMouseMove(int32_t /*x*/, int32_t /*y*/, uintptr_t /*keyState*/) { return false; }
  virtual bool OnMouseWheel(uintptr_t /*wheelData*/) { return false; }
  virtual bool OnActivate(uint32_t /*state*/) { return false; }
  // A close request of the window closes it when allowed; otherwise the
  // application is told of the refused request.
  virtual bool AllowsClose() { return true; }
  virtual void OnCloseRequest() {}
  // The player's close of the window where it would lose his work (orders
  // not sent, changes not saved) puts the question that leaving asks there,
  // whose leaving answers then end the run: true while such a question
  // waits for its answer, and the window stays. An unattended close
  // (platform::CLOSE_UNATTENDED) asks nothing.
  virtual bool AsksBeforeClose() { return false; }
  // Whether frames go on while the window is inactive.
  virtual bool RunsWhileInactive() { return false; }
  // Whether nothing moves on screen, so that the next frame may wait for
  // input.
  virtual bool IsAtRest() { return false; }
  // While at rest, the tick (platform milliseconds) at which what the screen
  // shows next changes by the clock alone (an animated marker's next
  // picture); none when nothing does.
  virtual std::optional<uint64_t> GetNextStepTick() { return std::nullopt; }
  // The status the run ends with by the application's own account.
  virtual int GetExitStatus() { return 0; }
  // Whether the shutdown wrote the user's settings.
  virtual bool HasSavedSettings() const { return false; }
  // The mail server of the user's settings (kNoSmtpServer when there is
  // none); an application without settings has none and keeps none.
  virtual std::string GetSmtpServer() { return std::string(); }
  virtual void SetSmtpServer(const std::string& /*value*/) {}
  // Writes the user's settings, the display's requested ones among them, to
  // disk now rather than at shutdown; false when they could not be written
  // (or the application keeps none).
  virtual bool SaveSettings() { return false; }
  // The user's settings; null for an application that keeps none.
  virtual TSettingsStore* GetSettings() const { return nullptr; }

  const std::string& GetName() const { return name_; }
  bool IsInactive() const { return inactive_; }
  bool IsFullScreen() const { return fullScreen_; }
  int32_t GetFullScreenWidth() const { return fullScreenWidth_; }
  int32_t GetFullScreenHeight() const { return fullScreenHeight_; }
  int32_t GetWindowWidth() const { return windowWidth_; }
  int32_t GetWindowHeight() const { return windowHeight_; }
  int32_t GetWindowX() const { return windowX_; }
  int32_t GetWindowY() const { return windowY_; }
  platform::WindowHandle GetWindow() const { return window_; }
  void SetWindow(platform::WindowHandle window) { window_ = window; }
  // The full-screen mode of the settings could not be set at the start: the
  // run goes on in a window, and the refusal waits to be told.
  void RunInAWindow(platform::FullScreenRefusal refusal) {
    fullScreen_ = false;
    startRefusal_ = std::move(refusal);
  }

 protected:
  bool inactive_ = false;
  std::string name_;
  bool fullScreen_ = false;
  int32_t fullScreenWidth_ = 0;
  int32_t fullScreenHeight_ = 0;
  int32_t windowWidth_ = 0;
  int32_t windowHeight_ = 0;
  int32_t windowX_ = 0;
  int32_t windowY_ = 0;
  platform::WindowHandle window_ = nullptr;
  platform::FullScreenRefusal startRefusal_;
};

using TApplicationMaker = std::function<std::unique_ptr<TApplication>()>;

// The application the window procedure and the main loop serve; null until
// one is set.
TApplication* GetApplication();
void SetApplication(std::unique_ptr<TApplication> application);
void DestroyApplication();

intptr_t WindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool CreateMainWindow();
// Runs frames and dispatches messages until the application is finished or
// the quit message arrives; returns the quit message's exit code (0 otherwise).
int RunMainLoop(TApplication* application);
// How the main loop spends the time between frames: the pacer decides the
// rest, and `rest` takes it (the platform's sleep and wait for input; a
// test's clock).
struct TMainLoopPacing {
  TFramePacer pacer;
  std::function<void(const TFrameRest&)> rest;
};
int RunMainLoop(TApplication* application, const TMainLoopPacing& pacing);
// The lock file in the program's working folder by which one run at a time
// has the player's account, settings, games and orders.
inline constexpr const char* kProgramFolderLock = ".dvx-player.lock";

// The program entry: start-up (the application made once the command line,
// the working folder and the log are settled), main loop and shutdown.
// Returns the exit code. A run whose working folder another run has is
// turned away before it writes anything: the message names the other run's
// process, and the code is 1.
int RunProgram(int argc, const char* const* argv, const TApplicationMaker& makeApplication);
