/*
 * Trims, splits, searches and replaces text, converts numbers and truth values to and from text,
 * and steps along a straight line on a grid. Conversions from text report no errors: text without
 * a number reads as 0, and integers out of range saturate. The functions keep no state between
 * calls; TLineStepper does, so Init must run before Step.
 */
#include "app/text_utils.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr const char* kTrimmedCharacters = " \n\r\t";


float FieldAsFloat(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? NarrowToFloat(StringToFloat(fields[index])) : 0.0f;
}

// An integral double as decimal digits, however large.
std::string WholeNumberText(double value) {
  // The largest double has 309 digits before the point, so 400 bytes hold any value with its sign
  // and terminator.
  char buffer[400];
  std::snprintf(buffer, sizeof(buffer), "%.0f", value);
  return buffer;
}

}  // namespace

std::string TrimText(const std::string& text) {
  const std::size_t first = text.find_first_not_of(kTrimmedCharacters);
  // Text of blanks only, or none at all, has no first character to keep.
  if (first == std::string::npos) {
    return std::string();
  }
  const std::size_t last = text.find_last_not_of(kTrimmedCharacters);
  return text.substr(first, last - first + 1);
}

bool IsControlByte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

std::string BlankControlBytes(const std::string& text) {
  std::string blanked = text;
  for (char& c : blanked) {
    // Tabs and line breaks are below 0x20 and become spaces as well. The length stays the same, so
    // positions in the text still match.
    if (IsControlByte(static_cast<unsigned char>(c))) c = ' ';
  }
  return blanked;
}

std::string StripComment(const std::string& text) {
  // Without a "#", find gives npos and substr returns the whole text.
  return text.substr(0, text.find('#'));
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // The test includes the position just past the text, where substr still gives an empty field;
  // the last field sets start beyond it and ends the loop.
  while (start <= text.size()) {
    std::size_t end = delimiters.empty() ? std::string::npos
                                         : text.find_first_of(delimiters, start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string trimmed = TrimText(text.substr(start, end - start));
    // Empty fields are dropped, not kept as blanks: "a,,b" gives two fields, with "b" at index 1.
    if (!trimmed.empty()) {
      std::string field = StripComment(trimmed);
      if (!field.empty()) {
        fields.push_back(std::move(field));
      }
    }
    start = end + 1;
  }
  return fields;
}

bool ContainsText(const std::string& text, const std::string& part) {
  // An empty part counts as not contained, whereas find would report it at position 0.
  if (text.empty() || part.empty() || part.size() > text.size()) {
    return false;
  }
  return text.find(part) != std::string::npos;
}

void EraseText(std::string& text, const std::string& part) {
  if (text.empty() || part.empty()) {
    return;
  }
  // Only the first occurrence is erased.
  const std::size_t at = text.find(part);
  if (at != std::string::npos) {
    text.erase(at, part.size());
  }
}

std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement) {
  std::string result = text;
  if (pattern.empty()) {
    return result;
  }
  // A replacement holding the pattern would be found again for ever: one pass
  // over the original occurrences is all that can be meant.
  const bool onePass = replacement.find(pattern) != std::string::npos;
  std::size_t at = result.find(pattern);
  while (at != std::string::npos) {
    result.replace(at, pattern.size(), replacement);
    std::size_t resume = at + replacement.size();
    if (!onePass) {
      // A new occurrence can only overlap the replaced part; nothing earlier changed.
      resume = at >= pattern.size() - 1 ? at - (pattern.size() - 1) : 0;
    }
    at = result.find(pattern, resume);
  }
  return result;
}

