/*
 * Checks the parser and editor of texts divided into "[name]" sections: key look-ups, conversions
 * to bool, int and float, the walk from header to header, and edits of the text in place. A case
 * gives the parser a text, selects a section and then reads or changes it; the selection bounds
 * where a key is sought, so it has to come first. Edited texts are compared whole, line ends
 * included, so a change that spills into a neighbouring section or comment shows. The last tests
 * cover the reports on repeated keys, keys nobody asked for, lines that set nothing and repeated
 * sections.
 */
#include "app/config_parser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// ---------------------------------------------------------------------------
// Look-ups: one text, one section (empty: the text is given by SetText and
// nothing is selected), one key, and what GetString must answer.
struct LookupCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  // When false, the value below is not compared and the output must keep its preset.
  bool found;
  const char* value;
};

class ConfigLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ConfigLookupTest, GetStringFindsTheValueOfTheCurrentSection) {
  const LookupCase& c = GetParam();
  TConfigParser parser;
  parser.SetText(c.text);
  if (*c.section != '\0') {
    ASSERT_TRUE(parser.SelectSection(c.section));
  }
  // The preset tells an output left alone from one that was emptied.
  std::string value = "untouched";
  EXPECT_EQ(parser.GetString(c.key, value), c.found);
  EXPECT_EQ(value, c.found ? std::string(c.value) : std::string("untouched"));
}

// A value ends at the line end, a "#" or a "[", and the blanks around it are cut: "Fred # player"
// gives "Fred" and "a[b" gives "a". Braces lift the limits of line end and "#", so "{a # b}" gives
// "a # b"; without a "}" the value runs on to the next "[". Whatever is empty after the cutting
// counts as not found. A run of "=" counts as one, but an "=" later in the value belongs to it.
const LookupCase kLookupCases[] = {
    {"CommentAfterValue", "[APP]\r\n  Name = Fred # player\r\n[ENG]\r\n", "APP", "Name", true,
     "Fred"},
    {"NoBlanksAroundEquals", "[A]\nWidth=640\n", "A", "Width", true, "640"},
    {"ManyBlanksAroundEquals", "[A]\nWidth   =   640\n", "A", "Width", true, "640"},
    {"TwoEquals", "[A]\nWidth == 640\n", "A", "Width", true, "640"},
    {"NoEquals", "[A]\nWidth 640\n", "A", "Width", false, ""},
    {"EqualsInsideValue", "[A]\nMode = a=b\n", "A", "Mode", true, "a=b"},
    {"EmptyValue", "[A]\nMode =   \n", "A", "Mode", false, ""},
    {"OnlyBlanksAndTab", "[A]\nMode = \t \nNext = 1\n", "A", "Mode", false, ""},
    {"OnlyAComment", "[A]\nMode = # none\n", "A", "Mode", false, ""},
    {"DuplicateKeyFirstWins", "[A]\nK = 1\nK = 2\n", "A", "K", true, "1"},
    {"CommentedLine", "[A]\n# Width = 1\n", "A", "Width", false, ""},
    {"CommentedThenReal", "[A]\n# Width = 1\nWidth = 2\n", "A", "Width", true, "2"},
    {"IndentedKey", "[A]\n   Width = 1\n", "A", "Width", true, "1"},
    {"TabIndentedKey", "[A]\n\tWidth = 1\n", "A", "Width", true, "1"},
    // A letter of the code page is part of the key, not a blank before it.
    {"CodePageLetterStartsAKey", "[A]\n\xe9t\xe9 = 1\n", "A", "t\xe9", false, ""},
    {"KeyOfCodePageLetters", "[A]\n\xe9t\xe9 = 1\n", "A", "\xe9t\xe9", true, "1"},
    {"KeyInsideLongerKey", "[A]\nFontSize = 3\n", "A", "Size", false, ""},
    {"KeyPrefixOfLongerKey", "[A]\nSize2 = 3\n", "A", "Size", false, ""},
    {"LongerKeysThenKey", "[A]\nFontSize = 3\nSize2 = 4\nSize = 5\n", "A", "Size", true, "5"},
    {"KeyOfLaterSection", "[A]\nx = 1\n[B]\ny = 2\n", "A", "y", false, ""},
    {"KeyOfEarlierSection", "[A]\nx = 1\n[B]\ny = 2\n", "B", "x", false, ""},
    {"BracketEndsSection", "[A]\nx = a[b\ny = 2\n", "A", "y", false, ""},
    {"BracketCutsValue", "[A]\nx = a[b\ny = 2\n", "A", "x", true, "a"},
    {"BracesOverTwoLines", "[A]\r\nText = { line one\r\nline two }\r\n", "A", "Text", true,
     "line one\r\nline two"},
    {"BracesHoldHash", "[A]\nText = {a # b}\n", "A", "Text", true, "a # b"},
    {"BraceWithoutClose", "[A]\nText = {open\nmore\n[B]\n", "A", "Text", true, "open\nmore"},
    {"EmptyBraces", "[A]\nText = {}\n", "A", "Text", false, ""},
    {"CaseSensitiveKey", "[A]\nwidth = 1\n", "A", "Width", false, ""},
    {"SpacedSectionName", "[Unit Data]\nCount = 4\n", "Unit Data", "Count", true, "4"},
    {"HeaderWithComment", "[ENG]   # texts\nHello = Hi\n", "ENG", "Hello", true, "Hi"},
    {"IndentedHeader", "   [ENG]\nHello = Hi\n", "ENG", "Hello", true, "Hi"},
    {"KeysAboveFirstHeader", "Top = 1\n[A]\nx = 2\n", "", "Top", true, "1"},
    {"KeysBelowFirstHeaderUnselected", "Top = 1\n[A]\nx = 2\n", "", "x", false, ""},
    {"KeyAtVeryEnd", "[A]\nWidth", "A", "Width", false, ""},
    {"KeyAndEqualsAtVeryEnd", "[A]\nWidth = ", "A", "Width", false, ""},
    {"ValueAtVeryEnd", "[A]\nWidth = 7", "A", "Width", true, "7"},
    {"EmptyKey", "[A]\n= 7\n", "A", "", false, ""},
};

