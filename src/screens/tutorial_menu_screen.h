// The screen of the tutorial mode from which a lesson is picked. Its
// buttons come wholly from its interface section; opening it starts the
// tutorial afresh.
#pragma once

#include <string_view>

#include "screens/screen.h"

class TTutorialMenuScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TTutorialMenuScreen";
  static const char* const kScreenName;

  TTutorialMenuScreen();

  std::string_view GetTypeName() const override { return kTypeName; }
  // The label of each lesson gone through to its end says so.
  void MarkFinishedLessons();
  // Resets the tutorial mode once the screen before is gone; in any other
  // mode nothing is reset (and the log says so).
  void OnShown() override;
};
