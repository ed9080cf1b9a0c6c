#include "app/input_refusals.h"

namespace input_refusals {

namespace {

uint64_t& Counter() {
  static uint64_t count = 0;
  return count;
}

}  // namespace

void Note() { ++Counter(); }

uint64_t Count() { return Counter(); }

}  // namespace input_refusals
