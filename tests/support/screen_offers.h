// What the screen on show offers a player, found in the interface elements
// it loaded rather than in a list kept by hand: the buttons that can be
// seen (those of the message or question box alone while one is shown, as
// only it then takes input), the edit boxes, the keys of the screen's
// accelerators and the keys its buttons' tooltips name, and, on a screen
// that shows the battle, the map and the panel below it. Each offer is
// an input a player can give: the window messages of a click, a key or
// typing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/screen_harness.h"

class TButton;
class TWidget;

namespace screen_walk {

// The walker's own generator (splitmix64), apart from the game's, so that
// a seed gives the same walk on every machine.
inline uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
// From 0 to below n; 0 for an n below 1.
inline int32_t RandomBelow(uint64_t& state, int32_t n) {
  return n < 1 ? 0 : static_cast<int32_t>(NextRandom(state) % static_cast<uint64_t>(n));
}

struct TInput {
  enum class EKind { kClick, kRightClick, kKey, kClickAndType, kFrames };
  EKind kind = EKind::kFrames;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t key = 0;
  std::string text;
  int32_t frames = 0;
  // What a player would call it: "click \"Continue\"", "key O".
  std::string label;
};

// Sends the input as window messages; frames are the caller's.
void Give(testing_screens::ScreenHarness& harness, const TInput& input);

struct TButtonOffer {
  TButton* button = nullptr;
  TInput click;
  // Whether a click would run its command now (not greyed, not switched
  // off).
  bool takesPresses = false;
};

struct TScreenOffers {
  std::vector<TButtonOffer> buttons;
  std::vector<TInput> editBoxes;
  std::vector<TInput> keys;
  // Clicks on the battle's map and on the screen's panel; empty on the
  // screens that show no battle.
  std::vector<TInput> mapClicks;
  std::vector<TInput> panelClicks;
};

// The virtual-key code of a key name of the key map ("esc", "O", "1"); 0
// for a name it does not know.
uint32_t KeyCodeOf(const std::string& name);
// The keys a text names as a player reads them: "(Esc)", "(S)", "keys 0 to
// 5", "Q and A" ... (single letters and digits standing alone, ranges
// between them, and the named keys "Esc", "Return", "Tab", "Space").
std::vector<std::string> KeysNamedIn(const std::string& text);

// The offers of the screen on show. Positions of map points come from the
// battle shown, through the camera; `random` picks the free points.
TScreenOffers Discover(testing_screens::ScreenHarness& harness, uint64_t& random);

// Whether the widget and every node above it are shown.
bool IsShown(const TWidget& widget);

}  // namespace screen_walk