// The name function turns each row's name into the test's name, so names must be unique in a table
// and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigLookupTest, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Headers: whether SelectSection accepts the header line.
struct HeaderCase {
  const char* name;
  const char* text;
  const char* section;
  bool selected;
};

class ConfigHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ConfigHeaderTest, SelectSectionAcceptsOnlyHeaderLines) {
  const HeaderCase& c = GetParam();
  TConfigParser parser;
  parser.SetText(c.text);
  EXPECT_EQ(parser.SelectSection(c.section), c.selected);
  // The name is checked only after a success, because a refused selection sets none.
  if (c.selected) {
    EXPECT_EQ(parser.GetSectionName(), c.section);
  }
}

// A header may have only blanks before it on its line and only blanks or a comment after it:
// "[ENG]#texts" is one, "[ENG] x" and "word [ENG]" are not. The name is compared exactly, blanks
// and case included. A match that is no header does not end the search, so in "# [ENG]\n[ENG]\n"
// the second one is selected.
const HeaderCase kHeaderCases[] = {
    {"Plain", "[ENG]\n", "ENG", true},
    {"CommentAfter", "[ENG]   # texts\n", "ENG", true},
    {"CommentRightAfter", "[ENG]#texts\n", "ENG", true},
    {"WordAfter", "[ENG] x\n", "ENG", false},
    {"IndentedWithBlanks", "  [ENG]\n", "ENG", true},
    {"AfterText", "word [ENG]\n", "ENG", false},
    {"AfterComment", "# [ENG]\n", "ENG", false},
    {"EndOfText", "x = 1\n[ENG]", "ENG", true},
    {"CarriageReturnLines", "x = 1\r\n[ENG]\r\n", "ENG", true},
    {"CaseMatters", "[eng]\n", "ENG", false},
    {"BlanksInsideCount", "[ ENG ]\n", "ENG", false},
    {"NoClosingBracket", "[ENG\n", "ENG", false},
    {"SecondOccurrenceIsHeader", "# [ENG]\n[ENG]\n", "ENG", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConfigHeaderTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The index names the header a search by name selects, and no other.
TEST_P(ConfigHeaderTest, TheIndexFindsWhatSelectSectionFinds) {
  const HeaderCase& c = GetParam();
  TConfigParser searched(c.text);
  const bool found = searched.SelectSection(c.section);
  // A second parser over the same text, so that the selection made by the search cannot help the
  // indexed one.
  TConfigParser indexed(c.text);
  const TConfigParser::TSectionIndex index = indexed.IndexSections();
  const auto entry = index.find(c.section);
  // Equality in both directions: the index may neither miss a header the search accepts nor list
  // one it refuses.
  ASSERT_EQ(entry != index.end(), found);
  if (found) {
    // The index maps a name to a place in the text, so an entry fits only the text it was made
    // from.
    ASSERT_TRUE(indexed.SelectSectionAt(entry->second));
    EXPECT_EQ(indexed.GetSectionStart(), searched.GetSectionStart());
    EXPECT_EQ(indexed.GetSectionEnd(), searched.GetSectionEnd());
    EXPECT_EQ(indexed.GetSectionName(), c.section);
  }
}

// Repeated names keep their first header; a "[" in a name and a header
// inside another's name are indexed as a search by name finds them.
TEST(ConfigParserTest, IndexHoldsEveryHeaderAsSelectSectionFindsIt) {
  const std::string text =
      "# t\n[A]\nx = 1\n[B]\n[A]\nx = 2\n[[C]\ny = [z]\n[D\n[E]\n  [F] # f\n[]\n[G] x\n[H]";
  TConfigParser indexed(text);
  const TConfigParser::TSectionIndex index = indexed.IndexSections();
  // The eight are A (once, though it stands twice), B, "[C", "D\n[E", E, F, the empty name and H.
  EXPECT_EQ(index.size(), 8u);
  for (const std::string name : {"A", "B", "[C", "D\n[E", "E", "F", "", "H", "C", "G", "z", "I"}) {
    SCOPED_TRACE(name);
    TConfigParser searched(text);
    const bool found = searched.SelectSection(name);
    const auto entry = index.find(name);
    ASSERT_EQ(entry != index.end(), found);
    // Search and index agree that there is no such header, so there are no bounds to compare.
    if (!found) continue;
    ASSERT_TRUE(indexed.SelectSectionAt(entry->second));
    EXPECT_EQ(indexed.GetSectionStart(), searched.GetSectionStart());
    EXPECT_EQ(indexed.GetSectionBody(), searched.GetSectionBody());
  }
  std::string value;
  ASSERT_TRUE(indexed.SelectSectionAt(index.at("A")));
  ASSERT_TRUE(indexed.GetString("x", value));
  // The first [A] holds x = 1 and the second x = 2, so 1 shows which place the index kept.
  EXPECT_EQ(value, "1");
}

TEST(ConfigParserTest, SelectSectionAtRefusesAPlaceWithoutAHeader) {
  TConfigParser parser("[A]\nx = [y]\n[B]\n");
  ASSERT_TRUE(parser.SelectSection("B"));
  // Place 1 is the letter A inside a header, place 8 the "[" of "[y]", which follows text on its
  // line, and place 100 lies beyond the end of the text.
  for (const std::size_t at : {std::size_t{1}, std::size_t{8}, std::size_t{100}}) {
    EXPECT_FALSE(parser.SelectSectionAt(at)) << at;
    // A refusal must leave the earlier selection in force.
    EXPECT_EQ(parser.GetSectionName(), "B");
  }
  EXPECT_TRUE(parser.SelectSectionAt(0));
  EXPECT_EQ(parser.GetSectionName(), "A");
}

TEST(ConfigParserTest, FailedSelectionKeepsThePreviousOne) {
  TConfigParser parser;
  parser.SetText("[A]\nx = 1\n[B]\nx = 2\n");
  ASSERT_TRUE(parser.SelectSection("B"));
  EXPECT_FALSE(parser.SelectSection("C"));
  EXPECT_EQ(parser.GetSectionName(), "B");
  int32_t x = 0;
  ASSERT_TRUE(parser.GetInt("x", x));
  // Both sections define x, so 2 shows that the bounds of B were kept and not just its name.
  EXPECT_EQ(x, 2);
}

// ---------------------------------------------------------------------------
// Conversions.
struct BoolCase {
  const char* value;
  bool expected;
};

class ConfigBoolTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(ConfigBoolTest, TrueOnlyForTrueYesOrOne) {
  TConfigParser parser;
  // There is no header here: after SetText the lines above the first header can be read without a
  // selection.
  parser.SetText(std::string("Flag = ") + GetParam().value + "\n");
  // Starting from the opposite of the expected answer makes a call that succeeds without writing
  // fail the test.
  bool flag = !GetParam().expected;
  ASSERT_TRUE(parser.GetBool("Flag", flag));
  EXPECT_EQ(flag, GetParam().expected);
}

// Case is ignored, and comment and trailing blanks are cut before the comparison. Any other word
// is no error: "on" and "t" give false while GetBool still returns true.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigBoolTest,
                         ::testing::Values(BoolCase{"yes", true}, BoolCase{"True", true},
                                           BoolCase{"1", true}, BoolCase{"TRUE  ", true},
                                           BoolCase{"YES # comment", true},
                                           BoolCase{"on", false}, BoolCase{"0", false},
                                           BoolCase{"t", false}, BoolCase{"no", false}));

TEST(ConfigParserTest, MissingBoolLeavesTheOutputAlone) {
  TConfigParser parser;
  parser.SetText("Other = yes\n");
  bool flag = true;
  EXPECT_FALSE(parser.GetBool("Flag", flag));
  EXPECT_TRUE(flag);
}

struct IntCase {
  const char* value;
  int32_t expected;
};

class ConfigIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ConfigIntTest, ConvertsLikeAtoiButSaturates) {
  TConfigParser parser;
  parser.SetText(std::string("N = ") + GetParam().value + "\n");
  // No row expects this number, so it would show an output that was never written.
  int32_t n = -12345;
  ASSERT_TRUE(parser.GetInt("N", n));
  EXPECT_EQ(n, GetParam().expected);
}

