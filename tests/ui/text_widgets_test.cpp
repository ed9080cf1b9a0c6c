// Texts and interactive texts with fonts of fixed metrics: translation,
// placement in whole pixels, centring, and the command result shown behind
// the label.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/string_table.h"
#include "display/text/text_run.h"
#include "support/fixed_font.h"
#include "support/temp_folder.h"
#include "support/ui_display.h"
#include "ui/text_widgets.h"
#include "ui/ui_fakes.h"

namespace {

using testing_fonts::StandardStyles;
using testing_fonts::StyleSection;
using testing_ui::At;
using testing_ui::CommandLog;
using testing_ui::NamedCommand;

// Every test starts with its own string table and an 800 x 600 display whose styles have fixed
// character widths, so expected widths and positions can be worked out by hand.
class TextWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has to be there before EnsureSection reads it. The number in brackets is the one a
    // label names after "@": "@5" gives "End turn" and "@6" gives "Score:".
    folder.Write("Languages/ENG/Interface_ENG.cfg", "# interface texts\n[5]\nEnd turn\n[6]\nScore:\n");
    // The table is a global that outlives a single test, so it is dropped first; otherwise texts
    // loaded earlier could answer for the file just written.
    DestroyStringTable();
    GetStringTable()->SetLanguage("ENG");
    GetStringTable()->EnsureSection("Interface");
  }
  void TearDown() override { DestroyStringTable(); }

  // The record grows with each Draw, so a test that draws more than once clears it before looking
  // at index 0.
  std::vector<testing_fonts::DrawnText>& Drawn() { return display.Texts().drawn; }

  TTempFolder folder;
  // "^w" is one 101-pixel character wide.
  testing_ui::ScopedUiDisplay display{800, 600, StandardStyles() + StyleSection("^w", "Wide", 202, 1.0f)};
  CommandLog commands;
};

TEST_F(TextWidgetTest, TheLabelIsTranslatedOnceAndSetTextShowsCharactersAsTheyAre) {
  TText text("t", At(0, 0), "@5", false, "^n");
  EXPECT_EQ(text.GetText(), "End turn");
  // The "^n" style is 8 pixels a character: "End turn" has 8 characters, so 64.
  EXPECT_FLOAT_EQ(text.GetWidth(), 64.0f);
  // Only the constructor looks up "@" numbers. SetText keeps the two characters as they are, which
  // the width of 2 * 8 = 16 confirms.
  text.SetText("@6");
  EXPECT_EQ(text.GetText(), "@6");
  EXPECT_FLOAT_EQ(text.GetWidth(), 16.0f);
  text.Draw();
  ASSERT_EQ(Drawn().size(), 1u);
  EXPECT_EQ(Drawn()[0].text, "@6");
  // Number 99 is not in the file, so the label becomes the table's fixed out-of-range text instead
  // of staying "@99" or turning empty.
  EXPECT_EQ(TText("u", At(0, 0), "@99", false, "^n").GetText(), kStringTableOutOfRange);
}

