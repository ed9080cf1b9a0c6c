/*
 * Reads and writes one settings key, selecting its section before each access. Without a settings
 * store, reading gives the fallback and storing does nothing.
 */
#include "session/difficulty_record.h"

#include "app/config_parser.h"
#include "app/log.h"
#include "app/settings_store.h"
#include "app/text_utils.h"
#include "session/user_settings.h"

namespace difficulty_record {

namespace {

const char* const kSection = "APP";
const char* const kKey = "CampaignDifficulty";

}  // namespace

int32_t Stored(int32_t levels, int32_t fallback) {
  TSettingsStore* settings = UserSettings();
  if (settings == nullptr) return fallback;
  settings->SelectSection(kSection);
  int32_t difficulty = 0;
  // With 3 levels, a stored 0 or 4 gives the fallback, as does a value that cannot be read; 1 to 3
  // are returned.
  if (!settings->GetInt(kKey, difficulty) || difficulty < 1 || difficulty > levels) return fallback;
  return difficulty;
}

void Store(int32_t difficulty) {
  TSettingsStore* settings = UserSettings();
  if (settings == nullptr) return;
  settings->SelectSection(kSection);
  settings->GetUserFile().SetValue(kKey, IntToString(difficulty));
  if (!settings->SaveUserFile()) WriteLog("The difficulty chosen could not be written to the user's settings\n");
}

}  // namespace difficulty_record
