/*
 * Provides windows, messages, mouse capture and full screen in the manner of Win32 on top of SDL.
 * SDL events are polled, translated into messages and appended to one queue; GetMessage takes them
 * off and DispatchMessage hands them to the window's procedure, while SendMessage calls the
 * procedure at once, past the queue. A class has to be registered before a window of it can be
 * created, and SDL's video starts when a window or the usable screen area is first asked for. A
 * handle is the address of a WindowState owned by the one WindowSystem, so it is looked up among
 * the live windows before it is read through. That shared state has no lock, so calls must not
 * overlap between threads.
 */
#include "platform/window.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/log_file.h"
#include "platform/sdl_events.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_window.h"
#include "platform/text_encoding.h"
#include "platform/window_close.h"

namespace platform {

// One window. Its address is the handle, so the object must stay where it is while the window
// lives; sdl and sdlId can change beneath it when MakeOpenGLCapable swaps the SDL window.
struct WindowState {
  SDL_Window* sdl = nullptr;
  uint32_t sdlId = 0;
  WindowProcedure procedure = nullptr;
  // Set before WM_DESTROY goes out, so that a procedure calling DestroyWindow again in answer gets
  // false instead of recursing.
  bool destroying = false;
  // Kept here: not every video driver reports a border it was asked to drop.
  bool fullScreenStyle = false;
  // The picture stretched over the client area; 0 for the client's own size.
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  // Called by KeepWindowsUnderBox while a box is up; may be empty.
  std::function<void()> repaint;
};

namespace {

// Everything the window system keeps between calls: the registered classes,
// the live windows (last = main), the message queue and the frame counter.
class WindowSystem {
 public:
  static WindowSystem& Get() {
    static WindowSystem system;
    return system;
  }

  std::map<std::string, WindowProcedure> classes;
  // In order of creation. Held by pointer, so that a growing vector does not move the states that
  // handles point to.
  std::vector<std::unique_ptr<WindowState>> windows;
  // The front is handed out next. Events and posted messages join at the back, the characters of
  // TranslateMessage at the front.
  std::deque<Message> queue;
  SdlEventTranslator translator;
  WindowHandle capture = nullptr;
  bool videoStarted = false;

  // DVX_QUIT_AFTER_FRAMES, read when a window is created.
  int64_t quitAfterFrames = 0;
  int64_t framesCompleted = 0;
  // Keeps the frame limit from posting WM_CLOSE again for each further frame while the first still
  // waits in the queue.
  bool quitPosted = false;
  // DVX_FRAME_LOG=1: a line on standard error for each frame, for the
  // scripts that measure the frame rate.
  bool frameLog = false;

  // Compares addresses without reading through the handle, so one whose window is already gone may
  // be asked about.
  WindowHandle Find(WindowHandle window) const {
    for (const auto& state : windows) {
      if (state.get() == window) {
        return window;
      }
    }
    return nullptr;
  }

  WindowHandle FindBySdlId(uint32_t id) const {
    for (const auto& state : windows) {
      if (state->sdlId == id) {
        return state.get();
      }
    }
    return nullptr;
  }

  // The newest window still alive. When it goes, the one created before it becomes the main window
  // again.
  WindowHandle Main() const { return windows.empty() ? nullptr : windows.back().get(); }

  // Destroys the SDL window and forgets the handle and its queued messages.
  void Remove(WindowHandle window) {
    // The handle must be live: it is read here, and the last step below frees it.
    if (window->sdl != nullptr) {
      SDL_DestroyWindow(window->sdl);
    }
    if (capture == window) {
      capture = nullptr;
    }
    // Queued messages hold the bare handle and would otherwise outlive the window they name.
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [window](const Message& m) { return m.window == window; }),
                queue.end());
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [window](const auto& state) { return state.get() == window; }),
                  windows.end());
  }

 private:
  WindowSystem() = default;
};

bool EnvironmentIs(const char* name, const char* value) {
  const char* text = std::getenv(name);
  return text != nullptr && std::strcmp(text, value) == 0;
}

// A variable set to nothing counts as not set.
bool EnvironmentIsEmpty(const char* name) {
  const char* text = std::getenv(name);
  return text == nullptr || *text == '\0';
}

