#include "app/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process_state.h"
#include "support/temp_folder.h"

namespace {

TEST(LogTest, ResetCreatesTheFolderAndLinesAreAppended) {
  TTempFolder folder;
  folder.Write("VorhelmDocs/DVX.log", "old run\n");
  ResetLog();
  WriteLog("a\n");
  WriteLog("b\n");
  EXPECT_EQ(folder.Read("VorhelmDocs/DVX.log"), "a\nb\n");
}

TEST(LogTest, MissingDocumentsFolderIsCreated) {
  TTempFolder folder;
  ResetLog();
  WriteLog("Application Started\n");
  EXPECT_EQ(folder.Read("VorhelmDocs/DVX.log"), "Application Started\n");
}

// A link planted in the log's place is not followed: what it points to keeps
// its content, and the failure is reported.
TEST(LogTest, PlantedLinksAreNotFollowed) {
  TTempFolder folder;
  folder.Write("victim.txt", "precious\n");
  folder.MakeFolder("VorhelmDocs");
  std::filesystem::create_symlink(folder.Path("victim.txt"), folder.Path("VorhelmDocs/DVX.log"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ResetLog());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(WriteLog("line\n"));
  EXPECT_EQ(folder.Read("victim.txt"), "precious\n");
  EXPECT_NE(said.find("DVX.log cannot be written"), std::string::npos);
}

TEST(LogTest, ReportedProblemsGoToTheLogAndStandardError) {
  TTempFolder folder;
  ASSERT_TRUE(ResetLog());
  testing::internal::CaptureStderr();
  ReportProblem("Something went wrong.");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Something went wrong.\n");
  EXPECT_EQ(folder.Read("VorhelmDocs/DVX.log"), "Something went wrong.\n");
}

// Whatever a caller forgot to quote, the writer itself makes the text
// UTF-8 that neither steers the reader's terminal nor forges a line: the
// game's Windows-1252 bytes become their characters, UTF-8 stays, every
// control is a blank, and only a final line end ends a line. The file and
// standard error get the same.
TEST(LogTest, TheWriterQuotesWhatItIsGiven) {
  struct TCase {
    const char* what;
    std::string text;
    std::string written;
  };
  const TCase cases[] = {
      {"the game's own bytes", "Gr\xFC\xDF" "e aus K\xF6ln, \x80 5\n",
       "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, \xE2\x82\xAC 5\n"},
      {"UTF-8", "Ren\xC3\xA9\n", "Ren\xC3\xA9\n"},
      {"a terminal's title and a bell", "game \x1B]0;owned\x07 saved\n", "game  ]0;owned  saved\n"},
      {"a line end inside", "sent to Anna\nwinner = 1\n", "sent to Anna winner = 1\n"},
      {"a C1 control and a right-to-left override in UTF-8", "\xC2\x9B" "2J \xE2\x80\xAE" "KILLER\n",
       " 2J  KILLER\n"},
      {"a piece of a line", "Turn 3 \r", "Turn 3  "},
  };
  std::string whole;
  for (const TCase& c : cases) whole += c.written;

  TTempFolder folder;
  ASSERT_TRUE(ResetLog());
  for (const TCase& c : cases) EXPECT_TRUE(WriteLog(c.text)) << c.what;
  EXPECT_EQ(folder.Read("VorhelmDocs/DVX.log"), whole);

  const TProcessStateGuard kept;
  SetLogDestination("");
  testing::internal::CaptureStderr();
  for (const TCase& c : cases) EXPECT_TRUE(WriteLog(c.text)) << c.what;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), whole);
}

}  // namespace
