// A real window under SDL's offscreen driver.
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render_device.h"
#include "platform/sdl_window.h"
#include "platform/window_close.h"
#include "support/process_state.h"
#include "support/sanitizers.h"

namespace platform {
namespace {

// Drives the window functions against SDL windows and observes them from two sides: what the
// window procedure was sent, and what waits in the message queue. Windows made by the fixture use
// one class whose procedure writes to a log shared by the tests before passing most messages to
// DefWindowProc. SetUp chooses the driver, registers the class and clears the log, in that order.
// TearDown destroys remaining windows, empties the queue and shuts the window system down, so the
// next test starts afresh.
constexpr const char* kClassName = "DvxWindowTest";

// One call of the window procedure. createTitle stays empty for messages other than WM_CREATE.
struct Received {
  WindowHandle window;
  uint32_t message;
  std::string createTitle;  // from the WM_CREATE parameters
};

// The procedure is a free function without access to a fixture, so its log lives in a
// function-local static. It outlasts each test, which is why SetUp clears it.
std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

// Logs before calling DefWindowProc, because the default handling of WM_CLOSE destroys the window
// and brings a nested WM_DESTROY; logging afterwards would reverse the two. WM_CREATE is answered
// here: lParam points to the creation parameters, and the title "refuse" returns -1, which makes
// the creation fail.
intptr_t RecordingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Received received{window, message, {}};
  if (message == WM_CREATE) {
    const auto* params = reinterpret_cast<const WindowCreateParams*>(lParam);
    received.createTitle = params->title;
    Log().push_back(received);
    return params->title == "refuse" ? -1 : 0;
  }
  Log().push_back(received);
  return DefWindowProc(window, message, wParam, lParam);
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variables must be set before SDL's video starts, since SDL picks its driver at that
    // moment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("DVX_HEADLESS", "1", 1);
    unsetenv("DVX_QUIT_AFTER_FRAMES");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      GTEST_SKIP() << "SDL video cannot start: " << SDL_GetError();
    }
    // The start above was only a trial, to skip the test where video is unavailable. SDL counts
    // starts per subsystem, so this gives the trial's one back.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SetUp runs for each test, but the static registers the class once per process and keeps the
    // result for later tests.
    static const bool registered = RegisterWindowClass(WindowClass{kClassName, RecordingProcedure});
    ASSERT_TRUE(registered);
    Log().clear();
  }

  // GoogleTest calls this after a skipped SetUp too, so it has to work with no window made.
  // Windows go first, so that messages from their destruction are drained as well.
  void TearDown() override {
    while (WindowHandle window = GetMainWindow()) {
      DestroyWindow(window);
    }
    Drain();
    ShutdownWindowSystem();
  }

  // Returns null when the creation is refused. The title also steers the procedure, so "refuse" is
  // reserved for that case.
  static WindowHandle Create(const std::string& title, int32_t width = 320, int32_t height = 200) {
    WindowCreateParams params;
    params.className = kClassName;
    params.title = title;
    params.x = 10;
    params.y = 20;
    params.width = width;
    params.height = height;
    return CreateWindow(params);
  }

  // Takes every queued message, returning those of one kind.
  static std::vector<Message> Drain(uint32_t kind = WM_NULL) {
    // Messages of other kinds are thrown away, not put back. Callers that only want an empty queue
    // leave kind at WM_NULL and ignore the result.
    std::vector<Message> taken;
    Message message;
    while (PeekMessage(message)) {
      GetMessage(message);
      if (message.message == kind) {
        taken.push_back(message);
      }
    }
    return taken;
  }

  // Counts what the procedure received. A posted message that was never dispatched does not appear
  // here.
  static int Count(uint32_t message) {
    int count = 0;
    for (const Received& received : Log()) {
      count += received.message == message ? 1 : 0;
    }
    return count;
  }

  // The set-up chooses the video driver and the tests the frame limit.
  TProcessStateGuard kept_;
};

