// The order in which a screen hands out a key: its widgets first, then its
// keyboard accelerators, so a key an edit box takes for its text never also
// runs the screen's shortcut on that key.
#include "screens/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/temp_folder.h"
#include "support/ui_display.h"
#include "support/ui_input_driver.h"
#include "ui/commands/command.h"
#include "ui/edit_box.h"
#include "ui/interface_sounds.h"
#include "ui/keyboard_accelerator.h"

namespace {

constexpr uint32_t kLeft = 37;
constexpr uint32_t kReturn = 13;

TScreenPosition At(float x, float y) { return TScreenPosition(x, y, "AbsPosX", "AbsPosY"); }

class CountingCommand : public TCommand {
 public:
  explicit CountingCommand(int& runs) : runs_(runs) {}
  void Execute() override { ++runs_; }

 private:
  int& runs_;
};

// A screen without a section holding one edit box from (100, 100) to
// (260, 164) and a shortcut on Q that counts its hold and release runs.
class ScreenKeysTest : public ::testing::Test {
 protected:
  ScreenKeysTest() {
    TInterfaceSounds::DestroyInstance();
    auto box = std::make_unique<TEditBox>("edit", At(100, 100), "", false, "^n", nullptr, At(260, 164),
                                          std::make_unique<TNullCommand>());
    box_ = box.get();
    screen_.AddChild(std::move(box));
    screen_.AddAccelerator(std::make_unique<TKeyboardAccelerator>("Q", std::make_unique<CountingCommand>(released_),
                                                                  std::make_unique<CountingCommand>(held_)));
  }
  ~ScreenKeysTest() override { TInterfaceSounds::DestroyInstance(); }

  TTempFolder folder_;
  testing_ui::ScopedUiDisplay display_{800, 600};
  TScreen screen_{""};
  testing_ui::UiInputDriver input_{screen_};
  TEditBox* box_ = nullptr;
  int held_ = 0;
  int released_ = 0;
};

TEST_F(ScreenKeysTest, AKeyTypedIntoAnEditBoxRunsNoShortcut) {
  input_.Click(150, 120);
  ASSERT_TRUE(box_->IsActivated());
  input_.TypeKey('Q', 'q');
  input_.Press(kLeft);
  input_.TypeKey('Q', 'q');
  EXPECT_EQ(box_->GetEditedText(), "qq");
  EXPECT_EQ(held_, 0);
  EXPECT_EQ(released_, 0);
}

TEST_F(ScreenKeysTest, TheShortcutRunsOnceTheBoxIsNoLongerEdited) {
  // Before the box is clicked, and again after return ends its editing.
  input_.TypeKey('Q', 'q');
  EXPECT_GT(held_, 0);
  EXPECT_EQ(released_, 1);
  input_.Click(150, 120);
  input_.Press(kReturn);
  ASSERT_FALSE(box_->IsActivated());
  const int heldBefore = held_;
  input_.TypeKey('Q', 'q');
  EXPECT_EQ(box_->GetEditedText(), "");
  EXPECT_GT(held_, heldBefore);
  EXPECT_EQ(released_, 2);
}

}  // namespace
