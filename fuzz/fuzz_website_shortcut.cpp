// The web site's shortcut file (VorhelmDocs/Website.url): whatever it holds,
// the address taken is empty or an http(s) address of printable characters
// with no blank, so the opener is never handed a file, an option or a
// second argument.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/text_utils.h"
#include "fuzz_target.h"
#include "session/web_interface.h"

namespace fuzz_website_shortcut {

DVX_FUZZ_TARGET(website_shortcut, data, size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string address = WebsiteAddressFromShortcut(text);
  if (address.empty()) return 0;
  const std::string lower = LowerCase(address);
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) std::abort();
  for (const char byte : address) {
    const auto c = static_cast<unsigned char>(byte);
    if (c <= 0x20 || c >= 0x7F) std::abort();
  }
  if (text.find(address) == std::string::npos) std::abort();
  return 0;
}

}  // namespace fuzz_website_shortcut
