// The mail server setting, read from the user's settings file as host and
// port: any text gives a host and a port from 1 to 65535, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz_target.h"
#include "session/mail_server_address.h"

namespace fuzz_mail_server_setting {

DVX_FUZZ_TARGET(mail_server_setting, data, size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<TMailServerAddress> address = ParseMailServerAddress(text, 25);
  if (address && (address->host.empty() || address->port == 0)) std::abort();
  return 0;
}

}  // namespace fuzz_mail_server_setting
