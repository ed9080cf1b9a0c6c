/*
 * Checks the text helpers against tables of inputs and results: trimming, splitting, replacing,
 * turning numbers into text and back, and reading vectors, and also a stepper that walks a line
 * over grid points. The larger tables feed parameterized suites, where each row runs as a test of
 * its own. Shorter ones are looped over inside one test, which adds the input to the failure
 * message. Rows share no state, so one can be added or removed without touching the others.
 */
#include "app/text_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>


namespace {

using Fields = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Text.
struct TextCase {
  // Shared by the trimming and the comment tables.
  const char* input;
  const char* expected;
};

class TrimTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TrimTextTest, RemovesBlanksLineEndsAndTabsAtBothEnds) {
  EXPECT_EQ(TrimText(GetParam().input), GetParam().expected);
}

// Blanks inside the text stay. The last row shows that a vertical tab is not among the removed
// characters.
INSTANTIATE_TEST_SUITE_P(Cases, TrimTextTest,
                         ::testing::Values(TextCase{"  a b  ", "a b"},
                                           TextCase{"\r\n\t x\t\r\n", "x"},
                                           TextCase{"x", "x"}, TextCase{" \t\r\n ", ""},
                                           TextCase{"", ""}, TextCase{"\va\v", "\va\v"}));

class StripCommentTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(StripCommentTest, KeepsTheTextBeforeTheFirstHash) {
  EXPECT_EQ(StripComment(GetParam().input), GetParam().expected);
}

// The blank in front of the hash stays, as in "a ": cutting a comment does not trim. Later hashes
// play no part once the first has cut the text.
INSTANTIATE_TEST_SUITE_P(Cases, StripCommentTest,
                         ::testing::Values(TextCase{"a # b", "a "}, TextCase{"#all", ""},
                                           TextCase{"none", "none"},
                                           TextCase{"a#b#c", "a"}, TextCase{"", ""}));

struct SplitCase {
  const char* text;
  // Each character is a delimiter of its own: " ;" splits at a blank as well as at a semicolon.
  const char* delimiters;
  Fields expected;
};

class SplitStringTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringTest, KeepsTrimmedNonEmptyFieldsWithoutComments) {
  EXPECT_EQ(SplitString(GetParam().text, GetParam().delimiters), GetParam().expected);
}

// A field is trimmed before its comment is cut, so " b # c" becomes "b # c" and then "b " with its
// blank kept. A comment ends with its field, not with the text: in " # only , y" the first field
// becomes empty and is dropped, and "y" remains. Without delimiters the whole text is one field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitStringTest,
    ::testing::Values(SplitCase{" a , , b # c", ",", Fields{"a", "b "}},
                      SplitCase{"1,2,3", ",", Fields{"1", "2", "3"}},
                      SplitCase{",,x,,", ",", Fields{"x"}},
                      SplitCase{"a b;c", " ;", Fields{"a", "b", "c"}},
                      SplitCase{" # only , y", ",", Fields{"y"}},
                      SplitCase{"whole text", "", Fields{"whole text"}},
                      SplitCase{"", ",", Fields{}}, SplitCase{" , ", ",", Fields{}}));

TEST(TextUtilsTest, ContainsText) {
  // An empty search text is never found, not even in an empty text, unlike with std::string::find.
  const std::vector<std::pair<std::pair<const char*, const char*>, bool>> cases = {
      {{"hello world", "lo w"}, true}, {{"hello", "hello"}, true}, {{"hello", "Hello"}, false},
      {{"hi", "high"}, false},         {{"", ""}, false},           {{"text", ""}, false},
      {{"", "x"}, false},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(ContainsText(input.first, input.second), expected)
        << input.first << " / " << input.second;
  }
}

