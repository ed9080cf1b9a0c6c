// Edit boxes driven by scripted keys and clicks, as a screen holds them:
// typing, the caret, the cursor keys, return and tab, pasting, the length
// bound, the keys left to the rest of the screen, and the box's two commands
// and sounds.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/key_map.h"
#include "app/message_stream.h"
#include "app/string_table.h"
#include "display/text/text_run.h"
#include "platform/clipboard.h"
#include "ui/interface_sounds.h"
#include "support/temp_folder.h"
#include "support/ui_display.h"
#include "support/ui_input_driver.h"
#include "ui/commands/command.h"
#include "ui/edit_box.h"
#include "ui/interface_loader.h"
#include "ui/ui_fakes.h"
#include "ui/widget.h"

namespace {

using testing_ui::At;
using testing_ui::UiInputDriver;

// Windows virtual-key codes. A letter key has the code of its capital, so the tests pass 'X'
// directly and kV is the same as 'V'.
constexpr uint32_t kBack = 8;
constexpr uint32_t kTab = 9;
constexpr uint32_t kReturn = 13;
constexpr uint32_t kControl = 17;
constexpr uint32_t kEsc = 27;
constexpr uint32_t kLeft = 37;
constexpr uint32_t kRight = 39;
constexpr uint32_t kDelete = 46;
constexpr uint32_t kV = 0x56;

// A command that writes each run into a shared list: the end command with
// the argument it was given, the first command with the result it answers.
class JournalCommand : public TArgumentCommand {
 public:
  using TResultCommand::GetResult;
  using TArgumentCommand::SetArgument;
  // Keeps a reference to the journal, which belongs to the fixture; the list has to outlive any
  // run of the command.
  JournalCommand(std::string name, std::vector<std::string>& journal, std::string result = "")
      : name_(std::move(name)), journal_(journal), result_(std::move(result)) {}
  // A command that was handed no argument writes empty brackets: "first()" beside "end(ok)".
  void Execute() override { journal_.push_back(name_ + "(" + argument_ + ")"); }
  void SetArgument(std::string argument) override { argument_ = std::move(argument); }
  // Leaves no entry in the journal, so reading the answer can be told apart from running the
  // command.
  void GetResult(std::string& result) const override { result = result_; }
  void SetAnswer(std::string result) { result_ = std::move(result); }

 private:
  std::string name_;
  std::vector<std::string>& journal_;
  std::string result_;
  std::string argument_;
};

// Stands after the edit box in the screen and writes down the keys it still
// sees down at each key event.
class KeyWitness : public TWidget {
 public:
  KeyWitness() : TWidget("witness", TScreenPosition()) {}
  void Draw() override {}
  // Adds one entry per call, an empty one when no key is down, so seen.back() is the state at the
  // latest key event.
  void HandleKeys() override {
    std::string line;
    for (const TKey& key : GetKeyMap()->GetKeysDown()) {
      if (key.IsDown()) line += (line.empty() ? "" : " ") + key.GetName();
    }
    seen.push_back(line);
  }
  std::vector<std::string> seen;
};

class EditBoxTest : public ::testing::Test {
 protected:
  // The sound player is shared by the whole process; dropping it here starts the play count of
  // each test at zero.
  EditBoxTest() { TInterfaceSounds::DestroyInstance(); }
  ~EditBoxTest() override { TInterfaceSounds::DestroyInstance(); }

