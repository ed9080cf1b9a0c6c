// The mark beside mailed orders: what it tells of the mail is read back as
// written, the file beside it counts as mailed only while it is the one the
// mark names, a mark of an older program still says the orders went, with
// what it cannot tell left out, and a damaged one tells no file as mailed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/text_utils.h"
#include "session/orders_file.h"
#include "support/temp_folder.h"

namespace {

using namespace std::string_literals;

// 2026-12-15T10:10:09Z.
constexpr std::time_t kSentAt = 1797329409;

// Each line, with its line end, given twice over.
std::string EveryLineTwice(const std::string& text) {
  std::string twice;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1);
    const std::string line = text.substr(start, end - start + 1);
    twice += line + line;
    start = end + 1;
  }
  return twice;
}

TEST(OrdersSentMark, WrittenMarkReadsBackTheTimeAndTheAddress) {
  const std::string text = OrdersSentMarkText(kSentAt, "orders@drannoc.example");
  EXPECT_EQ(text, "Mailed to the game server.\nsent = 2026-12-15T10:10:09Z\nto = orders@drannoc.example\n");
  const TOrdersSentMark mark = ParseOrdersSentMark(text);
  EXPECT_EQ(mark.when, std::optional<std::time_t>(kSentAt));
  EXPECT_EQ(mark.address, "orders@drannoc.example");
}

