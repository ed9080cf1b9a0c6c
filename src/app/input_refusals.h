// The player's presses and orders that the interface held back because the
// directions of a lesson switched them off or wait for another one. The
// interface only counts them; whoever holds the directions tells the player
// why, so that one place speaks for every kind of refusal.
#pragma once

#include <cstdint>

namespace input_refusals {

// One more refusal.
void Note();
// Refusals since the program started; a change is a new one.
uint64_t Count();

}  // namespace input_refusals
