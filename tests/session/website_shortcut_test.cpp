// The web site's address read from its shortcut file: only an http or https
// address of printable characters is taken.
#include <gtest/gtest.h>

#include <string>

#include "session/web_interface.h"

namespace {

struct ShortcutCase {
  const char* text;
  const char* address;
};

TEST(WebsiteShortcutTest, OnlyAWebAddressIsTaken) {
  const ShortcutCase cases[] = {
      {"# site\n[InternetShortcut]\nURL=http://vorhelm.example.net/\n", "http://vorhelm.example.net/"},
      {"[InternetShortcut]\r\nurl = https://example.net/a?b=c\r\n", "https://example.net/a?b=c"},
      {"[InternetShortcut]\nIconIndex=0\nURL=HTTPS://EXAMPLE.NET/\n", "HTTPS://EXAMPLE.NET/"},
      {"", ""},
      {"[InternetShortcut]\n", ""},
      {"URL=file:///etc/passwd\n", ""},
      {"URL=--help\n", ""},
      {"URL=http://bad host/\n", ""},
      {"URL=http://\n", ""},
      {"URL=http://caf\xE9.example/\n", ""},
  };
  for (const ShortcutCase& c : cases) {
    EXPECT_EQ(WebsiteAddressFromShortcut(c.text), c.address) << c.text;
  }
}

}  // namespace
