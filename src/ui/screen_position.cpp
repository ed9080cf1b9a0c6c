/*
 * Turns position text into a value and a mode per axis, and resolves such a pair against a display
 * size. ParseScreenPosition splits the text at commas, reads each axis by its key names and passes
 * the mode names to the constructor, which maps them to numbers. ResolveAxis applies the mode to
 * the size it is given, so one stored position serves displays of different sizes.
 */
#include "ui/screen_position.h"

#include <cmath>
#include <vector>

#include "app/config_parser.h"
#include "app/text_utils.h"

// An entry's index is its Mode number, so the order here must match the enum.
const char* const TScreenPosition::kXModeNames[4] = {"RelPosX", "FracPosX", "AbsPosX",
                                                     "CentrePosX"};
const char* const TScreenPosition::kYModeNames[4] = {"RelPosY", "FracPosY", "AbsPosY",
                                                     "CentrePosY"};

namespace {

// The first of the axis's four keys present in the line decides the mode.
bool ReadAxis(TConfigParser& line, const char* const (&names)[4], float& value,
              std::string& modeName) {
  // Keys are tried in mode order, not in the order of the text; with none present modeName keeps
  // the caller's default.
  for (const char* name : names) {
    if (line.GetFloat(name, value)) {
      modeName = name;
      return true;
    }
  }
  return false;
}

int32_t ModeOfAxisName(const char* const (&names)[4], const std::string& name) {
  for (int32_t mode = 0; mode < 4; ++mode) {
    if (name == names[mode]) {
      return mode;
    }
  }
  return -1;
}

int32_t ModeOrRelative(int32_t mode) {
  return mode < 0 ? TScreenPosition::kRelative : mode;
}

}  // namespace

TScreenPosition::TScreenPosition(float x, float y, const std::string& xModeName,
                                 const std::string& yModeName)
    : x_(x),
      y_(y),
      modeX_(ModeOrRelative(ModeFromXName(xModeName))),
      modeY_(ModeOrRelative(ModeFromYName(yModeName))) {}

int32_t TScreenPosition::ModeFromXName(const std::string& name) {
  return ModeOfAxisName(kXModeNames, name);
}

int32_t TScreenPosition::ModeFromYName(const std::string& name) {
  return ModeOfAxisName(kYModeNames, name);
}

int32_t TScreenPosition::ModeFromName(const std::string& name) {
  static const char* const kModeWords[4] = {"RelPos", "FracPos", "AbsPos", "CentrePos"};
  for (int32_t mode = 0; mode < 4; ++mode) {
    if (name.find(kModeWords[mode]) != std::string::npos) return mode;
  }
  return kRelative;
}

void TScreenPosition::SetXY(float x, float y) {
  x_ = x;
  y_ = y;
  modeX_ = kRelative;
  modeY_ = kRelative;
}

// Negative zero is not negative: the comparison below is false for it.
float TScreenPosition::ResolveAxis(float value, int32_t mode, int32_t size) {
  const float extent = static_cast<float>(size);
  switch (mode) {
    case kRelative:
      // On a size of 800, 10 stays 10 and -10 gives 790.
      return value < 0.0f ? extent + value : value;
    case kFraction:
      // On a size of 800, 0.25 gives 200 and -0.25 gives 600.
      return value < 0.0f ? extent + extent * value : extent * value;
    case kAbsolute:
      return value;
    case kCentred:
      // The middle is rounded down before the offset is added: size 601 with value -20 gives 300 -
      // 20 = 280.
      return std::floor(extent * 0.5f) + value;
    default:
      return 0.0f;
  }
}

// The x key is looked for only in the first field and the y key only in the second: "CentrePosX =
// 5, RelPosY = -10" gives 5 centred and -10 relative.
TScreenPosition ParseScreenPosition(const std::string& text) {
  const std::vector<std::string> fields = SplitString(text, ",");
  const TScreenPosition defaults;
  float x = defaults.GetX();
  float y = defaults.GetY();
  std::string xMode = TScreenPosition::kXModeNames[defaults.GetModeX()];
  std::string yMode = TScreenPosition::kYModeNames[defaults.GetModeY()];

  TConfigParser line;
  if (!fields.empty()) {
    line.SetText(fields[0]);
    ReadAxis(line, TScreenPosition::kXModeNames, x, xMode);
  }
  if (fields.size() > 1) {
    line.SetText(fields[1]);
    ReadAxis(line, TScreenPosition::kYModeNames, y, yMode);
  }
  return TScreenPosition(x, y, xMode, yMode);
}
