// The mark left beside orders mailed to the game server, read back when the
// player is about to send the turn's orders again: any text gives a mark
// whose address, when present, could stand in a mail command, one that
// does not read tells no file as mailed, and a mark written from what was
// read, the file it names included, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "session/mail_message.h"
#include "session/orders_file.h"

namespace fuzz_orders_sent_mark {

DVX_FUZZ_TARGET(orders_sent_mark, data, size) {
  if (size > kMaxOrdersSentMarkBytes) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TOrdersSentMark mark = ParseOrdersSentMark(text);
  if (!mark.address.empty() && !mail::IsPlainAddress(mark.address)) std::abort();
  // A mark that does not read tells no file as mailed.
  if (!mark.readable && mark.fileMailed) std::abort();
  if (mark.when && *mark.when < 0) std::abort();
  if (mark.when) {
    const TOrdersSentMark again = ParseOrdersSentMark(OrdersSentMarkText(*mark.when, mark.address, mark.mailed));
    if (again.when != mark.when || again.address != mark.address || again.mailed != mark.mailed) std::abort();
    if (!again.readable) std::abort();
    if (SentTimeText(*mark.when).empty()) std::abort();
  }
  return 0;
}

}  // namespace fuzz_orders_sent_mark