// Reading stops at the first character that does not fit: "3.9" gives 3, and "- 4" gives 0 because
// a blank follows the sign. "abc" gives 0 and GetInt still returns true, so its result tells that
// the key has a value, not that the value is a number. 2147483648 is one above INT32_MAX and is
// held there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigIntTest,
    ::testing::Values(IntCase{"42", 42}, IntCase{"-17", -17}, IntCase{"+5", 5},
                      IntCase{"12abc", 12}, IntCase{"3.9", 3}, IntCase{"abc", 0},
                      IntCase{"- 4", 0}, IntCase{"2147483647", INT32_MAX},
                      IntCase{"-2147483648", INT32_MIN}, IntCase{"2147483648", INT32_MAX},
                      IntCase{"99999999999999999999999", INT32_MAX},
                      IntCase{"-99999999999", INT32_MIN}));

struct FloatCase {
  const char* value;
  float expected;
};

class ConfigFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ConfigFloatTest, ConvertsLikeAtof) {
  TConfigParser parser;
  parser.SetText(std::string("F = ") + GetParam().value + "\n");
  float f = -1.0f;
  ASSERT_TRUE(parser.GetFloat("F", f));
  EXPECT_FLOAT_EQ(f, GetParam().expected);
}

// As with integers, the leading part counts: "7x" gives 7, and "x" gives 0 with GetFloat still
// returning true.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigFloatTest,
                         ::testing::Values(FloatCase{"1.5", 1.5f}, FloatCase{"-0.25", -0.25f},
                                           FloatCase{"2e3", 2000.0f}, FloatCase{"7x", 7.0f},
                                           FloatCase{"x", 0.0f}));

TEST(ConfigParserTest, HugeFloatBecomesInfinity) {
  TConfigParser parser;
  // The two values overflow at different steps: 1e400 is too large even for a double, while -1e300
  // fits a double but not a float. Both must end as an infinity of the right sign.
  parser.SetText("F = 1e400\nG = -1e300\n");
  float f = 0.0f;
  float g = 0.0f;
  ASSERT_TRUE(parser.GetFloat("F", f));
  ASSERT_TRUE(parser.GetFloat("G", g));
  EXPECT_TRUE(std::isinf(f) && f > 0.0f);
  EXPECT_TRUE(std::isinf(g) && g < 0.0f);
}

