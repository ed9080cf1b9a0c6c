// Which tutorial lessons the player has gone through to their end, kept in
// the user's settings ("FinishedLessons" of section "APP", the numbers
// separated by commas) so that the tutorial menu can mark them on any later
// run.
#pragma once

#include <cstdint>

namespace lesson_record {

// False without settings or for a number no lesson has.
bool IsFinished(int32_t lesson);
// Written to the user's settings file at once: a run that ends without its
// shutdown still keeps it.
void MarkFinished(int32_t lesson);

}  // namespace lesson_record
