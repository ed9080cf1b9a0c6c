// The seeded walker over the real screens (support/screen_walker.h): a
// fixed set of seeds walks the shipped screens in every test run, and
// scripts/walk-screens.sh walks longer through the soak test below. The
// walker's own checks are shown to catch what they are for on small
// screens made to fail them, and a seed to walk the same steps each time,
// which is what a replay needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/sanitizer_sample.h"
#include "support/screen_offers.h"
#include "support/screen_walker.h"

namespace {

using screen_walk::TWalkReport;
using screen_walk::TWalkSettings;
using testing_screens::HarnessSetup;

// Enough steps to leave the intro screen for a mode and come back; the
// sanitizers, which look for memory faults, walk a shorter way.
constexpr int32_t kSteps = sanitizer_sample::kActive ? 30 : 120;
// Every step's screen must lead home again within a few steps: the ways
// home are tried in forked copies of the walk (support/forked_probe.h).
constexpr bool kTryWaysHome = true;

class ScreenWalkTest : public ::testing::TestWithParam<uint64_t> {};

TEST_P(ScreenWalkTest, FindsNoCrashNoEndlessWaitNoDeafFirstScreenAndNoDeadEnd) {
  TWalkSettings settings;
  settings.seed = GetParam();
  settings.steps = kSteps;
  settings.probes = kTryWaysHome;
  const TWalkReport report = screen_walk::Walk(settings);
  EXPECT_EQ(report.finding, "") << report.Describe();
  EXPECT_EQ(report.stepsTaken, kSteps) << report.Describe();
  // A walk that never left its first screen would prove nothing.
  EXPECT_GE(report.screens.size(), 3U) << report.Describe();
}

// Each group runs in a process of its own, side by side with the others.
INSTANTIATE_TEST_SUITE_P(SeedsA, ScreenWalkTest, ::testing::Values(1, 2));
INSTANTIATE_TEST_SUITE_P(SeedsB, ScreenWalkTest, ::testing::Values(3, 4));
INSTANTIATE_TEST_SUITE_P(SeedsC, ScreenWalkTest, ::testing::Values(5, 6));

// The seeds of DVX_WALK_SEEDS ("7", "1-200" or "3,9,12"), each walked for
// DVX_WALK_STEPS steps (DVX_WALK_VERBOSE=1 prints each step as it is
// taken); skipped without them. scripts/walk-screens.sh runs it.
std::vector<uint64_t> SeedsOf(const std::string& text) {
  std::vector<uint64_t> seeds;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    const std::size_t dash = part.find('-');
    const uint64_t first = std::strtoull(part.c_str(), nullptr, 10);
    const uint64_t last = dash == std::string::npos ? first : std::strtoull(part.c_str() + dash + 1, nullptr, 10);
    for (uint64_t seed = first; seed <= last; ++seed) seeds.push_back(seed);
    start = end + 1;
  }
  return seeds;
}

TEST(ScreenWalkSoak, WalksTheSeedsOfTheEnvironment) {
  const char* seeds = std::getenv("DVX_WALK_SEEDS");
  if (seeds == nullptr) GTEST_SKIP() << "DVX_WALK_SEEDS is not set";
  const char* steps = std::getenv("DVX_WALK_STEPS");
  const char* verbose = std::getenv("DVX_WALK_VERBOSE");
  const char* probes = std::getenv("DVX_WALK_PROBES");
  for (const uint64_t seed : SeedsOf(seeds)) {
    TWalkSettings settings;
    settings.seed = seed;
    settings.steps = steps != nullptr ? std::atoi(steps) : 1000;
    settings.verbose = verbose != nullptr && std::string(verbose) == "1";
    settings.probes = probes == nullptr || std::string(probes) != "0";
    const TWalkReport report = screen_walk::Walk(settings);
    std::printf("seed %llu: %d steps, %d restarts, %d ways home tried, %d first screens of a mode tried, %zu screens, modes",
                static_cast<unsigned long long>(seed), report.stepsTaken, report.restarts, report.probes,
                report.handOvers, report.screens.size());
    for (const int mode : report.modes) std::printf(" %d", mode);
    std::printf("\n  screens:");
    for (const std::string& screen : report.screens) std::printf(" \"%s\"", screen.c_str());
    std::printf("\n");
    std::fflush(stdout);
    EXPECT_EQ(report.finding, "") << report.Describe();
  }
}

TEST(ScreenWalkSoak, ParsesSeedLists) {
  EXPECT_EQ(SeedsOf("7"), (std::vector<uint64_t>{7}));
  EXPECT_EQ(SeedsOf("3-6"), (std::vector<uint64_t>{3, 4, 5, 6}));
  EXPECT_EQ(SeedsOf("3,9-10,12"), (std::vector<uint64_t>{3, 9, 10, 12}));
}

