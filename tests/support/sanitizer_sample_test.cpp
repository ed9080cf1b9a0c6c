#include "support/sanitizer_sample.h"

#include <gtest/gtest.h>

#include <stdlib.h>  // setenv, unsetenv

#include <string>

#include "support/process_state.h"

namespace {

struct TSampleCase {
  const char* setting;  // of DVX_SAMPLE_RUN_UNDER_SANITIZERS; null: unset
  bool normalRunTakesSample;
};

// Between CI's two runs each case of a sampled sweep runs once: the
// sanitizer run takes the sample, and the normal run, told so, the rest.
// Without being told, as by hand or under `ctest`, the normal run takes
// every case; any other setting than "1" leaves it whole too.
TEST(SanitizerSampleTest, EachCaseRunsOnceBetweenCIsTwoRunsAndEveryCaseRunsByHand) {
  const TProcessStateGuard guard;
  for (const TSampleCase c : {TSampleCase{nullptr, true}, TSampleCase{"1", false}, TSampleCase{"0", true},
                              TSampleCase{"", true}, TSampleCase{"yes", true}}) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : "\"" + std::string(c.setting) + "\"");
    if (c.setting == nullptr) {
      unsetenv("DVX_SAMPLE_RUN_UNDER_SANITIZERS");
    } else {
      setenv("DVX_SAMPLE_RUN_UNDER_SANITIZERS", c.setting, 1);
    }
    // Of 30 cases with a stride of 3, the sample is 10.
    uint32_t taken = 0;
    for (uint32_t index = 0; index < 30; ++index) {
      if (sanitizer_sample::Keeps(index, 3)) ++taken;
    }
    if (sanitizer_sample::kActive) {
      // The sanitizer run takes its sample whatever the setting says.
      EXPECT_EQ(taken, 10u);
      EXPECT_TRUE(sanitizer_sample::Runs(true));
      EXPECT_FALSE(sanitizer_sample::Runs(false));
    } else {
      EXPECT_EQ(taken, c.normalRunTakesSample ? 30u : 20u);
      EXPECT_EQ(sanitizer_sample::Runs(true), c.normalRunTakesSample);
      EXPECT_TRUE(sanitizer_sample::Runs(false));
    }
  }
}

}  // namespace
