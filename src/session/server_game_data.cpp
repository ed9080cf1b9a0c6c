/*
 * Keeps a game made from the test game data on that same data from turn to turn. One pair of
 * functions writes and recognises a mark at the end of a stream's body. The other pair works on
 * the shared game data config: one loads and checks the test data, the other compares the text
 * then held with the text a game carries, so the loading has to come first. Both report through a
 * string, where empty means success.
 */
#include "session/server_game_data.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/game_data.h"
#include "platform/text_encoding.h"
#include "session/turn_files.h"
#include "world/unit_type.h"

namespace {

// Written as a length-prefixed string, as the stream writes every text.
constexpr std::string_view kTestGameDataMark = "Test Game Data";
// Must equal the width of the length WriteString puts before a text, or the mark is sought at the
// wrong offset. The mark is 4 + 14 = 18 bytes.
constexpr std::size_t kLengthBytes = 4;
// The most of a version a refusal shows.
constexpr std::size_t kMostVersionShown = 32;

std::string ShownVersion(const std::string& text) {
  const std::string version = GetGameDataVersion(text);
  if (version.empty()) return "none";
  return "\"" + platform::ShownGameText(version, kMostVersionShown) + "\"";
}

}  // namespace

void WriteTestGameDataMark(TDataStream& stream) { stream.WriteString(std::string(kTestGameDataMark)); }

std::size_t TestGameDataMarkBytes() { return kLengthBytes + kTestGameDataMark.size(); }

bool EndsWithTestGameDataMark(const TDataStream& stream) {
  const std::vector<uint8_t>& body = stream.Body();
  // Without this check a shorter body would wrap the unsigned subtraction below to a huge offset.
  if (body.size() < TestGameDataMarkBytes()) return false;
  const std::size_t at = body.size() - TestGameDataMarkBytes();
  uint32_t length = 0;
  // Lowest byte first: 14 is stored as 0E 00 00 00. The cast comes before the shift so that a high
  // top byte does not overflow a signed int.
  for (std::size_t i = 0; i < kLengthBytes; ++i) length |= static_cast<uint32_t>(body[at + i]) << (8 * i);
  if (length != kTestGameDataMark.size()) return false;
  const std::string_view text(reinterpret_cast<const char*>(body.data() + at + kLengthBytes), kTestGameDataMark.size());
  return text == kTestGameDataMark;
}

std::string HoldTestGameData() {
  const std::string path = GetTestGameDataConfigPath();
  std::string problem;
  if (!LoadTestGameDataConfig()) {
    problem = UnopenableFileText(path);
    // A failed load must leave some reason here, since an empty problem would count as success.
    if (problem.empty()) problem = "the file " + ShownPath(path) + " cannot be read";
  } else if (GetGameDataConfig().Text().find_first_not_of(" \t\r\n") == std::string::npos) {
    problem = "the file " + ShownPath(path) + " is empty";
  } else if (TUnitTypeList(GetGameDataConfig().Text()).Count() == 0) {
    problem = "the file " + ShownPath(path) + " gives no unit type";
  }
  // Whatever reads the game data after a refusal reads the installation's.
  if (!problem.empty()) DestroyGameDataConfig();
  return problem;
}

std::string ChangedTestGameDataText(const std::string& made) {
  const std::string& held = GetGameDataConfig().Text();
  // The whole text is compared, so an edit that leaves the version alone is still a change; the
  // message then says "both of version".
  if (held == made) return std::string();
  const std::string now = ShownVersion(held);
  const std::string then = ShownVersion(made);
  const std::string versions = now == then ? "both of version " + now : "version " + now + ", the game's " + then;
  return "the file " + ShownPath(GetTestGameDataConfigPath()) +
         " now holds other game data than the game was made with (" + versions + ")";
}