int64_t ReadQuitAfterFrames() {
  const char* text = std::getenv("DVX_QUIT_AFTER_FRAMES");
  if (text == nullptr) {
    return 0;
  }
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // The whole text has to be a positive number: "120" gives 120, while "120s", "-5" and an empty
  // text give 0, which means no limit.
  return (end != text && *end == '\0' && value > 0) ? value : 0;
}

bool DrawsOnAScreen(const char* driver) {
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// For the error message only. DISPLAY comes first, so with both set the Wayland name is not told.
std::string DisplayName() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

bool StartVideo(WindowSystem& system) {
  // Later calls return here, so the subsystem is started once and one SDL_QuitSubSystem balances
  // it.
  if (system.videoStarted) {
    return true;
  }
  if (IsHeadless()) {
    // Override priority is needed for the hint to win over an SDL_VIDEODRIVER in the environment.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  }
  // Closing the window is the window's own WM_CLOSE; a quit event then comes
  // only from a signal, so one close never arrives twice.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  system.videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // A driver named in SDL_VIDEODRIVER is a deliberate choice and is not questioned; only SDL's own
  // pick is checked.
  if (system.videoStarted && !IsHeadless() && EnvironmentIsEmpty("SDL_VIDEODRIVER") &&
      !DrawsOnAScreen(SDL_GetCurrentVideoDriver())) {
    // SDL falls back to drawing into memory when the named display cannot
    // be reached: the program would run on with a window nobody can see.
    PrintErrorLine("The display \"" + ShownName(DisplayName()) + "\" could not be opened.");
    // Given back, so that the caller sees a plain failure and a later call can try again.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    system.videoStarted = false;
  }
  return system.videoStarted;
}

EventTarget TargetOf(const WindowSystem& system, const SDL_Event& event) {
  EventTarget target;
  const uint32_t id = GetEventWindowId(event);
  // An event that names no window goes to the main one. An id that matches no live window leaves
  // the target's window null.
  target.window = id == 0 ? system.Main() : system.FindBySdlId(id);
  if (target.window != nullptr) {
    SDL_GetWindowSize(target.window->sdl, &target.width, &target.height);
    target.frameWidth = target.window->frameWidth;
    target.frameHeight = target.window->frameHeight;
  }
  return target;
}

// Moves everything SDL has gathered into the queue, as messages.
void PumpEvents(WindowSystem& system) {
  if (!system.videoStarted) {
    return;
  }
  std::vector<Message> messages;
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    system.translator.Translate(event, TargetOf(system, event), static_cast<uint16_t>(SDL_GetModState()),
                                messages);
  }
  // Appended behind what is already queued, so a message posted earlier is still handled before
  // the new events.
  system.queue.insert(system.queue.end(), messages.begin(), messages.end());
}

void WaitForEvents(const WindowSystem& system) {
  if (system.videoStarted) {
    // With a null event SDL only waits and leaves the event for the next PumpEvents. The time
    // limit brings GetMessage round again even when no event comes.
    SDL_WaitEventTimeout(nullptr, 100);
  } else {
    // Without video there is nothing to wait on; the pause keeps GetMessage from spinning.
    SleepMilliseconds(10);
  }
}

SDL_Window* CreateSdlWindow(const WindowCreateParams& params) {
  const std::string title = Windows1252ToUtf8(params.title);
  // A popup covers the screen from its corner, so the position in params counts only for a framed
  // window.
  const int x = params.popup ? 0 : params.x;
  const int y = params.popup ? 0 : params.y;
  // Created hidden, so that WM_CREATE is answered before anything is seen; ShowWindow brings it
  // up.
  const Uint32 flags = SDL_WINDOW_HIDDEN | (params.popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
  return SDL_CreateWindow(title.c_str(), x, y, params.width, params.height, flags);
}

}  // namespace

// The environment is read at each call, so a change made by PreferHeadlessDevices counts at once.
// DVX_HEADLESS=1 decides alone; with any other value, either display variable being set is enough
// for a screen.
bool IsHeadless() {
  return EnvironmentIs("DVX_HEADLESS", "1") ||
         (EnvironmentIsEmpty("DISPLAY") && EnvironmentIsEmpty("WAYLAND_DISPLAY"));
}

// The final 0 leaves a variable that is already set as it is, so the caller of the program keeps
// the last word. For video this has to run before StartVideo first succeeds.
void PreferHeadlessDevices() {
  setenv("DVX_HEADLESS", "1", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

bool CanShowMessageBoxes() { return !IsHeadless() && GetMainWindow() != nullptr; }

bool RegisterWindowClass(const WindowClass& windowClass) {
  if (windowClass.procedure == nullptr || windowClass.name.empty()) {
    return false;
  }
  // The first registration of a name stays: a second one returns false and does not replace the
  // procedure.
  return WindowSystem::Get().classes.emplace(windowClass.name, windowClass.procedure).second;
}

// Gives null for an unknown class, when video or the SDL window fails, and when the procedure
// refuses by answering WM_CREATE with -1 or destroys the window itself.
WindowHandle CreateWindow(const WindowCreateParams& params) {
  WindowSystem& system = WindowSystem::Get();
  const auto windowClass = system.classes.find(params.className);
  if (windowClass == system.classes.end() || !StartVideo(system)) {
    return nullptr;
  }
  SDL_Window* sdlWindow = CreateSdlWindow(params);
  if (sdlWindow == nullptr) {
    return nullptr;
  }
  auto state = std::make_unique<WindowState>();
  state->sdl = sdlWindow;
  state->sdlId = SDL_GetWindowID(sdlWindow);
  state->procedure = windowClass->second;
  state->fullScreenStyle = params.popup;
  WindowHandle window = state.get();
  // Listed before WM_CREATE is sent, because SendMessage ignores a handle that is not among the
  // live windows.
  system.windows.push_back(std::move(state));

  // The frame counter starts with the window it may close.
  system.quitAfterFrames = ReadQuitAfterFrames();
  system.frameLog = EnvironmentIs("DVX_FRAME_LOG", "1");
  system.framesCompleted = 0;
  system.quitPosted = false;

  // The procedure gets the address of the caller's params, which it may use only as long as the
  // caller keeps them.
  const intptr_t created = SendMessage(window, WM_CREATE, 0, reinterpret_cast<intptr_t>(&params));
  // Has to come before the test for -1: Remove would read through a handle that is already freed.
  if (!IsWindow(window)) {
    return nullptr;  // the procedure destroyed it itself
  }
  if (created == -1) {
    // Remove is called directly, so a refused window gets no WM_DESTROY.
    system.Remove(window);
    return nullptr;
  }
  // SDL reports typed text only while text input is on.
  SDL_StartTextInput();
  return window;
}

void ShowWindow(WindowHandle window) {
  if (SDL_Window* sdl = GetSdlWindow(window)) {
    SDL_ShowWindow(sdl);
  }
}

void HideWindow(WindowHandle window) {
  if (SDL_Window* sdl = GetSdlWindow(window)) {
    SDL_HideWindow(sdl);
  }
}

bool IsWindowVisible(WindowHandle window) {
  SDL_Window* sdl = GetSdlWindow(window);
  return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
}

// Changes the border, the resizing and, when turned on, the position. The size and the screen mode
// are left to the caller.
bool SetWindowFullScreenStyle(WindowHandle window, bool fullScreen) {
  SDL_Window* sdl = GetSdlWindow(window);
  if (sdl == nullptr) {
    return false;
  }
  window->fullScreenStyle = fullScreen;
  // Full screen is left first, because SDL does not change the border or the resizing of a window
  // that is in it.
  if (!fullScreen && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(sdl, 0);
  SDL_SetWindowBordered(sdl, fullScreen ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(sdl, fullScreen ? SDL_FALSE : SDL_TRUE);
  if (fullScreen) {
    SDL_SetWindowPosition(sdl, 0, 0);
  }
  return true;
}

bool IsWindowFullScreenStyle(WindowHandle window) { return IsWindow(window) && window->fullScreenStyle; }

namespace {

// The sizes a headless run pretends to offer; while the list is empty, any size is accepted.
std::vector<ScreenMode>& HeadlessScreenModes() {
  static std::vector<ScreenMode> modes;
  return modes;
}

// Each size once, largest first, as SDL lists them.
std::vector<ScreenMode> OfferedModes(int displayIndex) {
  std::vector<ScreenMode> offered;
  const int count = SDL_GetNumDisplayModes(displayIndex);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(displayIndex, i, &mode) != 0) continue;
    const ScreenMode size{mode.w, mode.h};
    // SDL lists a size again for each refresh rate and pixel format, hence the search before
    // adding.
    if (std::find(offered.begin(), offered.end(), size) == offered.end()) offered.push_back(size);
  }
  return offered;
}

// The screen's own entry for the size, refresh rate and format included.
bool FindDisplayMode(int displayIndex, ScreenMode size, SDL_DisplayMode& found) {
  const int count = SDL_GetNumDisplayModes(displayIndex);
  for (int i = 0; i < count; ++i) {
    // Each entry looked at overwrites found, so its content counts only when the result is true.
    if (SDL_GetDisplayMode(displayIndex, i, &found) == 0 && found.w == size.width && found.h == size.height) {
      return true;
    }
  }
  return false;
}

FullScreenRefusal NoSuchMode(std::vector<ScreenMode> offered) {
  FullScreenRefusal refusal;
  refusal.kind = FullScreenRefusal::Kind::kNoSuchMode;
  refusal.offered = std::move(offered);
  return refusal;
}

FullScreenRefusal SystemRefused() {
  FullScreenRefusal refusal;
  refusal.kind = FullScreenRefusal::Kind::kSystemRefused;
  refusal.systemError = SDL_GetError();
  return refusal;
}

// A headless run has no screen to switch: its window takes the size and
// the style, so that the rest of the run sees what a screen would give.
FullScreenRefusal SetHeadlessFullScreen(WindowHandle window, ScreenMode mode) {
  const std::vector<ScreenMode>& modes = HeadlessScreenModes();
  if (!modes.empty() && std::find(modes.begin(), modes.end(), mode) == modes.end()) return NoSuchMode(modes);
  SetWindowFullScreenStyle(window, true);
  SDL_SetWindowSize(window->sdl, mode.width, mode.height);
  return {};
}

}  // namespace

// A default refusal means success. The size must be one the screen lists, and the window keeps its
// style, place and size until SDL has accepted the mode. If the switch itself then fails, the
// window is put back as a framed one in its former place.
FullScreenRefusal SetWindowFullScreenMode(WindowHandle window, ScreenMode mode) {
  SDL_Window* sdl = GetSdlWindow(window);
  if (sdl == nullptr) return FullScreenRefusal{FullScreenRefusal::Kind::kNoScreen, {}, {}};
  if (IsHeadless()) return SetHeadlessFullScreen(window, mode);
  const int displayIndex = SDL_GetWindowDisplayIndex(sdl);
  if (displayIndex < 0) return SystemRefused();
  SDL_DisplayMode displayMode;
  // The sizes on offer are gathered only on failure, so that the caller can name them.
  if (!FindDisplayMode(displayIndex, mode, displayMode)) return NoSuchMode(OfferedModes(displayIndex));
  if (SDL_SetWindowDisplayMode(sdl, &displayMode) != 0) return SystemRefused();
  // Placed and sized first: without a window manager to do it, the window
  // would keep its place and size over the new mode.
  Rect before;
  GetWindowRect(window, before);
  SetWindowFullScreenStyle(window, true);
  SDL_SetWindowSize(sdl, mode.width, mode.height);
  if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0) return {};
  // Taken before the steps back, whose own SDL calls could replace the error text.
  FullScreenRefusal refusal = SystemRefused();
  SetWindowFullScreenStyle(window, false);
  // The rectangle holds edges, so the size is their difference: left 100 and right 740 give a
  // width of 640.
  MoveWindow(window, before.left, before.top, before.right - before.left, before.bottom - before.top, false);
  return refusal;
}

void SetHeadlessScreenModes(std::vector<ScreenMode> modes) { HeadlessScreenModes() = std::move(modes); }

// Only recorded, for TargetOf to pass on with each event; the SDL window keeps its size.
void SetWindowFrameSize(WindowHandle window, int32_t width, int32_t height) {
  if (!IsWindow(window)) return;
  window->frameWidth = width;
  window->frameHeight = height;
}

void SetWindowRepaint(WindowHandle window, std::function<void()> repaint) {
  if (!IsWindow(window)) return;
  window->repaint = std::move(repaint);
}

namespace {

// WM_CLOSE and WM_QUIT are not in the list, so KeepWindowsUnderBox leaves them queued for after
// the box.
bool IsPlayerInput(uint32_t message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

// A fresh press (not the key's repeat) of a key that answers a box of one
// button: Return takes its default, Escape closes it.
bool AnswersBox(const Message& message) {
  // Bit 30 of a WM_KEYDOWN's lParam tells that the key was already down.
  constexpr uintptr_t kHeldBefore = uintptr_t{1} << 30;
  return message.message == WM_KEYDOWN && (static_cast<uintptr_t>(message.lParam) & kHeldBefore) == 0 &&
         (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE);
}

}  // namespace

// Unlike ReleaseCapture, this lets the mouse go even when no window here is recorded as holding
// it.
void ReleaseInputForBox() {
  WindowSystem& system = WindowSystem::Get();
  if (system.videoStarted) SDL_CaptureMouse(SDL_FALSE);
  system.capture = nullptr;
}

// Keeps the windows alive while a box is up: takes in new events, throws away the player's input
// among them and repaints. True when a fresh Return or Escape was among the new events. Messages
// queued before the call stay, input included.
bool KeepWindowsUnderBox() {
  WindowSystem& system = WindowSystem::Get();
  if (!system.videoStarted) return false;
  // Remembered as a count, because inserting into the deque in PumpEvents makes iterators invalid.
  const std::size_t before = system.queue.size();
  PumpEvents(system);
  const auto arrived = system.queue.begin() + static_cast<std::ptrdiff_t>(before);
  // Asked before the erase below, which takes the key presses away.
  const bool answered = std::any_of(arrived, system.queue.end(), AnswersBox);
  system.queue.erase(std::remove_if(arrived, system.queue.end(),
                                    [](const Message& message) { return IsPlayerInput(message.message); }),
                     system.queue.end());
  // A repaint callback must not create or destroy a window, since that would change the list under
  // this loop.
  for (const std::unique_ptr<WindowState>& window : system.windows) {
    if (window->repaint) window->repaint();
  }
  return answered;
}

// The desktop size of the window's display, or of display 0 for a handle that is not live. It does
// not start video but fails without it, and leaves width and height alone on failure.
bool GetScreenSize(WindowHandle window, int32_t& width, int32_t& height) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    return false;
  }
  SDL_Window* sdl = GetSdlWindow(window);
  const int index = sdl != nullptr ? SDL_GetWindowDisplayIndex(sdl) : 0;
  SDL_DisplayMode mode;
  if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
    return false;
  }
  width = mode.w;
  height = mode.h;
  return true;
}

