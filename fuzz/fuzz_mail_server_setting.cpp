// The mail server setting, read from the user's settings file as host and
// port: any text gives a host and a port from 1 to 65535, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "session/mail_server_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<TMailServerAddress> address = ParseMailServerAddress(text, 25);
  if (address && (address->host.empty() || address->port == 0)) std::abort();
  return 0;
}
