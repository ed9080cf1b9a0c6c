#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace platform {
namespace {

struct EncodingCase {
  std::string windows1252;
  std::string utf8;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.utf8); }

class TextEncodingRoundTrip : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TextEncodingRoundTrip, ConvertsBothWays) {
  const EncodingCase& c = GetParam();
  EXPECT_EQ(Windows1252ToUtf8(c.windows1252), c.utf8);
  EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.windows1252);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextEncodingRoundTrip,
    ::testing::Values(EncodingCase{"", ""}, EncodingCase{"Plain ASCII 123", "Plain ASCII 123"},
                      EncodingCase{"\x80", "\xE2\x82\xAC"},            // euro sign
                      EncodingCase{"\x8A\x9A", "\xC5\xA0\xC5\xA1"},    // S and s with caron
                      EncodingCase{"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
                      EncodingCase{"\x99", "\xE2\x84\xA2"},            // trade mark
                      EncodingCase{"\x9F", "\xC5\xB8"},                // Y with diaeresis
                      EncodingCase{"\xA0\xE9\xFF", "\xC2\xA0\xC3\xA9\xC3\xBF"},
                      EncodingCase{"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}));

struct DroppedCase {
  const char* utf8;
  const char* expected;
};

void PrintTo(const DroppedCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.utf8)); }

class TextEncodingDrops : public ::testing::TestWithParam<DroppedCase> {};

TEST_P(TextEncodingDrops, UnmappableAndMalformedInputIsDropped) {
  EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextEncodingDrops,
    ::testing::Values(DroppedCase{"a\xE6\x97\xA5" "b", "ab"},         // CJK character
                      DroppedCase{"\xF0\x9F\x98\x80!", "!"},          // emoji (4 bytes)
                      DroppedCase{"x\x80y", "xy"},                    // stray continuation
                      DroppedCase{"\xC3", ""},                        // truncated sequence
                      DroppedCase{"\xC0\xA9z", "z"},                  // overlong form
                      DroppedCase{"\xED\xA0\x80w", "w"},              // surrogate
                      DroppedCase{"\xC3(", "("},                      // lead without continuation
                      DroppedCase{"\xE2\x82\xAC\xC5\x92", "\x80\x8C"}));

TEST(TextEncoding, EveryByteSurvivesARoundTrip) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(text)), text) << "byte " << byte;
  }
}

TEST(TextEncoding, CodePointsWithoutAByteAreRefused) {
  uint8_t byte = 0;
  EXPECT_FALSE(CodePointToWindows1252(0x0100, byte));  // A with macron
  EXPECT_FALSE(CodePointToWindows1252(0x20AD, byte));
  EXPECT_TRUE(CodePointToWindows1252(0x2014, byte));
  EXPECT_EQ(byte, 0x97);
}

// A text file is read as UTF-8 where it is UTF-8 throughout, else byte
// for byte as Windows-1252.
TEST(TextEncoding, ATextFileReadsAsUtf8WhereItIsUtf8) {
  struct TCase {
    std::string file;
    std::string read;
    std::size_t lacking;
  };
  const TCase cases[] = {
      {"", "", 0},
      {"[GameStart]\nmap = Outpost\n", "[GameStart]\nmap = Outpost\n", 0},
      {"K\xC3\xB6ln = 1\n", "K\xF6ln = 1\n", 0},
      // The euro sign and the C1 controls have bytes of their own.
      {"\xE2\x82\xAC \xC2\x81\xC2\x9D", "\x80 \x81\x9D", 0},
      {"\xEF\xBB\xBF[GameStart]\n", "[GameStart]\n", 0},
      // A byte order mark inside the text is a character like any other.
      {"a\xEF\xBB\xBF", "a?", 1},
      {"\xCE\xA9 and \xF0\x9F\x98\x80", "? and ?", 2},
      // Windows-1252 as it stands: one byte that is no UTF-8 keeps them all.
      {"K\xF6ln = 1\n", "K\xF6ln = 1\n", 0},
      {"K\xC3\xB6ln \xFF", "K\xC3\xB6ln \xFF", 0},
      {"\x81\x8D\x8F\x90\x9D", "\x81\x8D\x8F\x90\x9D", 0},
      {"\xC3", "\xC3", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file));
    std::size_t lacking = 99;
    EXPECT_EQ(TextFileToWindows1252(c.file, &lacking), c.read);
    EXPECT_EQ(lacking, c.lacking);
  }
}

