/*
 * Asks the running application for its settings store afresh on each call.
 */
#include "session/user_settings.h"

#include "app/application.h"

TSettingsStore* UserSettings() {
  TApplication* application = GetApplication();
  return application != nullptr ? application->GetSettings() : nullptr;
}