TEST(OrdersSentMark, WhatDoesNotReadIsLeftOut) {
  const struct {
    const char* text;
    bool timeRead;
    const char* address;
  } cases[] = {
      {"Mailed to the game server.\n", false, ""},
      {"", false, ""},
      {"Mailed to the game server.\r\nsent = 2026-12-15T10:10:09Z\r\nto = orders@drannoc.example\r\n", true,
       "orders@drannoc.example"},
      {"sent=2026-12-15T10:10:09Z\nto=orders@drannoc.example", true, "orders@drannoc.example"},
      {"sent = 2026-02-31T10:10:09Z\n", false, ""},
      {"sent = 2026-12-15T24:10:09Z\n", false, ""},
      {"sent = 1969-12-31T23:59:59Z\n", false, ""},
      {"sent = 2026-12-15 10:10:09\n", false, ""},
      {"sent = 2026-1a-15T10:10:09Z\n", false, ""},
      {"sent = -026-12-15T10:10:09Z\n", false, ""},
      {"to = <orders@drannoc.example>\n", false, ""},
      {"to = orders@drannoc.example\r\nRCPT TO:<x@y>\n", false, "orders@drannoc.example"},
      {"to = two words@example.org\n", false, ""},
      {"to = noat\nnote = a=b\n", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TOrdersSentMark mark = ParseOrdersSentMark(c.text);
    EXPECT_EQ(mark.when.has_value(), c.timeRead);
    if (c.timeRead) {
      EXPECT_EQ(*mark.when, kSentAt);
    }
    EXPECT_EQ(mark.address, c.address);
  }
  EXPECT_EQ(ParseOrdersSentMark("to = " + std::string(250, 'a') + "@example.org\n").address, "");
}

// The longest address a mail command carries is 254 characters: one of
// that length is told in the mark and read back, one longer is left out.
TEST(OrdersSentMark, AnAddressOfTheLongestLengthIsKeptAndALongerOneLeftOut) {
  const std::string longest = std::string(254 - 12, 'a') + "@example.org";
  ASSERT_EQ(longest.size(), 254U);
  const std::string tooLong = "b" + longest;
  EXPECT_EQ(ParseOrdersSentMark(OrdersSentMarkText(kSentAt, longest)).address, longest);
  EXPECT_EQ(OrdersSentMarkText(kSentAt, tooLong), "Mailed to the game server.\nsent = 2026-12-15T10:10:09Z\n");
  EXPECT_EQ(ParseOrdersSentMark("to = " + longest + "\n").address, longest);
  EXPECT_EQ(ParseOrdersSentMark("to = " + tooLong + "\n").address, "");
}

// A mark of an older program written over a mailed set said so in a line of
// its own; it still reads so. A mark without that line tells a mailed
// file.
TEST(OrdersSentMark, AnOlderMarkOfASetSavedOverTheMailedOneIsToldAsNotMailed) {
  const TOrdersSentMark read = ParseOrdersSentMark(
      "Saved in place of orders mailed to the game server; not mailed itself.\nsent = 2026-12-15T10:10:09Z\n"
      "to = orders@drannoc.example\nfile = saved, not mailed\n");
  EXPECT_FALSE(read.fileMailed);
  EXPECT_EQ(read.when, std::optional<std::time_t>(kSentAt));
  EXPECT_EQ(read.address, "orders@drannoc.example");
  EXPECT_FALSE(read.mailed.has_value());
  EXPECT_TRUE(ParseOrdersSentMark(OrdersSentMarkText(kSentAt, "orders@drannoc.example")).fileMailed);
  EXPECT_TRUE(ParseOrdersSentMark("Mailed to the game server.\n").fileMailed);
}

// The mark names the file that went by its size and its CRC-32 (that of
// "123456789" is cbf43926), its hex digits read in either case. A size or
// CRC line that is there but does not read as written here, or one without
// the other, names no file that can be told: none is the one that went.
TEST(OrdersSentMark, TheMailedFileIsNamedBySizeAndChecksum) {
  const std::string digits = "123456789";
  const TMailedFile named = NameMailedFile(std::vector<uint8_t>(digits.begin(), digits.end()));
  EXPECT_EQ(named.size, 9U);
  EXPECT_EQ(named.crc32, 0xcbf43926U);
  EXPECT_EQ(OrdersSentMarkText(kSentAt, "orders@drannoc.example", named),
            "Mailed to the game server.\nsent = 2026-12-15T10:10:09Z\nto = orders@drannoc.example\n"
            "size = 9\ncrc32 = cbf43926\n");
  const struct {
    std::string lines;
    bool named;
  } cases[] = {
      {"size = 9\ncrc32 = cbf43926\n", true},
      {"crc32=cbf43926\r\nsize=9\r\n", true},
      {"size = 9\ncrc32 = CBF43926\n", true},
      {"size = 9\ncrc32 = CbF43926\n", true},
      {"size = 9\n", false},
      {"crc32 = cbf43926\n", false},
      {"size = 9\ncrc32 = cbf4392\n", false},
      {"size = 9\ncrc32 = cbf4", false},
      {"size = 9\ncrc32 = cbf43926a\n", false},
      {"size = 9\ncrc32 = xbf43926\n", false},
      {"size = 9\ncrc32 = cbf4\0" "3926\n"s, false},
      {"size = 9\0\ncrc32 = cbf43926\n"s, false},
      {"size = -9\ncrc32 = cbf43926\n", false},
      {"size = 9999999999999\ncrc32 = cbf43926\n", false},
      {"size = 0000000000009\ncrc32 = cbf43926\n", false},
      {"size = \ncrc32 = cbf43926\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const TOrdersSentMark mark = ParseOrdersSentMark("Mailed to the game server.\n" + c.lines);
    ASSERT_EQ(mark.mailed.has_value(), c.named);
    if (c.named) {
      EXPECT_EQ(*mark.mailed, named);
    }
    // The file itself is not looked at here: one named may yet be another.
    EXPECT_EQ(mark.fileMailed, c.named);
    EXPECT_TRUE(mark.readable);
  }
}

// A mark of a form the program writes, or an older one wrote: its title
// first, then lines of the keys a mark holds, given twice or with CRLF
// line ends as an editor may leave them. Any other text tells nothing of
// whether a set went, and no file beside it as mailed.
TEST(OrdersSentMark, AMarkOfNoFormTheProgramWritesTellsNoFileAsMailed) {
  const std::string full = OrdersSentMarkText(kSentAt, "orders@drannoc.example", TMailedFile{9, 0xcbf43926U});
  const std::string older = OrdersSentMarkText(kSentAt, "orders@drannoc.example");
  const std::string savedOverTitle = "Saved in place of orders mailed to the game server; not mailed itself.\n";
  const struct {
    const char* name;
    std::string text;
    bool readable;
    bool fileMailed;
  } cases[] = {
      {"as written", full, true, true},
      {"older, title only", "Mailed to the game server.\n", true, true},
      {"older, title, time and address", older, true, true},
      {"CRLF line ends", ReplaceAll(full, "\n", "\r\n"), true, true},
      {"every line twice", EveryLineTwice(full), true, true},
      {"older, of a set saved in place of the mailed one",
       savedOverTitle + "sent = 2026-12-15T10:10:09Z\nfile = saved, not mailed\n", true, false},
      {"older, of a set saved in place of the mailed one, title only", savedOverTitle, true, false},
      {"empty", "", false, false},
      {"blank lines", "\n\r\n", false, false},
      {"no title", full.substr(full.find('\n') + 1), false, false},
      {"another title", "Mailed.\n" + full.substr(full.find('\n') + 1), false, false},
      {"a NUL byte in the title", "Mailed to the game\0 server.\n"s + full.substr(full.find('\n') + 1), false,
       false},
      {"keys of no mark", ReplaceAll(ReplaceAll(full, "size", "si\0ze"s), "crc32", "crc\0" "32"s), false, false},
      {"a line of no mark", older + "note = kept\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TOrdersSentMark mark = ParseOrdersSentMark(c.text);
    EXPECT_EQ(mark.readable, c.readable);
    EXPECT_EQ(mark.fileMailed, c.fileMailed);
  }
}

// On disk the mark tells the file as mailed only while it is the file that
// went: other bytes, even of the same size, are a set that waits, whatever
// else the mark says; the same bytes put back are the mailed set again.
TEST(OrdersSentMark, AFileThatIsNotTheOneMailedIsToldAsNotMailed) {
  TTempFolder folder;
  const std::string orders = "orders2_G7_T4.dvx";
  folder.Write(orders, "first set");
  ASSERT_TRUE(MarkOrdersSent(orders, "orders@drannoc.example"));
  EXPECT_TRUE(WereOrdersSent(orders));
  const struct {
    const char* bytes;
    bool mailed;
  } files[] = {{"other set", false}, {"first sets", false}, {"", false}, {"first set", true}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.bytes);
    folder.Write(orders, f.bytes);
    const std::optional<TOrdersSentMark> mark = ReadOrdersSentMark(orders);
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->fileMailed, f.mailed);
    EXPECT_EQ(WereOrdersSent(orders), f.mailed);
    EXPECT_EQ(mark->address, "orders@drannoc.example");
  }
  // Nor does a line of an older program make it the mailed set.
  folder.Write(OrdersSentMarkName(orders), OrdersSentMarkText(kSentAt, "orders@drannoc.example",
                                                              NameMailedFile({'x'})) + "file = mailed\n");
  EXPECT_FALSE(WereOrdersSent(orders));
  std::filesystem::remove(folder.Path() / orders);
  EXPECT_FALSE(WereOrdersSent(orders));
  EXPECT_TRUE(ReadOrdersSentMark(orders).has_value());
}

// Before a set that a mark of an older program tells as mailed is written
// over, the mark is made to name it, keeping what it told of the mail; a
// mark that names its file, or one of a set saved in place of the mailed
// one, is left as it is.
TEST(OrdersSentMark, AnOlderMarkIsMadeToNameTheSetItTellsAsMailed) {
  TTempFolder folder;
  const std::string orders = "orders1_G7_T3.dvx";
  folder.Write(orders, "first set");
  const std::string older = "Mailed to the game server.\nsent = 2026-12-15T10:10:09Z\nto = orders@drannoc.example\n";
  folder.Write(OrdersSentMarkName(orders), older);
  ASSERT_TRUE(NameMailedOrdersInMark(orders));
  EXPECT_EQ(folder.Read(OrdersSentMarkName(orders)), older + "size = 9\ncrc32 = 45a0fc82\n");
  folder.Write(orders, "second set");
  EXPECT_FALSE(WereOrdersSent(orders));
  const std::string named = folder.Read(OrdersSentMarkName(orders));
  ASSERT_TRUE(NameMailedOrdersInMark(orders));
  EXPECT_EQ(folder.Read(OrdersSentMarkName(orders)), named) << "a mark that names its file is not rewritten";

  const std::string savedOver = "Saved in place\nfile = saved, not mailed\n";
  folder.Write(OrdersSentMarkName(orders), savedOver);
  ASSERT_TRUE(NameMailedOrdersInMark(orders));
  EXPECT_EQ(folder.Read(OrdersSentMarkName(orders)), savedOver);
  std::filesystem::remove(folder.Path() / OrdersSentMarkName(orders));
  ASSERT_TRUE(NameMailedOrdersInMark(orders));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / OrdersSentMarkName(orders)));
}

