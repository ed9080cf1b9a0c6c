// The reader factories (orders, events, object records) are filled by the
// game itself: every turn simulator registers the readers it needs and
// nothing takes them back. A test that files its own readers, takes readers
// away or asserts on which names are free holds a TRegistryScope over that
// factory, so that it sees the factory it expects whatever ran before and the
// next test finds the factory as this one found it.
#pragma once

#include <string_view>

template <class TFactory>
class TRegistryScope {
 public:
  enum class TStart { kAsFound, kEmpty };

  explicit TRegistryScope(TStart start = TStart::kAsFound) : saved_(TFactory::Instance()) {
    if (start == TStart::kEmpty) Empty();
  }
  ~TRegistryScope() { TFactory::Instance() = saved_; }
  TRegistryScope(const TRegistryScope&) = delete;
  TRegistryScope& operator=(const TRegistryScope&) = delete;

 private:
  // As in a process that has not made a turn simulator yet.
  static void Empty() {
    for (std::string_view name : Names()) TFactory::Instance().Unregister(name);
  }
  static auto Names() {
    if constexpr (requires { TFactory::OrderNames(); }) {
      return TFactory::OrderNames();
    } else {
      return TFactory::TypeNames();
    }
  }

  TFactory saved_;
};
