/*
 * Turns each SDL event into zero or more Win32-style messages, appended to the caller's list.
 * Translate is the way in: it handles keys, text, motion and the wheel itself and passes window
 * events and mouse buttons to its two helpers. Mouse positions are scaled to the picture's pixels
 * before they are packed. The only state kept between calls is the mask of held buttons, which
 * motion and button events update and wheel messages read, so events must be translated in the
 * order they arrived.
 */
#include "platform/sdl_events.h"

#include "platform/sdl_keys.h"
#include "platform/text_encoding.h"
#include "platform/window_close.h"

namespace platform {

namespace {

Message MakeMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return Message{window, message, wParam, lParam};
}

// SDL_BUTTON shifts 1 left by button - 1, so the range check keeps the shift within 0 to 31.
// Button 3 gives 4.
uint32_t ButtonMask(uint8_t button) {
  return button >= 1 && button <= 32 ? SDL_BUTTON(button) : 0;
}

}  // namespace

// Leaves the point alone when any size is zero or negative, which also avoids dividing by zero.
// With a 640-pixel picture over a 1920-pixel client area, x 960 becomes 320 and the last column,
// 1919, becomes 639. The product is taken in 64 bits so that it can't overflow.
void ToFramePoint(const EventTarget& target, int32_t& x, int32_t& y) {
  if (target.frameWidth <= 0 || target.frameHeight <= 0 || target.width <= 0 || target.height <= 0) return;
  x = static_cast<int32_t>(int64_t{x} * target.frameWidth / target.width);
  y = static_cast<int32_t>(int64_t{y} * target.frameHeight / target.height);
}

// Each event type keeps its window id in a different member of the union, so a newly supported
// event needs its own case here or it reports 0.
uint32_t GetEventWindowId(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
  }
}

uintptr_t MakeMouseKeyState(uint32_t sdlButtons, uint16_t modifiers) {
  uintptr_t state = 0;
  if (sdlButtons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
  if (sdlButtons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
  if (sdlButtons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
  // KMOD_SHIFT and KMOD_CTRL each cover the left and the right key, so either one sets the bit.
  if (modifiers & KMOD_SHIFT) state |= MK_SHIFT;
  if (modifiers & KMOD_CTRL) state |= MK_CONTROL;
  return state;
}

uintptr_t MakeWheelWParam(int32_t notches, uintptr_t keyState) {
  // A negative delta is kept as 16-bit two's complement: -1 notch is -120, or 0xFF88, and with the
  // left button held the result is 0xFF880001. The signed high word has room for 273 notches
  // either way.
  const auto delta = static_cast<uint32_t>(notches * WHEEL_DELTA) & 0xFFFFu;
  return static_cast<uintptr_t>(delta << 16 | (static_cast<uint32_t>(keyState) & 0xFFFFu));
}

void SdlEventTranslator::Translate(const SDL_Event& event, const EventTarget& target,
                                   uint16_t modifiers, std::vector<Message>& out) {
  WindowHandle window = target.window;
  if (window == nullptr) {
    return;
  }
  switch (event.type) {
    // With the window's own close apart (SDL_WINDOWEVENT_CLOSE), a quit
    // comes from a termination signal: no one is there to answer a question.
    case SDL_QUIT:
      out.push_back(MakeMessage(window, WM_CLOSE, CLOSE_UNATTENDED, 0));
      break;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window, target, out);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool up = event.type == SDL_KEYUP;
      const uint32_t key = VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
      // Auto-repeat arrives as further WM_KEYDOWN messages, told from the first press only by the
      // repeat flag in the key data.
      out.push_back(MakeMessage(window, up ? WM_KEYUP : WM_KEYDOWN, key,
                                MakeKeyData(event.key.keysym.scancode, up, event.key.repeat != 0)));
      break;
    }
    case SDL_TEXTINPUT:
      for (const uint32_t character : TypedCharacters(event.text.text)) {
        out.push_back(MakeMessage(window, WM_CHAR, character, MakeLParam(1, 0)));
      }
      break;
    case SDL_MOUSEMOTION: {
      // Motion events carry the whole button mask, so it replaces the stored one and corrects it
      // if a press or release was missed.
      buttons_ = event.motion.state;
      int32_t x = event.motion.x;
      int32_t y = event.motion.y;
      ToFramePoint(target, x, y);
      out.push_back(MakeMessage(window, WM_MOUSEMOVE, MakeMouseKeyState(buttons_, modifiers), MakeLParam(x, y)));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(event.button, target, modifiers, out);
      break;
    case SDL_MOUSEWHEEL: {
      int32_t notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        // A flipped wheel reports its direction reversed; negating it gives the usual sign again.
        notches = -notches;
      }
      // A purely horizontal scroll has y 0 and sends nothing.
      if (notches != 0) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
        // SDL has these fields only from 2.26 on; builds with older headers send position 0
        // instead.
        int32_t x = event.wheel.mouseX;
        int32_t y = event.wheel.mouseY;
        ToFramePoint(target, x, y);
        const intptr_t position = MakeLParam(x, y);
#else
        const intptr_t position = 0;
#endif
        out.push_back(MakeMessage(window, WM_MOUSEWHEEL,
                                  MakeWheelWParam(notches, MakeMouseKeyState(buttons_, modifiers)),
                                  position));
      }
      break;
    }
    default:
      break;
  }
}

void SdlEventTranslator::TranslateWindowEvent(const SDL_WindowEvent& event, const EventTarget& target,
                                              std::vector<Message>& out) const {
  WindowHandle window = target.window;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.push_back(MakeMessage(window, WM_CLOSE, 0, 0));
      break;
    case SDL_WINDOWEVENT_MOVED:
      out.push_back(MakeMessage(window, WM_MOVE, 0, MakeLParam(event.data1, event.data2)));
      break;
    // SDL follows every size change with SIZE_CHANGED (and an outside resize
    // also with RESIZED); reporting only the former gives one WM_SIZE per change.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.push_back(MakeMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(event.data1, event.data2)));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      out.push_back(MakeMessage(window, WM_SIZE, SIZE_MINIMIZED, MakeLParam(0, 0)));
      break;
    case SDL_WINDOWEVENT_RESTORED:
      // The restore event brings no size of its own, so the target's is used.
      out.push_back(MakeMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(target.width, target.height)));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      out.push_back(MakeMessage(window, WM_ACTIVATE, WA_ACTIVE, 0));
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out.push_back(MakeMessage(window, WM_ACTIVATE, WA_INACTIVE, 0));
      break;
    default:
      break;
  }
}

void SdlEventTranslator::TranslateButton(const SDL_MouseButtonEvent& event, const EventTarget& target,
                                         uint16_t modifiers, std::vector<Message>& out) {
  WindowHandle window = target.window;
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  uint32_t message = 0;
  switch (event.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    // Other buttons leave here, before the held mask changes.
    default: return;
  }
  // The key state of a button message already reflects the change it reports.
  if (down) {
    // Updated before the message is built. Pressing right while left is held turns mask 1 into 5,
    // so the message shows both; releasing left then leaves 4.
    buttons_ |= ButtonMask(event.button);
  } else {
    buttons_ &= ~ButtonMask(event.button);
  }
  int32_t x = event.x;
  int32_t y = event.y;
  ToFramePoint(target, x, y);
  out.push_back(MakeMessage(window, message, MakeMouseKeyState(buttons_, modifiers), MakeLParam(x, y)));
}

}  // namespace platform
