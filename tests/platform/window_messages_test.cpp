// Message packing, key and event translation and the queue, without a window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl_events.h"
#include "platform/sdl_keys.h"
#include "platform/window.h"
#include "platform/window_close.h"

namespace platform {
namespace {

// Pins down how SDL events turn into Windows-style messages and how those messages are queued.
// Tables first check the packing helpers and key mappings against literal values. The event tests
// then build an SDL_Event by hand, pass it with an explicit target and modifiers through the
// fixture's translator, and compare the messages that come back. Some of their expected values use
// the same helpers, so a wrong bit layout shows in the tables rather than there. The queue tests
// use free functions over state that outlives a test, so their fixture empties the queue before
// and after each one.
struct PackCase {
  int low;
  int high;
  uint32_t packed;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as the case type. Without it a failing case would be shown as raw bytes.
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.low << "," << c.high; }

class LParamPacking : public ::testing::TestWithParam<PackCase> {};

// Packs two ints, then reads each half back with its sign. The round trip matters because client
// coordinates can be negative: -5 is stored as 0xFFFB and must come back as -5, not 65531.
TEST_P(LParamPacking, PacksLowAndHighWords) {
  const PackCase& c = GetParam();
  const intptr_t lParam = MakeLParam(c.low, c.high);
  // The cast to 32 bits leaves out the upper half of a 64-bit intptr_t, so the comparison does not
  // depend on how the value was widened.
  EXPECT_EQ(static_cast<uint32_t>(lParam), c.packed);
  EXPECT_EQ(SignedLowWord(static_cast<uintptr_t>(lParam)), static_cast<int16_t>(c.low));
  EXPECT_EQ(SignedHighWord(static_cast<uintptr_t>(lParam)), static_cast<int16_t>(c.high));
}

// The high word is the second argument: 10 and 20 give 0x0014000A. In the negative rows the low
// word must not spill its sign into the high one: -5 and 300 give 0x012CFFFB, with 0x012C intact.
INSTANTIATE_TEST_SUITE_P(Table, LParamPacking,
                         ::testing::Values(PackCase{0, 0, 0x00000000u}, PackCase{10, 20, 0x0014000Au},
                                           PackCase{800, 600, 0x02580320u}, PackCase{-1, -2, 0xFFFEFFFFu},
                                           PackCase{-5, 300, 0x012CFFFBu}));

// One wheel turn: whole notches and the held-button flags going in, and the signed delta expected
// in the high word. An int16_t at 120 per notch has room for 273 notches either way.
struct WheelCase {
  int32_t notches;
  uintptr_t keyState;
  int16_t delta;
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.notches << " notches, state " << c.keyState; }

class WheelPacking : public ::testing::TestWithParam<WheelCase> {};

// Both halves are checked, since a negative delta must leave the flags alone. One notch back with
// MK_LBUTTON held is -120, or 0xFF88, above 0x0001.
TEST_P(WheelPacking, DeltaInHighWordKeyStateInLowWord) {
  const uintptr_t wParam = MakeWheelWParam(GetParam().notches, GetParam().keyState);
  EXPECT_EQ(SignedHighWord(wParam), GetParam().delta);
  EXPECT_EQ(LowWord(wParam), GetParam().keyState);
}

INSTANTIATE_TEST_SUITE_P(Table, WheelPacking,
                         ::testing::Values(WheelCase{1, 0, 120}, WheelCase{-1, MK_LBUTTON, -120},
                                           WheelCase{3, MK_SHIFT | MK_CONTROL, 360},
                                           WheelCase{-2, MK_RBUTTON | MK_MBUTTON, -240}));

// A key as SDL reports it, by layout-dependent keycode and by physical scancode, with the Windows
// virtual-key code expected for the pair. A virtualKey of 0 means that the key has no mapping.
struct KeyCase {
  SDL_Keycode key;
  SDL_Scancode scancode;
  uint32_t virtualKey;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << "key " << c.key << " -> " << c.virtualKey; }

class VirtualKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeys, MapToWindowsCodes) {
  EXPECT_EQ(VirtualKeyFromSdl(GetParam().key, GetParam().scancode), GetParam().virtualKey);
}

// Letters map to the upper-case code although SDL's keycodes are lower-case: SDLK_a is 97 and
// gives 65. Left and right Shift share 16, both Ctrl keys share 17, and the keypad's Enter shares
// 13 with Return. The two minus keys stay apart, 0xBD on the main block and 109 on the keypad. The
// Cyrillic row has a keycode outside the Latin letters, so its result has to come from the
// scancode.
INSTANTIATE_TEST_SUITE_P(
    Table, VirtualKeys,
    ::testing::Values(KeyCase{SDLK_a, SDL_SCANCODE_A, 65}, KeyCase{SDLK_z, SDL_SCANCODE_Z, 90},
                      KeyCase{SDLK_0, SDL_SCANCODE_0, 48}, KeyCase{SDLK_9, SDL_SCANCODE_9, 57},
                      KeyCase{SDLK_LEFT, SDL_SCANCODE_LEFT, 37}, KeyCase{SDLK_UP, SDL_SCANCODE_UP, 38},
                      KeyCase{SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39}, KeyCase{SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
                      KeyCase{SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16}, KeyCase{SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
                      KeyCase{SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17}, KeyCase{SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
                      KeyCase{SDLK_SPACE, SDL_SCANCODE_SPACE, 32}, KeyCase{SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
                      KeyCase{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
                      KeyCase{SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8}, KeyCase{SDLK_TAB, SDL_SCANCODE_TAB, 9},
                      KeyCase{SDLK_DELETE, SDL_SCANCODE_DELETE, 46}, KeyCase{SDLK_F1, SDL_SCANCODE_F1, 112},
                      KeyCase{SDLK_F12, SDL_SCANCODE_F12, 123}, KeyCase{SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109},
                      KeyCase{SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107},
                      KeyCase{SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
                      KeyCase{SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33}, KeyCase{SDLK_HOME, SDL_SCANCODE_HOME, 36},
                      KeyCase{SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
                      // A Cyrillic layout's key in the A position still reads as A.
                      KeyCase{0x0444, SDL_SCANCODE_A, 65},
                      KeyCase{SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0}, KeyCase{SDLK_MODE, SDL_SCANCODE_MODE, 0}));

// The input to MakeKeyData and the whole 32-bit lParam expected of a key message.
struct KeyDataCase {
  SDL_Scancode scancode;
  bool keyUp;
  bool repeat;
  uint32_t data;
};

void PrintTo(const KeyDataCase& c, std::ostream* os) {
  *os << "scancode " << c.scancode << (c.keyUp ? " up" : " down") << (c.repeat ? " repeat" : "");
}

class KeyData : public ::testing::TestWithParam<KeyDataCase> {};

// Compared as uint32_t because a release sets bit 31, which would make the value negative in a
// signed 32-bit type.
TEST_P(KeyData, CarriesRepeatScanCodeAndTransitionBits) {
  EXPECT_EQ(static_cast<uint32_t>(MakeKeyData(GetParam().scancode, GetParam().keyUp, GetParam().repeat)),
            GetParam().data);
}

// The low word is a repeat count of 1, bits 16 to 23 hold the PC scan code, bit 24 marks an
// extended key, bit 30 says the key was already down and bit 31 that it is going up. A is 0x1E: a
// first press gives 0x001E0001, a repeat adds 0x40000000, and a release adds 0xC0000000 even with
// repeat false, since a released key was down before. An unknown scancode keeps only the count.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyData,
    ::testing::Values(KeyDataCase{SDL_SCANCODE_A, false, false, 0x001E0001u},
                      KeyDataCase{SDL_SCANCODE_A, false, true, 0x401E0001u},
                      KeyDataCase{SDL_SCANCODE_A, true, false, 0xC01E0001u},
                      KeyDataCase{SDL_SCANCODE_ESCAPE, false, false, 0x00010001u},
                      KeyDataCase{SDL_SCANCODE_LEFT, true, false, 0xC14B0001u},  // extended key
                      KeyDataCase{SDL_SCANCODE_UNKNOWN, false, false, 0x00000001u}));

// The translator only passes the handle on; any distinct address stands for a window.
class EventTranslation : public ::testing::Test {
 protected:
  // Gives each call an empty vector, so a test sees just the messages of its own event. Modifiers
  // are passed in rather than read from the keyboard, which keeps the results independent of the
  // machine.
  std::vector<Message> Translate(const SDL_Event& event, uint16_t modifiers = KMOD_NONE) {
    std::vector<Message> out;
    translator_.Translate(event, target_, modifiers, out);
    return out;
  }

  // Builds a window event. No window ID is filled in, because the target is handed to the
  // translator separately.
  static SDL_Event WindowEvent(uint8_t kind, int32_t data1 = 0, int32_t data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
  }

  // The type chooses press or release. A nonzero repeat marks a press generated by holding the key
  // down.
  static SDL_Event Key(uint32_t type, SDL_Keycode key, SDL_Scancode scancode, uint8_t repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat;
    return event;
  }

  static SDL_Event Button(uint32_t type, uint8_t button, int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
  }

  int windowStandIn_ = 0;
  // The handle is the address of a member int and must not be dereferenced. The size of 640 x 480
  // is what a restored window is expected to report. A test may change the target freely, as
  // GoogleTest builds a new fixture object for each test.
  EventTarget target_{reinterpret_cast<WindowHandle>(&windowStandIn_), 640, 480};
  SdlEventTranslator translator_;
};

struct WindowEventCase {
  uint8_t kind;
  int32_t data1;
  int32_t data2;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

void PrintTo(const WindowEventCase& c, std::ostream* os) { *os << "window event " << int(c.kind); }

// EventTranslation already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class WindowEvents : public EventTranslation, public ::testing::WithParamInterface<WindowEventCase> {};

TEST_P(WindowEvents, BecomeOneMessage) {
  const WindowEventCase& c = GetParam();
  const std::vector<Message> out = Translate(WindowEvent(c.kind, c.data1, c.data2));
  // The size is asserted, not just expected, because the lines below index the first element.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].window, target_.window);
  EXPECT_EQ(out[0].message, c.message);
  EXPECT_EQ(out[0].wParam, c.wParam);
  EXPECT_EQ(out[0].lParam, c.lParam);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowEvents,
    ::testing::Values(
        WindowEventCase{SDL_WINDOWEVENT_CLOSE, 0, 0, WM_CLOSE, 0, 0},
        WindowEventCase{SDL_WINDOWEVENT_MOVED, 100, 50, WM_MOVE, 0, MakeLParam(100, 50)},
        WindowEventCase{SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768, WM_SIZE, SIZE_RESTORED, MakeLParam(1024, 768)},
        WindowEventCase{SDL_WINDOWEVENT_MINIMIZED, 0, 0, WM_SIZE, SIZE_MINIMIZED, 0},
        // A restored window reports its current size (the target's 640 x 480).
        WindowEventCase{SDL_WINDOWEVENT_RESTORED, 0, 0, WM_SIZE, SIZE_RESTORED, MakeLParam(640, 480)},
        WindowEventCase{SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, WM_ACTIVATE, WA_ACTIVE, 0},
        WindowEventCase{SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, WM_ACTIVATE, WA_INACTIVE, 0}));

// SDL sends SIZE_CHANGED for the same resize, and that one already becomes WM_SIZE. Translating
// RESIZED as well would report one resize twice.
TEST_F(EventTranslation, ResizedIsLeftToTheSizeChangedThatAccompaniesIt) {
  EXPECT_TRUE(Translate(WindowEvent(SDL_WINDOWEVENT_RESIZED, 800, 600)).empty());
}

// A quit comes from a termination signal: the close it asks for is
// unattended, while the window's own close is the player's.
TEST_F(EventTranslation, QuitEventAsksTheWindowToCloseUnattended) {
  SDL_Event event{};
  event.type = SDL_QUIT;
  const std::vector<Message> out = Translate(event);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_CLOSE);
  EXPECT_EQ(out[0].wParam, CLOSE_UNATTENDED);
  // Both requests arrive as WM_CLOSE with only wParam to tell them apart, so CLOSE_UNATTENDED has
  // to stay different from 0.
  const std::vector<Message> own = Translate(WindowEvent(SDL_WINDOWEVENT_CLOSE, 0, 0));
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].message, WM_CLOSE);
  EXPECT_EQ(own[0].wParam, 0u);
}

TEST_F(EventTranslation, KeysBecomeKeyDownAndKeyUpWithKeyData) {
  std::vector<Message> out = Translate(Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_KEYDOWN);
  EXPECT_EQ(out[0].wParam, 65u);
  EXPECT_EQ(out[0].lParam, MakeKeyData(SDL_SCANCODE_A, false, false));

  // The last argument marks the press as a repeat. The message stays a key press and the
  // difference lies in bit 30 of lParam.
  out = Translate(Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 1));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].lParam, MakeKeyData(SDL_SCANCODE_A, false, true));

  // An arrow key covers the release together with the extended-key bit.
  out = Translate(Key(SDL_KEYUP, SDLK_LEFT, SDL_SCANCODE_LEFT));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_KEYUP);
  EXPECT_EQ(out[0].wParam, 37u);
  EXPECT_EQ(out[0].lParam, MakeKeyData(SDL_SCANCODE_LEFT, true, false));
}

TEST_F(EventTranslation, TextBecomesOneCharPerWindows1252Byte) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // "é", euro sign, a CJK character (no Windows-1252 byte), "x".
  std::snprintf(event.text.text, sizeof(event.text.text), "%s", "\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5x");
  const std::vector<Message> out = Translate(event);
  // The CJK character comes as its code point, above every byte, for the
  // game to refuse in words.
  ASSERT_EQ(out.size(), 4u);
  // The nine UTF-8 bytes make four messages, so decoding goes by character. The euro sign shows
  // the conversion to Windows-1252: its code point is U+20AC, but the byte expected is 0x80.
  const uintptr_t expected[] = {0xE9, 0x80, 0x65E5, 'x'};
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].message, WM_CHAR);
    EXPECT_EQ(out[i].wParam, expected[i]);
  }
}

