// The files a scripted server game writes, byte for byte, against the golden
// files in tests/fixtures/server/<battle>/. Regenerate them on purpose only:
// scripts/regenerate-server-goldens.sh (DVX_REGENERATE_GOLDENS=1).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "server_game.h"
#include "support/data_set_folder_test.h"

namespace {

namespace fs = std::filesystem;

// Turn 0 is the new game, so three played turns leave four folders, T0 to T3, and sixteen files to
// compare for each battle.
constexpr int32_t kTurns = 3;

std::vector<char> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the exact value "1" switches to writing. The null check comes first because an unset
// variable gives no text to build a string from.
bool Regenerating() {
  const char* value = std::getenv("DVX_REGENERATE_GOLDENS");
  return value != nullptr && std::string(value) == "1";
}

// The program's platform and version come from the data set's version file.
class ServerGoldenTest : public DataSetFolderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ServerGoldenTest, ANewGameAndThreeTurnsWriteTheGoldenFiles) {
  const std::string battle = GetParam();
  server_game::PlayGame(battle, kTurns);
  // A failed ASSERT inside PlayGame returns from PlayGame alone, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  const fs::path golden = fs::path(DVX_TEST_FIXTURES) / "server" / battle;
  for (int32_t turn = 0; turn <= kTurns; ++turn) {
    for (const char* kind : {"results1", "results2", "gamestate", "status"}) {
      const std::string file = server_game::FileOf(battle, kind, turn);
      SCOPED_TRACE(file);
      ASSERT_TRUE(fs::exists(file));
      if (Regenerating()) {
        // copy_file makes no folders, so a new battle's turn folders must exist first.
        fs::create_directories((golden / file).parent_path());
        fs::copy_file(file, golden / file, fs::copy_options::overwrite_existing);
        continue;
      }
      ASSERT_TRUE(fs::exists(golden / file)) << "no golden file; see scripts/regenerate-server-goldens.sh";
      // Comparing inside EXPECT_TRUE keeps the files' bytes out of the failure message, and the
      // loop goes on to the remaining files.
      EXPECT_TRUE(ReadWholeFile(file) == ReadWholeFile(golden / file)) << "differs from its golden file";
    }
  }
  // A regenerating run compared nothing, so it reports itself as skipped, not passed.
  if (Regenerating()) GTEST_SKIP() << "golden files of " << battle << " written";
}

// Each name picks both the set-up text and the golden folder.
INSTANTIATE_TEST_SUITE_P(Battles, ServerGoldenTest, ::testing::Values("infantry", "armour"));

}  // namespace