void UpperCase(std::string& characters) {
  for (char& c : characters) {
    // Changes the letters a to z only, whatever the locale; LowerCase goes through tolower, which
    // follows the locale.
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
}

std::string LowerCase(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return result;
}

float NarrowToFloat(double value) {
  // Converting a double beyond the float range is undefined, so those values become infinities
  // first. NaN fails both comparisons and stays NaN through the cast.
  if (value > FLT_MAX) {
    return std::numeric_limits<float>::infinity();
  }
  if (value < -FLT_MAX) {
    return -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

int32_t StringToInt(const std::string& text) {
  // Like atoi on every in-range text, but out-of-range numbers saturate
  // instead of being undefined.
  const long long number = std::strtoll(text.c_str(), nullptr, 10);
  if (number > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (number < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(number);
}

double StringToFloat(const std::string& text) {
  if (text.empty()) {
    return 0.0;
  }
  return std::strtod(text.c_str(), nullptr);
}

bool StringToBool(const std::string& text) {
  std::string upper = text;
  UpperCase(upper);
  // Anything else is false, including " true" with a blank, as nothing is trimmed here.
  return upper == "TRUE" || upper == "T" || upper == "YES" || upper == "Y" || upper == "1";
}

std::string IntToString(int64_t value) {
  return std::to_string(value);
}

std::string IntToStringPadded(int64_t value, int width) {
  std::string digits = std::to_string(value);
  // The width counts the minus sign: -5 at width 4 becomes "-005". Longer numbers are not cut.
  if (width > 0 && digits.size() < static_cast<std::size_t>(width)) {
    // Zeros go after a minus sign, never before it.
    const std::size_t at = value < 0 ? 1 : 0;
    digits.insert(at, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return digits;
}

std::string FloatToString(double value, int decimals) {
  if (std::isnan(value)) {
    return "nan";
  }
  std::string text;
  if (value < 0.0) {
    text = "-";
    value = -value;
  }
  if (std::isinf(value)) {
    return text + "inf";
  }
  // A double holds no more digits than these.
  decimals = std::clamp(decimals, 0, 30);

  double whole = std::trunc(value);
  const double scale = std::pow(10.0, decimals);
  // Adding 0.5 before truncating rounds to the nearest last digit: 3.14159 with 2 decimals gives
  // 14.
  double fraction = std::trunc((value - whole) * scale + 0.5);
  const double limit = std::trunc(scale + 0.5);
  // 1.999 with 2 decimals rounds to a fraction of 100, which reaches the limit and becomes 0 with
  // the whole part raised to 2, giving "2.00".
  while (fraction >= limit) {
    // Rounding carried into the whole part.
    fraction -= limit;
    whole += 1.0;
  }
  text += WholeNumberText(whole);
  if (decimals > 0) {
    const std::string digits = WholeNumberText(fraction);
    text += '.';
    // The fraction is held as a whole number and has lost its leading zeros: 1.05 with 2 decimals
    // yields "5", padded to "05".
    if (digits.size() < static_cast<std::size_t>(decimals)) {
      text.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
    }
    text += digits;
  }
  return text;
}

std::string BoolToString(bool value) {
  return value ? "true" : "false";
}

TVector3 ParseVector3(const std::string& text) {
  const std::vector<std::string> fields = SplitString(text, ",");
  // Two fields are a point on the ground; missing fields read as 0.
  return TVector3(FieldAsFloat(fields, 0), FieldAsFloat(fields, 1),
                  fields.size() == 2 ? 0.0f : FieldAsFloat(fields, 2));
}

void TLineStepper::Init(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Extents beyond any map are clamped so that the error term cannot overflow.
  constexpr int64_t kMaxExtent = 0x1FFFFFFF;
  const int32_t sx = x0 > x1 ? -1 : 1;
  const int32_t sy = y0 <= y1 ? 1 : -1;
  // The difference is taken in 64 bits because two far-apart 32-bit coordinates would overflow.
  // The clamp keeps twice the extent at 1073741822 or less, which fits the int32_t fields.
  const int64_t extentX = std::min<int64_t>(std::llabs(int64_t{x1} - x0), kMaxExtent);
  const int64_t extentY = std::min<int64_t>(std::llabs(int64_t{y1} - y0), kMaxExtent);

  diagonalX_ = sx;
  diagonalY_ = sy;
  int64_t longExtent = 0;
  int64_t shortExtent = 0;
  // Each step moves along the longer axis; the diagonal step adds the shorter one. Equal extents
  // take the second branch and step diagonally throughout.
  if (extentX < extentY) {
    longExtent = extentY;
    shortExtent = extentX;
    straightX_ = 0;
    straightY_ = sy;
  } else {
    longExtent = extentX;
    shortExtent = extentY;
    straightX_ = sx;
    straightY_ = 0;
  }
  // Starting at half of twiceLong_ centres the sideways moves along the line instead of bunching
  // them at one end.
  error_ = static_cast<int32_t>(longExtent);
  twiceLong_ = static_cast<int32_t>(2 * longExtent);
  twiceShort_ = static_cast<int32_t>(2 * shortExtent);
}

void TLineStepper::Step(int32_t& x, int32_t& y) {
  error_ -= twiceShort_;
  // From (0,0) to (4,2) the error starts at 4, with twiceLong_ 8 and twiceShort_ 4; the steps
  // reach (1,1), (2,1), (3,2) and (4,2). Nothing here knows the end point, so the caller must stop
  // the walk.
  if (error_ < 1) {
    error_ += twiceLong_;
    x += diagonalX_;
    y += diagonalY_;
  } else {
    x += straightX_;
    y += straightY_;
  }
}