// A name from outside: UTF-8 kept, controls blanked, other bytes that are
// no UTF-8 marked, one character each; cut at a character's end.
TEST(TextEncoding, ShownNameShowsCharactersOnly) {
  const std::string mark = "\xEF\xBF\xBD";
  struct TCase {
    std::string name;
    std::size_t most;
    std::string shown;
  };
  const TCase cases[] = {
      {"", 4, ""},
      {"K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0", std::string::npos,
       "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0"},
      {std::string("a\x1b\x07\x7F\0b", 6), std::string::npos, "a    b"},
      {"a\xC2\x80\xC2\x9B\xC2\x9F" "b", std::string::npos, "a   b"},
      {"a\x80\x9B\x9F" "b", std::string::npos, "a   b"},
      // Bytes that are no UTF-8: a lone lead byte, an overlong form, a
      // surrogate, a truncated sequence; each of them in the C1 range is a
      // control to a terminal that reads Latin-1.
      {"a\xFF" "b", std::string::npos, "a" + mark + "b"},
      {"\xC0\xAF", std::string::npos, mark + mark},
      {"\xED\xA0\x80", std::string::npos, mark + mark + " "},
      {"a\xE2\x82", std::string::npos, "a" + mark + " "},
      {"a\xE2\xA2", std::string::npos, "a" + mark + mark},
      // Cut after the most characters, counted as shown.
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xC3\xA9... (4 characters)"},
      {"ab\xFF\xFF", 2, "ab... (4 characters)"},
      // Characters that reorder or break what a reader sees: the bidi
      // embeddings, overrides, isolates and marks, and the line and
      // paragraph separators; their neighbours stay.
      {"a\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAE" "b", std::string::npos, "a     b"},
      {"a\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9" "b", std::string::npos, "a    b"},
      {"a\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C\xE2\x80\xA8\xE2\x80\xA9" "b", std::string::npos, "a     b"},
      {"\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xE2\x80\x8D", std::string::npos,
       "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xE2\x80\x8D"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    EXPECT_EQ(ShownName(c.name, c.most), c.shown);
  }
}

// A game file's text is the game's Windows-1252: its letters are shown as
// the characters they are, by the same rule.
TEST(TextEncoding, ShownGameTextReadsTheGamesCodePage) {
  EXPECT_EQ(ShownGameText("K\xF6ln \x80"), "K\xC3\xB6ln \xE2\x82\xAC");
  EXPECT_EQ(ShownGameText("a\x1B]0;x\x07\x81\x9B" "b"), "a ]0;x  \xE2\x80\xBA" "b");
  EXPECT_EQ(ShownGameText("\xE9\xE9\xE9", 2), "\xC3\xA9\xC3\xA9... (3 characters)");
}

// A line on its way out is UTF-8 with no control but a tab, whatever a
// caller put in it: the program's own Windows-1252 words become UTF-8,
// UTF-8 names stay as they are, and a forgotten raw name can show blanks
// or odd letters, never steer a terminal or start a line.
TEST(TextEncoding, AnOutgoingLineHoldsCharactersOnly) {
  struct TCase {
    std::string text;
    std::string out;
  };
  const TCase cases[] = {
      {"Gr\xFC\xDF" "e \x80", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
      {"Die Datei K\xC3\xB6ln ist besch\xE4" "digt", "Die Datei K\xC3\xB6ln ist besch\xC3\xA4" "digt"},
      {"a\tb", "a\tb"},
      {std::string("a\x1B]0;x\x07\r\nApplication Finished\n\0z", 32), "a ]0;x   Application Finished  z"},
      {"a\xC2\x9B" "2J\xE2\x80\xAE" "b\xE2\x80\xA8" "c", "a 2J b c"},
      // Raw bytes that are no UTF-8 read as the code page's letters; its five
      // undefined bytes are controls.
      {"\x9B\xFF\xC0\xAF\x81\x8D\x8F\x90\x9D\x7F", "\xE2\x80\xBA\xC3\xBF\xC3\x80\xC2\xAF      "},
      {"\xEF\xBF\xBD \xF0\x9F\x98\x80", "\xEF\xBF\xBD \xF0\x9F\x98\x80"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const std::string out = OutgoingLine(c.text);
    EXPECT_EQ(out, c.out);
    EXPECT_TRUE(IsUtf8(out));
  }
}

// The window draws the game's code page: the same line, each character
// the code page has as its byte, each other "?".
TEST(TextEncoding, WindowTextIsTheCodePagesCharacters) {
  struct TCase {
    std::string text;
    std::string drawn;
  };
  const TCase cases[] = {
      {"The file /home/K\xC3\xB6ln/Z\xC3\xBCrich.dvx is damaged", "The file /home/K\xF6ln/Z\xFCrich.dvx is damaged"},
      {"besch\xE4" "digt \x80", "besch\xE4" "digt \x80"},
      {"a\xEF\xBF\xBD" "b \xE6\x9D\xB1 \xE2\x80\xBA", "a?b ? \x9B"},
      {"line one\nline\ttwo\r\x1B\xC2\x9B\xE2\x80\xAE", "line one\nline\ttwo    "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(WindowText(c.text), c.drawn);
  }
}

// A name of the game's Windows-1252 is printable text when no character of
// it is a control or reorders a line, whether it is read byte for byte or
// as the UTF-8 its bytes form where they form it.
TEST(TextEncoding, APrintableTextHidesNoCharacterReadEitherWay) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"Marines", true},
      {"Anna von Holt", true},
      // Letters of the code page: alone, or as the UTF-8 of a letter.
      {"K\xF6ln", true},
      {"Caf\xE9 \x80 5", true},
      {"Ren\xC3\xA9", true},
      // A byte of the code page's own letters in the C1 range, and a UTF-8
      // sequence of a printable character.
      {"a\x9B" "b", true},
      {"\xE2\x80\xBA", true},
      // C0, DEL and the five undefined bytes.
      {"Mar\x1B]0;owned\x07ines", false},
      {std::string("Ann\0a", 5), false},
      {"a\tb", false},
      {"a\x7F", false},
      {"a\x81", false},
      {"a\x8D", false},
      {"a\x8F", false},
      {"a\x90", false},
      {"a\x9D", false},
      // UTF-8 C1 controls: "\xC2\x9B" is two letters byte for byte.
      {"\xC2\x9B" "2J", false},
      {"a\xC2\x85" "b", false},
      // Bidi controls and the line and paragraph separators in UTF-8.
      {"\xE2\x80\xAE" "KILLER", false},
      {"a\xE2\x81\xA6" "b", false},
      {"a\xD8\x9C" "b", false},
      {"a\xE2\x80\xA8" "b", false},
      {"a\xE2\x80\x8F", false},
      // Printable as UTF-8 (U+205D), yet two undefined bytes byte for byte.
      {"\xE2\x81\x9D", false},
  };
  for (const auto& [text, printable] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(IsPrintableText(text), printable);
  }
}

// The program's Windows-1252 text with names of the desktop (UTF-8) in it,
// as the window draws it (Windows-1252, "?" for a character the code page
// lacks) and as a desktop box takes it (UTF-8); a German text of the game
// keeps its letters in both, and neither breaks a line but where the text
// does nor lets a control through.
TEST(TextEncoding, TheProgramsTextWithNamesReadsForTheWindowAndTheDesktopBox) {
  struct TCase {
    const char* name;
    std::string text;
    std::string window;
    std::string desktop;
  };
  const TCase cases[] = {
      {"a German text of the game", "F\xFCr N\xE4he und Gr\xF6\xDF" "e \x80", "F\xFCr N\xE4he und Gr\xF6\xDF" "e \x80",
       "F\xC3\xBCr N\xC3\xA4he und Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"},
      {"names of the desktop", "/K\xC3\xB6ln/Z\xC3\xBCrich", "/K\xF6ln/Z\xFCrich", "/K\xC3\xB6ln/Z\xC3\xBCrich"},
      {"both in one text", "Die Datei /K\xC3\xB6ln ist besch\xE4" "digt.", "Die Datei /K\xF6ln ist besch\xE4" "digt.",
       "Die Datei /K\xC3\xB6ln ist besch\xC3\xA4" "digt."},
      {"characters the code page lacks", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xEF\xBF\xBD", "?\xF3" "d? ?",
       "\xC5\x81\xC3\xB3" "d\xC5\xBA \xEF\xBF\xBD"},
      {"lines and controls", "a\nb\tc\x1B\r\xE2\x80\xAE" "d\xC2\x9B", "a\nb\tc   d ", "a\nb\tc   d "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowText(c.text), c.window);
    EXPECT_EQ(DesktopBoxText(c.text), c.desktop);
  }
}

}  // namespace
}  // namespace platform