TEST(OrdersSentMark, OnDiskTheMarkIsBesideTheOrdersAndAnOlderOneStillCounts) {
  TTempFolder folder;
  const std::string orders = "orders1_G7_T5.dvx";
  folder.Write(orders, "orders");
  EXPECT_FALSE(ReadOrdersSentMark(orders).has_value());
  ASSERT_TRUE(MarkOrdersSent(orders, "orders@drannoc.example"));
  EXPECT_EQ(OrdersSentMarkName(orders), "orders1_G7_T5.sent");
  const std::time_t now = std::time(nullptr);
  const std::optional<TOrdersSentMark> mark = ReadOrdersSentMark(orders);
  ASSERT_TRUE(mark.has_value());
  ASSERT_TRUE(mark->when.has_value());
  EXPECT_LE(now - *mark->when, 5);
  EXPECT_EQ(mark->address, "orders@drannoc.example");

  folder.Write("orders1_G7_T5.sent", "Mailed to the game server.\n");
  const std::optional<TOrdersSentMark> older = ReadOrdersSentMark(orders);
  ASSERT_TRUE(older.has_value());
  EXPECT_FALSE(older->when.has_value());
  EXPECT_EQ(older->address, "");

  // Beyond what a mark holds: a mark is there, but what it tells is not
  // read, not even that the orders went.
  folder.Write("orders1_G7_T5.sent", "sent = 2026-12-15T10:10:09Z\n" + std::string(kMaxOrdersSentMarkBytes, '#'));
  const std::optional<TOrdersSentMark> large = ReadOrdersSentMark(orders);
  ASSERT_TRUE(large.has_value());
  EXPECT_FALSE(large->when.has_value());
  EXPECT_FALSE(large->readable);
  EXPECT_FALSE(large->fileMailed);
}