// What a text names on a terminal holds no control: the C0 controls, DEL
// and the five bytes Windows-1252 leaves undefined, which read as the C1
// controls of their value, become blanks; every byte the code page defines
// stays, the high ones beside the five among them.
TEST(TextUtilsTest, BlankControlBytesBlanksTheControlsAndTheUndefinedBytes) {
  const uint8_t blanked[] = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1B, 0x1F, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D};
  // Holds the direct neighbours of the blanked values, such as 0x80 and 0x82 around 0x81, so that
  // a range blanked too widely would show.
  const uint8_t kept[] = {0x20, 0x41, 0x7E, 0x80, 0x82, 0x8C, 0x8E, 0x91, 0x9C, 0x9E, 0x9F, 0xA0, 0xAD, 0xE9, 0xFF};
  for (const uint8_t byte : blanked) {
    // Built from a list of characters, so that the zero byte is part of the text instead of ending
    // it.
    const std::string text = {'a', static_cast<char>(byte), 'b'};
    EXPECT_EQ(BlankControlBytes(text), "a b") << "byte " << static_cast<int>(byte);
  }
  for (const uint8_t byte : kept) {
    const std::string text = {'a', static_cast<char>(byte), 'b'};
    EXPECT_EQ(BlankControlBytes(text), text) << "byte " << static_cast<int>(byte);
  }
  // Of all 256 bytes, the 32 C0 controls, DEL and the five change.
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
  const std::string shown = BlankControlBytes(every);
  int changed = 0;
  // Byte 0x20 is a blank already and does not count as changed. Comparing by position needs a
  // result of the same length, one blank for each byte.
  for (int byte = 0; byte < 256; ++byte) changed += shown[byte] != every[byte] ? 1 : 0;
  EXPECT_EQ(changed, 32 + 1 + 5);
}

TEST(TextUtilsTest, EraseTextRemovesTheFirstOccurrenceOnly) {
  // Only the first dash goes, so "a-b-c" becomes "ab-c". An empty pattern changes nothing.
  const std::vector<std::pair<std::pair<const char*, const char*>, const char*>> cases = {
      {{"a-b-c", "-"}, "ab-c"}, {{"abc", "x"}, "abc"}, {{"", "x"}, ""},
      {{"abc", ""}, "abc"},     {{"abc", "abc"}, ""},
  };
  for (const auto& [input, expected] : cases) {
    // EraseText works on the string it is given, so each row needs a copy of its own.
    std::string text = input.first;
    EraseText(text, input.second);
    EXPECT_EQ(text, expected) << input.first << " / " << input.second;
  }
}

struct ReplaceCase {
  const char* text;
  const char* pattern;
  const char* replacement;
  const char* expected;
};

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, ReplacesUntilThePatternIsGone) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.expected);
}

// Replacing is repeated because one pass can leave or create new matches: five blanks shrink to
// three, then two, then one. Matches are taken from the left, so "xaaay" gives "xbay" and not
// "xaby". A replacement that holds the pattern would never come to an end that way, which is why
// such rows expect a single pass: "aa" with "a" turned into "aa" gives four letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    ::testing::Values(ReplaceCase{"a.b.c", ".", "\\", "a\\b\\c"},
                      // Repeated: blanks collapse however many there were.
                      ReplaceCase{"a     b", "  ", " ", "a b"},
                      // Removing "ab" from "aabb" leaves a new "ab".
                      ReplaceCase{"aabb", "ab", "", ""},
                      ReplaceCase{"xaaay", "aa", "b", "xbay"},
                      ReplaceCase{"none", "x", "y", "none"},
                      ReplaceCase{"text", "", "y", "text"},
                      // A replacement holding the pattern: one pass.
                      ReplaceCase{"a\nb\n", "\n", "\r\n", "a\r\nb\r\n"},
                      ReplaceCase{"aa", "a", "aa", "aaaa"},
                      ReplaceCase{"xx", "x", "x", "xx"}));

TEST(TextUtilsTest, UpperCaseChangesOnlyAsciiLetters) {
  // The last two bytes are letters in Windows-1252, yet they have to stay as they are.
  std::string text = "abz AZ 09 _\xE4\xFF";
  UpperCase(text);
  EXPECT_EQ(text, "ABZ AZ 09 _\xE4\xFF");
}

