/*
 * Keeps one lazily made side registry in a function-local cell; freeing it empties the cell, so
 * pointers obtained earlier from Instance become invalid.
 */
#include "world/sides.h"

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TSides>& SidesCell() {
  static std::unique_ptr<TSides> sides;
  return sides;
}

}  // namespace

TSides* TSides::Instance() {
  auto& sides = SidesCell();
  if (!sides) sides.reset(new TSides());
  return sides.get();
}

void TSides::Free() { SidesCell().reset(); }

void TSides::Destroy() { Free(); }

void TSides::SetSideCount(int32_t count) { sideCount_ = std::clamp(count, kMinSides, kMaxSides); }
