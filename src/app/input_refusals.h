// The player's presses and orders that the interface held back because the
// directions of a lesson switched them off or wait for another one. The
// interface only counts them; whoever holds the directions tells the player
// why, so that one place speaks for every kind of refusal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace input_refusals {

// One more refusal, of the element named (empty for an order or a click
// on the map), and the key that pressed it (empty for a click).
void Note(std::string_view element = {}, std::string_view key = {});
// Refusals since the program started; a change is a new one.
uint64_t Count();
// The element the last refusal named; empty when it named none.
const std::string& LastRefused();
// The key of the last refusal; empty when it came by the mouse.
const std::string& LastRefusedKey();

// An order held back: its name, a reaction it sets (empty for others),
// whether it was of the kind asked for, and whether its fields matched too
// (then what the lesson checks beyond them failed); or an order's button
// pressed while no unit was selected to take it.
struct TRefusedOrder {
  std::string name;
  std::string value;
  bool sameKind = false;
  bool fieldsMatch = false;
  // No unit was selected to take it.
  bool withoutUnit = false;
};
void NoteOrder(TRefusedOrder order);
// The last order held back; what it holds is stale once a press was
// refused after it (LastRefused is not empty then).
const TRefusedOrder& LastRefusedOrder();

}  // namespace input_refusals
