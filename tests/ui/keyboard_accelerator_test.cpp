/*
 * Drives an accelerator through the shared key map and checks what each Poll does. A key going
 * down activates it, and the hold command runs on each poll and gives the result; when the key is
 * up again, the release command runs once and the accelerator goes idle. Fake commands count their
 * calls in the fixture, and the sound of the activation is read from the shared interface sounds.
 * Both shared objects are destroyed before and after a test, so pressed keys and play counts do
 * not carry over.
 */
#include "ui/keyboard_accelerator.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/key_map.h"
#include "ui/interface_sounds.h"
#include "ui/commands/command.h"

namespace {

// How often a fake command ran and was asked whether it is null.
struct CommandCounts {
  int executed = 0;
  int queried = 0;
};

class FakeCommand : public TResultCommand {
 public:
  FakeCommand(CommandCounts& log, int32_t result, bool null) : log_(log), result_(result), null_(null) {}
  bool IsNull() const override {
    // Counting inside a const method works because the counts lie outside the command, in the
    // fixture.
    ++log_.queried;
    return null_;
  }
  void Execute() override { ++log_.executed; }
  using TResultCommand::GetResult;
  void GetResult(int32_t& result) const override { result = result_; }

 private:
  // A reference, since the accelerator owns the command and the counts must be readable from the
  // test.
  CommandCounts& log_;
  int32_t result_;
  bool null_;
};

class KeyboardAcceleratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyKeyMap();
    TInterfaceSounds::DestroyInstance();
  }
  void TearDown() override {
    DestroyKeyMap();
    TInterfaceSounds::DestroyInstance();
  }

  std::unique_ptr<TKeyboardAccelerator> Make(bool releaseIsNull) {
    // The release command comes first, the hold command second. Their results differ, 1 and 42, so
    // a Poll that returned the release command's result would show.
    return std::make_unique<TKeyboardAccelerator>(
        "F5", std::make_unique<FakeCommand>(release_, 1, releaseIsNull),
        std::make_unique<FakeCommand>(hold_, 42, false));
  }

  static constexpr int32_t kF5 = 116;
  CommandCounts release_;
  CommandCounts hold_;
};

TEST_F(KeyboardAcceleratorTest, IdleKeyDoesNothing) {
  auto accelerator = Make(false);
  EXPECT_EQ(accelerator->Poll(), 0);
  EXPECT_FALSE(accelerator->IsActive());
  EXPECT_EQ(release_.executed, 0);
  EXPECT_EQ(hold_.executed, 0);
  EXPECT_EQ(TInterfaceSounds::Instance()->GetPlayCount(), 0);
  EXPECT_EQ(accelerator->GetKey().GetName(), "F5");
  EXPECT_FALSE(accelerator->GetKey().IsSpecial());
}

TEST_F(KeyboardAcceleratorTest, HoldRunsEveryPollAndActivationClicksOnce) {
  auto accelerator = Make(false);
  GetKeyMap()->OnKeyDown(kF5);

  EXPECT_EQ(accelerator->Poll(), 42);
  EXPECT_TRUE(accelerator->IsActive());
  EXPECT_EQ(TInterfaceSounds::Instance()->GetLastPlayed(), "Activated");
  EXPECT_EQ(accelerator->Poll(), 42);
  EXPECT_EQ(accelerator->Poll(), 42);
  EXPECT_EQ(hold_.executed, 3);
  // Three polls ask the release command only once whether it is null: the question belongs to the
  // activation and decides about the click.
  EXPECT_EQ(release_.queried, 1);
  EXPECT_EQ(release_.executed, 0);
  EXPECT_EQ(TInterfaceSounds::Instance()->GetPlayCount(), 1);
}

TEST_F(KeyboardAcceleratorTest, ReleaseRunsTheReleaseActionOnceAndDeactivates) {
  auto accelerator = Make(false);
  GetKeyMap()->OnKeyDown(kF5);
  accelerator->Poll();
  GetKeyMap()->OnKeyUp(kF5);

  EXPECT_EQ(accelerator->Poll(), 0);
  EXPECT_EQ(release_.executed, 1);
  EXPECT_FALSE(accelerator->IsActive());
  EXPECT_EQ(hold_.executed, 1);

  // Even after the key map moves on, a key that stays up must not run the release command a second
  // time.
  GetKeyMap()->Snapshot();
  EXPECT_EQ(accelerator->Poll(), 0);
  EXPECT_EQ(release_.executed, 1);
}

TEST_F(KeyboardAcceleratorTest, NullReleaseActionSilencesActivation) {
  auto accelerator = Make(true);
  GetKeyMap()->OnKeyDown(kF5);
  EXPECT_EQ(accelerator->Poll(), 42);
  EXPECT_TRUE(accelerator->IsActive());
  EXPECT_EQ(TInterfaceSounds::Instance()->GetPlayCount(), 0);
}

TEST_F(KeyboardAcceleratorTest, PressAgainAfterReleaseClicksAgain) {
  auto accelerator = Make(false);
  GetKeyMap()->OnKeyDown(kF5);
  accelerator->Poll();
  GetKeyMap()->OnKeyUp(kF5);
  accelerator->Poll();
  GetKeyMap()->OnKeyDown(kF5);
  accelerator->Poll();
  EXPECT_EQ(TInterfaceSounds::Instance()->GetPlayCount(), 2);
}

TEST_F(KeyboardAcceleratorTest, HoldActionWithoutIntResultGivesZero) {
  // The composite command gives no number, so Poll falls back to 0 but still activates. The null
  // release command keeps it silent.
  TKeyboardAccelerator accelerator("F5", std::make_unique<TNullCommand>(),
                                   std::make_unique<TCompositeCommand>());
  GetKeyMap()->OnKeyDown(kF5);
  EXPECT_EQ(accelerator.Poll(), 0);
  EXPECT_TRUE(accelerator.IsActive());
  EXPECT_EQ(TInterfaceSounds::Instance()->GetPlayCount(), 0);
}

TEST_F(KeyboardAcceleratorTest, MissingCommandsAreSkipped) {
  // Neither command exists, so both the press and the release have to pass without following a
  // null pointer.
  TKeyboardAccelerator accelerator("F5", nullptr, nullptr);
  GetKeyMap()->OnKeyDown(kF5);
  EXPECT_EQ(accelerator.Poll(), 0);
  EXPECT_TRUE(accelerator.IsActive());
  GetKeyMap()->OnKeyUp(kF5);
  EXPECT_EQ(accelerator.Poll(), 0);
}

}  // namespace
