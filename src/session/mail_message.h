// Pieces of the game's outgoing mail: address checks, the message's random
// ids, its date line, base64 attachments and the SMTP data transparency.
#pragma once

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace mail {

// A plain address "local@domain": exactly one "@" with text on both sides,
// and no blank, control character (CR, LF ...), "<" or ">" anywhere, so that
// it cannot break out of a command or a header line.
bool IsPlainAddress(const std::string& address);

// The address inside one pair of angle brackets ("<a@b>" gives "a@b"); an
// address without brackets is returned as it is.
std::string WithoutAngleBrackets(const std::string& address);

// 40 characters drawn from letters and digits.
std::string RandomMailChars(std::mt19937& generator);

// "Thu, 10 Dec 2026 20:14:24 +0100": English names whatever the locale, and
// the offset of the local time zone at that moment.
std::string FormatMailDate(std::time_t when);

// Base64 of RFC 2045 in lines of 76 characters, each full line followed by
// CR LF; the last, shorter line (if any) has no line end.
std::string EncodeBase64Lines(const std::vector<uint8_t>& bytes);

// Every line end (CR LF, a lone LF or a lone CR) made CR LF.
std::string ToCrLfLines(const std::string& text);

// The subject of a mail of orders: the game, the turn and the player, so
// that whoever reads it knows the mail without opening the file. A second
// set of orders for the turn says after that that it replaces the first.
std::string OrdersSubject(const std::string& game, int64_t turn, int32_t player, bool replacesSent = false);

// A text that a mail carries (its body), by the rule for text leaving the
// program (platform::OutgoingLine): UTF-8, each control and each character
// that reorders a line a blank, but the text's own line ends (CR LF, a lone
// LF or a lone CR) kept, each as the CR LF a mail's lines end in.
std::string MailBodyText(const std::string& text);

// The value of a mail's "Subject:" header by the same rule, on one line: a
// line end in it is a blank, so that no text adds a header line. A subject
// beyond ASCII goes as encoded words (RFC 2047), so that the header stays
// 7-bit as the rest of the mail.
std::string MailSubjectHeader(const std::string& text);

// SMTP data transparency: a line that begins with "." gets one more in front.
std::string DotStuff(const std::string& text);

}  // namespace mail