TEST(TextUtilsTest, LowerCaseReturnsALowerCasedCopy) {
  const std::string text = "Hello WORLD 42";
  EXPECT_EQ(LowerCase(text), "hello world 42");
  // Unlike UpperCase, which changes its argument, this one leaves the source alone.
  EXPECT_EQ(text, "Hello WORLD 42");
  EXPECT_EQ(LowerCase(""), "");
}

// ---------------------------------------------------------------------------
// Numbers and text.
TEST(TextUtilsTest, StringToFloat) {
  // Leading blanks are skipped and reading stops at the first character that does not fit, so "
  // -2.25xyz" gives -2.25. A text without a number gives 0, which a caller cannot tell from a
  // written zero.
  const std::vector<std::pair<const char*, double>> cases = {
      {"1.5", 1.5}, {"  -2.25xyz", -2.25}, {"abc", 0.0}, {"", 0.0}, {"3e2", 300.0},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_DOUBLE_EQ(StringToFloat(text), expected) << text;
  }
}

struct BoolTextCase {
  const char* text;
  bool expected;
};

class StringToBoolTest : public ::testing::TestWithParam<BoolTextCase> {};

TEST_P(StringToBoolTest, AcceptsTheTrueWordsInAnyCase) {
  EXPECT_EQ(StringToBool(GetParam().text), GetParam().expected);
}

// The word has to match as a whole and is not trimmed: "yes " with its trailing blank is false.
// Anything outside the accepted words, "on" included, is false too.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringToBoolTest,
    ::testing::Values(BoolTextCase{"yes", true}, BoolTextCase{"YES", true},
                      BoolTextCase{"t", true}, BoolTextCase{"T", true},
                      BoolTextCase{"1", true}, BoolTextCase{"true", true},
                      BoolTextCase{"Y", true}, BoolTextCase{"on", false},
                      BoolTextCase{"", false}, BoolTextCase{"0", false},
                      BoolTextCase{"yes ", false}, BoolTextCase{"no", false}));

TEST(TextUtilsTest, IntToString) {
  EXPECT_EQ(IntToString(0), "0");
  EXPECT_EQ(IntToString(-42), "-42");
  // Two to the power of 40 does not fit in 32 bits, so a narrowing on the way would show.
  EXPECT_EQ(IntToString(int64_t{1} << 40), "1099511627776");
}

struct PaddedCase {
  int64_t value;
  // Least length of the whole result, with a minus sign counted in.
  int width;
  const char* expected;
};

class IntToStringPaddedTest : public ::testing::TestWithParam<PaddedCase> {};

TEST_P(IntToStringPaddedTest, PadsWithLeadingZeros) {
  EXPECT_EQ(IntToStringPadded(GetParam().value, GetParam().width), GetParam().expected);
}

// The sign takes one of the places, so -7 at width 3 becomes "-07". Longer numbers are not cut,
// and a width of zero or less adds nothing.
INSTANTIATE_TEST_SUITE_P(Cases, IntToStringPaddedTest,
                         ::testing::Values(PaddedCase{7, 3, "007"}, PaddedCase{123, 3, "123"},
                                           PaddedCase{12345, 3, "12345"},
                                           PaddedCase{0, 1, "0"}, PaddedCase{5, 0, "5"},
                                           PaddedCase{42, -2, "42"}, PaddedCase{-7, 3, "-07"}));

struct FloatTextCase {
  double value;
  int decimals;
  const char* expected;
};

class FloatToStringTest : public ::testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatToStringTest, RoundsHalfUpWithCarry) {
  EXPECT_EQ(FloatToString(GetParam().value, GetParam().decimals), GetParam().expected);
}

// Halves round away from zero, so -0.5 becomes "-1". A carry has to run through the decimals into
// the whole part: 2.996 gives "3.00", and 9.9999 gives "10.000" with one more digit in front.
// Zeros right after the point must be kept, as in "0.070".
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToStringTest,
    ::testing::Values(FloatTextCase{1.5, 0, "2"}, FloatTextCase{2.996, 2, "3.00"},
                      FloatTextCase{3.25, 3, "3.250"}, FloatTextCase{-0.5, 0, "-1"},
                      FloatTextCase{0.0, 2, "0.00"}, FloatTextCase{12.05, 1, "12.1"},
                      FloatTextCase{-3.14159, 2, "-3.14"}, FloatTextCase{0.07, 3, "0.070"},
                      FloatTextCase{9.9999, 3, "10.000"}, FloatTextCase{1e15, 0,
                                                                        "1000000000000000"}));

