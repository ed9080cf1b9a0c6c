// The mark beside mailed orders: what it tells of the mail is read back as
// written, and a mark of an older program or a damaged one still says the
// orders went, with what it cannot tell left out.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "session/orders_file.h"
#include "support/temp_folder.h"

namespace {

// 2026-12-15T10:10:09Z.
constexpr std::time_t kSentAt = 1797329409;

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
    if (c.timeRead) EXPECT_EQ(*mark.when, kSentAt);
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

// Other orders saved over a mailed set keep what the mark of that mail
// told, and say that the file was not mailed; a mark without that line
// (of the mail itself, or of an older program) tells a mailed file.
TEST(OrdersSentMark, ASetSavedOverTheMailedOneIsToldAsNotMailed) {
  TOrdersSentMark mailed;
  mailed.when = kSentAt;
  mailed.address = "orders@drannoc.example";
  const std::string text = OrdersSavedOverSentMarkText(mailed);
  const TOrdersSentMark read = ParseOrdersSentMark(text);
  EXPECT_FALSE(read.fileMailed);
  EXPECT_EQ(read.when, mailed.when);
  EXPECT_EQ(read.address, mailed.address);
  EXPECT_TRUE(ParseOrdersSentMark(OrdersSentMarkText(kSentAt, "orders@drannoc.example")).fileMailed);
  EXPECT_TRUE(ParseOrdersSentMark("Mailed to the game server.\n").fileMailed);

  TTempFolder folder;
  const std::string orders = "orders2_G7_T4.dvx";
  ASSERT_TRUE(MarkOrdersSent(orders, "orders@drannoc.example"));
  EXPECT_TRUE(WereOrdersSent(orders));
  ASSERT_TRUE(MarkOrdersSavedOverSent(orders, mailed));
  EXPECT_FALSE(WereOrdersSent(orders));
  ASSERT_TRUE(ReadOrdersSentMark(orders).has_value());
}

TEST(OrdersSentMark, OnDiskTheMarkIsBesideTheOrdersAndAnOlderOneStillCounts) {
  TTempFolder folder;
  const std::string orders = "orders1_G7_T5.dvx";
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

  // Beyond what a mark holds: it still says the orders went.
  folder.Write("orders1_G7_T5.sent", "sent = 2026-12-15T10:10:09Z\n" + std::string(kMaxOrdersSentMarkBytes, '#'));
  const std::optional<TOrdersSentMark> large = ReadOrdersSentMark(orders);
  ASSERT_TRUE(large.has_value());
  EXPECT_FALSE(large->when.has_value());
}

}  // namespace
