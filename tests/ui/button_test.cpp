/*
 * Drives buttons with simulated mouse input and checks what they run, play, draw and write to the
 * message stream. A test adds a button to the fixture's screen, moves or clicks the mouse through
 * the input driver, and then reads the command log and the journal of sounds and pictures. Hover
 * texts and conditions are checked after a frame has run, so a frame comes between a change and
 * its check. The message stream is shared by all buttons, and several tests are about which text
 * may be removed from it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/message_stream.h"
#include "control_fixture.h"
#include "ui/button.h"

namespace testing_ui {
namespace {

using Strings = std::vector<std::string>;

// A 40 x 20 button at (100, 100): inside is (110, 110), outside (300, 300).
class ButtonTest : public ControlTest {
 protected:
  // The button is handed to the screen, and the reference is good only while it stays a child
  // there. Sounds are set separately, since the constructor takes none.
  TButton& MakeButton(const std::string& tooltip = "Launch") {
    TButton& button =
        Add(std::make_unique<TButton>("Go", TScreenPosition(100, 100), "Looks", Command("Launch"), tooltip));
    button.SetSounds(Sound("down"), Sound("up"));
    return button;
  }
};

TEST_F(ButtonTest, PressAndReleaseRules) {
  struct Case {
    const char* what;
    std::function<void(UiInputDriver&)> events;
    Strings executed;
    Strings played;
  };
  // The command depends on where the button is released, the sounds on where it was pressed. That
  // is why a press elsewhere with a release over the button runs the command silently, and the
  // reverse plays both sounds but runs nothing. The right button acts like the left one; the
  // middle one has no effect.
  const Case cases[] = {
      {"click over the button",
       [](UiInputDriver& in) { in.Click(110, 110); }, {"Launch"}, {"down", "up"}},
      {"press over, release elsewhere",
       [](UiInputDriver& in) {
         in.MoveMouse(110, 110);
         in.Mouse(UiInputDriver::kLeftPress);
         in.MoveMouse(300, 300);
         in.Mouse(UiInputDriver::kLeftRelease);
       },
       {}, {"down", "up"}},
      {"press elsewhere, release over",
       [](UiInputDriver& in) {
         in.MoveMouse(300, 300);
         in.Mouse(UiInputDriver::kLeftPress);
         in.MoveMouse(110, 110);
         in.Mouse(UiInputDriver::kLeftRelease);
       },
       {"Launch"}, {}},
      {"right click over the button",
       [](UiInputDriver& in) {
         in.MoveMouse(110, 110);
         in.Mouse(UiInputDriver::kRightPress);
         in.Mouse(UiInputDriver::kRightRelease);
       },
       {"Launch"}, {"down", "up"}},
      {"middle click over the button",
       [](UiInputDriver& in) {
         in.MoveMouse(110, 110);
         in.Mouse(UiInputDriver::kMiddlePress);
         in.Mouse(UiInputDriver::kMiddleRelease);
       },
       {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one log, one journal and one screen. Without emptying them, entries of the
    // previous case would be compared again, and its button would still lie under the new one at
    // the same place. The first round has no child to remove.
    log.executed.clear();
    journal.played.clear();
    if (screen.ChildCount() > 0) screen.RemoveChildAt(0);
    MakeButton();
    c.events(input);
    EXPECT_EQ(log.executed, c.executed);
    EXPECT_EQ(journal.played, c.played);
  }
}

TEST_F(ButtonTest, PressShowsTheDownLookAndOnLastsOneUpdate) {
  TButton& button = MakeButton();
  input.MoveMouse(110, 110);
  input.Mouse(UiInputDriver::kLeftPress);
  EXPECT_TRUE(button.IsPressed());
  EXPECT_EQ(button.GetLook(), TButton::kDownLook);
  input.Mouse(UiInputDriver::kLeftRelease);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(button.GetLook(), TButton::kUpLook);
  EXPECT_TRUE(button.IsOn());
  // The wheel neither presses nor releases anything; it merely brings the next update, which ends
  // the on state.
  input.Mouse(UiInputDriver::kWheel);
  EXPECT_FALSE(button.IsOn());
}

TEST_F(ButtonTest, InactiveButtonIgnoresClicks) {
  TButton& button = MakeButton();
  button.SetEnabled(false);
  // A disabled button drops the sounds along with the command.
  input.Click(110, 110);
  EXPECT_TRUE(log.executed.empty());
  EXPECT_TRUE(journal.played.empty());
}

TEST_F(ButtonTest, TooltipShowsWhileHoveredAndLeavesOnlyItsOwnText) {
  MakeButton();
  TMessageStream* messages = TMessageStream::Instance();
  input.MoveMouse(110, 110);
  // The text appears and disappears with a frame, so each mouse move is followed by one.
  input.Frame();
  EXPECT_EQ(messages->GetText(), "Launch");
  input.MoveMouse(300, 300);
  input.Frame();
  EXPECT_EQ(messages->GetText(), "");

  input.MoveMouse(110, 110);
  input.Frame();
  // Another message replaces the tooltip while the mouse is still over the button. Leaving may
  // remove the tooltip only if it is still the text shown, so this message has to stay.
  messages->Clear();
  messages->Write("Turn sent");
  input.MoveMouse(300, 300);
  input.Frame();
  EXPECT_EQ(messages->GetText(), "Turn sent");
}

TEST_F(ButtonTest, AButtonWithoutATooltipLeavesTheMessagesAlone) {
  MakeButton("");
  TMessageStream* messages = TMessageStream::Instance();
  messages->Clear();
  messages->Write("Sending error: refused\n");
  // Entering and leaving with an empty tooltip must neither write nor clear anything.
  input.MoveMouse(110, 110);
  input.Frame();
  input.MoveMouse(300, 300);
  input.Frame();
  EXPECT_EQ(messages->GetText(), "Sending error: refused\n");
}

TEST_F(ButtonTest, DrawsItsPictureAtItsPositionAndFollowsRelayout) {
  TButton& button = MakeButton();
  input.Frame();
  EXPECT_EQ(journal.drawn, Strings({"up@100,100"}));
  // A new position alone does not move the picture: the next frame still draws at the old place,
  // and only the relayout takes the change over.
  button.SetPosition(200, 150);
  journal.drawn.clear();
  input.Frame();
  EXPECT_EQ(journal.drawn, Strings({"up@100,100"}));
  screen.Relayout();
  journal.drawn.clear();
  input.Frame();
  EXPECT_EQ(journal.drawn, Strings({"up@200,150"}));
  TVector3 at;
  button.GetScreenPosition(at);
  EXPECT_EQ(at.x, 200.0f);
  EXPECT_EQ(at.y, 150.0f);
}

TEST_F(ButtonTest, AHiddenButtonDrawsNothingUntilShownAgain) {
  TButton& button = MakeButton();
  button.Hide();
  input.Frame();
  EXPECT_TRUE(journal.drawn.empty());
  button.Show();
  input.Frame();
  EXPECT_EQ(journal.drawn, Strings({"up@100,100"}));
}

TEST_F(ButtonTest, GreyButtonShowsItsTooltipButIgnoresClicks) {
  // The condition command answers 1, which turns the button grey at the next frame.
  interpreter.numbers["IsLocked"] = 1;
  auto& grey = Add(std::make_unique<TGreyButton>("Grey", TScreenPosition(100, 100), "Looks", Command("Launch"),
                                                 Command("IsLocked"), "Locked"));
  grey.SetSounds(Sound("down"), Sound("up"));
  input.MoveMouse(110, 110);
  input.Frame();
  EXPECT_TRUE(grey.IsGrey());
  EXPECT_EQ(grey.GetLook(), TButton::kGreyLook);
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "Locked");
  // Emptied here so that the comparison covers only what the click itself runs.
  log.executed.clear();
  input.Click(110, 110);
  EXPECT_TRUE(log.executed.empty());
  EXPECT_TRUE(journal.played.empty());

  interpreter.numbers["IsLocked"] = 0;
  // The condition is asked again, so the same button becomes usable without being rebuilt.
  input.Frame();
  EXPECT_FALSE(grey.IsGrey());
  EXPECT_EQ(grey.GetLook(), TButton::kUpLook);
  log.executed.clear();
  input.Click(110, 110);
  EXPECT_EQ(log.executed, Strings({"Launch"}));
}

TEST_F(ButtonTest, ConditionalButtonExistsOnlyWhileItsConditionHolds) {
  auto& button = Add(std::make_unique<TConditionalButton>("Cond", TScreenPosition(100, 100), "Looks",
                                                          Command("Launch"), Command("CanLaunch"), "Launch now"));
  // The condition has no number set yet and counts as not met. The hidden button then shows no
  // tooltip, even with the mouse over its place.
  input.MoveMouse(110, 110);
  input.Frame();
  EXPECT_FALSE(button.IsShown());
  EXPECT_TRUE(journal.drawn.empty());
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "");
  log.executed.clear();
  input.Click(110, 110);
  EXPECT_TRUE(log.executed.empty());

  interpreter.numbers["CanLaunch"] = 1;
  // The mouse has not moved since, so one frame is enough to show both the picture and the
  // tooltip.
  input.Frame();
  EXPECT_TRUE(button.IsShown());
  EXPECT_EQ(journal.drawn, Strings({"up@100,100"}));
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "Launch now");
  log.executed.clear();
  input.Click(110, 110);
  EXPECT_EQ(log.executed, Strings({"Launch"}));
}

TEST_F(ButtonTest, NullCommandsDoNothing) {
  // A missing condition reads as not met for both kinds, with opposite effects: the grey button
  // stays usable, the conditional one stays hidden. They stand 200 apart, so the click reaches the
  // first alone.
  auto& grey = Add(std::make_unique<TGreyButton>("Grey", TScreenPosition(100, 100), "Looks", nullptr, nullptr, ""));
  auto& cond = Add(std::make_unique<TConditionalButton>("Cond", TScreenPosition(300, 100), "Looks", nullptr,
                                                        nullptr, ""));
  input.Frame();
  EXPECT_FALSE(grey.IsGrey());
  EXPECT_FALSE(cond.IsShown());
  input.Click(110, 110);
  // The click still switches the button on, although there is no command to run.
  EXPECT_TRUE(grey.IsOn());
}

TEST_F(ButtonTest, ButtonWithoutPictureDrawsNothingAndIsNeverHit) {
  // No picture belongs to this look, so the visual is null and a click at a point inside the other
  // tests' buttons hits nothing.
  auto& button = Add(std::make_unique<TButton>("None", TScreenPosition(100, 100), "Unknown", Command("Launch"), ""));
  input.Click(110, 110);
  input.Frame();
  EXPECT_EQ(button.GetVisual(), nullptr);
  EXPECT_TRUE(log.executed.empty());
  EXPECT_TRUE(journal.drawn.empty());
}

}  // namespace
}  // namespace testing_ui