TEST_F(TextWidgetTest, TextIsDrawnAtWholePixelsAndCentredByHalfItsWidth) {
  struct Case {
    std::string name;
    float x;
    float y;
    std::string text;
    std::string style;
    bool centred;
    float drawnX;
    float drawnY;
  };
  // Coordinates are cut towards zero, not rounded down: -3.7 gives -3 and -0.5 gives 0. Centring
  // subtracts half the width in whole pixels: "x" in "^w" is 101 wide, so 300 - 50 = 250, and
  // "abc" in "^n" is 24 wide, so 300 - 12 = 288.
  const std::vector<Case> cases = {
      {"fractions dropped", 10.9f, 20.9f, "abc", "^n", false, 10.0f, 20.0f},
      {"negative towards zero", -3.7f, -0.5f, "abc", "^n", false, -3.0f, 0.0f},
      {"centred odd width", 300.0f, 0.0f, "x", "^w", true, 250.0f, 0.0f},
      {"centred even width", 300.0f, 0.0f, "abc", "^n", true, 288.0f, 0.0f},
      // A big second run puts the baseline lower: the chain's top moves
      // down by 32 - 16.
      {"shared baseline", 0.0f, 100.0f, "a^bb", "^n", false, 0.0f, 116.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn().clear();
    TText text("t", At(c.x, c.y), c.text, c.centred, c.style);
    text.Draw();
    // Stops the test before index 0 is read from an empty record.
    ASSERT_FALSE(Drawn().empty());
    EXPECT_FLOAT_EQ(Drawn()[0].x, c.drawnX);
    EXPECT_FLOAT_EQ(Drawn()[0].y, c.drawnY);
  }
}

TEST_F(TextWidgetTest, AStyleWithoutFontsDrawsNothing) {
  TText text("t", At(5, 5), "hello", true, "^unknown");
  // An unknown style leaves the text without a run, so width and drawing both have to cope with
  // null, here with centring on as well.
  EXPECT_EQ(text.GetRun(), nullptr);
  EXPECT_FLOAT_EQ(text.GetWidth(), 0.0f);
  text.Draw();
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(TextWidgetTest, SetPositionMovesATextAtOnce) {
  TText text("t", TScreenPosition(0.0f, 0.0f, "CentrePosX", "CentrePosY"), "a", false, "^n");
  EXPECT_FLOAT_EQ(text.ScreenPosition().x, 400.0f);
  // SetPosition also replaces the centre modes by relative ones: -10 now counts from the right
  // edge, 800 - 10 = 790, and not from the centre. No Relayout call is needed, unlike for a plain
  // widget.
  text.SetPosition(-10.0f, 7.0f);
  EXPECT_FLOAT_EQ(text.ScreenPosition().x, 790.0f);
  EXPECT_FLOAT_EQ(text.ScreenPosition().y, 7.0f);
}

TEST_F(TextWidgetTest, PositionsBeyondTheIntRangeAreHeldAtItsLimits) {
  // Converting a float outside the int range, or NaN, to int is undefined in C++, so such values
  // are caught before the cast.
  EXPECT_EQ(TruncateToPixel(1e30f), 2147483647);
  EXPECT_EQ(TruncateToPixel(-1e30f), -2147483647 - 1);
  EXPECT_EQ(TruncateToPixel(std::numeric_limits<float>::quiet_NaN()), 0);
  // Centring moves the text further from a coordinate that is already beyond the limits. The test
  // asks only that it is still drawn once, not where.
  TText text("t", At(3e9f, -3e9f), "a", true, "^n");
  text.Draw();
  ASSERT_EQ(Drawn().size(), 1u);
}

// Counts the layouts of the label and result.
class CountingText : public TInteractiveText {
 public:
  using TInteractiveText::TInteractiveText;
  // A virtual call made while the base constructor runs does not reach this override, so the count
  // covers layouts after construction only.
  void Rebuild() override {
    ++rebuilds;
    TInteractiveText::Rebuild();
  }
  int rebuilds = 0;
};

TEST_F(TextWidgetTest, AnInteractiveTextShowsTheResultBehindTheLabel) {
  int turn = 3;
  auto command = std::make_unique<NamedCommand>("TurnText", commands, [&turn] { return std::to_string(turn); });
  CountingText text("turn", At(0, 0), "@6", false, "^n", std::move(command));
  // Before the first Think the command has not run, so the result is empty and the label stands
  // alone.
  text.Draw();
  ASSERT_EQ(Drawn().size(), 1u);
  EXPECT_EQ(Drawn()[0].text, "Score:");

  // The command runs on every Think, but the layout is redone only when its answer changes: three
  // runs that all answer "3" cost one rebuild.
  for (int frame = 0; frame < 3; ++frame) text.Think();
  EXPECT_EQ(commands.executed.size(), 3u);
  EXPECT_EQ(text.rebuilds, 1);
  EXPECT_EQ(text.GetResult(), "3");
  Drawn().clear();
  text.Draw();
  ASSERT_EQ(Drawn().size(), 1u);
  EXPECT_EQ(Drawn()[0].text, "Score:3");
  // "Score:3" has 7 characters of 8 pixels, so the width covers label and result together.
  EXPECT_FLOAT_EQ(text.GetWidth(), 56.0f);

  turn = 12;
  // An inactive text does not run its command and keeps showing the old "3", although the value
  // behind it is already 12.
  text.SetActive(false);
  text.Think();
  EXPECT_EQ(commands.executed.size(), 3u);
  EXPECT_EQ(text.GetResult(), "3");
  text.SetActive(true);
  text.Think();
  EXPECT_EQ(text.GetResult(), "12");
  EXPECT_EQ(text.rebuilds, 2);

  // A result set by hand replaces the command's "12" and lays the text out again at once, without
  // a Think.
  text.SetResult("set");
  EXPECT_EQ(text.ShownText(), "Score:set");
  EXPECT_EQ(text.rebuilds, 3);
}

TEST_F(TextWidgetTest, AnInteractiveTextWithoutACommandShowsItsLabel) {
  TInteractiveText text("t", At(0, 0), "label", false, "^n", nullptr);
  // A null command passed in is replaced by a null-command object, so Think and callers of
  // GetCommand need no pointer check.
  ASSERT_NE(text.GetCommand(), nullptr);
  EXPECT_TRUE(text.GetCommand()->IsNull());
  text.Think();
  text.Draw();
  ASSERT_EQ(Drawn().size(), 1u);
  EXPECT_EQ(Drawn()[0].text, "label");
}

}  // namespace