TEST_F(EventTranslation, MouseMotionCarriesSignedClientWordsAndButtonState) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  // A point left of the client area, as a drag beyond the window's edge can produce. It must
  // survive as a signed word.
  event.motion.x = -5;
  event.motion.y = 300;
  event.motion.state = SDL_BUTTON_LMASK;
  const std::vector<Message> out = Translate(event, KMOD_LSHIFT);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(SignedLowWord(static_cast<uintptr_t>(out[0].lParam)), -5);
  EXPECT_EQ(SignedHighWord(static_cast<uintptr_t>(out[0].lParam)), 300);
  // The button flag comes from the event's own state and the Shift flag from the modifiers passed
  // to Translate.
  EXPECT_EQ(out[0].wParam, MK_LBUTTON | MK_SHIFT);
}

// A full screen of 800 x 600 stretched over a 1024 x 768 window: the mouse
// is told where the game drew what lies under it.
TEST_F(EventTranslation, MousePointsOfAStretchedPictureAreInItsPixels) {
  // The window size and the frame size now differ, so points are scaled by 800/1024 across and
  // 600/768 down.
  target_.width = 1024;
  target_.height = 768;
  target_.frameWidth = 800;
  target_.frameHeight = 600;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 625;
  motion.motion.y = 592;
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 1023;
  press.button.y = 767;
  // Fractions are dropped: 625 * 800 / 1024 is 488.28 and gives 488, and 592 * 600 / 768 is 462.5
  // and gives 462. Rounding down also keeps the last window pixel inside the picture: 1023 and 767
  // give 799 and 599, not 800 and 600.
  const std::pair<const SDL_Event*, std::pair<int, int>> cases[] = {{&motion, {488, 462}}, {&press, {799, 599}}};
  for (const auto& [event, point] : cases) {
    const std::vector<Message> out = Translate(*event);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(SignedLowWord(static_cast<uintptr_t>(out[0].lParam)), point.first);
    EXPECT_EQ(SignedHighWord(static_cast<uintptr_t>(out[0].lParam)), point.second);
  }
  // A picture of the window's own size is told as it is.
  target_.frameWidth = 1024;
  target_.frameHeight = 768;
  const std::vector<Message> same = Translate(motion);
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(SignedLowWord(static_cast<uintptr_t>(same[0].lParam)), 625);
}