TEST_F(RealWindow, CreateSendsWmCreateWithTheParametersBeforeReturning) {
  WindowHandle window = Create("Drannoc: Vorhelm");
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front().message, WM_CREATE);
  // The handle seen during WM_CREATE is the one returned later, so a procedure may store it at
  // that point.
  EXPECT_EQ(Log().front().window, window);
  EXPECT_EQ(Log().front().createTitle, "Drannoc: Vorhelm");
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(GetMainWindow(), window);
  EXPECT_NE(GetSdlWindow(window), nullptr);
}

TEST_F(RealWindow, RefusedCreateGivesNoWindow) {
  EXPECT_EQ(Create("refuse"), nullptr);
  // The procedure was asked once and refused, so the null result comes from its answer and not
  // from an earlier failure.
  EXPECT_EQ(Count(WM_CREATE), 1);
  EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST_F(RealWindow, DestroySendsWmDestroyThenTheHandleIsGone) {
  WindowHandle window = Create("destroy");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(DestroyWindow(window));
  ASSERT_EQ(Count(WM_DESTROY), 1);
  // WM_DESTROY is the last message the window gets. After it the handle is no longer valid, and a
  // second DestroyWindow returns false.
  EXPECT_EQ(Log().back().message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(GetSdlWindow(window), nullptr);
  EXPECT_EQ(GetMainWindow(), nullptr);
  EXPECT_FALSE(DestroyWindow(window));
}

// Follows the whole path of a close: from the queue through DispatchMessage to the recording
// procedure, then to DefWindowProc, which destroys the window.
TEST_F(RealWindow, PostedCloseDispatchedToTheDefaultProcedureDestroysTheWindow) {
  WindowHandle window = Create("close");
  ASSERT_NE(window, nullptr);
  PostMessage(window, WM_CLOSE, 0, 0);
  Message message;
  bool dispatched = false;
  while (PeekMessage(message)) {
    GetMessage(message);
    if (message.message == WM_CLOSE) {
      DispatchMessage(message);
      dispatched = true;
    }
  }
  EXPECT_TRUE(dispatched);
  EXPECT_EQ(Count(WM_DESTROY), 1);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(RealWindow, QuitAfterFramesPostsOneCloseAfterTheNthFrame) {
  setenv("DVX_QUIT_AFTER_FRAMES", "3", 1);  // read when the window is created
  WindowHandle window = Create("frames");
  ASSERT_NE(window, nullptr);
  // Clears what the creation queued, so that the drains below see only the effect of the frames.
  Drain();
  OnFrameCompleted();
  OnFrameCompleted();
  EXPECT_TRUE(Drain(WM_CLOSE).empty());
  OnFrameCompleted();
  const std::vector<Message> closes = Drain(WM_CLOSE);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].window, window);
  // No player asked for it, and none is asked.
  EXPECT_EQ(closes[0].wParam, CLOSE_UNATTENDED);
  // Five more frames reach frame 8. That would expose a close posted on each frame past the limit
  // as well as one repeated every third frame, at frame 6.
  for (int i = 0; i < 5; ++i) {
    OnFrameCompleted();
  }
  EXPECT_TRUE(Drain(WM_CLOSE).empty());
}

// SetUp removed the variable, so even a value from the surrounding environment cannot set a limit
// here.
TEST_F(RealWindow, WithoutQuitAfterFramesNoCloseIsPosted) {
  WindowHandle window = Create("no frames limit");
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 10; ++i) {
    OnFrameCompleted();
  }
  EXPECT_TRUE(Drain(WM_CLOSE).empty());
}