// Unlike GetScreenSize, this starts video when needed, so it can be asked before the first window
// exists.
bool GetUsableScreenArea(int32_t x, int32_t y, Rect& area) {
  if (IsHeadless() || !StartVideo(WindowSystem::Get())) {
    return false;
  }
  // Display 0 serves when the point lies on no display.
  int holder = 0;
  const SDL_Point point{x, y};
  for (int index = 0; index < SDL_GetNumVideoDisplays(); ++index) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) {
      holder = index;
      break;
    }
  }
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(holder, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    return false;
  }
  // From position and size to edges: a usable area at 0,24 of 1920 by 1056 becomes 0, 24, 1920,
  // 1080.
  area = Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
  return true;
}

// Painting belongs to the display, which presents every frame.
void UpdateWindow(WindowHandle) {}

// The last argument is ignored. An empty size is refused before anything is moved.
bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool) {
  SDL_Window* sdl = GetSdlWindow(window);
  if (sdl == nullptr || width <= 0 || height <= 0) {
    return false;
  }
  SDL_SetWindowPosition(sdl, x, y);
  SDL_SetWindowSize(sdl, width, height);
  return true;
}

bool DestroyWindow(WindowHandle window) {
  WindowSystem& system = WindowSystem::Get();
  if (system.Find(window) == nullptr || window->destroying) {
    return false;
  }
  window->destroying = true;
  // Sent while the handle is still live, so the procedure can use the window one last time. No
  // WM_QUIT is posted here; ending the message loop is up to the procedure.
  SendMessage(window, WM_DESTROY, 0, 0);
  system.Remove(window);
  return true;
}

