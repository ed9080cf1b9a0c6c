#include "platform/log_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// The writers that take a line at a time (the log, the status file, the
// headless box) cut a text into lines alike: a text's own last line end adds
// no empty line after it, and blank lines inside stay.
TEST(LogFile, ATextIsCutIntoItsLines) {
  struct TCase {
    std::string text;
    std::vector<std::string_view> lines;
  };
  const TCase cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\ntwo", {"one", "two"}},
      {"one\n\ntwo\n", {"one", "", "two"}},
      {"\n", {""}},
      {"\n\n", {"", ""}},
      {"a\r\nb", {"a\r", "b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(TextLines(c.text), c.lines);
  }
}

// Only a text's final line end stays one: a line end inside a name it holds
// is a blank, so the name cannot start a line of its own.
TEST(LogFile, OutgoingTextKeepsOnlyItsFinalLineEnd) {
  EXPECT_EQ(OutgoingText("File Received: a\nApplication Finished\n"), "File Received: a Application Finished\n");
  EXPECT_EQ(OutgoingText("a piece of a line \x1B[2J"), "a piece of a line  [2J");
  EXPECT_EQ(OutgoingText("\n"), "\n");
  EXPECT_EQ(OutgoingText(""), "");
}

}  // namespace
}  // namespace platform