TEST_F(RealWindow, WindowRectFollowsCreateAndMove) {
  WindowHandle window = Create("rect", 320, 200);
  ASSERT_NE(window, nullptr);
  Rect rect;
  ASSERT_TRUE(GetWindowRect(window, rect));
  // Only the size is compared, as right minus left and bottom minus top. The position is left
  // unchecked.
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 200);
  ASSERT_TRUE(MoveWindow(window, 30, 40, 640, 480, false));
  ASSERT_TRUE(GetWindowRect(window, rect));
  EXPECT_EQ(rect.right - rect.left, 640);
  EXPECT_EQ(rect.bottom - rect.top, 480);
  EXPECT_FALSE(GetWindowRect(nullptr, rect));
}

TEST_F(RealWindow, ADisplayChangeHidesTheWindowAndSetsItsStyle) {
  WindowHandle window = Create("style", 320, 200);
  ASSERT_NE(window, nullptr);
  ShowWindow(window);
  EXPECT_TRUE(IsWindowVisible(window));
  HideWindow(window);
  EXPECT_FALSE(IsWindowVisible(window));
  ShowWindow(window);
  EXPECT_TRUE(IsWindowVisible(window));

  EXPECT_FALSE(IsWindowFullScreenStyle(window));
  ASSERT_TRUE(SetWindowFullScreenStyle(window, true));
  EXPECT_TRUE(IsWindowFullScreenStyle(window));
  Rect rect;
  ASSERT_TRUE(GetWindowRect(window, rect));
  // The window was created at 10, 20, so a corner at 0, 0 shows that the full-screen style moved
  // it.
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  ASSERT_TRUE(SetWindowFullScreenStyle(window, false));
  EXPECT_FALSE(IsWindowFullScreenStyle(window));
  EXPECT_FALSE(SetWindowFullScreenStyle(nullptr, true));
  EXPECT_FALSE(IsWindowVisible(nullptr));

  // The screen is at least as large as the window made on it.
  int32_t width = -1;
  int32_t height = -1;
  ASSERT_TRUE(GetScreenSize(window, width, height));
  EXPECT_GE(width, 320);
  EXPECT_GE(height, 200);
}

TEST_F(RealWindow, CaptureKeepsTheHandleUntilReleasedOrDestroyed) {
  WindowHandle window = Create("capture");
  ASSERT_NE(window, nullptr);
  SetCapture(window);
  EXPECT_EQ(GetCapture(), window);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  // A box lets go of it, as the window system's own box does.
  SetCapture(window);
  ReleaseInputForBox();
  EXPECT_EQ(GetCapture(), nullptr);
  // Captured again so that destruction is what has to clear it; otherwise GetCapture would return
  // a handle that no longer exists.
  SetCapture(window);
  DestroyWindow(window);
  EXPECT_EQ(GetCapture(), nullptr);
}

// While a box of another program stands over the window and the keyboard
// stays with the window, a fresh press of Return (or the keypad's Enter) or
// Escape typed to the window answers the box; a key held from before, a
// release and other keys do not. None of them reaches the window.
TEST_F(RealWindow, ReturnOrEscapeTypedToTheWindowAnswersTheBoxOverIt) {
  WindowHandle window = Create("box over it");
  ASSERT_NE(window, nullptr);
  struct TCase {
    const char* name;
    Uint32 type;
    SDL_Keycode key;
    SDL_Scancode scancode;
    Uint8 repeat;
    bool answers;
  };
  const TCase cases[] = {
      {"Return", SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, true},
      {"the keypad's Enter", SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, true},
      {"Escape", SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, true},
      {"Return held from before the box", SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 1, false},
      {"Return's release", SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, false},
      {"Space", SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, false},
      {"a letter", SDL_KEYDOWN, SDLK_o, SDL_SCANCODE_O, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes leftovers of the previous case, so that a key message found afterwards can only come
    // from this one.
    Drain();
    SDL_Event event{};
    event.type = c.type;
    event.key.windowID = SDL_GetWindowID(GetSdlWindow(window));
    event.key.state = c.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = c.repeat;
    event.key.keysym.sym = c.key;
    event.key.keysym.scancode = c.scancode;
    // The key goes into SDL's own queue, where a real one would arrive. SDL_PushEvent returns 1 on
    // success, 0 if the event was filtered out and a negative value on error.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    EXPECT_EQ(KeepWindowsUnderBox(), c.answers);
    // A key that does not answer the box must be swallowed too, so the queue is checked in each
    // case for the matching press or release message.
    EXPECT_TRUE(Drain(c.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP).empty());
  }
  // Nothing typed: no answer.
  EXPECT_FALSE(KeepWindowsUnderBox());
}

// The key press is queued ahead of the quit, so seeing WM_QUIT first means that the press went
// with its window. The quit belongs to no window and must survive.
TEST_F(RealWindow, MessagesForADestroyedWindowAreDiscarded) {
  WindowHandle window = Create("discard");
  ASSERT_NE(window, nullptr);
  PostMessage(window, WM_KEYDOWN, 65, 0);
  PostQuitMessage(0);
  DestroyWindow(window);
  Message message;
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.message, WM_QUIT);
}