// --- the walker's checks, on screens made to fail them ----------------------------

// An intro screen whose one button leads to `target`; the screens given
// after it.
HarnessSetup Screens(const std::string& target, const std::string& sections, const std::string& scripts) {
  HarnessSetup setup;
  setup.interfaceText = "# screens of the walker's tests\n[Intro Screen]\n"
                        "Button | CentrePosX = 0, CentrePosY = -100 | Centred_Button | Onwards | ID = Onwards\n" +
                        sections;
  setup.commandText = "# scripts of the walker's tests\n[Onwards]\nSetNextInterface | " + target + "\n" + scripts;
  return setup;
}

TWalkReport WalkOn(const HarnessSetup& setup, int32_t steps) {
  TWalkSettings settings;
  settings.seed = 11;
  settings.steps = steps;
  settings.setup = [setup](uint64_t) { return setup; };
  return screen_walk::Walk(settings);
}

TEST(ScreenWalkChecks, AScreenWithoutAWayBackIsADeadEnd) {
  // Two screens that lead only to each other.
  const HarnessSetup setup = Screens("Trap One",
                                     "[Trap One]\nButton | CentrePosX = 0, CentrePosY = 0 | Centred_Button | ToTwo | ID = ToTwo\n"
                                     "[Trap Two]\nButton | CentrePosX = 0, CentrePosY = 0 | Centred_Button | ToOne | ID = ToOne\n",
                                     "[ToTwo]\nSetNextInterface | Trap Two\n[ToOne]\nSetNextInterface | Trap One\n");
  const TWalkReport report = WalkOn(setup, 30);
  EXPECT_NE(report.finding.find("no way back to the intro screen"), std::string::npos) << report.Describe();
  EXPECT_NE(report.finding.find("Trap"), std::string::npos) << report.Describe();
  // The replay names the seed and the step.
  EXPECT_NE(report.Describe().find("replay: scripts/walk-screens.sh 11 " + std::to_string(report.findingStep)),
            std::string::npos);
}

TEST(ScreenWalkChecks, AScreenWithAWayBackIsNone) {
  // The way back is a few steps long: a button on, then Escape.
  const HarnessSetup setup = Screens("Hall One",
                                     "[Hall One]\nButton | CentrePosX = 0, CentrePosY = 0 | Centred_Button | ToTwo | ID = ToTwo\n"
                                     "[Hall Two]\nText | CentrePosX = 0, CentrePosY = 0 | Text = Hall | Style = ^1 | Centred = YES\n"
                                     "[Keyboard Accelerators]\nesc | Home | Null\n",
                                     "[ToTwo]\nSetNextInterface | Hall Two\n[Home]\nSetNextInterface | Intro Screen\n");
  const TWalkReport report = WalkOn(setup, 30);
  EXPECT_EQ(report.finding, "") << report.Describe();
  EXPECT_GE(report.screens.count("Hall Two"), 1U) << report.Describe();
  EXPECT_GE(report.probes, 2);
}

TEST(ScreenWalkChecks, AWaitThatNeverEndsIsFound) {
  // The text of the wait for a turn, shown for ever.
  const HarnessSetup setup =
      Screens("Stuck", "[Stuck]\nText | CentrePosX = 0, CentrePosY = 0 | Text = @344 | Style = ^1 | Centred = YES\n", "");
  const TWalkReport report = WalkOn(setup, 30);
  EXPECT_NE(report.finding.find("Please wait while the turn is computed."), std::string::npos) << report.Describe();
  EXPECT_NE(report.finding.find("without telling its reason"), std::string::npos) << report.Describe();
}

TEST(ScreenWalkChecks, ASeedWalksTheSameStepsEachTime) {
  TWalkSettings settings;
  settings.seed = 5;
  settings.steps = 40;
  settings.probes = false;
  const TWalkReport first = screen_walk::Walk(settings);
  const TWalkReport second = screen_walk::Walk(settings);
  EXPECT_EQ(first.steps, second.steps);
  settings.seed = 6;
  EXPECT_NE(screen_walk::Walk(settings).steps, first.steps);
}

TEST(ScreenWalkChecks, TooltipsNameTheirKeys) {
  using screen_walk::KeysNamedIn;
  EXPECT_EQ(KeysNamedIn("Finish the turn and send the orders (S)"), (std::vector<std::string>{"S"}));
  EXPECT_EQ(KeysNamedIn("Leave the battle or concede it (Esc)"), (std::vector<std::string>{"esc"}));
  EXPECT_EQ(KeysNamedIn("Choose this unit type (keys 0 to 3; Q and A step)"),
            (std::vector<std::string>{"0", "1", "2", "3", "Q", "A"}));
}

}  // namespace