// The client area stands for the window: SDL places and sizes the client
// area, so a rectangle read here and given back to CreateWindow or MoveWindow
// lands the window where it was.
bool GetWindowRect(WindowHandle window, Rect& rect) {
  SDL_Window* sdl = GetSdlWindow(window);
  if (sdl == nullptr) {
    return false;
  }
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(sdl, &x, &y);
  SDL_GetWindowSize(sdl, &width, &height);
  rect = Rect{x, y, x + width, y + height};
  return true;
}

bool IsWindow(WindowHandle window) {
  return window != nullptr && WindowSystem::Get().Find(window) != nullptr;
}

WindowHandle GetMainWindow() { return WindowSystem::Get().Main(); }

SDL_Window* GetSdlWindow(WindowHandle window) { return IsWindow(window) ? window->sdl : nullptr; }

// Replaces an SDL window made without OpenGL by one made with it, of the same title, place, size
// and style. The handle stays the same, but an SDL_Window pointer fetched earlier is dead
// afterwards and has to be asked for again.
bool MakeOpenGLCapable(WindowHandle window) {
  SDL_Window* old = GetSdlWindow(window);
  if (old == nullptr) {
    return false;
  }
  const Uint32 oldFlags = SDL_GetWindowFlags(old);
  if (oldFlags & SDL_WINDOW_OPENGL) {
    return true;
  }
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(old, &x, &y);
  SDL_GetWindowSize(old, &width, &height);
  const Uint32 kept = oldFlags & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_FULLSCREEN |
                                  SDL_WINDOW_FULLSCREEN_DESKTOP);
  const Uint32 shown = (oldFlags & SDL_WINDOW_SHOWN) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  // Created before the old one is destroyed, so that a failure leaves the window as it was.
  SDL_Window* replacement =
      SDL_CreateWindow(SDL_GetWindowTitle(old), x, y, width, height, kept | shown | SDL_WINDOW_OPENGL);
  if (replacement == nullptr) {
    return false;
  }
  // Messages already queued name the handle, not the SDL window, so they stay valid.
  SDL_DestroyWindow(old);
  window->sdl = replacement;
  // The replacement has an id of its own; with the old one kept, FindBySdlId would no longer match
  // its events.
  window->sdlId = SDL_GetWindowID(replacement);
  return true;
}

