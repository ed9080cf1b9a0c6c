/*
 * Builds the login-check address and hands it to the platform's opener, and separately takes a web
 * address out of an Internet shortcut. Account texts pass through FormEncode before they join the
 * query. A shortcut's text is searched line by line, and the address found must pass IsWebAddress.
 * The two paths share no state, and problems come back as false or an empty text.
 */
#include "session/web_interface.h"

#include <cstdint>
#include <vector>

#include "app/files.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "platform/text_encoding.h"
#include "platform/web_opener.h"
#include "session/mail_sender.h"

namespace {

// Carries no query, so the log lines can name the page without the account's details.
std::string LoginCheckPage() {
  return std::string("http://") + TMailSender::kDefaultGameServerHost + "/DVX/LoginCheck";
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string FormEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char byte : platform::Windows1252ToUtf8(text)) {
    // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 when shifted.
    const auto c = static_cast<unsigned char>(byte);
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // High half first: 0xE9 in Windows-1252 is C3 A9 in UTF-8 and becomes "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string BuildLoginCheckAddress(const std::string& playerName, const std::string& password) {
  return LoginCheckPage() + "?playerName=" + FormEncode(playerName) + "&password=" + FormEncode(password);
}

bool OpenLoginCheckPage(const std::string& playerName, const std::string& password) {
  switch (platform::OpenWebAddress(BuildLoginCheckAddress(playerName, password))) {
    case platform::WebOpenResult::kLaunched:
      return true;
    // Counts as success, so callers see false only for a failed launch.
    case platform::WebOpenResult::kHeadless:
      WriteLog("No display: the web page " + LoginCheckPage() + " was not opened\n");
      return true;
    case platform::WebOpenResult::kFailed:
      break;
  }
  WriteLog("The web page " + LoginCheckPage() + " could not be opened\n");
  return false;
}

namespace {

bool IsWebAddress(const std::string& address) {
  const std::string lower = LowerCase(address);
  // Searching back from position 0 matches only at the very start.
  const bool webScheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  if (!webScheme) return false;
  for (const char byte : address) {
    const auto c = static_cast<unsigned char>(byte);
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return address.size() > 8;
}

}  // namespace

std::string WebsiteAddressFromShortcut(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line break runs to the end; start then passes the size and the loop
    // ends.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || LowerCase(TrimText(line.substr(0, equals))) != "url") continue;
    // Only the first "=" splits the line, so later ones stay in the address.
    const std::string address = TrimText(line.substr(equals + 1));
    // The first "url" line decides, even when its address is refused.
    return IsWebAddress(address) ? address : std::string();
  }
  return std::string();
}

std::string ReadWebsiteAddress(const std::string& path) {
  TFile file(path, "in");
  std::vector<uint8_t> bytes;
  if (!file.Open() || !file.ReadAll(bytes, kMaxTextFileBytes)) return std::string();
  return WebsiteAddressFromShortcut(std::string(bytes.begin(), bytes.end()));
}