// ---------------------------------------------------------------------------
// Selection state after construction.
TEST(ConfigParserTest, TextConstructorSelectsNothing) {
  const std::string text = "Top = 1\n[A]\nx = 2\n";
  TConfigParser parser(text);
  int32_t value = 0;
  // Neither part of the text can be read yet, not even the key above the first header; SetText
  // with the same text opens that part, and Top then gives 1.
  EXPECT_FALSE(parser.GetInt("Top", value));
  EXPECT_FALSE(parser.GetInt("x", value));
  parser.SetText(text);
  EXPECT_TRUE(parser.GetInt("Top", value));
  EXPECT_EQ(value, 1);
}

TEST(ConfigParserTest, SelectFirstConstructorSelectsTheFirstHeader) {
  // The second argument asks for the first header to be selected. "[Fake]" is passed over because
  // a "#" stands before it on its line.
  TConfigParser parser("# data\nTop = 1\n# [Fake]\n[First]\nx = 2\n[Second]\nx = 3\n", true);
  EXPECT_EQ(parser.GetSectionName(), "First");
  int32_t x = 0;
  ASSERT_TRUE(parser.GetInt("x", x));
  EXPECT_EQ(x, 2);
}

TEST(ConfigParserTest, NextSectionWalksEveryRecordAfterTheLeadingSection) {
  TConfigParser parser;
  parser.SetText(
      "# units\r\n"
      "[Unit Data]\r\n"
      "Version = 3\r\n"
      "[Marine]   # the first\r\n"
      "Speed = 10\r\n"
      "Note = see [Sniper]\r\n"
      "[Sniper]\r\n"
      "Speed = 8\r\n"
      "[Heavy Gun]\r\n"
      "Speed = 4");
  // The walk goes on from the selected section, so selecting the leading one keeps it out of the
  // lists below.
  ASSERT_TRUE(parser.SelectSection("Unit Data"));
  std::vector<std::string> names;
  std::vector<int32_t> speeds;
  // The "[Sniper]" in the note of Marine follows text on its line and is no header, so the walk
  // must pass it and list Sniper once.
  while (parser.NextSection()) {
    names.push_back(parser.GetSectionName());
    // Set anew for each section, so that one without a Speed would show -1 and not the number of
    // the section before it.
    int32_t speed = -1;
    parser.GetInt("Speed", speed);
    speeds.push_back(speed);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Marine", "Sniper", "Heavy Gun"}));
  EXPECT_EQ(speeds, (std::vector<int32_t>{10, 8, 4}));
  // The step that found no further header left the last section selected.
  EXPECT_EQ(parser.GetSectionName(), "Heavy Gun");
}

TEST(ConfigParserTest, NextSectionFromTheTopStartsAtTheFirstHeader) {
  TConfigParser parser;
  parser.SetText("a = 1\n[One]\n[Two]\n");
  // With nothing selected, the walk starts above the first header, so One is not skipped.
  ASSERT_TRUE(parser.NextSection());
  EXPECT_EQ(parser.GetSectionName(), "One");
  ASSERT_TRUE(parser.NextSection());
  EXPECT_EQ(parser.GetSectionName(), "Two");
  EXPECT_FALSE(parser.NextSection());
  EXPECT_EQ(parser.GetSectionName(), "Two");
}

// ---------------------------------------------------------------------------
// SetValue splices.
struct SpliceCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* value;
  const char* expected;
};

class ConfigSetValueTest : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(ConfigSetValueTest, SplicesTheValueAndReadsItBack) {
  const SpliceCase& c = GetParam();
  TConfigParser parser;
  parser.SetText(c.text);
  ASSERT_TRUE(parser.SelectSection(c.section));
  // Loading and selecting do not count as changes; only the edit sets the flag.
  EXPECT_FALSE(parser.IsModified());
  EXPECT_TRUE(parser.SetValue(c.key, c.value));
  EXPECT_TRUE(parser.IsModified());
  EXPECT_EQ(parser.GetText(), c.expected);
  std::string read;
  // Read before selecting again, so the bounds that SetValue itself adjusted are the ones tested
  // here.
  ASSERT_TRUE(parser.GetString(c.key, read));
  EXPECT_EQ(read, c.value);
  // The selection still covers the edited section.
  ASSERT_TRUE(parser.SelectSection(c.section));
  // Cleared so that the second read cannot pass on what the first one left.
  read.clear();
  ASSERT_TRUE(parser.GetString(c.key, read));
  EXPECT_EQ(read, c.value);
}

