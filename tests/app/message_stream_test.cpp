/*
 * Checks the bounded message text and the registry of named tests. Writes append to one shared
 * stream, which cuts its text from the front to the last twenty complete lines, then refreshes the
 * attached view and runs the installed redraw. The fixture destroys the stream around each test,
 * so that text, view and redraw do not carry over. The registry is tested on a local object first,
 * then on the shared one.
 */
#include "app/message_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/unit_test_registry.h"

namespace {

class MessageStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { TMessageStream::DestroyInstance(); }
  void TearDown() override { TMessageStream::DestroyInstance(); }

  // Builds one line per number, both ends included, with A for 0: Lines(5, 24) gives the twenty
  // lines F to Y. Numbers outside 0 to 25 would leave the capital letters.
  static std::string Lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) {
      text += static_cast<char>('A' + i);
      text += '\n';
    }
    return text;
  }
};

class CountingView : public TMessageView {
 public:
  void Refresh() override { ++refreshes; }
  int refreshes = 0;
};

TEST_F(MessageStreamTest, TwentyFiveLinesLeaveTheLastTwenty) {
  TMessageStream* stream = TMessageStream::Instance();
  for (int i = 0; i < 25; ++i) {
    stream->Write(std::string(1, static_cast<char>('A' + i)) + "\n");
  }
  // Of the 25 lines A to Y the oldest 25 - 20 = 5 are gone, A to E.
  EXPECT_EQ(stream->GetText(), Lines(5, 24));
}

TEST_F(MessageStreamTest, TwentyFiveLinesInOneWriteLeaveTheLastTwenty) {
  // One write can pass the limit by several lines, so trimming has to drop all five at once, not
  // one per write.
  TMessageStream::Instance()->Write(Lines(0, 24));
  EXPECT_EQ(TMessageStream::Instance()->GetText(), Lines(5, 24));
}

TEST_F(MessageStreamTest, ShortTextsAreNeverTrimmed) {
  const std::string cases[] = {
      Lines(0, 19),                      // exactly the limit
      Lines(0, 9),                       // fewer lines
      "no line feed at all",             // nothing to count
      "\n",                              // a line feed at the very start
      "\n\n\n",                          // only line feeds
      Lines(0, 19) + "tail",             // twenty lines and an unterminated one
      "",
  };
  for (const std::string& text : cases) {
    // Writes append, so without a new stream each case would be added to the text of the one
    // before.
    TMessageStream::DestroyInstance();
    TMessageStream::Instance()->Write(text);
    EXPECT_EQ(TMessageStream::Instance()->GetText(), text);
  }
}

TEST_F(MessageStreamTest, UnterminatedLastLineStaysAfterTrimming) {
  TMessageStream* stream = TMessageStream::Instance();
  // Only line feeds are counted: 22 complete lines lose two, A and B, and the tail stays in
  // addition to the twenty.
  stream->Write(Lines(0, 21) + "tail");
  EXPECT_EQ(stream->GetText(), Lines(2, 21) + "tail");
}

TEST_F(MessageStreamTest, WriteRefreshesTheAttachedViewUntilDetached) {
  CountingView view;
  TMessageStream* stream = TMessageStream::Instance();
  stream->AttachView(&view);
  stream->Write("one\n");
  stream->Write("two\n");
  EXPECT_EQ(view.refreshes, 2);
  stream->DetachView();
  stream->Write("three\n");
  EXPECT_EQ(view.refreshes, 2);
  EXPECT_EQ(stream->GetView(), nullptr);
  stream->Clear();
  EXPECT_EQ(stream->GetText(), "");
}

// The view refreshes first, then the game is drawn with the new text.
TEST_F(MessageStreamTest, WriteRedrawsWhatIsInstalledAfterTheView) {
  std::vector<std::string> order;
  class OrderedView : public TMessageView {
   public:
    explicit OrderedView(std::vector<std::string>& order) : order_(order) {}
    void Refresh() override { order_.push_back("view"); }

   private:
    std::vector<std::string>& order_;
  } view(order);
  TMessageStream* stream = TMessageStream::Instance();
  // Nothing is attached yet, so this write makes no entry in the order, but its line appears in
  // the text the redraw sees later.
  stream->Write("before\n");
  stream->AttachView(&view);
  // The redraw reads the stream from inside the write, so its entry proves both its place after
  // the view and that the new text is already stored.
  stream->SetRedraw([&order] { order.push_back("redraw " + TMessageStream::Instance()->GetText()); });
  stream->Write("one\n");
  EXPECT_EQ(order, (std::vector<std::string>{"view", "redraw before\none\n"}));
  stream->SetRedraw(nullptr);
  stream->Write("two\n");
  // The second write adds only the view's entry, 2 + 1 = 3, because a null redraw is skipped.
  EXPECT_EQ(order.size(), 3u);
}

class RecordingTest : public TUnitTest {
 public:
  RecordingTest(std::string name, std::vector<std::string>& log)
      : TUnitTest(std::move(name)), log_(log) {}
  void Run() override { log_.push_back(GetName()); }

 private:
  std::vector<std::string>& log_;
};

TEST(UnitTestRegistryTest, RunsAllOrTheFirstOfAName) {
  std::vector<std::string> log;
  // The registry takes ownership of the tests, and they refer to the log, so it is declared after
  // the log and destroyed before it.
  TUnitTestRegistry registry;
  registry.Run("All");
  EXPECT_TRUE(log.empty());
  registry.Register(std::make_unique<RecordingTest>("one", log));
  registry.Register(std::make_unique<RecordingTest>("two", log));
  registry.Register(std::make_unique<RecordingTest>("one", log));

  registry.Run("All");
  EXPECT_EQ(log, (std::vector<std::string>{"one", "two", "one"}));
  log.clear();
  // The name one is registered twice. A run by name stops at the first match, while All runs both.
  registry.Run("one");
  EXPECT_EQ(log, (std::vector<std::string>{"one"}));
  log.clear();
  registry.Run("three");
  EXPECT_TRUE(log.empty());
}

TEST(UnitTestRegistryTest, ProgramRegistersNoSelfTests) {
  // Destroying the registry first makes the count come from a newly built one, not from what
  // earlier code left in it.
  DestroyUnitTestRegistry();
  EXPECT_EQ(GetUnitTestRegistry()->Count(), 0u);
  GetUnitTestRegistry()->Run("All");
  DestroyUnitTestRegistry();
}

}  // namespace
