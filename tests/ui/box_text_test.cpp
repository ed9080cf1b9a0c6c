// Box texts with fonts of fixed metrics ("^n": 8 wide, 16 high): wrapping to
// the box width, scrolling to the cursor line, centring each line, and the
// box that shows the message stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/message_stream.h"
#include "display/text/text_run.h"
#include "support/temp_folder.h"
#include "support/ui_display.h"
#include "ui/box_text.h"
#include "ui/interface_loader.h"
#include "ui/ui_fakes.h"

namespace {

using testing_ui::At;
using testing_ui::CommandLog;
using testing_ui::NamedCommand;
using testing_ui::NamingInterpreter;

class BoxTextTest : public ::testing::Test {
 protected:
  // A box 80 wide (ten characters) and 64 high (four lines) at (100, 100).
  std::unique_ptr<TBoxText> Box(const std::string& label, bool centred = false, const std::string& style = "^n",
                                TScreenPosition corner = At(180, 164)) {
    // The corner is the bottom right point of the box on the screen, not a size: 180 - 100 gives
    // the width of 80 and 164 - 100 the height of 64.
    return std::make_unique<TBoxText>("box", At(100, 100), label, centred, style, nullptr, corner);
  }
  // Hands over the texts drawn since the record was last emptied, and empties it again. A test
  // that also checks positions must call DrawnYs first, because afterwards there is nothing left
  // to read.
  std::vector<std::string> DrawnTexts() {
    std::vector<std::string> texts = display.Texts().Texts();
    display.Texts().drawn.clear();
    return texts;
  }
  std::vector<float> DrawnYs() {
    std::vector<float> ys;
    for (const auto& text : display.Texts().drawn) ys.push_back(text.y);
    return ys;
  }

  TTempFolder folder;
  testing_ui::ScopedUiDisplay display{800, 600};
  CommandLog commands;
};

TEST_F(BoxTextTest, WrapsToTheBoxWidth) {
  // Ten characters fill the width exactly, and the space after a word counts: "aaaa bbbb " is ten
  // with its last space. The final word has twelve letters and fits on no line, so it is cut after
  // ten.
  auto box = Box("aaaa bbbb cccc dddd abcdefghijkl");
  box->Layout();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < box->LineCount(); ++i) lines.push_back(box->LineAt(i)->ChainText());
  EXPECT_EQ(lines, (std::vector<std::string>{"aaaa bbbb ", "cccc dddd ", "abcdefghij", "kl"}));
}

TEST_F(BoxTextTest, ShowsTheLastLinesWhileTheCursorIsAtTheEnd) {
  // The first five lines hold three characters each with their newline, so they start at offsets
  // 0, 3, 6, 9 and 12. The cursor begins at the end, in the sixth line; four lines fit, so the
  // view starts at index 6 - 4 = 2.
  auto box = Box("l1\nl2\nl3\nl4\nl5\nl6");
  box->Draw();
  EXPECT_EQ(box->GetFirstLine(), 2u);
  EXPECT_EQ(DrawnYs(), (std::vector<float>{100.0f, 116.0f, 132.0f, 148.0f}));
  EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"l3\n", "l4\n", "l5\n", "l6"}));

  // The cursor moved back into a line above the view: the view jumps there.
  box->SetCursor(1);
  box->Draw();
  EXPECT_EQ(box->GetFirstLine(), 0u);
  EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"l1\n", "l2\n", "l3\n", "l4\n"}));
  // Within the view nothing moves.
  box->SetCursor(9);
  // Offset 9 is the first character of "l4", index 3 and so the last line in view.
  box->Draw();
  EXPECT_EQ(box->GetFirstLine(), 0u);
  // One line below the view scrolls by one.
  box->SetCursor(13);
  box->Draw();
  EXPECT_EQ(box->GetFirstLine(), 1u);
}

TEST_F(BoxTextTest, AnEmptyTextHasNoLines) {
  auto box = Box("");
  box->Think();
  box->Draw();
  EXPECT_EQ(box->LineCount(), 0u);
  EXPECT_TRUE(DrawnTexts().empty());
}

