// The real program with an interface file it cannot show a screen from:
// the run says what is wrong, in the log and on standard error, and ends
// with a failure instead of an empty window.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_run.h"
#include "support/program_copy.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Bytes of a fixed generator: the same "random" file in every run.
std::string NoiseBytes(std::size_t count) {
  std::string bytes;
  uint32_t state = 2463534242u;
  for (std::size_t i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes += static_cast<char>(state & 0xFF);
  }
  return bytes;
}

struct TBadInterface {
  const char* what;
  std::string text;
  const char* message;
};

TEST(InterfaceFileProgramTest, AnInterfaceFileThatShowsNoScreenEndsTheRunWithItsReason) {
  const std::string over(std::size_t{9} << 20, '#');
  const std::vector<TBadInterface> cases = {
      {"empty", "", "The interface file Configs/Interface.cfg is empty."},
      {"blank lines", "\n\n  \n", "The interface file Configs/Interface.cfg is empty."},
      {"random bytes", NoiseBytes(4096),
       "The interface file Configs/Interface.cfg has no [Intro Screen] section: it is damaged or no interface file."},
      {"over 8 MiB", over, "The interface file Configs/Interface.cfg cannot be read or is larger than 8 MiB."},
      {"no intro screen", "# interface\n[Options Screen]\nNode | ID = x\nEnd\n",
       "The interface file Configs/Interface.cfg has no [Intro Screen] section: it is damaged or no interface file."},
  };
  TTempFolder folder;
  const fs::path program = test_program::CopyProgramWithData(folder.Path());
  for (const TBadInterface& bad : cases) {
    SCOPED_TRACE(bad.what);
    folder.Write("bin/Configs/Interface.cfg", bad.text);
    const int status = test_program::RunHeadless(program.string(), {}, folder.Path(), folder.Path("stderr.txt"));
    EXPECT_EQ(status, 1);
    EXPECT_NE(folder.Read("stderr.txt").find(bad.message), std::string::npos) << folder.Read("stderr.txt");
    EXPECT_NE(folder.Read("bin/VorhelmDocs/DVX.log").find(bad.message), std::string::npos);
  }
  // Gone altogether.
  fs::remove(folder.Path("bin/Configs/Interface.cfg"));
  EXPECT_EQ(test_program::RunHeadless(program.string(), {}, folder.Path(), folder.Path("stderr.txt")), 1);
  EXPECT_NE(folder.Read("stderr.txt").find("The interface file Configs/Interface.cfg is missing."), std::string::npos);
}

}  // namespace
