#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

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
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    EXPECT_EQ(ShownName(c.name, c.most), c.shown);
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
    EXPECT_EQ(OutgoingText(c.text), c.desktop);
  }
}

}  // namespace
}  // namespace platform
