// The mail server setting read as host and port: the forms a player writes,
// and the texts that name no usable server.
#include "session/mail_server_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>

namespace {

TEST(MailServerAddressTest, TheFormsAPlayerWrites) {
  struct TCase {
    const char* text;
    const char* host;
    uint16_t port;
  };
  const TCase cases[] = {
      {"smtp.example.org", "smtp.example.org", 25},
      {"  smtp.example.org  ", "smtp.example.org", 25},
      {"127.0.0.1:2525", "127.0.0.1", 2525},
      {"mail.example.org:587", "mail.example.org", 587},
      {"[::1]:2525", "::1", 2525},
      {"[2001:db8::5]", "2001:db8::5", 25},
      {"::1", "::1", 25},
      {"fe80::1:2", "fe80::1:2", 25},
      {"host:1", "host", 1},
      {"host:65535", "host", 65535},
      {"host:00025", "host", 25},
      {"::1 2525", "::1", 2525},
      {"smtp.example.org  587", "smtp.example.org", 587},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TMailServerAddress> address = ParseMailServerAddress(c.text, 25);
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
  // The port given when the text has none is the caller's.
  EXPECT_EQ(ParseMailServerAddress("game.test", 443)->port, 443);
  EXPECT_EQ(ParseMailServerAddress("game.test:25", 443)->port, 25);
}

TEST(MailServerAddressTest, TextsThatNameNoUsableServer) {
  for (const char* text : {"", "   ", ":25", "host:", "host:0", "host:65536", "host:99999", "host:2x5", "host:+25",
                           "host:-1", "host:123456", "[::1", "[]:25", "[::1]2525", "[::1]:", "[::1]:port", "a b c", "::1 0", "host port"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseMailServerAddress(text, 25).has_value());
  }
}

// The settings file holds no "[": the bracket form is kept with a space
// and shown as typed again; every other text is kept as it is.
TEST(MailServerAddressTest, TheBracketFormIsKeptWithoutBrackets) {
  const std::pair<const char*, const char*> stored[] = {
      {"[::1]:2525", "::1 2525"},     {" [2001:db8::5] ", "2001:db8::5"}, {"127.0.0.1:2525", "127.0.0.1:2525"},
      {"smtp.example.org", "smtp.example.org"}, {"::1", "::1"}, {"[::1", "[::1"},
  };
  for (const auto& [typed, kept] : stored) EXPECT_EQ(MailServerStoredText(typed), kept) << typed;
  const std::pair<const char*, const char*> shown[] = {
      {"::1 2525", "[::1]:2525"}, {"10.0.0.2 587", "10.0.0.2:587"}, {"127.0.0.1:2525", "127.0.0.1:2525"},
      {"::1", "::1"},             {"a b c", "a b c"},
  };
  for (const auto& [kept, text] : shown) EXPECT_EQ(MailServerShownText(kept), text) << kept;
}

}  // namespace