// Replacing covers the old value and the blanks up to a comment, so "Fred # who" becomes "Bob#
// who", while braces stay around the new value. A new key goes to the section's end as "\r\n  Name
// = Bob\r\n", whichever line ends the text uses. A key without a value is filled where it stands:
// "Width =" becomes "Width =5", and a bare "Width" at the end of the text gets " = 5". In "Width =
// [B]" a line end is added too, so that [B] comes to start a line.
const SpliceCase kSpliceCases[] = {
    {"Replace", "[A]\r\nName = Fred\r\nX = 1\r\n[B]\r\n", "A", "Name", "Bob",
     "[A]\r\nName = Bob\r\nX = 1\r\n[B]\r\n"},
    {"ReplaceBeforeComment", "[A]\r\nName = Fred # who\r\n", "A", "Name", "Bob",
     "[A]\r\nName = Bob# who\r\n"},
    {"ReplaceFirstOfDuplicates", "[A]\nK = 1\nK = 2\n", "A", "K", "9", "[A]\nK = 9\nK = 2\n"},
    {"ReplaceInBraces", "[A]\nText = {one\ntwo}\n", "A", "Text", "three",
     "[A]\nText = {three}\n"},
    {"InsertBeforeNextSection", "[A]\r\nX = 1\r\n[B]\r\nY = 2\r\n", "A", "Name", "Bob",
     "[A]\r\nX = 1\r\n\r\n  Name = Bob\r\n[B]\r\nY = 2\r\n"},
    {"InsertAtEndOfLastSection", "[A]\r\nX = 1\r\n[B]\r\nY = 2\r\n", "B", "Name", "Bob",
     "[A]\r\nX = 1\r\n[B]\r\nY = 2\r\n\r\n  Name = Bob\r\n"},
    {"InsertIgnoresOtherSection", "[A]\nName = 1\n[B]\n", "B", "Name", "2",
     "[A]\nName = 1\n[B]\n\r\n  Name = 2\r\n"},
    {"FillEmptyValue", "[A]\nWidth =\n[B]\n", "A", "Width", "5", "[A]\nWidth =5\n[B]\n"},
    {"FillEmptyValueBeforeHeader", "[A]\nWidth = [B]\n", "A", "Width", "5",
     "[A]\nWidth = 5\r\n[B]\n"},
    {"KeyAndEqualsAtVeryEnd", "[A]\nWidth =", "A", "Width", "5", "[A]\nWidth =5"},
    {"KeyAtVeryEnd", "[A]\nWidth", "A", "Width", "5", "[A]\nWidth = 5"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConfigSetValueTest, ::testing::ValuesIn(kSpliceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigParserTest, SetValueMovesTheSectionEnd) {
  TConfigParser parser;
  parser.SetText("[A]\nX = 1\n[B]\nY = 2\n");
  ASSERT_TRUE(parser.SelectSection("A"));
  // This makes the text three characters longer and the next call adds a line, so the stored end
  // of A has to move twice.
  ASSERT_TRUE(parser.SetValue("X", "1000"));
  ASSERT_TRUE(parser.SetValue("Z", "3"));
  // The end of a section is the place of the "[" that follows it.
  EXPECT_EQ(parser.GetText()[parser.GetSectionEnd()], '[');
  int32_t z = 0;
  ASSERT_TRUE(parser.GetInt("Z", z));
  EXPECT_EQ(z, 3);
  // The walk goes on from the moved end; a stale one would lie before the "[" by the length of
  // what was added.
  ASSERT_TRUE(parser.NextSection());
  EXPECT_EQ(parser.GetSectionName(), "B");
  int32_t y = 0;
  ASSERT_TRUE(parser.GetInt("Y", y));
  EXPECT_EQ(y, 2);
}

TEST(ConfigParserTest, SetValueRefusesValuesThatChangeHowTheFileReads) {
  const std::string text = "[A]\nX = 1\n[B]\n";
  // A line end would cut the value in two, a "[" would end the section and a "#" would start a
  // comment, so the value could not be read back whole.
  for (const char* value : {"a\rb", "a\nb", "a[b", "a#b", "[", "#"}) {
    TConfigParser parser;
    parser.SetText(text);
    ASSERT_TRUE(parser.SelectSection("A"));
    EXPECT_FALSE(parser.SetValue("X", value)) << value;
    // X exists and New does not, so both ways of writing, replacing and inserting, must refuse.
    EXPECT_FALSE(parser.SetValue("New", value)) << value;
    EXPECT_EQ(parser.GetText(), text);
    EXPECT_FALSE(parser.IsModified());
  }
}

TEST(ConfigParserTest, SetValueRefusesKeysThatCouldNotBeReadBack) {
  const std::string text = "[A]\nX = 1\n";
  // An empty key is never found; "a=b" would read as the key a; "a\nb" would fall on two lines;
  // "[a" would end the section; "#a" would be a comment.
  for (const char* key : {"", "a=b", "a\nb", "[a", "#a"}) {
    TConfigParser parser;
    parser.SetText(text);
    ASSERT_TRUE(parser.SelectSection("A"));
    EXPECT_FALSE(parser.SetValue(key, "2"));
    EXPECT_EQ(parser.GetText(), text);
  }
}

// ---------------------------------------------------------------------------
// Sections as wholes.
TEST(ConfigParserTest, AddSectionSelectsAnExistingSection) {
  const std::string text = "[A]\nX = 1\n[B]\nY = 2\n";
  TConfigParser parser;
  parser.SetText(text);
  parser.AddSection("B");
  // The section exists, so it is only selected and no second header is written.
  EXPECT_EQ(parser.GetText(), text);
  EXPECT_EQ(parser.GetSectionName(), "B");
}

TEST(ConfigParserTest, AddSectionAppendsAndSelectsANewSection) {
  TConfigParser parser;
  // The text lacks its final line end; AddSection has to supply one, or the new header would
  // follow "X = 1" on the same line and be no header.
  parser.SetText("[A]\nX = 1");
  parser.AddSection("New One");
  EXPECT_EQ(parser.GetText(), "[A]\nX = 1\n[New One]\n");
  EXPECT_EQ(parser.GetSectionName(), "New One");
  // The new section is already selected, so the key goes into it without a call of SelectSection.
  ASSERT_TRUE(parser.SetValue("Key", "v"));
  EXPECT_EQ(parser.GetText(), "[A]\nX = 1\n[New One]\n\r\n  Key = v\r\n");
  ASSERT_TRUE(parser.SelectSection("A"));
  int32_t x = 0;
  ASSERT_TRUE(parser.GetInt("X", x));
  EXPECT_EQ(x, 1);
}

TEST(ConfigParserTest, GetSectionBodyIsTheTrimmedBody) {
  TConfigParser parser;
  parser.SetText("[A]  \r\n  first line\r\n  second = 2\r\n\r\n[B]\r\n");
  ASSERT_TRUE(parser.SelectSection("A"));
  // Blanks and line ends are cut at both ends of the body only; the line end and the indent before
  // "second" stay.
  EXPECT_EQ(parser.GetSectionBody(), "first line\r\n  second = 2");
  ASSERT_TRUE(parser.SelectSection("B"));
  EXPECT_EQ(parser.GetSectionBody(), "");
}

TEST(ConfigParserTest, GetSectionBodyWithoutAClosingBracketIsNone) {
  TConfigParser parser;
  parser.SetText("x = 1\ny = 2\n");
  // The answer is the word "none", whereas a section with nothing in it gives an empty text.
  EXPECT_EQ(parser.GetSectionBody(), "none");
}

TEST(ConfigParserTest, SetSectionBodyReplacesOnlyTheBody) {
  TConfigParser parser;
  parser.SetText("# art\n[A]\nold = 1\n[B]\nY = 2\n");
  ASSERT_TRUE(parser.SelectSection("A"));
  // The body is put in as given, directly after the "]" and directly before the next "[". It
  // therefore has to bring its own line ends at both ends; without the last one, "[B]" would
  // follow "more = 6" on its line.
  parser.SetSectionBody("\nnew = 5\nmore = 6\n");
  EXPECT_EQ(parser.GetText(), "# art\n[A]\nnew = 5\nmore = 6\n[B]\nY = 2\n");
  EXPECT_EQ(parser.GetSectionBody(), "new = 5\nmore = 6");
  int32_t more = 0;
  ASSERT_TRUE(parser.GetInt("more", more));
  EXPECT_EQ(more, 6);
  // The new body is longer than the old one, so finding B shows that the section end moved with
  // it.
  ASSERT_TRUE(parser.NextSection());
  EXPECT_EQ(parser.GetSectionName(), "B");
}

// ---------------------------------------------------------------------------
// Files, in a folder of the test's own.
class ConfigFileTest : public ::testing::Test {
 protected:
  // The folder has to exist before a test writes a file into it.
  void SetUp() override { folder_.MakeFolder("Configs"); }

  TTempFolder folder_;
};

TEST_F(ConfigFileTest, LoadFileReadsTheWholeFileAndResetsTheSelection) {
  const std::string content = "# settings\r\nTop = 1\r\n[APP]\r\nLanguage = ENG\r\n";
  folder_.Write("Configs/Test.cfg", content);
  // Starts with another text that also defines Top, so a load that kept or appended to it would
  // show.
  TConfigFile file("[Old]\nTop = 0\n");
  // The file was written with "/" and is loaded with "\", so Load has to take the backslash as a
  // folder separator.
  ASSERT_TRUE(file.Load("Configs\\Test.cfg"));
  // The carriage returns must survive the reading, since later edits work on this text.
  EXPECT_EQ(file.GetText(), content);
  int32_t top = 0;
  // Readable without a selection, because a load leaves the parser at the lines above the first
  // header, as SetText does.
  ASSERT_TRUE(file.GetInt("Top", top));
  EXPECT_EQ(top, 1);
  ASSERT_TRUE(file.SelectSection("APP"));
  std::string language;
  ASSERT_TRUE(file.GetString("Language", language));
  EXPECT_EQ(language, "ENG");
}

TEST_F(ConfigFileTest, LoadFileOfAMissingFileKeepsTheText) {
  const std::string text = "[A]\nX = 1\n";
  TConfigParser parser;
  parser.SetText(text);
  ASSERT_TRUE(parser.SelectSection("A"));
  EXPECT_FALSE(parser.LoadFile("Configs\\Missing.cfg"));
  EXPECT_EQ(parser.GetText(), text);
  int32_t x = 0;
  // The selection survives the failed load along with the text.
  ASSERT_TRUE(parser.GetInt("X", x));
  EXPECT_EQ(x, 1);
}

// A value that would read back as something else is refused and the text
// stays as it was; the keys after it stay readable.
TEST(ConfigSetValueTest, ValuesThatReadBackDifferentlyAreRefused) {
  const std::string text = "[APP]\n  SMTPServer = mail\n  Language = ENG\n";
  // A leading "{" would open braces and take in the lines up to a "}", and "  {x}" would read back
  // as "x". A leading "=" would be taken together with the one after the key and be lost.
  for (const char* value : {"{", "{mail.example.net", "  {x}", "=x", " = x"}) {
    SCOPED_TRACE(value);
    TConfigParser parser;
    parser.SetText(text);
    ASSERT_TRUE(parser.SelectSection("APP"));
    EXPECT_FALSE(parser.SetValue("SMTPServer", value));
    EXPECT_EQ(parser.GetText(), text);
    // The refusal must not block the parser: the same key takes a plain value straight after it.
    EXPECT_TRUE(parser.SetValue("SMTPServer", "other"));
    std::string language;
    // Language stands after the edited line, so an opened brace would have swallowed it.
    ASSERT_TRUE(parser.GetString("Language", language));
    EXPECT_EQ(language, "ENG");
  }
  TConfigParser parser;
  parser.SetText(text);
  ASSERT_TRUE(parser.SelectSection("APP"));
  // Braces and "=" have a meaning only at the start of a value, so further in they are accepted
  // and read back.
  ASSERT_TRUE(parser.SetValue("SMTPServer", "a{b}=c"));
  std::string server;
  ASSERT_TRUE(parser.GetString("SMTPServer", server));
  EXPECT_EQ(server, "a{b}=c");
}

// Many headers with no "]" and many sections without the looked-up key: the
// work grows with the text, not with its square (this text took minutes).
TEST(ConfigLargeTextTest, EveryHeaderAndKeyOfALargeTextIsFound) {
  std::string openings;
  // Looking for a "]" anew from each of the million "[" would read the rest of the text every
  // time.
  for (int i = 0; i < 1000000; ++i) openings += "[\n";
  TConfigParser unclosed;
  unclosed.SetText(openings);
  EXPECT_FALSE(unclosed.NextSection());

  std::string sections;
  // None of these sections has a Font, so each look-up below has to stop at its section's end;
  // running on to the one in "[last]" would also give a wrong answer.
  for (int i = 0; i < 200000; ++i) sections += "[" + std::to_string(i) + "]\n  Size = " + std::to_string(i) + "\n";
  sections += "[last]\n  Font = Arial\n";
  TConfigParser parser;
  parser.SetText(sections);
  int count = 0;
  int32_t lastSize = -1;
  std::string font;
  while (parser.NextSection()) {
    ++count;
    // The section "[last]" has no Size, and a failed look-up leaves the output alone, so lastSize
    // keeps 199999.
    parser.GetInt("Size", lastSize);
    parser.GetString("Font", font);
  }
  // The 200000 numbered sections and "[last]".
  EXPECT_EQ(count, 200001);
  EXPECT_EQ(lastSize, 199999);
  EXPECT_EQ(font, "Arial");
}

// A key defined twice in the selected section is named, as a look-up of it
// would find it; what a look-up never takes for a key is not counted.
TEST(ConfigParserTest, RepeatedKeyNamesTheKeyASectionDefinesTwice) {
  // The bare line "key" defines nothing, but "key = 1" and "key == 2" are two definitions. What
  // stands in braces is part of a value: in "a = {x\na = 2}" the second a does not count, while an
  // "a = 3" after the "}" does. Case makes keys different, and the section [T] is left out.
  const std::pair<const char*, const char*> cases[] = {
      {"[S]\na = 1\nb = 2\n", ""},
      {"[S]\na = 1\na = 2\n", "a"},
      {"[S]\n  a=1\n\ta = 2", "a"},
      {"[S]\r\nplayer1 = A\r\nplayer2 = B\r\nplayer1 = C\r\n", "player1"},
      {"[S]\nkey\nkey = 1\nkey == 2\n", "key"},
      {"[S]\na = 1\n# a = 2\n", ""},
      {"[S]\na = 1 # a = 2\n", ""},
      {"[S]\nab = 1\na = 2\n", ""},
      {"[S]\nA = 1\na = 2\n", ""},
      {"[S]\na = {x\na = 2}\nb = 1\n", ""},
      {"[S]\na = {x\na = 2}\na = 3\n", "a"},
      {"[S]\na = 1\n[T]\na = 2\n", ""},
  };
  for (const auto& [text, repeated] : cases) {
    SCOPED_TRACE(text);
    TConfigParser parser(text);
    ASSERT_TRUE(parser.SelectSection("S"));
    // An empty answer means that no key is repeated.
    EXPECT_EQ(parser.RepeatedKey(), repeated);
    std::string value;
    if (*repeated != '\0') {
      // Ties the report to the look-up: the key it names must be one that GetString finds.
      EXPECT_TRUE(parser.GetString(repeated, value));
    }
  }
}

// A key is all that stands before its "=", the code page's letters
// included; only blanks and control bytes before it are no part of it.
TEST(ConfigParserTest, SectionKeysKeepTheCodePagesLettersAtTheirStart) {
  // The tab and the \x1b before z are dropped, but \xa0 is no blank here and stays in its key.
  // Where char is signed these bytes are negative, so a plain comparison with ' ' would drop them
  // as well.
  TConfigParser parser("[S]\n\xe9t\xe9 = 1\n\xffK = 2\n\t\x1bz = 3\n\xa0n = 4\n");
  ASSERT_TRUE(parser.SelectSection("S"));
  EXPECT_EQ(parser.SectionKeys(), (std::vector<std::string>{"\xe9t\xe9", "\xffK", "z", "\xa0n"}));
}

// Whether a reader sees text before a place on its line: blanks and control
// bytes are none, a letter of the code page is.
TEST(ConfigParserTest, FollowsTextOnItsLineLooksBackToTheLineStart) {
  // Text on an earlier line does not count, and a lone "\r" starts a new line just as "\n" does:
  // in "x\r\x07[" nothing stands before the "[". The bytes \x81 and \x9d count as no text, unlike
  // \xe9.
  const std::pair<std::string, bool> cases[] = {
      {"a = 25\t[", true},     {"a = 30\x1b[", true}, {"a\xe9[", true},  {"\xe9[", true},
      {"x\n \t[", false},      {"\x1b[", false},      {"x\r\x07[", false}, {"[", false},
      {"x\n\x81\x9d [", false},
  };
  for (const auto& [text, follows] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    // The place asked about is that of the final "[" of each text; the character there is not
    // itself looked at.
    EXPECT_EQ(TConfigParser(text).FollowsTextOnItsLine(text.size() - 1), follows);
  }
}

// The keys a section gives that were never asked for: matched exactly,
// case included, as a look-up matches them; each named once, in order.
TEST(ConfigParserTest, UnaskedKeysAreTheSectionsKeysNoLookUpAskedFor) {
  struct TCase {
    const char* text;
    std::vector<std::string> asked;
    std::vector<std::string> unasked;
  };
  const TCase cases[] = {
      {"[S]\na = 1\nb = 2\n", {"a", "b"}, {}},
      {"[S]\na = 1\nb = 2\n", {"a"}, {"b"}},
      {"[S]\nA = 1\na = 2\n", {"a"}, {"A"}},
      {"[S]\nb = 1\nb = 2\nc = 3\n", {}, {"b", "c"}},
      {"[S]\n# a = 1\na = {x\nb = 2}\n", {}, {"a"}},
      {"[S]\n  a = 1\n[T]\nb = 2\n", {"missing"}, {"a"}},
      // The last line of a text without its final line end is a key line
      // as any other.
      {"[S]\na = 1\nb = 2", {"a", "b"}, {}},
      {"[S]\na = 1\nb = 2", {"a"}, {"b"}},
      {"[S]\r\na = 1\r\nb = 2\r", {"a"}, {"b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TConfigParser parser(c.text);
    // Has to come before the look-ups, because only those made after it are remembered.
    parser.KeepAskedKeys();
    ASSERT_TRUE(parser.SelectSection("S"));
    for (const std::string& key : c.asked) {
      std::string value;
      // The result is ignored, since asking is what counts: "missing" is not in the section and
      // must not turn up in the answer.
      parser.GetString(key, value);
    }
    EXPECT_EQ(parser.UnaskedKeys(), c.unasked);
  }
  // Without keeping, nothing was asked for.
  TConfigParser plain("[S]\na = 1\n");
  ASSERT_TRUE(plain.SelectSection("S"));
  std::string value;
  EXPECT_TRUE(plain.GetString("a", value));
  EXPECT_EQ(plain.UnaskedKeys(), std::vector<std::string>{"a"});
}

// The lines that give a reader of one section nothing: each named with its
// number and as it stands; blanks, comments, headers, key lines, values in
// braces and the lines of other sections are not among them.
TEST(ConfigParserTest, LinesSettingNothingAreTheLinesThatGiveNoKey) {
  using TLines = std::vector<std::pair<uint32_t, std::string>>;
  const std::pair<std::string, TLines> cases[] = {
      {"# set-up\n[S]\na = 1\n\n  # b = 2\nc = {x\ny}\n", {}},
      {"[S]\njustaword\n= 5\na = 1\n", {{2, "justaword"}, {3, "= 5"}}},
      {"before\n[S]\na = 1\r\nno key here\r\n", {{1, "before"}, {4, "no key here\r"}}},
      // A "[" ends the section: its line and those after it give nothing.
      {"[S]\na = 1\n\x1b[31mb = 2\nc = 3\n", {{3, "\x1b[31mb = 2"}, {4, "c = 3"}}},
      // Up to a "]" that ends a line, the text after a "[" is a header's name.
      {"[S]\na = 1\n\x1b[31mb = 2\nc = 3\n[T]\nd = 4\n", {}},
      {"[S]\nx = {1\n2\n3}\nlost\n", {{5, "lost"}}},
      {"[T]\njunk\n[S]\na = 1\n", {}},
      {"[\x1b[5mblink\x1b[0m\r\b\bFAKE OK]\n[S]\n\x07\n", {}},
      {"[S]\na = 1\n[S]\nlater\n", {}},
      // Without the final line end: the last line is read as it stands.
      {"[S]\na = 1", {}},
      {"[S]\na = 1\r", {}},
      {"[S]\njustaword\na = 1", {{2, "justaword"}}},
      {"[S]\na = 1\nlost", {{3, "lost"}}},
      {"[S]\nx = {1\n2}", {}},
      {"[T]\njunk\n[S]\na = 1", {}},
      {"[S]\na = 1\n[T]\njunk", {}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    TLines lines;
    // The section is given by name, so nothing has to be selected first.
    for (const TConfigParser::TLine& line : TConfigParser(text).LinesSettingNothing("S")) {
      lines.emplace_back(line.number, line.text);
    }
    EXPECT_EQ(lines, expected);
  }
}

TEST(ConfigParserTest, RepeatsSectionCountsHeadersOnly) {
  // "x = [S]" has text before the bracket and is no header, and "[SS]" is another name, so neither
  // makes S repeat. An indent or a comment after the header does not hide a repeat.
  const std::pair<const char*, bool> cases[] = {
      {"[S]\n[T]\n[S]\n", true}, {"[S]\na = 1\n  [S] # again\n", true}, {"[S]\nx = [S]\n", false},
      {"[S]\n[SS]\n", false},     {"[T]\n", false},
  };
  for (const auto& [text, repeats] : cases) EXPECT_EQ(TConfigParser(text).RepeatsSection("S"), repeats) << text;
}

}  // namespace