  // A box from (100, 100) to (260, 164) as the screen's first child, the
  // witness after it. A real first command answers "first".
  TEditBox& AddBox(bool realFirstCommand = false, const std::string& label = "") {
    // Stays null unless a real first command is asked for; the tests on the text that remains
    // after editing depend on that.
    std::unique_ptr<TCommand> first;
    if (realFirstCommand) {
      auto command = std::make_unique<JournalCommand>("first", journal, "first");
      // The box is about to own the command; this raw pointer lets a test change its answer and is
      // valid while that box lives.
      firstCommand = command.get();
      first = std::move(command);
    }
    auto box = std::make_unique<TEditBox>("edit", At(100, 100), label, false, "^n", std::move(first), At(260, 164),
                                          std::make_unique<JournalCommand>("end", journal));
    box->SetClipboard(&clipboard);
    TEditBox& added = *box;
    screen.AddChild(std::move(box));
    auto witnessWidget = std::make_unique<KeyWitness>();
    witness = witnessWidget.get();
    screen.AddChild(std::move(witnessWidget));
    return added;
  }
  // Activated by a click inside.
  TEditBox& ActiveBox(bool realFirstCommand = false, const std::string& label = "") {
    TEditBox& box = AddBox(realFirstCommand, label);
    // This click already plays the activation sound, which a test that counts sounds has to allow
    // for.
    input.Click(150, 120);
    return box;
  }
  static int Sounds() { return TInterfaceSounds::Instance()->GetPlayCount(); }

