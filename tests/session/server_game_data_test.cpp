// The mark a test data game's gamestate ends with is found from the body's
// end alone, before anything else of the gamestate is read: whatever the
// bytes, the look stays within the body and finds only the whole mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "session/server_game_data.h"

namespace {

std::vector<uint8_t> BytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The mark as it is written: a 4-byte little-endian length, then the text.
std::vector<uint8_t> WrittenMark() {
  TDataStream stream;
  WriteTestGameDataMark(stream);
  return stream.Body();
}

TEST(ServerGameDataTest, OnlyAWholeMarkAtTheBodysEndIsFound) {
  const std::vector<uint8_t> mark = WrittenMark();
  ASSERT_EQ(mark.size(), TestGameDataMarkBytes());
  ASSERT_EQ(mark, BytesOf(std::string("\x0E\0\0\0", 4) + "Test Game Data"));
  std::vector<uint8_t> after = BytesOf("reactions");
  after.insert(after.end(), mark.begin(), mark.end());
  std::vector<uint8_t> followed = mark;
  followed.push_back(0);
  std::vector<uint8_t> longer = mark;
  longer[0] = 0x0F;
  std::vector<uint8_t> cut(mark.begin() + 1, mark.end());
  std::vector<uint8_t> otherText = mark;
  otherText.back() = 'A';
  struct TCase {
    const char* what;
    std::vector<uint8_t> body;
    bool found;
  };
  const TCase cases[] = {
      {"an empty body", {}, false},
      {"the text without its length", BytesOf("Test Game Data"), false},
      {"the mark alone", mark, true},
      {"the mark after the reactions", after, true},
      {"a byte after the mark", followed, false},
      {"another length", longer, false},
      {"the length cut short", cut, false},
      {"another text", otherText, false},
  };
  for (const TCase& c : cases) {
    TDataStream stream;
    stream.Body() = c.body;
    EXPECT_EQ(EndsWithTestGameDataMark(stream), c.found) << c.what;
  }
}

}  // namespace
