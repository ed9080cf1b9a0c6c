// The texts the program sends to the game server: lines of a key, " = " and a
// value, naming the action wanted and the data the server needs for it,
// closed by a fixed end marker. Each builder returns the whole text; a value
// that would break the layout (a line break, or the end marker inside it)
// makes the builder return an empty text, which callers take as a refusal.
#pragma once

#include <cstdint>
#include <string>

class TGameRecord;

namespace server_request {
inline constexpr const char* kEndMarker = "~#{VISK}#~=";
inline constexpr const char* kGameName = "dvx";
}  // namespace server_request

// The value a builder refused: the key of its line and the value itself.
struct TRequestRefusal {
  std::string key;
  std::string value;
};

// Each builder fills `refusal`, when given, with the first value it refused.
std::string BuildStartRequest(const TGameRecord& record, TRequestRefusal* refusal = nullptr);
std::string BuildOrdersRequest(const TGameRecord& record, int32_t turn, int32_t player,
                               TRequestRefusal* refusal = nullptr);
std::string BuildLastTurnRequest(const TGameRecord& record, TRequestRefusal* refusal = nullptr);
std::string BuildAllTurnsRequest(const TGameRecord& record, TRequestRefusal* refusal = nullptr);
std::string BuildFreeStartRequest(const TGameRecord& record, TRequestRefusal* refusal = nullptr);
std::string BuildBountyStartRequest(const TGameRecord& record, TRequestRefusal* refusal = nullptr);

// What the player is told of a refused value: which text it is, quoted as
// a text from outside (QuotedGameText; a password is never shown), what in
// it a request cannot carry, and where to change it. A refusal without a
// value (nothing was refused) gives a text that says only that.
std::string RequestRefusalText(const TRequestRefusal& refusal);

// The value of the first line "key = value" of a request, blanks around it
// removed; empty when no line has the key.
std::string RequestValue(const std::string& request, const std::string& key);

// Whether the value can stand on one line of a request: no CR, no LF, no end
// marker.
bool IsSafeRequestValue(const std::string& value);
// The free-text message of a request: CR and LF become blanks.
std::string FlattenRequestMessage(const std::string& message);
