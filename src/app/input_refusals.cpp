/*
 * Keeps one shared record of refusals: a running count and the latest element, key and order. Both
 * kinds of refusal pass through Note, so a changed count reveals either.
 */
#include "app/input_refusals.h"

#include <utility>

namespace input_refusals {

namespace {

struct TRefusals {
  uint64_t count = 0;
  std::string last;
  std::string key;
  TRefusedOrder order;
};

TRefusals& Refusals() {
  static TRefusals refusals;
  return refusals;
}

}  // namespace

void Note(std::string_view element, std::string_view key) {
  ++Refusals().count;
  Refusals().last = std::string(element);
  Refusals().key = std::string(key);
  // A refusal after it is no longer about the unit none had selected.
  Refusals().order.withoutUnit = false;
}

void NoteOrder(TRefusedOrder order) {
  // Must come first: it empties the element and key, and it clears withoutUnit, which would wipe
  // the flag of an order stored before it.
  Note();
  Refusals().order = std::move(order);
}

const TRefusedOrder& LastRefusedOrder() { return Refusals().order; }

uint64_t Count() { return Refusals().count; }

const std::string& LastRefused() { return Refusals().last; }

const std::string& LastRefusedKey() { return Refusals().key; }

}  // namespace input_refusals
