// What a press, key or click of the player is about to do on a screen, put
// to the game mode before the screen acts on it: a lesson takes only what
// its step asks for, and tells the player why it refuses the rest.
#pragma once

#include <string>

struct TPlayerAct {
  enum class TKind {
    // A unit type chosen for the landings: what is the slot's element.
    kChooseType,
    // One of the player's units selected: what is its type's name.
    kSelect,
    // The fire mode switched: what is the element of its switch.
    kFireMode,
  };
  TKind kind = TKind::kSelect;
  std::string what;
  // What the player knows it by: the type's name as the screens show it.
  std::string shown;
};
