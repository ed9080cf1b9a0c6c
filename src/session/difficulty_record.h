// The difficulty last chosen for the campaigns, kept in the user's settings
// ("CampaignDifficulty" of section "APP") so that a later run opens the
// Single Player menu where the player left it: a mission under way at a
// harder level is then shown, and taken up, at that level.
#pragma once

#include <cstdint>

namespace difficulty_record {

// The stored difficulty; `fallback` without settings or for a value outside
// 1 .. levels.
int32_t Stored(int32_t levels, int32_t fallback);
// Written to the user's settings file at once: a run that ends without its
// shutdown still keeps it.
void Store(int32_t difficulty);

}  // namespace difficulty_record
