// Why a save failed, as the player is told it: a save that found no room (a
// full disk, a used-up quota, the run's file size limit) is said to be one,
// so that the player knows to make room and try again.
#pragma once

#include <string>

// Whether the last save of this thread failed for want of room.
bool LastSaveFoundNoRoom();
// ": " and the reason when the last save of this thread found no room ("the
// disk is full" ...), to follow a "could not write" message; empty for any
// other failure.
std::string LastSaveNoRoomReason();