void SetCapture(WindowHandle window) {
  WindowSystem& system = WindowSystem::Get();
  if (!IsWindow(window)) {
    return;
  }
  system.capture = window;
  // Capture is a comfort (drags that leave the window); without it the
  // buttons still work, so a refusal is ignored.
  if (system.videoStarted) {
    SDL_CaptureMouse(SDL_TRUE);
  }
}

void ReleaseCapture() {
  WindowSystem& system = WindowSystem::Get();
  // SDL is told only when a window holds the capture, but the handle is cleared in any case.
  if (system.capture != nullptr && system.videoStarted) {
    SDL_CaptureMouse(SDL_FALSE);
  }
  system.capture = nullptr;
}

WindowHandle GetCapture() { return WindowSystem::Get().capture; }

// The message stays in the queue for GetMessage to take, so peeking twice gives the same one.
// WM_QUIT counts as a message here too.
bool PeekMessage(Message& message) {
  WindowSystem& system = WindowSystem::Get();
  PumpEvents(system);
  if (system.queue.empty()) {
    return false;
  }
  message = system.queue.front();
  return true;
}

// Waits as long as it takes for a message. False means WM_QUIT, which is taken off the queue like
// the others and comes after whatever was posted before it.
bool GetMessage(Message& message) {
  WindowSystem& system = WindowSystem::Get();
  for (;;) {
    PumpEvents(system);
    if (!system.queue.empty()) {
      message = system.queue.front();
      system.queue.pop_front();
      return message.message != WM_QUIT;
    }
    WaitForEvents(system);
  }
}

