/*
 * Logs the text first, so it is kept even without a screen host.
 */
#include "session/failure_notice.h"

#include <functional>

#include "app/log.h"
#include "session/screen_host.h"

void TellFailureOnScreen(const std::string& text) {
  WriteLog(text + "\n");
  if (TScreenHost* host = GetScreenHost()) host->ShowChoiceDialogue(text, {{"OK", std::function<void()>()}});
}
