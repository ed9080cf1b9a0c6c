/*
 * Tests the order list from two sides: how it groups, runs, cancels and rewinds orders in memory,
 * and how it writes them to a stream and reads them back. The tests add labelled orders through a
 * shared fixture, then compare chains and results by those labels, by the times an order was run
 * at, or by journal lines. The stream tests build on the same fixture, write entries field by
 * field and hand them to the static ReadOrders, which fills a vector rather than a list. The last
 * test joins both sides by writing a list, reading it and writing it again.
 */
#include "units/order_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "sim/action_resolver.h"
#include "sim/world.h"
#include "support/registry_scope.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "units/order_factory.h"
#include "units/test_orders.h"
#include "units/unit_test_rules.h"
#include "world/id_mapper.h"

namespace {

using order_test::TJournal;
using order_test::TTestOrder;
using order_test::TTestOrderReaders;
using Lines = std::vector<std::string>;

// Members are destroyed in reverse order, so list_ stands last: its orders go before the journal,
// resolver and world they were made with. Keep new members that orders depend on above it.
class OrderListTest : public ::testing::Test {
 protected:
  std::unique_ptr<TTestOrder> Make(int32_t unitId, const std::string& label, float end = TTestOrder::kAtOnce,
                                   const std::string& name = "Hold") {
    return std::make_unique<TTestOrder>(unitId, resolver_, label, end, &journal_, name);
  }
  // Ownership moves to the list, so the returned pointer is only good while the list holds the
  // order. It has to be taken before the move, which leaves the local pointer null.
  TTestOrder* Add(int32_t unitId, const std::string& label, float end = TTestOrder::kAtOnce,
                  const std::string& name = "Hold") {
    auto order = Make(unitId, label, end, name);
    TTestOrder* added = order.get();
    list_.Add(std::move(order));
    return added;
  }

  Combatant& AddUnit(const TVector3& position) { return order_test::AddGrunt(world_, *data_, position); }

  // The cast is unchecked, so this is valid only for orders that are all TTestOrder, as they are
  // throughout these tests.
  static std::vector<std::string> Labels(const std::vector<TOrder*>& orders) {
    std::vector<std::string> labels;
    for (const TOrder* order : orders) labels.push_back(static_cast<const TTestOrder*>(order)->Label());
    return labels;
  }
  static std::vector<std::string> Labels(const TOrderVector& orders) {
    std::vector<std::string> labels;
    for (const auto& order : orders) labels.push_back(static_cast<const TTestOrder&>(*order).Label());
    return labels;
  }
  static std::vector<std::string> ChainLabels(const TOrderChain& chain) {
    std::vector<TOrder*> orders;
    for (TOrder* order = chain.Head(); order != nullptr; order = order->Next()) orders.push_back(order);
    return Labels(orders);
  }

  // One entry of the orders stream in the test orders' form.
  static void WriteEntry(TDataStream& stream, const std::string& name, int32_t unitId, const std::string& label,
                         float end = 1.0f) {
    // The name comes first because it selects the reader for the fields behind it. The order of
    // the four writes is the format itself: changing it here breaks both reading and the
    // comparison with written bytes.
    stream.WriteString(name);
    stream.WriteInt(static_cast<uint32_t>(unitId));
    stream.WriteString(label);
    stream.WriteFloat(end);
  }

