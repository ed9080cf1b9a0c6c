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
#include <vector>

class TDataStream;
class TGameRecord;
struct TRequestRefusal;
class TOrderList;

// "orders" + (player + 1) + "_G" + battle + "_T" + turn + ".dvx", in the folder
// (which ends in a separator or is empty).
std::string OrdersFileName(const std::string& folder, int32_t player, const std::string& battleName, int32_t turn);

// Appends the request text (for the turn being ordered, `turn`; the text
// carries the last turn played, turn - 1), the record and the orders. False,
// with nothing appended, when the record holds a value the request cannot
// carry (`refusal`, when given, says which).
bool WriteOrdersBody(TDataStream& stream, const TGameRecord& record, const TOrderList& orders, int32_t turn,
                     TRequestRefusal* refusal = nullptr);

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
// time in UTC ("2026-12-15T10:10:09Z"), "to = " the address the mail went
// to, and the file that was mailed: "size = " its bytes and "crc32 = " its
// CRC-32 in eight hex digits (written in lower case, read in either). A
// mark of an older program has the first line only, or the first three.
// The mark is written whole or not at all (a temporary file renamed over
// it), so a run cut short leaves the mark it found or the new one.
// The mark tells only what went: whether the file beside it is that set is
// asked of the file each time. Other orders written over a mailed set (saved,
// or a second set whose mail failed) are thus told as waiting, and as
// replacing the set that went, whatever write fails after them. An older
// mark that names no file tells the file as mailed, unless it carries the
// line "file = saved, not mailed" (a set saved over the mailed one). A mark
// whose size or CRC line is there but does not read names no file: the one
// beside it is told as waiting. A mark of no form the program writes tells
// nothing, not even that a set went; nor does a mark that cannot be read,
// or anything but a file under its name (a folder, a pipe, a device, a
// symbolic link, whether to a file or to nothing).
std::string OrdersSentMarkName(const std::string& ordersFile);

// The bytes of a file as a mark names them.
struct TMailedFile {
  uint64_t size = 0;
  uint32_t crc32 = 0;
  bool operator==(const TMailedFile&) const = default;
};
TMailedFile NameMailedFile(const std::vector<uint8_t>& bytes);

// Marks the orders file, as it is on disk, as mailed now to the address
// (without angle brackets); false when the file does not read or the mark
// is not written.
bool MarkOrdersSent(const std::string& ordersFile, const std::string& address);
// Whether the file beside the mark is a set that was mailed.
bool WereOrdersSent(const std::string& ordersFile);

// What a mark tells of the mail that sent the orders; what it does not tell
// (an older mark, a damaged one) is left out.
struct TOrdersSentMark {
  std::optional<std::time_t> when;
  std::string address;
  // The file that went; none in a mark of an older program.
  std::optional<TMailedFile> mailed;
  // False when the file beside the mark is not the set that went: a set
  // saved or written in its place, not mailed itself, or one the mark names
  // by a size or CRC that does not read.
  bool fileMailed = true;
  // False for a mark of no form the program writes: empty, without its
  // title, with lines a mark never holds, or larger than one; or none that
  // reads: a file that cannot be read, a folder, a pipe or a link under its
  // name.
  // Whether any set went is not known, and the file is not told as mailed.
  bool readable = true;
};

// Before other orders are written over a set that a mark of an older
// program tells as mailed, the mark is made to name that set as the file
// holds it now, so that it cannot go on telling the new file as mailed.
// False when such a mark was not rewritten; true when it was, or when there
// was nothing to rewrite.
bool NameMailedOrdersInMark(const std::string& ordersFile);

// The longest mark read: one written here is under two hundred bytes.
constexpr std::size_t kMaxOrdersSentMarkBytes = 4096;

std::string OrdersSentMarkText(std::time_t when, const std::string& address,
                               const std::optional<TMailedFile>& mailed = std::nullopt);
// Any text gives a mark: a time or an address that does not read is left
// out; a file named by lines that do not read, or text of no form the
// program writes, tells no file as mailed. The file beside it is not looked
// at: a mark that names none tells it as mailed unless it says otherwise.
TOrdersSentMark ParseOrdersSentMark(const std::string& text);
// The mark beside the orders file, read at the time of asking (another
// window of the program may have mailed the orders meanwhile), with the
// file compared with the one the mark names; none when the orders were not
// mailed.
std::optional<TOrdersSentMark> ReadOrdersSentMark(const std::string& ordersFile);
// The time as the player reads it, in the local time zone:
// "2026-12-15 11:10".
std::string SentTimeText(std::time_t when);