TEST_F(RealWindow, OpenGLReplacementKeepsTheHandle) {
#ifdef DVX_UNDER_ASAN
  // Mesa's EGL keeps allocations past its unload, which the leak checker reports.
  GTEST_SKIP() << "the GL driver is not leak-clean under AddressSanitizer";
#endif
  WindowHandle window = Create("gl", 320, 200);
  ASSERT_NE(window, nullptr);
  // A new window starts without OpenGL support, so the flag seen later comes from
  // MakeOpenGLCapable.
  EXPECT_EQ(SDL_GetWindowFlags(GetSdlWindow(window)) & SDL_WINDOW_OPENGL, 0u);
  if (!MakeOpenGLCapable(window)) {
    GTEST_SKIP() << "no OpenGL here: " << SDL_GetError();
  }
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(GetMainWindow(), window);
  // The SDL window is looked up again through the handle, since the one behind it may have been
  // replaced.
  EXPECT_NE(SDL_GetWindowFlags(GetSdlWindow(window)) & SDL_WINDOW_OPENGL, 0u);
  EXPECT_TRUE(MakeOpenGLCapable(window));  // already capable: nothing to do
  Rect rect;
  ASSERT_TRUE(GetWindowRect(window, rect));
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 200);
  EXPECT_TRUE(DestroyWindow(window));
  // Exactly one WM_DESTROY, from the call above: the change to OpenGL must not look to the
  // procedure like the end of its window.
  EXPECT_EQ(Count(WM_DESTROY), 1);
}

// The program closes its window before its display: the OpenGL device drawn
// into it must then end without calling into the context that went with it.
TEST_F(RealWindow, AnOpenGLDeviceOutlivingItsWindowEndsQuietly) {
#ifdef DVX_UNDER_ASAN
  GTEST_SKIP() << "the GL driver is not leak-clean under AddressSanitizer";
#endif
  WindowHandle window = Create("gl device", 64, 48);
  ASSERT_NE(window, nullptr);
  if (!MakeOpenGLCapable(window)) GTEST_SKIP() << "no OpenGL here: " << SDL_GetError();
  DeviceCreateParams params;
  params.window = window;
  params.present.backBufferWidth = 64;
  params.present.backBufferHeight = 48;
  // Starts as a failure code, so that the skip message below has a defined value to name.
  DeviceResult result = DeviceResult::kInvalidCall;
  std::unique_ptr<RenderDevice> device = CreateOpenGLDevice(params, result);
  if (device == nullptr) GTEST_SKIP() << "no OpenGL device here: " << DeviceResultName(result);
  // Drawing and presenting one frame puts the device to real use before its window goes.
  device->Clear(0xFF00FF00u);
  EXPECT_EQ(device->Present(), DeviceResult::kOk);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  // A call into OpenGL without a current context would end the program here.
  device.reset();
  EXPECT_EQ(Count(WM_DESTROY), 1);
}

}  // namespace
}  // namespace platform
