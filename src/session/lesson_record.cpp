/*
 * Keeps the finished tutorial lessons as a comma-separated list in the user's settings. Both
 * public functions read the stored list afresh through StoredLessons, so no copy is held between
 * calls, and both do nothing useful without settings or for a number outside the tutorial range.
 */
#include "session/lesson_record.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/config_parser.h"
#include "app/log.h"
#include "app/settings_store.h"
#include "app/text_utils.h"
#include "session/tutorial_script.h"

namespace lesson_record {

namespace {

const char* const kSection = "APP";
const char* const kKey = "FinishedLessons";

TSettingsStore* Settings() {
  TApplication* application = GetApplication();
  return application != nullptr ? application->GetSettings() : nullptr;
}

bool IsLesson(int32_t lesson) {
  return lesson >= tutorial_script::kFirstTutorial && lesson <= tutorial_script::kLastTutorial;
}

// The numbers stored; anything else in the value is passed over.
std::vector<int32_t> StoredLessons(TSettingsStore& settings) {
  std::vector<int32_t> lessons;
  std::string value;
  settings.SelectSection(kSection);
  if (!settings.GetString(kKey, value)) return lessons;
  for (const std::string& field : SplitString(value, ",")) {
    const std::string number = TrimText(field);
    // A field must be a single digit once trimmed: of "1, x,12" only the 1 can pass.
    if (number.size() != 1 || number[0] < '0' || number[0] > '9') continue;
    const int32_t lesson = number[0] - '0';
    if (IsLesson(lesson)) lessons.push_back(lesson);
  }
  return lessons;
}

}  // namespace

bool IsFinished(int32_t lesson) {
  TSettingsStore* settings = Settings();
  if (settings == nullptr || !IsLesson(lesson)) return false;
  const std::vector<int32_t> lessons = StoredLessons(*settings);
  return std::find(lessons.begin(), lessons.end(), lesson) != lessons.end();
}

void MarkFinished(int32_t lesson) {
  TSettingsStore* settings = Settings();
  if (settings == nullptr || !IsLesson(lesson)) return;
  std::vector<int32_t> lessons = StoredLessons(*settings);
  // A lesson already listed causes no write to the file.
  if (std::find(lessons.begin(), lessons.end(), lesson) != lessons.end()) return;
  lessons.push_back(lesson);
  std::sort(lessons.begin(), lessons.end());
  std::string value;
  // The value is rebuilt from the lessons that were read, so 2 joining "3,x" leaves "2,3" and the
  // unreadable field is dropped.
  for (const int32_t each : lessons) value += (value.empty() ? "" : ",") + std::to_string(each);
  settings->SelectSection(kSection);
  settings->GetUserFile().SetValue(kKey, value);
  if (!settings->SaveUserFile()) WriteLog("The finished lesson could not be written to the user's settings\n");
}

}  // namespace lesson_record