// One mouse button with its press and release messages and the MK_ flag that stands for it in
// wParam.
struct ButtonCase {
  uint8_t button;
  uint32_t down;
  uint32_t up;
  uintptr_t mask;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << "button " << int(c.button); }

class MouseButtons : public EventTranslation, public ::testing::WithParamInterface<ButtonCase> {};

// A press must already include its own button in wParam, and the release must no longer include
// it. Ctrl is passed only with the press, so the release expects 0 and not MK_CONTROL.
TEST_P(MouseButtons, DownAndUpWithTheStateAfterTheChange) {
  const ButtonCase& c = GetParam();
  std::vector<Message> out = Translate(Button(SDL_MOUSEBUTTONDOWN, c.button, 3, 4), KMOD_LCTRL);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, c.down);
  EXPECT_EQ(out[0].wParam, c.mask | MK_CONTROL);
  EXPECT_EQ(out[0].lParam, MakeLParam(3, 4));
  out = Translate(Button(SDL_MOUSEBUTTONUP, c.button, 7, 8));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, c.up);
  EXPECT_EQ(out[0].wParam, 0u);
  EXPECT_EQ(out[0].lParam, MakeLParam(7, 8));
}

INSTANTIATE_TEST_SUITE_P(Table, MouseButtons,
                         ::testing::Values(ButtonCase{SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                                           ButtonCase{SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
                                           ButtonCase{SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP,
                                                      MK_MBUTTON}));

// Covers the sign of the delta: two notches back give -240, and a flipped direction negates the
// count, so +1 becomes -120.
TEST_F(EventTranslation, WheelDeltaIsSignedHundredTwentiethsPerNotch) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = -2;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  std::vector<Message> out = Translate(event);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_MOUSEWHEEL);
  EXPECT_EQ(SignedHighWord(out[0].wParam), -240);

  event.wheel.y = 1;
  event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling reports the other way
  out = Translate(event);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(SignedHighWord(out[0].wParam), -120);

  event.wheel.y = 0;  // sideways only
  // With no vertical movement there is no message at all, rather than a WM_MOUSEWHEEL with a delta
  // of 0.
  EXPECT_TRUE(Translate(event).empty());
}

