// Hostile encoded mail text through the mail library's decoders: base64 and
// quoted-printable never produce more than their input allows, and whatever
// the encoder writes decodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_target.h"
#include "maillib/mail_codecs.h"

namespace fuzz_mail_codecs {

namespace {

}  // namespace

DVX_FUZZ_TARGET(mail_codecs, data, size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(maillib::MailDecodeBase64(text).size() <= size / 4 * 3 + 3);
  Check(maillib::MailDecodeQuotedPrintable(text).size() <= size);
  const std::string encoded = maillib::MailEncodeBase64Lines(text);
  const auto decoded = maillib::MailDecodeBase64(encoded);
  if (size >= 1) Check(std::string_view(reinterpret_cast<const char*>(decoded.data()), decoded.size()) == text);
  maillib::MailHmacMd5(text, text.substr(0, size / 2));
  return 0;
}

}  // namespace fuzz_mail_codecs