TEST_F(BoxTextTest, ACentredBoxCentresEachLineOnItsLeftEdge) {
  auto box = Box("ab\nabcd", true);
  box->Draw();
  ASSERT_EQ(display.Texts().drawn.size(), 2u);
  // The lines are centred around x = 100 itself, not around the middle of the box. The newline
  // takes a cell too: "ab\n" is 24 wide and starts 12 to the left, "abcd" is 32 wide and starts 16
  // to the left.
  EXPECT_FLOAT_EQ(display.Texts().drawn[0].x, 100.0f - 12.0f);
  EXPECT_FLOAT_EQ(display.Texts().drawn[1].x, 100.0f - 16.0f);
}

TEST_F(BoxTextTest, ABoxWithoutRoomKeepsItsLinesAndALineTallerThanTheBoxIsNotDrawn) {
  // The corner lies above and to the left of the position, so width and height are both negative
  // and no line is laid out.
  auto inverted = Box("text", false, "^n", At(50, 50));
  inverted->Draw();
  EXPECT_EQ(inverted->LineCount(), 0u);
  EXPECT_TRUE(DrawnTexts().empty());

  // The box is only 10 high. The line is still laid out and counted, but it is not drawn, not even
  // in part.
  auto low = Box("big", false, "^b", At(180, 110));
  low->Draw();
  EXPECT_EQ(low->LineCount(), 1u);
  EXPECT_TRUE(DrawnTexts().empty());
}

TEST_F(BoxTextTest, TheCursorStaysOutOfTheLabelAndWithinTheText) {
  auto box = Box("ab");
  // Label and result form one text of four characters, and the label's two set the lower limit.
  // Five steps left from 4 therefore stop at 2, and a cursor set to 40 is pulled back to 4.
  box->SetResult("cd");
  box->ResetScroll();
  EXPECT_EQ(box->GetCursor(), 4u);
  box->CursorRight();
  EXPECT_EQ(box->GetCursor(), 4u);
  for (int i = 0; i < 5; ++i) box->CursorLeft();
  EXPECT_EQ(box->GetCursor(), 2u);
  box->SetCursor(40);
  EXPECT_EQ(box->GetCursor(), 4u);
  TVector3 corner;
  box->GetBottomRight(corner);
  EXPECT_FLOAT_EQ(corner.x, 180.0f);
  EXPECT_FLOAT_EQ(corner.y, 164.0f);
}

TEST_F(BoxTextTest, ThinkRunsTheCommandAndMovesTheCursorToTheEnd) {
  std::string news = "one";
  // The command reads the variable by reference, so a later run would pick up a changed text.
  auto box = std::make_unique<TBoxText>("box", At(100, 100), "> ", false, "^n",
                                        std::make_unique<NamedCommand>("News", commands, [&news] { return news; }),
                                        At(180, 164));
  box->SetCursor(0);
  // The result is appended to the label, giving "> one" with five characters, and the cursor ends
  // up at 5 although it was just set to 0.
  box->Think();
  EXPECT_EQ(box->GetCursor(), 5u);
  ASSERT_EQ(box->LineCount(), 1u);
  EXPECT_EQ(box->LineAt(0)->ChainText(), "> one");
  box->SetActive(false);
  // The new text would show if the inactive box still ran its command; the single entry in the log
  // confirms that it did not.
  news = "two";
  box->Think();
  EXPECT_EQ(box->LineAt(0)->ChainText(), "> one");
  EXPECT_EQ(commands.executed.size(), 1u);
}

