// The orders file: what a player's program sends the server for one turn. A
// data stream whose body holds the "orders" request text, the player's game
// record (with the program's version text, which decides the tag of the
// results file the player gets back) and the orders of the player's units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

class TDataStream;
class TGameRecord;
class TOrderList;

// "orders" + (player + 1) + "_G" + battle + "_T" + turn + ".dvx", in the folder
// (which ends in a separator or is empty).
std::string OrdersFileName(const std::string& folder, int32_t player, const std::string& battleName, int32_t turn);

// Appends the request text (for the turn being ordered, `turn`; the text
// carries the last turn played, turn - 1), the record and the orders. False,
// with nothing appended, when the record holds a value the request cannot
// carry.
bool WriteOrdersBody(TDataStream& stream, const TGameRecord& record, const TOrderList& orders, int32_t turn);

// Writes the body into a new stream of the program's version tag and saves it
// under the path; false when the body or the save failed (the previous file
// is kept).
bool SaveOrdersFile(const std::string& path, const TGameRecord& record, const TOrderList& orders, int32_t turn);

// Reads the request text and the game record at the start of an orders
// stream; the stream then stands at the orders. False when either does not
// read.
bool ReadOrdersHead(TDataStream& stream, std::string& request, TGameRecord& record);

// Orders mailed to the game server leave a mark beside their file: the same
// name ending in ".sent" for ".dvx". Orders saved to be mailed by hand, or
// whose mail did not go, have none, so the player can be told they wait.
// The mark is a text: its first line says what it is, then "sent = " the
// time in UTC ("2026-12-15T10:10:09Z") and "to = " the address the mail went
// to. A mark of an older program has the first line only.
// Other orders saved over a mailed set keep the mark of that mail, with the
// line "file = saved, not mailed": the file waits to be mailed, and its mail
// replaces the set that went.
std::string OrdersSentMarkName(const std::string& ordersFile);
// Marks the orders as mailed now to the address (without angle brackets).
bool MarkOrdersSent(const std::string& ordersFile, const std::string& address);
// Whether the file beside the mark is a set that was mailed.
bool WereOrdersSent(const std::string& ordersFile);

// What a mark tells of the mail that sent the orders; what it does not tell
// (an older mark, a damaged one) is left out.
struct TOrdersSentMark {
  std::optional<std::time_t> when;
  std::string address;
  // False when the file holds a set saved in place of the one mailed, not
  // mailed itself.
  bool fileMailed = true;
};

// Marks the file as a set saved in place of the mailed one the mark told.
bool MarkOrdersSavedOverSent(const std::string& ordersFile, const TOrdersSentMark& mailed);

// The longest mark read: one written here is under a hundred bytes.
constexpr std::size_t kMaxOrdersSentMarkBytes = 4096;

std::string OrdersSentMarkText(std::time_t when, const std::string& address);
// The mark of a set saved over the mailed one: what the mark of that mail
// told, and that this file was not mailed.
std::string OrdersSavedOverSentMarkText(const TOrdersSentMark& mailed);
// Any text gives a mark: lines it does not know are passed over, a time or
// an address that does not read is left out.
TOrdersSentMark ParseOrdersSentMark(const std::string& text);
// The mark beside the orders file, read at the time of asking (another
// window of the program may have mailed the orders meanwhile); none when
// the orders were not mailed.
std::optional<TOrdersSentMark> ReadOrdersSentMark(const std::string& ordersFile);
// The time as the player reads it, in the local time zone:
// "2026-12-15 11:10".
std::string SentTimeText(std::time_t when);
