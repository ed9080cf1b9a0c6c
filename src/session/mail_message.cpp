/*
 * Builds the pieces of a mail message as functions that keep no state between calls. Text that
 * leaves the program passes through platform::OutgoingLine: a body is first cut at its line ends
 * and handed over line by line, while a subject goes through whole and is then split into base64
 * words if it holds bytes beyond ASCII. The subject words share the base64 encoder with general
 * byte data, so the encoder's line length and the size of a word depend on each other.
 */
#include "session/mail_message.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "platform/text_encoding.h"

namespace mail {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kRandomCharCount = 40;
// 19 groups of 4 characters make a line of 76, which takes 57 input bytes; the 57 in the reserve
// of EncodeBase64Lines follows from this.
constexpr int kGroupsPerLine = 19;
// The bytes of one encoded word of a subject: its base64 (60 characters)
// and its marks stay within the 75 characters RFC 2047 allows.
constexpr std::size_t kEncodedWordBytes = 45;

bool IsForbiddenAddressChar(unsigned char c) {
  return c <= ' ' || c == 0x7F || c == '<' || c == '>';
}

}  // namespace

bool IsPlainAddress(const std::string& address) {
  const std::size_t at = address.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= address.size()) return false;
  if (address.find('@', at + 1) != std::string::npos) return false;
  for (const char c : address) {
    // The cast matters: where char is signed, bytes from 0x80 up would be negative and count as
    // blanks or controls.
    if (IsForbiddenAddressChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string WithoutAngleBrackets(const std::string& address) {
  // The size is tested first because front() and back() need a character; "<>" gives an empty
  // address.
  if (address.size() >= 2 && address.front() == '<' && address.back() == '>') {
    return address.substr(1, address.size() - 2);
  }
  return address;
}

std::string RandomMailChars(std::mt19937& generator) {
  // Letters and digits only: the first 62 characters of the alphabet.
  std::uniform_int_distribution<int> pick(0, 61);
  std::string text;
  for (int i = 0; i < kRandomCharCount; ++i) text += kBase64Alphabet[pick(generator)];
  return text;
}

std::string FormatMailDate(std::time_t when) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return "";
  // tm_gmtoff counts seconds east of UTC. The sign is printed apart from the absolute value, or it
  // would show in both hours and minutes: -12600 gives -210 minutes and prints as "-0330".
  const long offsetMinutes = local.tm_gmtoff / 60;
  const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char text[64];
  std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday % 7],
                local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                local.tm_sec, offsetMinutes < 0 ? '-' : '+', absolute / 60, absolute % 60);
  return text;
}

std::string EncodeBase64Lines(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() / 3 * 4 + bytes.size() / 57 * 2 + 8);
  std::size_t i = 0;
  int groups = 0;
  // The sum on the left keeps inputs shorter than 3 bytes right; size() - 3 would wrap around.
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t value = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    text += kBase64Alphabet[(value >> 18) & 63];
    text += kBase64Alphabet[(value >> 12) & 63];
    text += kBase64Alphabet[(value >> 6) & 63];
    text += kBase64Alphabet[value & 63];
    if (++groups == kGroupsPerLine) {
      text += "\r\n";
      groups = 0;
    }
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One byte left gives two characters and "==", two give three and "=". The single byte 0x4D
    // becomes 0x4D0000, whose top two groups are 19 and 16: "TQ==".
    const uint32_t value = (uint32_t{bytes[i]} << 16) | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    text += kBase64Alphabet[(value >> 18) & 63];
    text += kBase64Alphabet[(value >> 12) & 63];
    text += rest == 2 ? kBase64Alphabet[(value >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::string ToCrLfLines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // The LF of a CR LF pair is skipped, or the pair would become two line ends.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string OrdersSubject(const std::string& game, int64_t turn, int32_t player, bool replacesSent) {
  return "Drannoc Vorhelm game " + game + ", turn " + std::to_string(turn) + ": orders of player " +
         std::to_string(player) + (replacesSent ? ", replacing the orders sent before" : "");
}

std::string MailBodyText(const std::string& text) {
  const std::string lines = ToCrLfLines(text);
  // The view points into `lines`, which must stay unchanged while the loop cuts it.
  const std::string_view all(lines);
  std::string out;
  out.reserve(lines.size());
  std::size_t start = 0;
  for (std::size_t end = all.find("\r\n"); end != std::string_view::npos; end = all.find("\r\n", start)) {
    out += platform::OutgoingLine(all.substr(start, end - start)) + "\r\n";
    start = end + 2;
  }
  return out + platform::OutgoingLine(all.substr(start));
}

std::string MailSubjectHeader(const std::string& text) {
  const std::string line = platform::OutgoingLine(text);
  bool ascii = true;
  for (const char c : line) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return line;
  std::string header;
  std::size_t start = 0;
  while (start < line.size()) {
    // Continuation bytes have the form 10xxxxxx, so the end moves back to a byte that begins a
    // character: one of three bytes starting at offset 44 leaves this word 44 bytes. UTF-8 has at
    // most three such bytes in a row, so a word is never emptied and the loop moves on.
    std::size_t end = std::min(start + kEncodedWordBytes, line.size());
    // A word ends at a character's end: a reader decodes each on its own.
    while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    const std::vector<uint8_t> bytes(line.begin() + static_cast<std::ptrdiff_t>(start),
                                     line.begin() + static_cast<std::ptrdiff_t>(end));
    // Further words go on folded lines, which must begin with a blank to stay in the same header.
    // A word's bytes stay below the 57 of a full base64 line, so the encoder puts no line end
    // inside it.
    header += (header.empty() ? "" : "\r\n ") + std::string("=?utf-8?B?") + EncodeBase64Lines(bytes) + "?=";
    start = end;
  }
  return header;
}

std::string DotStuff(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  // True at the start, so a dot that opens the text is doubled too. A line holding a single dot
  // would otherwise end the SMTP data early.
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = c == '\n';
  }
  return out;
}

}  // namespace mail