// Without video it does not wait at all. An SDL event that yields no message also ends the wait,
// so false can come before the time is up.
bool WaitForMessage(uint32_t timeoutMilliseconds) {
  WindowSystem& system = WindowSystem::Get();
  PumpEvents(system);
  if (!system.queue.empty()) return true;
  if (system.videoStarted) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMilliseconds));
    PumpEvents(system);
  }
  return !system.queue.empty();
}

void TranslateMessage(const Message& message) {
  if (message.message != WM_KEYDOWN) {
    return;
  }
  // SDL types no text for these keys, yet the game reads them as characters.
  switch (message.wParam) {
    case VK_RETURN:
    case VK_BACK:
    case VK_TAB:
    case VK_ESCAPE:
      // Put at the front so that the character directly follows its key press, ahead of a key
      // release already queued. The key press itself must have been taken off the queue first.
      WindowSystem::Get().queue.push_front(Message{message.window, WM_CHAR, message.wParam, message.lParam});
      break;
    default:
      break;
  }
}

intptr_t DispatchMessage(const Message& message) {
  // Covers a window destroyed since the message was taken, and the null handle of WM_QUIT.
  if (!IsWindow(message.window)) {
    return 0;
  }
  return message.window->procedure(message.window, message.message, message.wParam, message.lParam);
}

