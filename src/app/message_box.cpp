/*
 * Sends a message to the log and then to a box, or to the log alone where no box can be shown.
 */
#include "app/message_box.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "app/log.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

const char* const kMessageBoxTitle = "Drannoc Vorhelm";

std::string FormatText(const char* format, va_list arguments) {
  // Measuring consumes its argument list, so it gets a copy.
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return std::string();
  // One more for the terminating null: "abc" measures 3 and needs 4.
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

void ShowMessageText(const std::string& text) {
  WriteLogLines(text);
  platform::ShowMessageBox(kMessageBoxTitle, text);
}

void ShowMessageTextWhereSeen(const std::string& text) {
  if (!platform::CanShowMessageBoxes()) {
    WriteLogLines(text);
    return;
  }
  // This call logs too, so logging before the test would write twice.
  ShowMessageText(text);
}

int ShowMessageBox(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatText(format, arguments);
  va_end(arguments);
  ShowMessageText(text);
  return 1;  // the OK button
}