TEST(TextUtilsTest, BoolToString) {
  EXPECT_EQ(BoolToString(true), "true");
  EXPECT_EQ(BoolToString(false), "false");
}

// ---------------------------------------------------------------------------
// Configuration values.
struct VectorCase {
  const char* text;
  // Expected components, 0 for those the text does not supply.
  float x, y, z;
};

class ParseVector3Test : public ::testing::TestWithParam<VectorCase> {};

TEST_P(ParseVector3Test, ReadsTwoOrThreeFieldsAndZerosTheRest) {
  const TVector3 v = ParseVector3(GetParam().text);
  EXPECT_EQ(v, TVector3(GetParam().x, GetParam().y, GetParam().z));
}

// A fourth field is ignored, a single one sets x alone, and a field that is no number counts as 0.
// The fractions used are exact in a float, so the vectors can be compared directly.
INSTANTIATE_TEST_SUITE_P(Cases, ParseVector3Test,
                         ::testing::Values(VectorCase{"1, 2, 3", 1, 2, 3},
                                           VectorCase{"1.5,-2.5", 1.5f, -2.5f, 0},
                                           VectorCase{" 4 , 5 , 6 # note", 4, 5, 6},
                                           VectorCase{"1,2,3,4", 1, 2, 3},
                                           VectorCase{"7", 7, 0, 0}, VectorCase{"", 0, 0, 0},
                                           VectorCase{"a, b, c", 0, 0, 0}));

// ---------------------------------------------------------------------------
// Line stepper.
using Points = std::vector<std::pair<int32_t, int32_t>>;

struct LineCase {
  // Becomes part of the test's name through the function at the end of the table, so it must be
  // unique there and hold no blanks or punctuation.
  const char* name;
  int32_t x0, y0, x1, y1;
  // Points after each step; the start itself is not listed.
  Points expected;
};

class LineStepperTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineStepperTest, StepsThroughTheGridPointsOfTheLine) {
  const LineCase& c = GetParam();
  TLineStepper stepper;
  stepper.Init(c.x0, c.y0, c.x1, c.y1);
  // Step moves the caller's own point, so it has to begin at the same start that Init was given.
  int32_t x = c.x0;
  int32_t y = c.y0;
  Points points;
  // The list sets the number of steps. It holds as many points as the longer side of the line has
  // units, and its last one is the end point.
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    stepper.Step(x, y);
    points.emplace_back(x, y);
  }
  EXPECT_EQ(points, c.expected);
}

// The longer axis moves at every step and the other goes to the nearest grid line. In "Shallow" y
// should be 1/3 after one step and stays 0, then 2/3 after two and becomes 1. "SteepNegative" does
// the same downwards with x: 4.67 stays 5, then 4.33 becomes 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineStepperTest,
    ::testing::Values(
        LineCase{"Shallow", 0, 0, 3, 1, Points{{1, 0}, {2, 1}, {3, 1}}},
        LineCase{"Steep", 0, 0, 1, 3, Points{{0, 1}, {1, 2}, {1, 3}}},
        LineCase{"Negative", 0, 0, -3, -1, Points{{-1, 0}, {-2, -1}, {-3, -1}}},
        LineCase{"SteepNegative", 5, 5, 4, 2, Points{{5, 4}, {4, 3}, {4, 2}}},
        LineCase{"Diagonal", 0, 0, 2, 2, Points{{1, 1}, {2, 2}}},
        LineCase{"Horizontal", 2, 1, -1, 1, Points{{1, 1}, {0, 1}, {-1, 1}}},
        LineCase{"Vertical", 0, 0, 0, 2, Points{{0, 1}, {0, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
