// The state the test program's main watches between tests: each part that
// changed is named, and putting the state back leaves nothing changed.
#include "support/process_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ProcessStateTest, EachChangeIsNamedAndRestoreTakesItBack) {
  // Made before the temporary folder, the guard is destroyed after it, so its restore has the last
  // word on the working folder, the log and the environment.
  const TProcessStateGuard kept;
  TTempFolder folder;
  const fs::path outer = fs::current_path();
  fs::create_directory(outer / "inner");
  // Fixes the starting values, so that the expected lines hold whatever environment the test run
  // was given.
  ClearLogDestination();
  setenv("DVX_PROBE_KEPT", "old", 1);
  unsetenv("DVX_PROBE_NEW");
  const TProcessState before = TProcessState::Now();

  fs::current_path(outer / "inner");
  SetLogDestination("");
  setenv("DVX_PROBE_KEPT", "new", 1);
  setenv("DVX_PROBE_NEW", "1", 1);
  // Entries are compared whole, as NAME=value, so the one changed variable gives two lines: its
  // new entry as held and its old one as lost. Held entries come first, in sorted order.
  EXPECT_EQ(TProcessState::Now().ChangesSince(before),
            (std::vector<std::string>{"the working folder is " + (outer / "inner").string() + ", was " + outer.string(),
                                      "the log goes to standard error, went to the documents folder",
                                      "the environment holds DVX_PROBE_KEPT=new, which it did not",
                                      "the environment holds DVX_PROBE_NEW=1, which it did not",
                                      "the environment lost DVX_PROBE_KEPT=old"}));

  // Restoring has to remove the added variable as well as rewrite the changed one.
  before.Restore();
  EXPECT_TRUE(TProcessState::Now().ChangesSince(before).empty());
  EXPECT_EQ(fs::current_path(), outer);
  EXPECT_EQ(GetLogDestination(), std::nullopt);
  EXPECT_STREQ(std::getenv("DVX_PROBE_KEPT"), "old");
  EXPECT_EQ(std::getenv("DVX_PROBE_NEW"), nullptr);
}

}  // namespace