  TTempFolder folder_;
  unit_test::TUnitWorldMakers makers_;
  std::unique_ptr<TGameData> data_ = unit_test::MakeRules();
  TWorld world_;
  TActionResolver resolver_{world_, nullptr};
  TJournal journal_;
  TOrderList list_;
};

TEST_F(OrderListTest, EachUnitHasOneChainInTheOrderOfItsFirstOrder) {
  Add(7, "7a");
  Add(3, "3a");
  // Unit 7 already has chain 0, so this order joins it. Collecting goes chain by chain, which puts
  // 7b before 3a although 3a was added earlier.
  Add(7, "7b");

  ASSERT_EQ(list_.GetChainCount(), 2);
  EXPECT_EQ(list_.GetChain(0)->UnitId(), 7);
  EXPECT_EQ(ChainLabels(*list_.GetChain(0)), (Lines{"7a", "7b"}));
  EXPECT_EQ(list_.GetChain(1)->UnitId(), 3);
  EXPECT_EQ(ChainLabels(*list_.GetChain(1)), (Lines{"3a"}));
  EXPECT_EQ(Labels(list_.CollectOrders()), (Lines{"7a", "7b", "3a"}));

  // A null order is ignored and makes no chain.
  list_.Add(nullptr);
  EXPECT_EQ(list_.GetChainCount(), 2);
}

TEST_F(OrderListTest, GetChainIsNullOutsideTheChains) {
  Add(7, "7a");
  Add(3, "3a");
  // With two chains the valid indices are 0 and 1, so -1 and 2 are the nearest values outside on
  // either side.
  const int32_t indices[] = {-1, 2, 1000};
  for (int32_t index : indices) EXPECT_EQ(list_.GetChain(index), nullptr) << index;
  EXPECT_NE(list_.GetChain(0), nullptr);
  EXPECT_NE(list_.GetChain(1), nullptr);
}

TEST_F(OrderListTest, CancelTakesBackTheUnitsLastOrder) {
  Combatant& lone = AddUnit(TVector3(1.0f, 1.0f, 0.0f));
  Combatant& busy = AddUnit(TVector3(2.0f, 1.0f, 0.0f));
  Combatant& idle = AddUnit(TVector3(3.0f, 1.0f, 0.0f));
  Add(lone.GetId(), "L");
  Add(busy.GetId(), "B1");
  Add(busy.GetId(), "B2");
  Add(busy.GetId(), "B3");

  // This was the unit's only order, so its chain goes too and the busy unit's chain moves from
  // index 1 to 0.
  list_.Cancel(lone);
  ASSERT_EQ(list_.GetChainCount(), 1);
  list_.Cancel(busy);
  EXPECT_EQ(ChainLabels(*list_.GetChain(0)), (Lines{"B1", "B2"}));
  // Cancelling for a unit without orders changes nothing.
  list_.Cancel(idle);
  EXPECT_EQ(list_.GetChainCount(), 1);
  EXPECT_EQ(list_.LastOrder(busy.GetId())->Next(), nullptr);
  EXPECT_EQ(static_cast<TTestOrder*>(list_.LastOrder(busy.GetId()))->Label(), "B2");
}

TEST_F(OrderListTest, CancelUnitOrdersStopsTheChainAfterTheRunningOrder) {
  Add(7, "A", 1.0f);
  Add(7, "B", 5.0f);
  Add(7, "C", 6.0f);
  // At 2.0, A has ended (1.0), B is running until 5.0 and C is still waiting.
  list_.RunTick(2.0f);
  ASSERT_TRUE(list_.HasOrders(7));

  list_.CancelUnitOrders(7);
  // Only C leaves the chain. A and B remain in it, yet the queries no longer report orders for the
  // unit, so a chain's contents and HasOrders can differ.
  EXPECT_FALSE(list_.HasOrders(7));
  EXPECT_FALSE(list_.HasOrdersInFirstChain(7));
  ASSERT_EQ(list_.GetChainCount(), 1);
  EXPECT_EQ(ChainLabels(*list_.GetChain(0)), (Lines{"A", "B"}));
  list_.CancelUnitOrders(99);
  EXPECT_EQ(list_.GetChainCount(), 1);
}

TEST_F(OrderListTest, RunTickRunsEveryChainAtTheClockTime) {
  TTestOrder* a = Add(7, "A", 1.0f);
  TTestOrder* b = Add(3, "B", 4.0f);
  TTestOrder* c = Add(7, "C", 4.0f);
  list_.RunTick(1.5f);
  EXPECT_EQ(a->Times(), (std::vector<float>{1.5f}));
  EXPECT_EQ(b->Times(), (std::vector<float>{1.5f}));
  // A ends at 1.0, inside the tick to 1.5, and C follows in the same tick. C's time is A's end,
  // 1.0, not the clock's 1.5, so no time is lost between orders.
  EXPECT_EQ(c->Times(), (std::vector<float>{1.0f}));
  // Both remaining orders end at exactly 4.0, which shows that a tick reaching the end time
  // finishes an order.
  list_.RunTick(4.0f);
  EXPECT_FALSE(list_.HasOrders(7));
  EXPECT_FALSE(list_.HasOrders(3));
  // The orders stay for writing and replay.
  EXPECT_EQ(list_.CollectOrders().size(), 3u);
}

TEST_F(OrderListTest, ReactionOrdersAreNeitherWrittenNorKeptByRewind) {
  Add(7, "planned", 1.0f);
  // A reaction gives orders only to a unit without running orders.
  list_.RunTick(2.0f);
  ASSERT_FALSE(list_.HasOrdersInFirstChain(7));
  Add(7, "reaction", 3.0f);
  // The mark comes after the order is added. For unit 7 it separates "planned" from "reaction";
  // for unit 3 the whole chain belongs to the reaction. Unit 99 has no chain, and marking it has
  // no effect.
  list_.MarkReactionStart(7);
  // A unit whose only order is a reaction's.
  Add(3, "alone", 3.0f);
  list_.MarkReactionStart(3);
  list_.MarkReactionStart(99);

  TDataStream written;
  list_.WriteOrders(written);
  // The expected bytes are built by hand, so the test also fixes the format: one entry for
  // "planned", nothing for unit 3, then "End".
  TDataStream expected;
  WriteEntry(expected, "Hold", 7, "planned", 1.0f);
  expected.WriteString("End");
  EXPECT_EQ(written.Body(), expected.Body());

  list_.Rewind();
  ASSERT_EQ(list_.GetChainCount(), 1);
  EXPECT_EQ(ChainLabels(*list_.GetChain(0)), (Lines{"planned"}));
  // "planned" had finished by 2.0; after the rewind it counts as an order still to run.
  EXPECT_TRUE(list_.HasOrders(7));
}

TEST_F(OrderListTest, ShowMarkersShowsOnlyTheGivenUnitsRemainingOrders) {
  Add(7, "A", 1.0f);
  Add(7, "B", 5.0f);
  Add(3, "C", 5.0f);
  list_.RunTick(2.0f);
  // Drops the lines journalled while adding and running, leaving only those from ShowMarkers.
  journal_.clear();
  list_.ShowMarkers(7);
  // A is finished and gets no line. Both units' remaining orders are called, with 1 for the given
  // unit 7 and 0 for unit 3.
  EXPECT_EQ(journal_, (Lines{"show B 1", "show C 0"}));
}

TEST_F(OrderListTest, QueriesOfAUnitWithoutOrdersFindNothing) {
  Add(7, "A");
  EXPECT_FALSE(list_.HasOrders(3));
  EXPECT_FLOAT_EQ(list_.PlannedTime(3), 0.0f);
  EXPECT_FALSE(list_.EndPosition(3).has_value());
  EXPECT_EQ(list_.LastOrder(3), nullptr);

  EXPECT_FLOAT_EQ(list_.PlannedTime(7), 1.0f);
  EXPECT_TRUE(list_.HasOrders(7));
}

TEST_F(OrderListTest, EndPositionIsWhereTheUnitsLastOrderLeavesIt) {
  Combatant& unit = AddUnit(TVector3(2.0f, 5.0f, 0.0f));
  Add(unit.GetId(), "A");
  // A sets no end position of its own, so the answer is where the unit stands now.
  EXPECT_EQ(list_.EndPosition(unit.GetId()), TVector3(2.0f, 5.0f, 0.0f));
  Add(unit.GetId(), "B")->SetEndPosition(TVector3(8.0f, 5.0f, 0.0f));
  EXPECT_EQ(list_.EndPosition(unit.GetId()), TVector3(8.0f, 5.0f, 0.0f));
}

TEST_F(OrderListTest, RemoveOrderDropsAChainItEmpties) {
  TTestOrder* a = Add(7, "A");
  TTestOrder* b = Add(3, "B");
  TTestOrder* c = Add(3, "C");
  // B heads unit 3's chain, so C has to become the new head. The pointers a and b must not be used
  // once their orders are removed.
  list_.RemoveOrder(b);
  EXPECT_EQ(ChainLabels(*list_.GetChain(1)), (Lines{"C"}));
  // Unit 7's chain is now empty and is dropped, which moves unit 3's chain from index 1 to 0.
  list_.RemoveOrder(a);
  ASSERT_EQ(list_.GetChainCount(), 1);
  EXPECT_EQ(list_.GetChain(0)->Head(), c);

  // The unit's next order makes a chain again.
  Add(7, "D");
  EXPECT_EQ(list_.GetChainCount(), 2);
  // Chain 0 still holds C, and the count stays at 2 after this call. Clear drops chains whether or
  // not they hold orders.
  list_.RemoveChain(0);
  EXPECT_EQ(list_.GetChainCount(), 2);
  list_.Clear();
  EXPECT_EQ(list_.GetChainCount(), 0);
}

// --- the orders stream ------------------------------------------------------------

class OrdersStreamTest : public OrderListTest {
 protected:
  bool Read(TDataStream& stream, TOrderVector& out) {
    // The stream was just written, so its position must go back to the start before reading.
    stream.Rewind();
    return TOrderList::ReadOrders(out, resolver_, ids_, stream);
  }

