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
// on the map).
void Note(std::string_view element = {});
// Refusals since the program started; a change is a new one.
uint64_t Count();
// The element the last refusal named; empty when it named none.
const std::string& LastRefused();

}  // namespace input_refusals