TEST_F(EventTranslation, EventsWithoutATargetWindowAreDropped) {
  // The event is one that gives a WM_KEYDOWN in the tests above, so the missing window alone
  // accounts for the empty result.
  target_.window = nullptr;
  EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A)).empty());
}

// --- The queue -------------------------------------------------------------

class MessageQueue : public ::testing::Test {
 protected:
  void SetUp() override { Drain(); }
  void TearDown() override { Drain(); }

  // The result of GetMessage is ignored because it is false for WM_QUIT. The loop ends on
  // PeekMessage, which relies on GetMessage removing what was seen, a quit message included.
  static void Drain() {
    Message message;
    while (PeekMessage(message)) {
      GetMessage(message);
    }
  }
};

TEST_F(MessageQueue, PeekLooksWithoutRemovingAndGetTakesInOrder) {
  Message message;
  EXPECT_FALSE(PeekMessage(message));
  PostMessage(nullptr, WM_KEYDOWN, 65, 1);
  PostMessage(nullptr, WM_KEYUP, 65, 2);
  // Peeking twice and seeing the key press both times shows that PeekMessage leaves it in place.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessage(message));
    EXPECT_EQ(message.message, WM_KEYDOWN);
  }
  ASSERT_TRUE(GetMessage(message));
  EXPECT_EQ(message.message, WM_KEYDOWN);
  EXPECT_EQ(message.lParam, 1);
  ASSERT_TRUE(GetMessage(message));
  EXPECT_EQ(message.message, WM_KEYUP);
  EXPECT_EQ(message.lParam, 2);
  EXPECT_FALSE(PeekMessage(message));
}