  TTempFolder folder;
  testing_ui::ScopedUiDisplay display{800, 600};
  TNode screen{"screen"};
  UiInputDriver input{screen};
  platform::MemoryClipboard clipboard;
  std::vector<std::string> journal;
  JournalCommand* firstCommand = nullptr;
  KeyWitness* witness = nullptr;
};

TEST_F(EditBoxTest, TypedTextHoldsTheCaretAtTheCursor) {
  TEditBox& box = ActiveBox();
  ASSERT_TRUE(box.IsActivated());
  EXPECT_EQ(box.GetResult(), "");
  // The caret comes with the first frame after activation, so the result is still empty before it.
  input.Frame();
  EXPECT_EQ(box.GetResult(), "|");

  // Step by step: "x|", "xy|", "x|y" after the left key, then "xz|y".
  input.TypeKey('X', 'x');
  input.TypeKey('Y', 'y');
  input.Press(kLeft);
  input.TypeKey('Z', 'z');
  EXPECT_EQ(box.GetResult(), "xz|y");
  EXPECT_EQ(box.GetEditedText(), "xzy");
  input.Frame();
  EXPECT_EQ(box.GetResult(), "xz|y");
  EXPECT_EQ(display.Texts().Texts().back(), "xz|y");
}

TEST_F(EditBoxTest, TypingKeepsPrintableBytesOnly) {
  TEditBox& box = ActiveBox();
  // Of the nine bytes, 0x1f, the bar and the return are dropped. The bar is the caret's sign, and
  // 0x7f and above count as printable.
  input.Type(std::string("a\x1f|\r\x7f\x80\xff b", 9));
  EXPECT_EQ(box.GetEditedText(), std::string("a\x7f\x80\xff b"));
}

TEST_F(EditBoxTest, CursorKeysDeleteAndBackspace) {
  struct Case {
    const char* name;
    std::vector<uint32_t> keys;
    const char* text;
  };
  // Every case starts from "abc|". In the third, left gives "ab|c" and back then takes the b:
  // "a|c".
  const Case cases[] = {
      {"back at the start does nothing", {kLeft, kLeft, kLeft, kLeft, kBack}, "|abc"},
      {"delete at the end does nothing", {kDelete}, "abc|"},
      {"back erases before the cursor", {kLeft, kBack}, "a|c"},
      {"delete erases at the cursor", {kLeft, kLeft, kDelete}, "a|c"},
      {"right stops at the end", {kLeft, kRight, kRight, kRight}, "abc|"},
      {"left and right", {kLeft, kLeft, kRight}, "ab|c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the witness and the box of the last pass, the higher index first because removing
    // 0 would shift the other. On the first pass the screen is empty, so RemoveChildAt has to
    // accept an absent index.
    screen.RemoveChildAt(1);
    screen.RemoveChildAt(0);
    TEditBox& box = ActiveBox();
    input.Type("abc");
    for (const uint32_t key : c.keys) input.Press(key);
    EXPECT_EQ(box.GetResult(), c.text);
  }
}

TEST_F(EditBoxTest, AHeldKeyActsAtEveryRepeat) {
  TEditBox& box = ActiveBox();
  input.Type("abcdef");
  // Three repeats of the held key, then its release.
  input.KeyDown(kLeft);
  // Key downs without a release between them stand for the repeats: three move the cursor from 6
  // to 3, and the release moves nothing.
  input.KeyDown(kLeft);
  input.KeyDown(kLeft);
  input.KeyUp(kLeft);
  EXPECT_EQ(box.GetResult(), "abc|def");
  input.KeyDown(kBack);
  input.KeyDown(kBack);
  input.KeyUp(kBack);
  EXPECT_EQ(box.GetResult(), "a|def");
}

TEST_F(EditBoxTest, ReturnAndTabHandTheTextToTheEndCommandThenRunTheFirst) {
  for (const uint32_t key : {kReturn, kTab}) {
    SCOPED_TRACE(key);
    screen.RemoveChildAt(1);
    screen.RemoveChildAt(0);
    journal.clear();
    TEditBox& box = ActiveBox(true);
    input.Frame();  // activated: the first command does not run
    EXPECT_TRUE(journal.empty());
    input.Type("ok");
    // Activation has played a sound already and the count runs on through both passes, so the
    // difference is what gets compared.
    const int before = Sounds();

    // The key going down ends the editing; the release further on has nothing left to do.
    input.KeyDown(key);
    EXPECT_FALSE(box.IsActivated());
    // The text reaches the end command before the first command runs, and it comes without the
    // caret.
    EXPECT_EQ(journal, (std::vector<std::string>{"end(ok)", "first()"}));
    EXPECT_EQ(box.GetResult(), "ok");
    EXPECT_EQ(Sounds(), before + 1);
    EXPECT_EQ(TInterfaceSounds::Instance()->GetLastPlayed(), "Activated");
    // Only tab and escape reach the rest of the screen.
    EXPECT_EQ(witness->seen.back(), key == kTab ? "tab" : "");

    // A typed return or tab byte after the end changes nothing.
    input.Type(key == kReturn ? "\r" : "\t");
    input.KeyUp(key);
    EXPECT_EQ(journal.size(), 2u);
  }
}

TEST_F(EditBoxTest, EveryEditKeyLeavesOnlyTabAndEscapeToTheScreen) {
  ActiveBox();
  // None of these keys is released, so escape stays in the witness's line while control, Q and
  // left are missing from it.
  input.KeyDown(kEsc);
  EXPECT_EQ(witness->seen.back(), "esc");
  input.KeyDown(kControl);
  EXPECT_EQ(witness->seen.back(), "esc");
  input.KeyDown('Q');
  input.Type("q");
  EXPECT_EQ(witness->seen.back(), "esc");
  input.KeyDown(kLeft);
  EXPECT_EQ(witness->seen.back(), "esc");
}

TEST_F(EditBoxTest, ANotActivatedBoxIgnoresKeysAndLeavesThemToTheScreen) {
  TEditBox& box = AddBox();
  input.TypeKey('A', 'a');
  input.KeyDown(kLeft);
  EXPECT_EQ(box.GetResult(), "");
  EXPECT_EQ(witness->seen.back(), "left");
}

TEST_F(EditBoxTest, TheFirstCommandDecidesWhatShowsAfterEditing) {
  TEditBox& kept = ActiveBox();
  input.Type("typed");
  input.Press(kReturn);
  // With no first command there is nothing to replace the text, even after three frames.
  input.Frame(3);
  EXPECT_EQ(kept.GetResult(), "typed");

  screen.RemoveChildAt(1);
  screen.RemoveChildAt(0);
  TEditBox& shown = ActiveBox(true);
  input.Type("typed");
  input.Press(kReturn);
  // The typed text stands until the next frame, when the first command's answer takes its place;
  // from then on a changed answer shows after a frame.
  EXPECT_EQ(shown.GetResult(), "typed");
  input.Frame();
  EXPECT_EQ(shown.GetResult(), "first");
  firstCommand->SetAnswer("changed");
  input.Frame();
  EXPECT_EQ(shown.GetResult(), "changed");
}

TEST_F(EditBoxTest, PressesActivateInsideAndEndTheEditingOutside) {
  TEditBox& box = AddBox();
  struct Point {
    int32_t x;
    int32_t y;
    bool inside;
  };
  // The rectangle is closed: its edges are inside.
  const Point points[] = {{100, 100, true}, {260, 164, true}, {99, 120, false},  {261, 120, false},
                          {150, 99, false}, {150, 165, false}, {180, 130, true}};
  // Moving alone changes IsUnderMouse: x = 260 and y = 164 are still inside, 261 and 165 are not.
  for (const Point& point : points) {
    SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
    input.MoveMouse(point.x, point.y);
    EXPECT_EQ(box.IsUnderMouse(), point.inside);
  }

  input.MoveMouse(150, 120);
  input.Mouse(UiInputDriver::kRightPress);
  EXPECT_TRUE(box.IsActivated());
  EXPECT_EQ(Sounds(), 1);
  input.Type("ab");
  // A press inside again: the sound again, the text stays.
  input.Mouse(UiInputDriver::kLeftPress);
  input.Mouse(UiInputDriver::kLeftRelease);
  EXPECT_EQ(Sounds(), 2);
  EXPECT_EQ(box.GetEditedText(), "ab");
  // Releases, the middle button and the wheel do nothing.
  for (const int32_t code : {UiInputDriver::kRightRelease, UiInputDriver::kMiddlePress, UiInputDriver::kWheel}) {
    input.MoveMouse(400, 400);
    input.Mouse(code);
  }
  EXPECT_TRUE(box.IsActivated());
  // Ends the editing as return does: the text goes to the end command and a sound is played, the
  // third in this test.
  input.Click(400, 400);
  EXPECT_FALSE(box.IsActivated());
  EXPECT_EQ(journal, (std::vector<std::string>{"end(ab)"}));
  EXPECT_EQ(box.GetResult(), "ab");
  EXPECT_EQ(Sounds(), 3);
  // A press outside a box that is not editing plays nothing.
  input.Click(400, 400);
  EXPECT_EQ(Sounds(), 3);
}

TEST_F(EditBoxTest, ActivationForgetsACharacterTypedBefore) {
  TEditBox& box = AddBox();
  input.Type("z");
  box.Activate();
  // A key event, at which a leftover z would have gone into the text.
  input.KeyUp('Z');
  EXPECT_EQ(box.GetEditedText(), "");
}

TEST_F(EditBoxTest, AnInactiveBoxTakesNoEvents) {
  TEditBox& box = ActiveBox();
  // Being inactive is apart from editing: the box keeps its activated state through the click
  // outside, and the frame gives it no caret.
  box.SetActive(false);
  input.Type("a");
  input.Click(400, 400);
  input.Frame();
  EXPECT_TRUE(box.IsActivated());
  EXPECT_EQ(box.GetResult(), "");
}

TEST_F(EditBoxTest, PasteInsertsTheFilteredClipboardOncePerPressAndKeepsIt) {
  TEditBox& box = ActiveBox();
  input.Type("<>");
  input.Press(kLeft);
  // Eight bytes, of which the bar, the return, the line feed and 0x01 are filtered out, leaving a,
  // b, c and 0xe9.
  const std::string copied("a|b\r\nc\x01\xe9", 8);
  clipboard.SetText(copied);
  input.KeyDown(kControl);
  input.KeyDown(kV);
  // The character control+V gives, then two keyboard repeats of V.
  input.Type("\x16");
  // Without a release between them these are repeats of the same press, and the text goes in once.
  input.KeyDown(kV);
  input.KeyDown(kV);
  input.KeyUp(kV);
  EXPECT_EQ(box.GetResult(), "<abc\xe9|>");
  // The player's clipboard is left as it was.
  EXPECT_EQ(clipboard.GetText(), copied);

  // A new press of V with control still held pastes again; so does a new
  // press of the whole chord.
  input.KeyDown(kV);
  input.KeyUp(kV);
  input.KeyUp(kControl);
  // The literal is split because a hex escape would run on into the following a, b and c, which
  // are hex digits too.
  EXPECT_EQ(box.GetResult(), "<abc\xe9" "abc\xe9|>");
  input.KeyDown(kControl);
  input.KeyDown(kV);
  input.KeyUp(kV);
  input.KeyUp(kControl);
  EXPECT_EQ(box.GetResult(), "<abc\xe9" "abc\xe9" "abc\xe9|>");
  EXPECT_EQ(clipboard.GetText(), copied);
  // The caret is still the one "|" that goes when the editing ends.
  input.Press(kReturn);
  EXPECT_EQ(box.GetResult(), "<abc\xe9" "abc\xe9" "abc\xe9>");
}

// Control+V held while the box is left and clicked into again: its
// keyboard repeats still paste nothing, its next press does.
TEST_F(EditBoxTest, AChordHeldAcrossActivationsWaitsForItsNextPress) {
  TEditBox& box = ActiveBox();
  clipboard.SetText("ab");
  input.KeyDown(kControl);
  input.KeyDown(kV);
  input.Click(400, 400);
  ASSERT_FALSE(box.IsActivated());
  input.Click(150, 120);
  ASSERT_TRUE(box.IsActivated());
  // V has not been released, so this key down after the second activation is a repeat and leaves
  // the "ab" of the first paste alone.
  input.KeyDown(kV);
  EXPECT_EQ(box.GetEditedText(), "ab");
  input.KeyUp(kV);
  input.KeyDown(kV);
  EXPECT_EQ(box.GetEditedText(), "abab");
}

// The desktop's clipboard, as a window of the game has it: pasting reads it
// and leaves it to the player.
TEST_F(EditBoxTest, PastingLeavesTheDesktopClipboardAsItWas) {
  // SDL's clipboard needs the video subsystem; a machine without one skips the test.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  TEditBox& box = ActiveBox();
  platform::SdlClipboard desktop;
  box.SetClipboard(&desktop);
  // UTF-8 for an e with an acute accent and the euro sign; the box holds them as the single
  // Windows-1252 bytes 0xe9 and 0x80.
  ASSERT_EQ(SDL_SetClipboardText("caf\xC3\xA9 \xE2\x82\xAC"), 0);
  input.KeyDown(kControl);
  input.Press(kV);
  input.Press(kV);
  input.KeyUp(kControl);
  char* left = SDL_GetClipboardText();
  // SDL hands out a buffer that the caller frees, so the text is copied first, before the
  // subsystem is shut down as well.
  const std::string leftText = left != nullptr ? left : "";
  SDL_free(left);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  EXPECT_EQ(box.GetEditedText(), "caf\xe9 \x80" "caf\xe9 \x80");
  EXPECT_EQ(leftText, "caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(EditBoxTest, AnEmptyClipboardPastesNothing) {
  TEditBox& box = ActiveBox();
  input.Type("x");
  input.KeyDown(kControl);
  input.KeyDown(kV);
  EXPECT_EQ(box.GetResult(), "x|");
}

TEST_F(EditBoxTest, TheTextStopsAtThreeHundredCharacters) {
  TEditBox& box = ActiveBox();
  // One short of the bound, so the b fits as the 300th character and the c is one too many.
  input.Type(std::string(299, 'a'));
  input.Type("b");
  EXPECT_EQ(box.GetEditedText().size(), TEditBox::kMaxLength);
  input.Type("c");
  EXPECT_EQ(box.GetEditedText(), std::string(299, 'a') + "b");
  // At the bound the character is refused with the error sound.
  EXPECT_EQ(TInterfaceSounds::Instance()->GetLastPlayed(), "Error");
  // The refused character has been taken from the key map as well, so it is not offered again at
  // the next event.
  EXPECT_EQ(GetKeyMap()->TakeTypedChar(), 0);

  // A paste fills up to the bound and no further.
  input.Press(kBack);
  input.Press(kBack);
  clipboard.SetText("0123456789");
  input.KeyDown(kControl);
  input.KeyDown(kV);
  EXPECT_EQ(box.GetEditedText(), std::string(298, 'a') + "01");
  EXPECT_EQ(clipboard.GetText(), "0123456789");
}

// On a screen that shows no messages the refusal stands under the box until
// a letter is taken again.
TEST_F(EditBoxTest, ARefusedLetterIsToldUnderTheBoxWhenNoMessagesShow) {
  folder.Write("Languages/ENG/Interface_ENG.cfg", "# texts\n[1900]\nNot kept.\n[1901]\nFull at %d.\n");
  // The file comes first, then a fresh table in that language, then the section, so that texts
  // 1900 and 1901 are there when a refusal looks for them.
  DestroyStringTable();
  GetStringTable()->SetLanguage("ENG");
  GetStringTable()->LoadSection("Interface");
  TMessageStream::Instance()->DetachView();
  TEditBox& box = ActiveBox();
  // The bound is also the number put into "Full at %d.", which gives "Full at 3." below.
  box.SetMaxLength(3);
  // The a is taken; U+0141 has no place in Windows-1252 and is refused.
  input.TypeUtf8("a\u0141");
  EXPECT_EQ(box.GetEditedText(), "a");
  EXPECT_EQ(TInterfaceSounds::Instance()->GetLastPlayed(), "Error");
  EXPECT_EQ(box.GetRefusal(), "Not kept.");
  input.Frame();
  std::vector<std::string> drawn = display.Texts().Texts();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Not kept."), drawn.end());
  // b and c fill the box to three letters, and d is refused with the other text.
  input.TypeUtf8("bcd");
  EXPECT_EQ(box.GetEditedText(), "abc");
  EXPECT_EQ(box.GetRefusal(), "Full at 3.");
  input.Frame();
  drawn = display.Texts().Texts();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Full at 3."), drawn.end());
  input.Press(kBack);
  // Back makes room, and the z that is then taken clears the refusal.
  input.TypeUtf8("z");
  EXPECT_EQ(box.GetEditedText(), "abz");
  EXPECT_EQ(box.GetRefusal(), "");
  input.Frame();
  EXPECT_EQ(display.Texts().Texts().back(), "abz|");
  DestroyStringTable();
}

TEST_F(EditBoxTest, EditsLandAfterTheLabel) {
  TEditBox& box = ActiveBox(false, "Name: ");
  input.Type("ab");
  input.Press(kLeft);
  input.Type("c");
  EXPECT_EQ(box.GetResult(), "ac|b");
  // Four presses though two are enough: the cursor stops at the start of the edited text, and back
  // then leaves the label alone.
  for (int i = 0; i < 4; ++i) input.Press(kLeft);
  input.Press(kBack);
  EXPECT_EQ(box.GetResult(), "|acb");
  EXPECT_EQ(box.GetText(), "Name: ");
  input.Press(kDelete);
  EXPECT_EQ(box.GetResult(), "|cb");
  input.Frame();
  EXPECT_EQ(display.Texts().Texts().back(), "Name: |cb");
}

TEST_F(EditBoxTest, ABarInTheFirstCommandsResultIsNoCaret) {
  TEditBox& box = AddBox(true);
  firstCommand->SetAnswer("a|b");
  input.Frame();
  EXPECT_EQ(box.GetResult(), "a|b");
  input.Click(150, 120);
  input.Frame();
  // The caret stands at the end of the answer. The first bar is part of the text, so the caret
  // cannot be found by looking for a bar.
  EXPECT_EQ(box.GetResult(), "a|b|");
  input.Type("c");
  journal.clear();
  input.Press(kReturn);
  EXPECT_EQ(journal, (std::vector<std::string>{"end(a|bc)", "first()"}));
}

TEST_F(EditBoxTest, InsertTextPresetsAtTheCursor) {
  TEditBox& box = ActiveBox();
  input.Type("ad");
  input.Press(kLeft);
  // The bar and the line feed are filtered as in typing, so "bc" goes in between a and d.
  box.InsertText("b|c\n");
  EXPECT_EQ(box.GetResult(), "abc|d");
  // Four characters are there already, so 296 of the 400 go in.
  box.InsertText(std::string(400, 'x'));
  EXPECT_EQ(box.GetEditedText().size(), TEditBox::kMaxLength);
}

// ---------------------------------------------------------------------------
// Loading

class EditBoxLoadingTest : public ::testing::Test {
 protected:
  TTempFolder folder;
  testing_ui::ScopedUiDisplay display{800, 600};
  testing_ui::CommandLog log;
  testing_ui::NamingInterpreter interpreter{log};
};

TEST_F(EditBoxLoadingTest, KeysAreReadCentringFirst) {
  // The second corner mixes both kinds of key: on the 600 pixel high display RelPosY = -100 gives
  // 500.
  const std::string corners = "AbsPosX = 10, AbsPosY = 20 | A | B | C | D | AbsPosX = 110, RelPosY = -100";
  struct Case {
    const char* keys;
    const char* name;
    const char* style;
    bool centred;
    const char* first;
    const char* end;
  };
  // Centred decides about the keys after it: with "yes" or "TRUE" the style and the commands
  // count, without it they stay at "" and "Null".
  const Case cases[] = {
      {"ID = e | Text = T | Centred = yes | Style = ^n | Command0 = Get | Command1 = Set", "e", "^n", true, "Get",
       "Set"},
      // No centring: neither the style nor the commands are read.
      {"ID = e | Style = ^n | Command0 = Get | Command1 = Set", "e", "", false, "Null", "Null"},
      {"ID = e | Centred = no | Command0 = Get | Command1 = Set", "e", "", false, "Null", "Null"},
      {"Centred = TRUE | Style = ^n | Command1 = Set", "", "^n", true, "Null", "Null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The interpreter outlives the pass, so its list is emptied before the two requests are
    // counted.
    interpreter.asked.clear();
    TInterfaceLoader loader("");
    RegisterWidgetTypes(loader);
    std::unique_ptr<TWidget> widget = loader.CreateElement("Edit Box | " + corners + " | " + c.keys, interpreter);
    auto* box = dynamic_cast<TEditBox*>(widget.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsEditBox());
    EXPECT_EQ(box->GetName(), c.name);
    EXPECT_EQ(box->GetStyle(), c.style);
    EXPECT_EQ(box->IsCentred(), c.centred);
    EXPECT_EQ(testing_ui::CommandName(box->GetCommand()), c.first);
    EXPECT_EQ(testing_ui::CommandName(box->GetEndCommand()), c.end);
    // Both command keys are built, even when empty.
    EXPECT_EQ(interpreter.asked.size(), 2u);
    EXPECT_FLOAT_EQ(box->ScreenPosition().x, 10.0f);
    TVector3 corner;
    box->GetBottomRight(corner);
    EXPECT_FLOAT_EQ(corner.x, 110.0f);
    EXPECT_FLOAT_EQ(corner.y, 500.0f);
  }
}

TEST_F(EditBoxLoadingTest, ALineWithoutItsSecondCornerIsNoEditBox) {
  TInterfaceLoader loader("");
  RegisterWidgetTypes(loader);
  std::vector<std::string> problems;
  loader.SetReporter([&](const std::string& line) { problems.push_back(line); });
  std::unique_ptr<TWidget> widget =
      loader.CreateElement("Edit Box | AbsPosX = 1, AbsPosY = 2 | ID = e | Centred = yes", interpreter);
  EXPECT_EQ(dynamic_cast<TEditBox*>(widget.get()), nullptr);
  EXPECT_FALSE(problems.empty());
}

// Two edit boxes of the fixture file's demonstration: the tree, the
// corners, the commands, and a typed name handed to its command on return.
TEST_F(EditBoxLoadingTest, TheFixtureSectionLoadsAndEdits) {
  std::ifstream file(std::string(DVX_TEST_FIXTURES) + "/ui/Interface.cfg", std::ios::binary);
  ASSERT_TRUE(file.good());
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  interpreter.results["GetMail"] = [] { return std::string("me@example.org"); };
  TInterfaceLoader loader(text);
  RegisterWidgetTypes(loader);
  testing_ui::AcceleratedScreen screen("Edit Box Demo");
  loader.LoadSection("Edit Box Demo", screen, interpreter);

  ASSERT_EQ(screen.ChildCount(), 1u);
  auto* login = dynamic_cast<TNode*>(screen.ChildAt(0));
  ASSERT_NE(login, nullptr);
  ASSERT_EQ(login->ChildCount(), 2u);
  auto* name = dynamic_cast<TEditBox*>(screen.FindByName("Name"));
  auto* mail = dynamic_cast<TEditBox*>(screen.FindByName("Mail"));
  ASSERT_NE(name, nullptr);
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(login->ChildAt(0), name);
  EXPECT_FLOAT_EQ(name->ScreenPosition().x, 300.0f);
  EXPECT_FLOAT_EQ(name->ScreenPosition().y, 100.0f);
  TVector3 corner;
  mail->GetBottomRight(corner);
  EXPECT_FLOAT_EQ(corner.x, 500.0f);
  EXPECT_FLOAT_EQ(corner.y, 172.0f);
  EXPECT_EQ(testing_ui::CommandName(name->GetCommand()), "Null");
  EXPECT_EQ(testing_ui::CommandName(name->GetEndCommand()), "SetName");
  EXPECT_EQ(testing_ui::CommandName(mail->GetCommand()), "GetMail");
  EXPECT_EQ(testing_ui::CommandName(mail->GetEndCommand()), "SetMail");

  // This fixture does not reset the sound player, so the test does it itself before counting and
  // again at the end.
  TInterfaceSounds::DestroyInstance();
  UiInputDriver input(screen);
  input.Frame();
  EXPECT_EQ(mail->GetResult(), "me@example.org");
  // The frame may have run commands; from here the log holds what the editing runs.
  log.executed.clear();
  input.Click(350, 110);
  EXPECT_TRUE(name->IsActivated());
  EXPECT_FALSE(mail->IsActivated());
  input.Type("Ann");
  input.Press(kReturn);
  EXPECT_EQ(name->GetResult(), "Ann");
  EXPECT_EQ(log.executed, (std::vector<std::string>{"SetName"}));
  // One for the click that activates, one for the return.
  EXPECT_EQ(TInterfaceSounds::Instance()->GetPlayCount(), 2);
  TInterfaceSounds::DestroyInstance();
}

}  // namespace

namespace {

TEST_F(EditBoxTest, TheObtuseBoxShowsStarsButHandsOnTheTypedText) {
  // The bar is kept as the caret; the other characters become stars one for one.
  EXPECT_EQ(TObtuseEditBox::Mask("ab|c"), "**|*");
  auto owned = std::make_unique<TObtuseEditBox>("secret", At(100, 100), "", false, "^n", nullptr, At(260, 164),
                                                std::make_unique<JournalCommand>("end", journal));
  TObtuseEditBox& box = *owned;
  screen.AddChild(std::move(owned));
  input.Click(150, 120);
  ASSERT_TRUE(box.IsActivated());
  input.Type("pass");
  input.Press(kLeft);
  input.Frame();
  // The stars are made for drawing; the box itself keeps the real text.
  EXPECT_EQ(box.GetResult(), "pas|s");
  ASSERT_NE(box.GetRun(), nullptr);
  EXPECT_EQ(box.GetRun()->ChainText(), "***|*");
  EXPECT_EQ(display.Texts().Texts().back(), "***|*");
  input.Press(kReturn);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front(), "end(pass)");
}

// The plain edit box given the same keys reads neither the style nor the commands.
TEST_F(EditBoxLoadingTest, TheObtuseBoxReadsEveryKeyForItself) {
  TInterfaceLoader loader("");
  RegisterWidgetTypes(loader);
  // Style and the commands count although "Centred" is missing.
  std::unique_ptr<TWidget> widget = loader.CreateElement(
      "Obtuse Edit Box | AbsPosX = 10, AbsPosY = 20 | A | B | C | D | AbsPosX = 110, RelPosY = -100 | "
      "ID = secret | Style = ^n | Command0 = Get | Command1 = Set",
      interpreter);
  auto* box = dynamic_cast<TObtuseEditBox*>(widget.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetName(), "secret");
  EXPECT_EQ(box->GetStyle(), "^n");
  EXPECT_FALSE(box->IsCentred());
  EXPECT_EQ(testing_ui::CommandName(box->GetCommand()), "Get");
  EXPECT_EQ(testing_ui::CommandName(box->GetEndCommand()), "Set");
}

}  // namespace