// Runs the procedure before returning, ahead of everything queued. The procedure may destroy the
// window, so a caller that goes on using the handle has to ask IsWindow first.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!IsWindow(window)) {
    return 0;
  }
  return window->procedure(window, message, wParam, lParam);
}

// The handle is not checked here; DispatchMessage does that when the message's turn comes.
void PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowSystem::Get().queue.push_back(Message{window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode) {
  // Widened with its sign first, so that -1 reads as -1 again when wParam is cast back.
  WindowSystem::Get().queue.push_back(
      Message{nullptr, WM_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(exitCode)), 0});
}

// WM_CLOSE is the one message with a default: a procedure that passes it on here agrees to the
// window's end.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
  if (message == WM_CLOSE) {
    DestroyWindow(window);
  }
  return 0;
}

void OnFrameCompleted() {
  WindowSystem& system = WindowSystem::Get();
  ++system.framesCompleted;
  if (system.frameLog) std::fputs("frame\n", stderr);
  // With a limit of 3 the close is posted during the third call. It goes through the queue, so the
  // current frame finishes first, and CLOSE_UNATTENDED in wParam tells it from a close by the
  // user.
  if (system.quitAfterFrames > 0 && !system.quitPosted && system.framesCompleted >= system.quitAfterFrames) {
    system.quitPosted = true;
    if (WindowHandle window = system.Main()) {
      PostMessage(window, WM_CLOSE, CLOSE_UNATTENDED, 0);
    }
  }
}

namespace {

void EndOnHangUp(int) {
  // SDL answers a termination signal by closing the window; before SDL has
  // started, its default ends the run, as it would a terminated one.
  raise(SIGTERM);
}

}  // namespace

void EndRunOnHangUp() {
  struct sigaction before {};
  // A hang-up that was ignored from the start, as nohup arranges, stays ignored, so that such a
  // run outlives its terminal.
  if (sigaction(SIGHUP, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
  struct sigaction hangUp {};
  hangUp.sa_handler = EndOnHangUp;
  sigemptyset(&hangUp.sa_mask);
  sigaction(SIGHUP, &hangUp, nullptr);
}

// Removes the windows without sending WM_DESTROY, so no procedure runs here, and leaves no handle
// live. The windows go before the video subsystem they belong to. Registered classes stay, and
// CreateWindow can start video again.
void ShutdownWindowSystem() {
  WindowSystem& system = WindowSystem::Get();
  while (!system.windows.empty()) {
    system.Remove(system.windows.back().get());
  }
  if (system.videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    system.videoStarted = false;
  }
}

}  // namespace platform