  // Only the test orders read, whatever simulator an earlier test made.
  TRegistryScope<TOrderFactory> emptyFactory_{TRegistryScope<TOrderFactory>::TStart::kEmpty};
  // Must stay below emptyFactory_: members are built in declared order, so these names are
  // registered after the factory has been emptied.
  TTestOrderReaders readers_{{"Hold", "Retreat", "Deploy"}};
  TRawIdMapper ids_;
};

TEST_F(OrdersStreamTest, OnlyTheNamesOfTheOrderClassesCanBeRegistered) {
  const auto names = TOrderFactory::OrderNames();
  ASSERT_EQ(names.size(), 26u);
  EXPECT_EQ(names.front(), "Movement");
  EXPECT_EQ(names[10], "OpportunityAttack");
  EXPECT_EQ(names.back(), "Retreat");
  // "End" closes the stream, so it cannot also name an order. Names are case-sensitive, hence
  // "hold" is unknown.
  EXPECT_FALSE(TOrderFactory::IsKnownOrderName("End"));
  EXPECT_FALSE(TOrderFactory::IsKnownOrderName("hold"));
  EXPECT_FALSE(TOrderFactory::Instance().Register("Bogus", [](TDataStream&, TActionResolver&, TIdMapper&) {
    return std::unique_ptr<TOrder>();
  }));
  EXPECT_TRUE(TOrderFactory::Instance().IsRegistered("Hold"));
  // Known and registered are separate: "Movement" is an order name, but no reader is registered
  // for it here.
  EXPECT_FALSE(TOrderFactory::Instance().IsRegistered("Movement"));
}

TEST_F(OrdersStreamTest, AStreamOfOnlyEndHoldsNoOrders) {
  TDataStream stream;
  stream.WriteString("End");
  TOrderVector out;
  EXPECT_TRUE(Read(stream, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_FALSE(stream.HasFailed());
}

TEST_F(OrdersStreamTest, RetreatEntriesAreReadAndDropped) {
  const int32_t unit = AddUnit(TVector3(1.0f, 1.0f, 0.0f)).GetId();
  TDataStream stream;
  WriteEntry(stream, "Hold", unit, "first", 2.0f);
  // The entry's fields must still be consumed, or "second" would not be found at the right
  // position.
  WriteEntry(stream, "Retreat", unit, "away");
  WriteEntry(stream, "Hold", unit, "second", 3.0f);
  stream.WriteString("End");
  stream.WriteInt(12345);

  TOrderVector out;
  ASSERT_TRUE(Read(stream, out));
  ASSERT_EQ(Labels(out), (Lines{"first", "second"}));
  EXPECT_FLOAT_EQ(static_cast<TTestOrder&>(*out[1]).End(), 3.0f);
  EXPECT_EQ(out[0]->GetUnitId(), unit);
  // Reading stops after "End".
  EXPECT_EQ(stream.Remaining(), 4u);
}

TEST_F(OrdersStreamTest, OrdersOfUnitsNotInTheWorldAreDroppedButDeployStays) {
  Combatant& living = AddUnit(TVector3(1.0f, 1.0f, 0.0f));
  Combatant& dead = AddUnit(TVector3(2.0f, 1.0f, 0.0f));
  const int32_t deadId = dead.GetId();
  world_.RemoveById(deadId);
  // An id the world has not handed out yet, unlike deadId, which belonged to a unit that was
  // removed.
  const int32_t unborn = world_.PeekNextId() + 10;

  TDataStream stream;
  WriteEntry(stream, "Hold", deadId, "dead");
  WriteEntry(stream, "Hold", living.GetId(), "living");
  WriteEntry(stream, "Deploy", unborn, "deploy");
  WriteEntry(stream, "Retreat", unborn, "retreat");
  WriteEntry(stream, "Hold", unborn, "unborn");
  stream.WriteString("End");

  TOrderVector out;
  ASSERT_TRUE(Read(stream, out));
  ASSERT_EQ(Labels(out), (Lines{"living", "deploy"}));
  EXPECT_EQ(out[1]->GetUnitId(), unborn);
  // The order keeps its unit id although no such unit exists yet, so the unit lookup gives null.
  EXPECT_EQ(out[1]->GetUnit(), nullptr);
}

TEST_F(OrdersStreamTest, UnitIdsAreReadThroughTheIdMapper) {
  const int32_t unit = AddUnit(TVector3(1.0f, 1.0f, 0.0f)).GetId();
  TIdMapper translating;
  translating.Bind(500, unit);
  TDataStream stream;
  WriteEntry(stream, "Hold", 500, "mapped");
  stream.WriteString("End");
  // ReadOrders is called directly because Read passes ids_, so the rewind has to be done here. The
  // stream's 500 must come out as the world's id.
  stream.Rewind();

  TOrderVector out;
  ASSERT_TRUE(TOrderList::ReadOrders(out, resolver_, translating, stream));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->GetUnitId(), unit);
}

TEST_F(OrdersStreamTest, StreamsWithinTheBoundsOfOrdersAreRead) {
  const int32_t unit = AddUnit(TVector3(1.0f, 1.0f, 0.0f)).GetId();
  TDataStream stream;
  // Exactly the limit is accepted; the refused case below writes one more.
  for (int32_t i = 0; i < TOrderList::kMaxOrdersPerUnit; ++i) WriteEntry(stream, "Hold", unit, "kept");
  stream.WriteString("End");
  TOrderVector out;
  ASSERT_TRUE(Read(stream, out));
  EXPECT_EQ(out.size(), static_cast<std::size_t>(TOrderList::kMaxOrdersPerUnit));
}

TEST_F(OrdersStreamTest, ARefusedStreamAddsNothing) {
  const int32_t unit = AddUnit(TVector3(1.0f, 1.0f, 0.0f)).GetId();
  struct TCase {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture and take the unit's id as a
    // parameter.
    void (*write)(TDataStream&, int32_t);
  };
  const TCase cases[] = {
      // A known order this program has no reader for: its fields could not
      // be told from the next entry.
      {"unreadable order",
       [](TDataStream& s, int32_t id) {
         WriteEntry(s, "Hold", id, "before");
         WriteEntry(s, "Movement", id, "moving");
         WriteEntry(s, "Hold", id, "after");
         s.WriteString("End");
       }},
      // Names of no order carry no fields to pass over: whatever follows
      // would be read as orders.
      {"name of no order",
       [](TDataStream& s, int32_t id) {
         s.WriteString("Bogus");
         WriteEntry(s, "Hold", id, "after");
         s.WriteString("End");
       }},
      {"name in the wrong case",
       [](TDataStream& s, int32_t id) {
         s.WriteString("HOLD");
         WriteEntry(s, "Hold", id, "after");
         s.WriteString("End");
       }},
      {"too many orders for one unit",
       [](TDataStream& s, int32_t id) {
         for (int32_t i = 0; i <= TOrderList::kMaxOrdersPerUnit; ++i) WriteEntry(s, "Hold", id, "again");
         s.WriteString("End");
       }},
      {"too many orders in all",
       [](TDataStream& s, int32_t id) {
         for (int32_t i = 0; i <= TOrderList::kMaxOrders; ++i) {
           // Each id gets at most half the per-unit limit, so only the total can be exceeded. The
           // ids start after the one unit in the world, so the total counts entries read, not just
           // orders that would be kept.
           WriteEntry(s, "Hold", id + 1 + i / (TOrderList::kMaxOrdersPerUnit / 2), "many");
         }
         s.WriteString("End");
       }},
      {"no End",
       [](TDataStream& s, int32_t id) {
         WriteEntry(s, "Hold", id, "before");
       }},
      {"cut inside an order",
       [](TDataStream& s, int32_t id) {
         WriteEntry(s, "Hold", id, "before");
         // Name and unit id are there, but the label and end are missing.
         s.WriteString("Hold");
         s.WriteInt(static_cast<uint32_t>(id));
       }},
      {"name longer than the data",
       [](TDataStream& s, int32_t) {
         // Stands where a name's length is expected and claims more bytes than follow.
         s.WriteInt(1000);
         s.WriteString("End");
       }},
  };
  for (const TCase& c : cases) {
    TDataStream stream;
    c.write(stream, unit);
    TOrderVector out;
    // An order already in the vector shows that a refusal leaves the caller's contents alone and
    // that entries read before the failure, such as "before", are not handed over.
    out.push_back(Make(unit, "already there"));
    EXPECT_FALSE(Read(stream, out)) << c.what;
    EXPECT_TRUE(stream.HasFailed()) << c.what;
    EXPECT_EQ(Labels(out), (Lines{"already there"})) << c.what;
  }
}

TEST_F(OrdersStreamTest, AnEntryItsClassRefusesIsDroppedAndReadingGoesOn) {
  const int32_t unit = AddUnit(TVector3(1.0f, 1.0f, 0.0f)).GetId();
  // Like an order that is made empty and then refuses what it loads.
  TOrderFactory::Instance().Register("OpportunityAttack", [](TDataStream& s, TActionResolver& r, TIdMapper& ids) {
    // Building the order first consumes all its fields, so a null result drops one entry while the
    // stream stays at the next. With -5 the result is null, with 5 the order is kept.
    auto order = std::make_unique<TTestOrder>(s, r, ids, "OpportunityAttack");
    return order->End() < 0.0f ? std::unique_ptr<TOrder>() : std::unique_ptr<TOrder>(std::move(order));
  });
  TDataStream stream;
  WriteEntry(stream, "OpportunityAttack", unit, "refused", -5.0f);
  WriteEntry(stream, "OpportunityAttack", unit, "taken", 5.0f);
  stream.WriteString("End");
  TOrderVector out;
  const bool read = Read(stream, out);
  // Comes before the ASSERT, which would leave the test on failure and skip this cleanup.
  TOrderFactory::Instance().Unregister("OpportunityAttack");
  ASSERT_TRUE(read);
  EXPECT_EQ(Labels(out), (Lines{"taken"}));
}

TEST_F(OrdersStreamTest, WrittenOrdersReadBackToTheSameOrders) {
  const int32_t first = AddUnit(TVector3(1.0f, 1.0f, 0.0f)).GetId();
  const int32_t second = AddUnit(TVector3(2.0f, 1.0f, 0.0f)).GetId();
  Add(first, "a", 1.0f);
  Add(second, "b", 2.0f, "Deploy");
  Add(first, "c", 3.0f);
  TDataStream written;
  list_.WriteOrders(written);

  TOrderVector out;
  ASSERT_TRUE(Read(written, out));
  // Writing goes chain by chain, so c follows a even though b was added between them.
  EXPECT_EQ(Labels(out), (Lines{"a", "c", "b"}));
  TOrderList reread;
  reread.AddOrders(std::move(out));
  EXPECT_EQ(reread.GetChainCount(), 2);
  TDataStream again;
  reread.WriteOrders(again);
  // Equal bytes show that names, ids, ends and chain order all survive, including the "Deploy"
  // name that the labels do not show.
  EXPECT_EQ(again.Body(), written.Body());
}

}  // namespace