// WM_QUIT makes GetMessage return false, yet the message is still filled in, because the exit code
// travels in its wParam.
TEST_F(MessageQueue, QuitMessageEndsGetMessageWithTheExitCode) {
  PostQuitMessage(7);
  Message message;
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_FALSE(GetMessage(message));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7u);
}

struct TranslateCase {
  uintptr_t key;
  bool typesCharacter;
};

void PrintTo(const TranslateCase& c, std::ostream* os) { *os << "key " << c.key; }

// Inherits the queue's draining, so a message left by one key cannot be taken for the result of
// the next.
class TranslateKeys : public MessageQueue, public ::testing::WithParamInterface<TranslateCase> {};

// The release is queued before TranslateMessage runs, yet the character must come out first.
// WM_CHAR therefore has to go ahead of messages already waiting; appended at the end, it would
// follow the WM_KEYUP.
TEST_P(TranslateKeys, ControlKeysAlsoArriveAsCharacters) {
  PostMessage(nullptr, WM_KEYDOWN, GetParam().key, 0x001C0001);
  PostMessage(nullptr, WM_KEYUP, GetParam().key, 0);
  Message message;
  ASSERT_TRUE(GetMessage(message));
  TranslateMessage(message);
  ASSERT_TRUE(GetMessage(message));
  if (GetParam().typesCharacter) {
    EXPECT_EQ(message.message, WM_CHAR);
    EXPECT_EQ(message.wParam, GetParam().key);
    // The character keeps the key data of the press that produced it. The same value serves for
    // each key in the table, since only its passing through is tested.
    EXPECT_EQ(message.lParam, 0x001C0001);
    ASSERT_TRUE(GetMessage(message));
  }
  EXPECT_EQ(message.message, WM_KEYUP);
}

// Return, Backspace, Tab and Escape type a character equal to their key code. The letter 65 must
// not, because letters arrive as WM_CHAR from SDL's text input and would otherwise be typed twice.
INSTANTIATE_TEST_SUITE_P(Table, TranslateKeys,
                         ::testing::Values(TranslateCase{13, true}, TranslateCase{8, true}, TranslateCase{9, true},
                                           TranslateCase{27, true}, TranslateCase{65, false},
                                           TranslateCase{37, false}));

// A null window has no procedure to call, so both calls return 0.
TEST_F(MessageQueue, MessagesForNoWindowAreNotDispatched) {
  EXPECT_EQ(DispatchMessage(Message{nullptr, WM_CLOSE, 0, 0}), 0);
  EXPECT_EQ(SendMessage(nullptr, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(nullptr));
}

}  // namespace
}  // namespace platform
