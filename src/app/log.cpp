#include "app/log.h"

#include <algorithm>
#include <cstdio>

#include "app/files.h"
#include "app/random.h"
#include "app/system_clock.h"
#include "platform/file_system.h"
#include "platform/log_file.h"

namespace {

const char* const kLogFileName = "DVX.log";
const char* const kBattleLogFolder = "Logs";
const char* const kBattleLogPath = "Logs/BugSearch.log";

// Where a caller sent the log; the documents folder's log when none did.
struct TLogDestination {
  bool chosen = false;
  std::string path;
  bool lost = false;
};

TLogDestination& Destination() {
  static TLogDestination destination;
  return destination;
}

bool ToStandardError() { return Destination().chosen && Destination().path.empty(); }

bool AppendLine(const std::string& unsafe) {
  // Whatever a caller quoted, the log (and the operator's terminal behind
  // it) gets UTF-8 that neither steers the reader nor forges a line.
  const std::string text = platform::OutgoingText(unsafe);
  if (ToStandardError()) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stderr) == text.size();
    return std::fflush(stderr) == 0 && written;
  }
  // Appending in one write keeps every earlier line even when this one fails.
  if (platform::AppendToFile(GetLogPath(), text)) return true;
  if (Destination().chosen) return false;
  platform::MakeDirectory(GetDocsFolder());
  return platform::AppendToFile(GetLogPath(), text);
}

}  // namespace

std::string GetLogPath() {
  if (Destination().chosen) return Destination().path;
  return GetDocsFolder() + kLogFileName;
}

void SetLogDestination(const std::string& path) {
  Destination().chosen = true;
  Destination().path = path;
  Destination().lost = false;
}

std::optional<std::string> GetLogDestination() {
  if (!Destination().chosen) return std::nullopt;
  return Destination().path;
}

void ClearLogDestination() { Destination() = TLogDestination(); }

bool ResetLog() {
  Destination().lost = false;
  if (ToStandardError()) return true;
  // Nothing else creates the documents folder, and the log must never be lost
  // for want of it.
  if (!Destination().chosen) platform::MakeDirectory(GetDocsFolder());
  if (platform::TruncateFile(GetLogPath())) return true;
  platform::PrintErrorLine("The log " + ShownPath(GetLogPath()) + " cannot be written.");
  return false;
}

bool WriteLog(const std::string& text) {
  if (AppendLine(text)) return true;
  Destination().lost = true;
  return false;
}

bool WriteLogLines(const std::string& text) {
  bool written = true;
  for (const std::string_view line : platform::TextLines(text)) written = WriteLog(std::string(line) + "\n") && written;
  return written;
}

bool LogWasLost() { return Destination().lost; }

void ReportProblem(const std::string& line) {
  WriteLog(line + "\n");
  if (!ToStandardError()) platform::PrintErrorLine(line);
}

void StartBattleLog() {
  platform::MakeDirectory(kBattleLogFolder);
  if (platform::RedirectStandardError(kBattleLogPath)) {
    std::fputs("\nBattle started \n", stderr);
    std::fflush(stderr);
  }
  GetRandom()->Seed(static_cast<int32_t>(TSystemClock::Instance()->GetSeconds()));
}
