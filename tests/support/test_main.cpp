// The test program's entry: GoogleTest's own, with a watch on the state the
// tests of the process share. A test that leaves the working folder, the
// log's place or the environment changed fails by its own name, and the
// state is put back, so that the tests after it, in any order, do not fail
// in its stead.
#include <gtest/gtest.h>

#include <string>

#include "support/process_state.h"

namespace {

class TProcessStateWatch : public testing::EmptyTestEventListener {
 public:
  void OnTestSuiteStart(const testing::TestSuite&) override { suiteStart_ = TProcessState::Now(); }
  void OnTestStart(const testing::TestInfo&) override { testStart_ = TProcessState::Now(); }
  // The fixture is gone by now, so what its tear-down puts back is back.
  void OnTestEnd(const testing::TestInfo&) override { CheckBack(testStart_, "The test"); }
  void OnTestSuiteEnd(const testing::TestSuite&) override { CheckBack(suiteStart_, "The suite's set-up"); }

 private:
  static void CheckBack(const TProcessState& before, const std::string& who) {
    for (const std::string& change : TProcessState::Now().ChangesSince(before)) {
      ADD_FAILURE() << who << " left the process changed: " << change;
    }
    before.Restore();
  }

  TProcessState suiteStart_;
  TProcessState testStart_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TProcessStateWatch);
  return RUN_ALL_TESTS();
}
