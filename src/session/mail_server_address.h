// The mail server as the player names it: a host name or address, with a
// port after a colon when the server does not listen on the standard one.
// An IPv6 address takes its port in the bracket form "[::1]:2525"; a bare
// IPv6 address ("::1") is a host without a port. The settings file cannot
// hold a "[", so there an address and its port may also stand apart with a
// space between them ("::1 2525").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TMailServerAddress {
  std::string host;
  uint16_t port = 0;
};

// The host and port of the text; `defaultPort` when the text gives none.
// Nothing for a text without a host, with an unclosed bracket, or with a
// port that is not a number from 1 to 65535.
std::optional<TMailServerAddress> ParseMailServerAddress(const std::string& text, uint16_t defaultPort);

// The text the settings file keeps for what the player typed: the bracket
// form becomes the address, a space and the port; anything else stays.
std::string MailServerStoredText(const std::string& typed);
// The text the player is shown for the stored one: the bracket form again.
std::string MailServerShownText(const std::string& stored);
