#include "session/orders_file.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <vector>

#include "app/checksum.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "platform/file_system.h"
#include "session/mail_message.h"
#include "session/server_requests.h"
#include "sim/game_record.h"
#include "units/order_list.h"

std::string OrdersFileName(const std::string& folder, int32_t player, const std::string& battleName, int32_t turn) {
  return folder + "orders" + IntToString(static_cast<int64_t>(player) + 1) + "_G" + battleName + "_T" +
         IntToString(turn) + ".dvx";
}

bool WriteOrdersBody(TDataStream& stream, const TGameRecord& record, const TOrderList& orders, int32_t turn,
                     TRequestRefusal* refusal) {
  const std::string request = BuildOrdersRequest(record, turn - 1, record.GetPlayerNumber(), refusal);
  if (request.empty()) return false;
  stream.WriteString(request);
  if (!record.Save(stream)) return false;
  orders.WriteOrders(stream);
  return true;
}

bool SaveOrdersFile(const std::string& path, const TGameRecord& record, const TOrderList& orders, int32_t turn) {
  TDataStream stream(kVersionTag);
  return WriteOrdersBody(stream, record, orders, turn) && stream.SaveToFile(path);
}

bool ReadOrdersHead(TDataStream& stream, std::string& request, TGameRecord& record) {
  request = stream.ReadString();
  if (stream.HasFailed()) return false;
  return record.Load(stream) && !stream.HasFailed();
}

std::string OrdersSentMarkName(const std::string& ordersFile) {
  const std::string ending = ".dvx";
  const bool dvx = ordersFile.size() >= ending.size() &&
                   LowerCase(ordersFile.substr(ordersFile.size() - ending.size())) == ending;
  return (dvx ? ordersFile.substr(0, ordersFile.size() - ending.size()) : ordersFile) + ".sent";
}

namespace {

// The first line of a mark; that of a mark an older program left beside a
// set saved in place of the mailed one.
constexpr const char* kMarkTitle = "Mailed to the game server.";
constexpr const char* kSavedOverTitle = "Saved in place of orders mailed to the game server; not mailed itself.";
constexpr const char* kSentKey = "sent";
constexpr const char* kToKey = "to";
constexpr const char* kFileKey = "file";
constexpr const char* kFileNotMailed = "saved, not mailed";
// The longest address SMTP carries.
constexpr std::size_t kMaxAddressLength = 254;

// The time in the format, in UTC or in the local time zone.
std::string TimeText(std::time_t when, const char* format, bool utc) {
  std::tm parts{};
  if ((utc ? gmtime_r(&when, &parts) : localtime_r(&when, &parts)) == nullptr) return std::string();
  char text[32];
  const std::size_t length = std::strftime(text, sizeof(text), format, &parts);
  return std::string(text, length);
}

std::string UtcTimeText(std::time_t when) { return TimeText(when, "%Y-%m-%dT%H:%M:%SZ", true); }

// One that can stand in a mail command.
bool IsMarkAddress(const std::string& address) {
  return mail::IsPlainAddress(address) && address.size() <= kMaxAddressLength;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY-MM-DDTHH:MM:SSZ" exactly, every field in its range.
std::optional<std::time_t> ParseUtcTime(const std::string& text) {
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  const auto field = [&text](std::size_t start, std::size_t length) -> int {
    const std::string digits = text.substr(start, length);
    return AllDigits(digits) ? std::stoi(digits) : -1;
  };
  std::tm utc{};
  utc.tm_year = field(0, 4) - 1900;
  utc.tm_mon = field(5, 2) - 1;
  utc.tm_mday = field(8, 2);
  utc.tm_hour = field(11, 2);
  utc.tm_min = field(14, 2);
  utc.tm_sec = field(17, 2);
  if (utc.tm_year < 70 || utc.tm_mon < 0 || utc.tm_mon > 11 || utc.tm_mday < 1 || utc.tm_mday > 31 ||
      utc.tm_hour < 0 || utc.tm_hour > 23 || utc.tm_min < 0 || utc.tm_min > 59 || utc.tm_sec < 0 ||
      utc.tm_sec > 59) {
    return std::nullopt;
  }
  const std::time_t when = timegm(&utc);
  // A day the month does not have would be carried into the next month.
  if (when < 0 || UtcTimeText(when) != text) return std::nullopt;
  return when;
}

}  // namespace

namespace {

constexpr const char* kSizeKey = "size";
constexpr const char* kCrcKey = "crc32";
// Every key a mark of this program, or of an older one, holds.
constexpr const char* kMarkKeys[] = {kSentKey, kToKey, kFileKey, kSizeKey, kCrcKey};
// The most digits of a size the mark tells; a byte count of the orders is
// far shorter.
constexpr std::size_t kMaxSizeDigits = 12;

// A mark's text by its lines: the first, and the value of each key as a
// request's lines read ("key = value", the first line of a key counts).
struct TMarkLines {
  std::string first;
  std::map<std::string, std::string> values;
  // A line after the first that a mark never holds: neither blank, nor a
  // title, nor one of a mark's keys.
  bool strange = false;

