/*
 * Reads a mail server's text into host and port, and converts that text between the form shown to
 * the player and the form kept in the settings. The parser looks for a space first, then a leading
 * bracket, then colons, and each way ends in the same checks of host and port. Both converters
 * pass 0 as the default port, which no port read from a text can equal.
 */
#include "session/mail_server_address.h"

#include "app/text_utils.h"

namespace {

constexpr std::size_t kMaxPortDigits = 5;

std::optional<uint16_t> ReadPort(const std::string& digits) {
  // Five digits reach 99999 at most, so the sum below cannot overflow before the range check.
  // Leading zeros count as digits: "000025" is refused.
  if (digits.empty() || digits.size() > kMaxPortDigits) return std::nullopt;
  uint32_t port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  return static_cast<uint16_t>(port);
}

// What follows the host: nothing, or a colon and the port.
std::optional<TMailServerAddress> WithPortPart(std::string host, const std::string& rest, uint16_t defaultPort) {
  if (host.empty()) return std::nullopt;
  if (rest.empty()) return TMailServerAddress{std::move(host), defaultPort};
  // After a closing bracket only a colon may follow: "[::1]2525" is refused.
  if (rest.front() != ':') return std::nullopt;
  const std::optional<uint16_t> port = ReadPort(rest.substr(1));
  if (!port) return std::nullopt;
  return TMailServerAddress{std::move(host), *port};
}

}  // namespace

std::optional<TMailServerAddress> ParseMailServerAddress(const std::string& text, uint16_t defaultPort) {
  const std::string trimmed = TrimText(text);
  const std::size_t space = trimmed.find(' ');
  if (space != std::string::npos) {
    const std::size_t portStart = trimmed.find_first_not_of(' ', space);
    if (trimmed.find(' ', portStart) != std::string::npos) return std::nullopt;
    // The colon put in front lets both forms share one port check. The host is not searched for
    // colons here, so "::1 2525" gives "::1" and 2525.
    return WithPortPart(trimmed.substr(0, space), ":" + trimmed.substr(portStart), defaultPort);
  }
  if (!trimmed.empty() && trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    if (close == std::string::npos) return std::nullopt;
    // For "[::1]:2525" the bracket closes at index 4, which leaves "::1" and ":2525"; "[]" fails
    // on its empty host.
    return WithPortPart(trimmed.substr(1, close - 1), trimmed.substr(close + 1), defaultPort);
  }
  const std::size_t colon = trimmed.find(':');
  // Two colons or more: an IPv6 address without brackets, so no port.
  if (colon == std::string::npos || trimmed.find(':', colon + 1) != std::string::npos) {
    return WithPortPart(trimmed, "", defaultPort);
  }
  return WithPortPart(trimmed.substr(0, colon), trimmed.substr(colon), defaultPort);
}

std::string MailServerStoredText(const std::string& typed) {
  const std::string trimmed = TrimText(typed);
  if (trimmed.empty() || trimmed.front() != '[') return trimmed;
  const std::optional<TMailServerAddress> address = ParseMailServerAddress(trimmed, 0);
  // A text that names no server is kept as typed, for the player to mend.
  if (!address) return trimmed;
  // Port 0 means that none was typed: "[::1]" is stored as "::1", "[::1]:2525" as "::1 2525".
  return address->port == 0 ? address->host : address->host + " " + std::to_string(address->port);
}

std::string MailServerShownText(const std::string& stored) {
  const std::string trimmed = TrimText(stored);
  const std::size_t space = trimmed.find(' ');
  if (space == std::string::npos) return trimmed;
  const std::optional<TMailServerAddress> address = ParseMailServerAddress(trimmed, 0);
  if (!address) return trimmed;
  // An IPv6 host needs its brackets back, or the port would read as one more part of the address.
  const bool ipv6 = address->host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address->host + "]" : address->host) + ":" + std::to_string(address->port);
}
