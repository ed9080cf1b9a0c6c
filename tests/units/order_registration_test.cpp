/*
 * Empties the order factory's registry for the test, then checks that RegisterOrderReaders alone
 * registers a reader for each name that TOrderFactory::OrderNames gives.
 */
#include "units/order_registration.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/registry_scope.h"
#include "units/order_factory.h"

namespace {

TEST(OrderRegistrationTest, EveryOrderNameOfTheStreamHasAReader) {
  const TRegistryScope<TOrderFactory> scope(TRegistryScope<TOrderFactory>::TStart::kEmpty);
  RegisterOrderReaders();
  for (std::string_view name : TOrderFactory::OrderNames()) {
    EXPECT_TRUE(TOrderFactory::Instance().IsRegistered(name)) << name;
  }
}

}  // namespace