// Beside the mailed file, a mark this program wrote is trusted in the forms
// an editor may leave it in; one damaged or crafted is not, and it is not
// made to name the file either, as a mark of an older program is: that
// would tell a set that may never have gone as mailed.
TEST(OrdersSentMark, AMarkThatDoesNotReadRightIsNotTrustedNorMadeToNameTheFile) {
  TTempFolder folder;
  const std::string orders = "orders1_G7_T6.dvx";
  const std::string markName = OrdersSentMarkName(orders);
  folder.Write(orders, "first set");
  ASSERT_TRUE(MarkOrdersSent(orders, "orders@drannoc.example"));
  const std::string written = folder.Read(markName);
  // "first set" is 9 bytes of CRC-32 45a0fc82.
  ASSERT_NE(written.find("\nsize = 9\ncrc32 = 45a0fc82\n"), std::string::npos) << written;
  const struct {
    const char* name;
    std::string text;
    bool mailed;
  } cases[] = {
      {"as written", written, true},
      {"the CRC in upper case", ReplaceAll(written, "45a0fc82", "45A0FC82"), true},
      {"CRLF line ends", ReplaceAll(written, "\n", "\r\n"), true},
      {"empty", "", false},
      {"without its title", written.substr(written.find('\n') + 1), false},
      {"cut inside the CRC line", written.substr(0, written.size() - 4), false},
      {"a size of 13 digits", ReplaceAll(written, "size = 9", "size = 0000000000009"), false},
      {"a NUL byte inside the CRC line", ReplaceAll(written, "45a0fc82", "45a0\0fc82"s), false},
      {"over the largest mark", written + std::string(kMaxOrdersSentMarkBytes, '\n'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(markName, c.text);
    EXPECT_EQ(WereOrdersSent(orders), c.mailed);
    ASSERT_TRUE(NameMailedOrdersInMark(orders));
    EXPECT_EQ(folder.Read(markName), c.text) << "only a mark of an older program is made to name the file";
    EXPECT_EQ(WereOrdersSent(orders), c.mailed);
  }
}

// Anything but a file under the mark's name is a mark that cannot be read:
// a set may have gone, so it is not told as one that never went. It is
// never opened, or a pipe would hold the reader until something wrote to
// it. A folder there keeps the next mark from being written; a pipe or a
// socket is replaced by it.
TEST(OrdersSentMark, AnEntryThatIsNoFileIsAMarkThatCannotBeRead) {
  TTempFolder folder;
  const std::string orders = "orders1_G7_T7.dvx";
  const std::filesystem::path mark = folder.Path() / OrdersSentMarkName(orders);
  folder.Write(orders, "a set");
  const struct {
    const char* name;
    mode_t kind;
    bool markWritten;
  } cases[] = {{"folder", S_IFDIR, false}, {"pipe", S_IFIFO, true}, {"socket", S_IFSOCK, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(mark);
    ASSERT_EQ(c.kind == S_IFDIR ? mkdir(mark.c_str(), 0755) : mknod(mark.c_str(), c.kind | 0644, 0), 0);
    const std::optional<TOrdersSentMark> read = ReadOrdersSentMark(orders);
    ASSERT_TRUE(read.has_value()) << "told as orders that never went";
    EXPECT_FALSE(read->readable);
    EXPECT_FALSE(read->fileMailed);
    EXPECT_FALSE(WereOrdersSent(orders));
    EXPECT_EQ(MarkOrdersSent(orders, "orders@drannoc.example"), c.markWritten);
    EXPECT_EQ(WereOrdersSent(orders), c.markWritten);
  }
}

}  // namespace