TEST_F(BoxTextTest, TheMessageStreamBoxFollowsTheStream) {
  CommandLog log;
  NamingInterpreter interpreter(log);
  interpreter.results["GetMessageStream"] = [] { return TMessageStream::Instance()->GetText(); };
  TInterfaceLoader loader(
      "# interface\n[Screen]\nBox Text | AbsPosX = 100, AbsPosY = 100 | Text = | Style = ^n | Centred = NO | "
      "Command0 = GetMessageStream | AbsPosX = 180, AbsPosY = 164 | ID = Messages\n");
  RegisterWidgetTypes(loader);
  // Text written before the box exists must not appear in it: after loading, the stream is empty.
  TMessageStream::Instance()->Write("stale\n");
  TNode screen("Screen");
  loader.LoadSection("Screen", screen, interpreter);
  auto* box = dynamic_cast<TBoxText*>(screen.FindByName("Messages"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TMessageStream::Instance()->GetView(), box);
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "");

  // The lines are checked without a call to Think or Draw in between, so the write itself has to
  // bring the box up to date.
  TMessageStream::Instance()->Write("Unit lost\n");
  ASSERT_EQ(box->LineCount(), 1u);
  EXPECT_EQ(box->LineAt(0)->ChainText(), "Unit lost\n");

  // Once the box has left the screen the stream must no longer point to it, or the next write
  // would reach a box that is gone.
  screen.RemoveChildAt(0);
  EXPECT_EQ(TMessageStream::Instance()->GetView(), nullptr);
  TMessageStream::Instance()->Write("after\n");
  // The stream is one shared instance that outlives the test, so its text is removed here.
  TMessageStream::Instance()->Clear();
}

std::string Repeated(const std::string& piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// One text and the lines expected from it. Where two kinds of line alternate, the last line also
// stands for those at odd indices.
struct TLongWrap {
  const char* what;
  std::string text;
  std::string line;   // every line but the last
  std::size_t lines;
  std::string last;
};

// Texts far longer than a line, wrapped in the same lines a short one is:
// words, one long word, and lines ended by newlines, each over many
// thousands of characters.
TEST_F(BoxTextTest, LongTextsWrapLineByLineAsShortOnesDo) {
  // Each text stays below the limit of 16384 characters, which would otherwise cut it. The counts
  // follow from ten characters a line: 15000 / 10 = 1500, and 12345 gives 1234 full lines and one
  // of five. "abc def ghi\n" has twelve characters and needs two lines, so 1300 copies give 2600.
  const std::vector<TLongWrap> cases = {
      {"words", Repeated("abcd ", 3000), "abcd abcd ", 1500, "abcd abcd "},
      {"one word", std::string(12345, 'x'), std::string(10, 'x'), 1235, std::string(5, 'x')},
      {"newlines", Repeated("ab\n", 5000), "ab\n", 5000, "ab\n"},
      {"words and newlines", Repeated("abc def ghi\n", 1300), "abc def ", 2600, "ghi\n"},
  };
  for (const TLongWrap& wrap : cases) {
    SCOPED_TRACE(wrap.what);
    auto box = Box(wrap.text);
    box->Layout();
    ASSERT_EQ(box->LineCount(), wrap.lines);
    // Mismatches are counted and checked once, so a broken wrap gives one failure instead of
    // thousands.
    std::size_t wrong = 0;
    std::string all;
    for (std::size_t i = 0; i < box->LineCount(); ++i) {
      const std::string text = box->LineAt(i)->ChainText();
      all += text;
      const bool alternate = std::string(wrap.what) == "words and newlines" && i % 2 == 1;
      const std::string& expected = i + 1 == box->LineCount() || alternate ? wrap.last : wrap.line;
      if (text != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0U);
    // The lines joined together must give back the text, so no space or newline is lost at a
    // break.
    EXPECT_EQ(all, wrap.text);
  }
}

// A crafted label of 120,000 characters keeps its first characters up to
// the bound and wraps them all; a result keeps its newest characters.
TEST_F(BoxTextTest, ALabelAndAResultAreBoundedInLength) {
  const std::string label = Repeated("0123456789", 12000);
  auto box = Box(label);
  ASSERT_EQ(box->GetText().size(), 16384U);
  EXPECT_EQ(box->GetText(), label.substr(0, 16384));
  // 16384 characters make 1638 full lines and one of four.
  box->Layout();
  EXPECT_EQ(box->LineCount(), 1639U);

  auto streamed = Box("");
  // The result has 100006 characters. Its end has to survive, so the cut is made at the front.
  streamed->SetResult(Repeated("a", 100000) + "newest");
  ASSERT_EQ(streamed->GetResult().size(), 16384U);
  EXPECT_EQ(streamed->GetResult().substr(16384 - 6), "newest");
}

}  // namespace