  bool Has(const char* key) const { return values.count(key) > 0; }
  std::string Value(const char* key) const {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
  }
};

bool IsMarkKey(const std::string& key) {
  return std::any_of(std::begin(kMarkKeys), std::end(kMarkKeys), [&key](const char* known) { return key == known; });
}

bool IsMarkTitle(const std::string& line) { return line == kMarkTitle || line == kSavedOverTitle; }

TMarkLines ReadMarkLines(const std::string& text) {
  TMarkLines lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = TrimText(text.substr(start, end - start));
    const std::size_t equals = line.find('=');
    const std::string key = equals == std::string::npos ? std::string() : TrimText(line.substr(0, equals));
    if (start == 0) lines.first = line;
    if (IsMarkKey(key)) {
      lines.values.emplace(key, TrimText(line.substr(equals + 1)));
    } else if (start != 0 && !line.empty() && !IsMarkTitle(line)) {
      lines.strange = true;
    }
    start = end + 1;
  }
  return lines;
}

// A title first, then only lines a mark holds, in any order, any given
// twice. An editor's CRLF line ends are read as the program's.
bool IsOfWrittenForm(const TMarkLines& lines) { return IsMarkTitle(lines.first) && !lines.strange; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The lines of the mail's time and address, those that can be told, and
// of the file mailed when it is known.
std::string MailLines(const std::optional<std::time_t>& when, const std::string& address,
                      const std::optional<TMailedFile>& mailed) {
  std::string text;
  const std::string time = when ? UtcTimeText(*when) : std::string();
  if (!time.empty()) text += std::string(kSentKey) + " = " + time + "\n";
  if (IsMarkAddress(address)) text += std::string(kToKey) + " = " + address + "\n";
  if (mailed) {
    char crc[9];
    std::snprintf(crc, sizeof(crc), "%08x", static_cast<unsigned>(mailed->crc32));
    text += std::string(kSizeKey) + " = " + std::to_string(mailed->size) + "\n" + kCrcKey + " = " + crc + "\n";
  }
  return text;
}

// Both lines, each as written here; a mark with either missing or damaged
// names no file.
std::optional<TMailedFile> ParseMailedFile(const TMarkLines& lines) {
  const std::string size = lines.Value(kSizeKey);
  const std::string crc = lines.Value(kCrcKey);
  if (!AllDigits(size) || size.size() > kMaxSizeDigits || crc.size() != 8 ||
      !std::all_of(crc.begin(), crc.end(), IsHexDigit)) {
    return std::nullopt;
  }
  TMailedFile mailed;
  mailed.size = std::stoull(size);
  mailed.crc32 = static_cast<uint32_t>(std::stoul(crc, nullptr, 16));
  return mailed;
}

// The title first, then what is known of the mail.
std::string MarkText(const std::optional<std::time_t>& when, const std::string& address,
                     const std::optional<TMailedFile>& mailed) {
  return std::string(kMarkTitle) + "\n" + MailLines(when, address, mailed);
}

// Written whole or not at all: a text file's save writes a temporary file
// and renames it over the mark, so a run cut short never leaves it cut.
bool SaveMark(const std::string& ordersFile, const std::string& text) {
  TTextBuffer mark;
  mark.Append(text);
  return mark.Save(OrdersSentMarkName(ordersFile));
}

// The file's bytes; none when it does not read.
std::optional<std::vector<uint8_t>> ReadOrdersBytes(const std::string& ordersFile) {
  TFile file(ordersFile, "in");
  std::vector<uint8_t> bytes;
  if (!file.Open() || !file.ReadAll(bytes)) return std::nullopt;
  return bytes;
}

// The mark as it stands on disk, the file beside it not looked at.
std::optional<TOrdersSentMark> ReadMarkText(const std::string& ordersFile) {
  const std::string name = OrdersSentMarkName(ordersFile);
  // Only nothing at all under the name tells that no set went: a folder, a
  // pipe, a device or a symbolic link standing there, even one to nothing,
  // may have kept the mark of one from being written. Such an entry is
  // never opened (a pipe would hold the start until something wrote to it,
  // a link may lead to any file of the player's): only a plain file is.
  const platform::EntryKind entry = platform::GetOwnEntryKind(name);
  if (entry == platform::EntryKind::Missing) return std::nullopt;
  std::vector<uint8_t> bytes;
  // A mark that cannot be read, or is larger than any the program writes,
  // tells no more than an empty one: a set may have gone, or not.
  TFile file(name, "in");
  if (entry != platform::EntryKind::File || !file.Open() || !file.ReadAll(bytes, kMaxOrdersSentMarkBytes)) {
    bytes.clear();
  }
  return ParseOrdersSentMark(std::string(bytes.begin(), bytes.end()));
}

}  // namespace

TMailedFile NameMailedFile(const std::vector<uint8_t>& bytes) {
  TMailedFile named;
  named.size = bytes.size();
  named.crc32 = Crc32(bytes);
  return named;
}

std::string OrdersSentMarkText(std::time_t when, const std::string& address,
                               const std::optional<TMailedFile>& mailed) {
  return MarkText(when, address, mailed);
}

TOrdersSentMark ParseOrdersSentMark(const std::string& text) {
  const TMarkLines lines = ReadMarkLines(text);
  TOrdersSentMark mark;
  mark.when = ParseUtcTime(lines.Value(kSentKey));
  const std::string address = lines.Value(kToKey);
  if (IsMarkAddress(address)) mark.address = address;
  mark.readable = IsOfWrittenForm(lines);
  mark.mailed = ParseMailedFile(lines);
  // A file named by lines that do not read could be any file: none is
  // taken for the one that went.
  const bool namedBadly = (lines.Has(kSizeKey) || lines.Has(kCrcKey)) && !mark.mailed;
  const bool savedOver = lines.first == kSavedOverTitle || lines.Value(kFileKey) == kFileNotMailed;
  mark.fileMailed = mark.readable && !namedBadly && !savedOver;
  return mark;
}

bool MarkOrdersSent(const std::string& ordersFile, const std::string& address) {
  // The mark names the file as the mail read it.
  const std::optional<std::vector<uint8_t>> bytes = ReadOrdersBytes(ordersFile);
  return bytes && SaveMark(ordersFile, OrdersSentMarkText(std::time(nullptr), address, NameMailedFile(*bytes)));
}

bool NameMailedOrdersInMark(const std::string& ordersFile) {
  const std::optional<TOrdersSentMark> mark = ReadMarkText(ordersFile);
  if (!mark || mark->mailed || !mark->fileMailed) return true;
  const std::optional<std::vector<uint8_t>> bytes = ReadOrdersBytes(ordersFile);
  // With no file to name, nothing is written over a mailed set.
  if (!bytes) return true;
  // What the older mark told of the mail stays as it was.
  return SaveMark(ordersFile, MarkText(mark->when, mark->address, NameMailedFile(*bytes)));
}

bool WereOrdersSent(const std::string& ordersFile) {
  const std::optional<TOrdersSentMark> mark = ReadOrdersSentMark(ordersFile);
  return mark.has_value() && mark->fileMailed;
}

std::optional<TOrdersSentMark> ReadOrdersSentMark(const std::string& ordersFile) {
  std::optional<TOrdersSentMark> mark = ReadMarkText(ordersFile);
  if (mark && mark->mailed && mark->fileMailed) {
    const std::optional<std::vector<uint8_t>> bytes = ReadOrdersBytes(ordersFile);
    mark->fileMailed = bytes && NameMailedFile(*bytes) == *mark->mailed;
  }
  return mark;
}

std::string SentTimeText(std::time_t when) { return TimeText(when, "%Y-%m-%d %H:%M", false); }
