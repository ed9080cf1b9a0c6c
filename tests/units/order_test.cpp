/*
 * Tests TOrderChain and the orders linked in it by driving scripted TTestOrder objects instead of
 * real game orders. An order is given an end time and, where a journal is passed, writes lines
 * such as "begin A", "reset A", "show B 0" and "delete A" to it. A test builds a chain, calls Run
 * with clock times, and compares the links, the times at which the orders ran, and the journal.
 * The chain owns its orders, so a raw pointer kept by a test is good only until that order is
 * deleted.
 */
#include "units/order.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/action_resolver.h"
#include "sim/event_list.h"
#include "sim/unit_events.h"
#include "sim/world.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "units/test_orders.h"
#include "units/unit_test_rules.h"

namespace {

using order_test::TJournal;
using order_test::TTestOrder;

constexpr int32_t kUnitId = 7;

class OrderChainTest : public ::testing::Test {
 protected:
  // The order goes to the caller; `placed` keeps a way to reach it.
  std::unique_ptr<TTestOrder> Make(const std::string& label, float end = TTestOrder::kAtOnce,
                                   TTestOrder** placed = nullptr) {
    auto order = std::make_unique<TTestOrder>(kUnitId, resolver_, label, end, &journal_);
    // The address is taken before ownership leaves; once the order has been moved into a chain,
    // this pointer is how a test still reaches it.
    if (placed != nullptr) *placed = order.get();
    return order;
  }

  // A chain of orders completing at the end times, labelled A, B, C ...
  std::unique_ptr<TOrderChain> MakeChain(const std::vector<float>& ends, std::vector<TTestOrder*>& orders) {
    std::unique_ptr<TOrderChain> chain;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      TTestOrder* order = nullptr;
      // Index 0 gives the label A, index 3 the label D. The end times are points on the clock, not
      // durations: an order with end 3.0 is over at 3.5 whenever it joined.
      std::unique_ptr<TTestOrder> made = Make(std::string(1, static_cast<char>('A' + i)), ends[i], &order);
      // The first order creates the chain, since the chain is constructed around an order; the
      // rest are appended. With an empty list of ends the result is null.
      if (chain == nullptr) {
        chain = std::make_unique<TOrderChain>(std::move(made));
      } else {
        chain->Append(std::move(made));
      }
      orders.push_back(order);
    }
    return chain;
  }

  Combatant& AddUnit(const TVector3& position) { return order_test::AddGrunt(world_, *data_, position); }

  // The lines of the journal that start with the word.
  std::vector<std::string> Journal(const std::string& word) const {
    std::vector<std::string> lines;
    for (const std::string& line : journal_) {
      // A backward search from position 0 can match only at the start of the line. The added space
      // keeps a word from matching a longer one that begins with it.
      if (line.rfind(word + " ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  // Members are destroyed in reverse order: the resolver goes before the world it refers to, and
  // the world before the game data its units are made from. Chains are locals of the test bodies
  // and go earlier still, as a deleted order writes to journal_.
  TTempFolder folder_;
  unit_test::TUnitWorldMakers makers_;
  std::unique_ptr<TGameData> data_ = unit_test::MakeRules();
  TWorld world_;
  TActionResolver resolver_{world_, nullptr};
  TJournal journal_;
};

using Lines = std::vector<std::string>;

TEST_F(OrderChainTest, TimeLeftByACompletedOrderIsHandedOnInTheSameTick) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({4.7f, TTestOrder::kAtOnce, TTestOrder::kAtOnce, 10.0f}, orders);

  // A ends at 4.7 inside the tick of 5.0, so 0.3 is left over. B, C and D then run in this same
  // call at 5.0 - 0.3 = 4.7; D ends only at 10.0 and stays current.
  chain->Run(5.0f);

  ASSERT_EQ(orders[0]->Times().size(), 1u);
  EXPECT_FLOAT_EQ(orders[0]->Times()[0], 5.0f);
  // GetTimeUsed gives the part of the tick left after the order ended, not the time it took. The
  // tolerance allows for float rounding in 5.0 - 4.7.
  EXPECT_NEAR(orders[0]->GetTimeUsed(), 0.3f, 1e-6f);
  // Orders that take no time all run at the moment the first one ended.
  for (int i = 1; i < 4; ++i) {
    ASSERT_EQ(orders[i]->Times().size(), 1u) << i;
    EXPECT_FLOAT_EQ(orders[i]->Times()[0], 5.0f - orders[0]->GetTimeUsed()) << i;
    EXPECT_NEAR(orders[i]->Times()[0], 4.7f, 1e-5f) << i;
  }
  EXPECT_EQ(chain->Current(), orders[3]);
  EXPECT_TRUE(chain->IsRunning());

  // Work that remains goes on in the next tick at that tick's time.
  chain->Run(5.1f);
  ASSERT_EQ(orders[3]->Times().size(), 2u);
  EXPECT_FLOAT_EQ(orders[3]->Times()[1], 5.1f);
  EXPECT_EQ(orders[0]->Times().size(), 1u);
}

TEST_F(OrderChainTest, AnOrderThatEndsTheChainStopsItUntilRewound) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f, 9.0f, 10.0f}, orders);
  orders[1]->SetEndsChain();

  chain->Run(2.0f);
  // B has the end time 9.0, yet at 2.0 it already counts as finished, because ending the chain
  // also ends the order.
  EXPECT_TRUE(orders[1]->IsFinished());
  EXPECT_FALSE(chain->IsRunning());
  EXPECT_TRUE(orders[2]->Times().empty());
  // The orders stay for writing and replay.
  EXPECT_EQ(chain->Last(), orders[2]);

  chain->Run(3.0f);
  // The stopped chain ignores a further tick: B still has one recorded run.
  EXPECT_EQ(orders[1]->Times().size(), 1u);

  chain->Rewind();
  EXPECT_EQ(chain->Current(), orders[0]);
  EXPECT_FALSE(orders[1]->IsFinished());
  EXPECT_FALSE(orders[0]->IsActive());
  // Rewind resets the whole chain from the front, including C, which had not run.
  EXPECT_EQ(Journal("reset"), (Lines{"reset A", "reset B", "reset C"}));
}

TEST_F(OrderChainTest, ARunOutChainRunsAgainFromAnAppendedOrderInTheNextTick) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f}, orders);
  chain->Run(2.0f);
  ASSERT_FALSE(chain->IsRunning());

  TTestOrder* appended = nullptr;
  chain->Append(Make("B", 3.0f, &appended));
  // The appended order becomes current at once but has to wait for the next Run before it does any
  // work.
  EXPECT_EQ(chain->Current(), appended);
  EXPECT_TRUE(appended->Times().empty());

  chain->Run(3.5f);
  ASSERT_EQ(appended->Times().size(), 1u);
  // B starts at the full tick time 3.5. The 1.0 that A left over from the tick at 2.0 is not
  // handed on, as that tick is past.
  EXPECT_FLOAT_EQ(appended->Times()[0], 3.5f);
  EXPECT_EQ(orders[0]->Times().size(), 1u);
  EXPECT_FALSE(chain->IsRunning());
}

TEST_F(OrderChainTest, EveryOrderBeginsOnceWhenItJoinsTheChain) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f, 2.0f, 3.0f}, orders);
  chain->Rewind();
  chain->Run(5.0f);
  // The begin lines come from joining the chain, in chain order; neither Rewind nor Run adds a
  // second one.
  EXPECT_EQ(Journal("begin"), (Lines{"begin A", "begin B", "begin C"}));
  EXPECT_EQ(orders[1]->Prev(), orders[0]);
  EXPECT_EQ(orders[1]->Next(), orders[2]);
  EXPECT_EQ(orders[0]->Prev(), nullptr);
  EXPECT_EQ(orders[0]->Last(), orders[2]);
}

TEST_F(OrderChainTest, RemoveLastTakesBackTheLastOrderItAllows) {
  {
    std::vector<TTestOrder*> orders;
    auto chain = MakeChain({1.0f}, orders);
    chain->RemoveLast();
    EXPECT_TRUE(chain->IsEmpty());
    EXPECT_EQ(chain->Head(), nullptr);
    EXPECT_EQ(chain->Current(), nullptr);
    // With no order left to ask, the chain reports -1 as its unit.
    EXPECT_EQ(chain->UnitId(), -1);
    EXPECT_EQ(Journal("delete"), (Lines{"delete A"}));
  }
  // The journal outlives the block above, so its "delete A" would otherwise show up in the
  // comparisons below.
  journal_.clear();
  {
    std::vector<TTestOrder*> orders;
    auto chain = MakeChain({1.0f, 2.0f, 3.0f}, orders);
    chain->RemoveLast();
    EXPECT_EQ(chain->Last(), orders[1]);
    EXPECT_EQ(orders[1]->Next(), nullptr);
    EXPECT_EQ(chain->Current(), orders[0]);
    EXPECT_EQ(Journal("delete"), (Lines{"delete C"}));

    // An order that refuses stays.
    orders[1]->SetRemovable(false);
    chain->RemoveLast();
    EXPECT_EQ(chain->Last(), orders[1]);

    // Taking back the running last order leaves its prev as the current one.
    orders[1]->SetRemovable(true);
    // At 1.5 A is over (end 1.0) and B is not (end 2.0), which makes B both current and last.
    chain->Run(1.5f);
    ASSERT_EQ(chain->Current(), orders[1]);
    chain->RemoveLast();
    // The current order falls back to A although A has already ended, so that the chain does not
    // point at the deleted B.
    EXPECT_EQ(chain->Current(), orders[0]);
    EXPECT_EQ(chain->Last(), orders[0]);
  }
}

// Fewer than three tokens do not match, and tokens after the third make no difference. The
// comparison is exact: a lower-case letter or a trailing space is enough to fail.
TEST_F(OrderChainTest, IsSameOrderComparesTheThirdTokenWithTheName) {
  struct TCase {
    std::vector<std::string> tokens;
    bool same;
  };
  const TCase cases[] = {
      {{}, false},
      {{"order", "Hold"}, false},
      {{"order", "7", "Hold"}, true},
      {{"order", "7", "Hold", "1,2,0"}, true},
      {{"order", "7", "hold"}, false},
      {{"order", "7", "Hold "}, false},
      {{"order", "7", "Movement"}, false},
  };
  // The label A plays no part in the comparison; the name that has to match is "Hold".
  auto order = Make("A");
  for (const TCase& c : cases) {
    EXPECT_EQ(order->IsSameOrder(c.tokens), c.same) << c.tokens.size();
  }
}

// Values down to and including -0.0001 are stored unchanged, so a tiny negative from rounding
// survives. Anything lower becomes 0: -0.0001 stays, -0.00011 does not. The exact comparison below
// is right because a kept value is not altered.
TEST_F(OrderChainTest, SetTimeUsedKeepsRoundingBelowZeroOnly) {
  struct TCase {
    float given;
    float stored;
  };
  const TCase cases[] = {
      {0.3f, 0.3f}, {0.0f, 0.0f}, {-0.00005f, -0.00005f}, {-0.0001f, -0.0001f}, {-0.00011f, 0.0f}, {-0.5f, 0.0f},
  };
  auto order = Make("A");
  for (const TCase& c : cases) {
    order->SetTimeUsed(c.given);
    EXPECT_EQ(order->GetTimeUsed(), c.stored) << c.given;
  }
}

TEST_F(OrderChainTest, DeletingAnOrderDeletesEveryOrderAfterIt) {
  TTestOrder* a = nullptr;
  TTestOrder* b = nullptr;
  std::unique_ptr<TTestOrder> first = Make("A", 1.0f, &a);
  first->Append(Make("B", 2.0f, &b));
  // Called on A, AppendAtEnd goes past B to the end of the chain, which gives A, B, C, D.
  first->AppendAtEnd(Make("C", 3.0f));
  first->AppendAtEnd(Make("D", 4.0f));

  // An order deleted on its own leaves its prev without a next.
  b->Next()->Next()->Prev()->DeleteNext();
  // From B two steps forward reach D and one step back reaches C, so DeleteNext is called on C and
  // takes D alone.
  EXPECT_EQ(Journal("delete"), (Lines{"delete D"}));
  // C belongs to B but is deleted directly. B must drop its link as this happens, or it would
  // delete C again when it goes itself.
  delete b->Next();
  EXPECT_EQ(b->Next(), nullptr);
  EXPECT_EQ(Journal("delete"), (Lines{"delete D", "delete C"}));

  first.reset();
  // The remaining orders go from front to back, A before B.
  EXPECT_EQ(Journal("delete"), (Lines{"delete D", "delete C", "delete A", "delete B"}));
}

TEST_F(OrderChainTest, DeletingTheChainDeletesAllItsOrders) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f, 2.0f, 3.0f}, orders);
  chain.reset();
  EXPECT_EQ(Journal("delete").size(), 3u);
}

TEST_F(OrderChainTest, AVeryLongChainIsDeletedWithoutDeepRecursion) {
  auto chain = std::make_unique<TOrderChain>(std::make_unique<TTestOrder>(kUnitId, resolver_, "first", 1.0f));
  TOrder* last = chain->Head();
  for (int i = 0; i < 200000; ++i) {
    // Appending to the order held in `last` avoids a walk from the head for each of the 200,000
    // additions. These orders get no journal, so nothing is recorded for them.
    last->Append(std::make_unique<TTestOrder>(kUnitId, resolver_, "more", 1.0f));
    last = last->Next();
  }
  EXPECT_EQ(chain->Last(), last);
  // If each order destroyed its next one from within its own destructor, the calls would nest
  // about 200,000 deep here; the chain has to unlink its orders in a loop instead.
  chain.reset();
  SUCCEED() << "the chain went without exhausting the stack";
}

TEST_F(OrderChainTest, RewindDropsReactionOrdersFromTheMarkOn) {
  {
    std::vector<TTestOrder*> orders;
    auto chain = MakeChain({1.0f}, orders);
    chain->MarkReactionStart();
    // The mark stands on the order that is last at the time of the call, and that order itself
    // counts as part of the reaction. Here it is the only one, so Rewind leaves the chain empty.
    EXPECT_EQ(chain->ReactionMark(), orders[0]);
    chain->Rewind();
    EXPECT_TRUE(chain->IsEmpty());
    EXPECT_EQ(chain->Current(), nullptr);
    EXPECT_EQ(chain->ReactionMark(), nullptr);
  }
  journal_.clear();
  {
    std::vector<TTestOrder*> orders;
    auto chain = MakeChain({1.0f, 2.0f}, orders);
    chain->MarkReactionStart();
    TTestOrder* later = nullptr;
    chain->Append(Make("C", 3.0f, &later));
    // A second mark does not move the first.
    chain->MarkReactionStart();
    EXPECT_EQ(chain->ReactionMark(), orders[1]);

    std::vector<TOrder*> collected;
    chain->Collect(collected);
    // Collect stops before the mark: B and C belong to the reaction, so only A is returned.
    EXPECT_EQ(collected, (std::vector<TOrder*>{orders[0]}));

    chain->Run(5.0f);
    chain->Rewind();
    // All three orders had ended by 5.0. Rewind deletes from the marked B to the end, makes A
    // current again and clears the mark.
    EXPECT_EQ(Journal("delete"), (Lines{"delete B", "delete C"}));
    EXPECT_EQ(chain->Last(), orders[0]);
    EXPECT_EQ(chain->Current(), orders[0]);
    EXPECT_EQ(chain->ReactionMark(), nullptr);
  }
}

TEST_F(OrderChainTest, RemoveRelinksTheChainAroundTheOrder) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f, 2.0f, 3.0f, 4.0f}, orders);

  chain->Remove(orders[1]);
  EXPECT_EQ(orders[0]->Next(), orders[2]);
  EXPECT_EQ(orders[2]->Prev(), orders[0]);
  EXPECT_EQ(Journal("delete"), (Lines{"delete B"}));
  // Relinked orders do not begin again.
  EXPECT_EQ(Journal("begin").size(), 4u);

  // The first order: the next one becomes first and current.
  chain->Remove(orders[0]);
  EXPECT_EQ(chain->Head(), orders[2]);
  EXPECT_EQ(chain->Current(), orders[2]);
  EXPECT_EQ(orders[2]->Prev(), nullptr);

  // An order of another chain is left alone.
  std::vector<TTestOrder*> others;
  auto other = MakeChain({1.0f}, others);
  chain->Remove(others[0]);
  EXPECT_EQ(other->Head(), others[0]);
  chain->Remove(nullptr);
  // Neither the order of the other chain nor null has added a line.
  EXPECT_EQ(Journal("delete"), (Lines{"delete B", "delete A"}));
}

TEST_F(OrderChainTest, RemovingTheCurrentOrMarkedOrderHandsOnToTheNext) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f, 2.0f, 3.0f}, orders);
  chain->Run(1.5f);
  ASSERT_EQ(chain->Current(), orders[1]);
  chain->MarkReactionStart();
  // The mark is on C, the last order, while B is the current one, so the two removals below test
  // the two roles.
  ASSERT_EQ(chain->ReactionMark(), orders[2]);

  chain->Remove(orders[1]);
  EXPECT_EQ(chain->Current(), orders[2]);
  chain->Remove(orders[2]);
  // C was current and marked at once and has no next order, so both become null. With the mark
  // gone, the Rewind below drops nothing and A stays.
  EXPECT_EQ(chain->Current(), nullptr);
  EXPECT_EQ(chain->ReactionMark(), nullptr);
  chain->Rewind();
  EXPECT_EQ(chain->Last(), orders[0]);
}

TEST_F(OrderChainTest, StopAfterCurrentKeepsTheRunningOrderAsDone) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f, 2.0f, 3.0f, 4.0f}, orders);
  chain->Run(1.5f);
  ASSERT_EQ(chain->Current(), orders[1]);
  chain->MarkReactionStart();

  chain->StopAfterCurrent();
  // B would run until 2.0, but with everything after it deleted the chain counts as stopped at
  // once. Rewind makes it runnable again with just A and B.
  EXPECT_FALSE(chain->IsRunning());
  EXPECT_EQ(chain->Last(), orders[1]);
  EXPECT_EQ(Journal("delete"), (Lines{"delete C", "delete D"}));
  // The mark went with the orders it stood on.
  EXPECT_EQ(chain->ReactionMark(), nullptr);

  chain->Rewind();
  EXPECT_EQ(chain->Current(), orders[0]);
  EXPECT_EQ(chain->Last(), orders[1]);

  // A chain that has run out is not touched.
  chain->Run(9.0f);
  // By 9.0 A and B have both ended, so there is no current order to cut after, and B must survive.
  chain->StopAfterCurrent();
  EXPECT_EQ(chain->Last(), orders[1]);
}

TEST_F(OrderChainTest, MarkersAreShownFromTheCurrentOrderOn) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f, 2.0f, 3.0f}, orders);
  chain->Run(1.5f);
  // The begin lines are cleared because the whole journal is compared below. A has ended by 1.5
  // and shows nothing; the 0 in each line is the `false` passed in.
  journal_.clear();
  chain->ShowMarkers(false);
  EXPECT_EQ(journal_, (Lines{"show B 0", "show C 0"}));
}

TEST_F(OrderChainTest, PlannedTimeSumsEveryOrder) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f, 2.0f, 3.0f}, orders);
  orders[1]->SetPlannedTime(10.0f);
  chain->Run(9.0f);
  // A and C add 2.0 between them to the 10.0 of B. All three have ended by 9.0, so finished orders
  // still count in the sum.
  EXPECT_FLOAT_EQ(chain->PlannedTime(), 12.0f);
}

// A walk of four units, a hold of three, a walk of five, then the
// reaction's walk: by the planned times the unit walks from 0 to 4 and from
// 7 to 12; what the reaction added does not count.
TEST_F(OrderChainTest, IsWalkingAtFollowsThePlannedTimesOfThePlayersOrders) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f, 2.0f, 3.0f, 4.0f}, orders);
  const float planned[] = {4.0f, 3.0f, 5.0f, 6.0f};
  const bool walks[] = {true, false, true, true};
  for (std::size_t i = 0; i < orders.size(); ++i) {
    orders[i]->SetPlannedTime(planned[i]);
    // An order counts as a walk when it has a start point; the hold is left without one.
    if (walks[i]) orders[i]->SetStartPoint(TVector3(1.0f, 1.0f, 0.0f));
  }
  chain->MarkReactionStart();
  ASSERT_EQ(chain->ReactionMark(), orders[3]);
  // Each span includes its start but not its end: walking from 0 up to 4, holding from 4 up to 7,
  // walking from 7 up to 12. At 12.0 and 15.0 the marked fourth order would be walking, but orders
  // from the mark on are left out.
  const struct {
    float time;
    bool walking;
  } cases[] = {{0.0f, true}, {3.9f, true}, {4.0f, false}, {6.9f, false}, {7.0f, true},
               {10.0f, true}, {11.9f, true}, {12.0f, false}, {15.0f, false}};
  for (const auto& c : cases) EXPECT_EQ(chain->IsWalkingAt(c.time), c.walking) << "at " << c.time;
}

TEST_F(OrderChainTest, PositionsFollowTheChainFromWhereTheUnitStands) {
  const Combatant& unit = AddUnit(TVector3(3.0f, 4.0f, 0.0f));
  auto first = std::make_unique<TTestOrder>(unit.GetId(), resolver_, "A", 1.0f);
  TTestOrder* a = first.get();
  TOrderChain chain(std::move(first));
  auto second = std::make_unique<TTestOrder>(unit.GetId(), resolver_, "B", 2.0f);
  TTestOrder* b = second.get();
  chain.Append(std::move(second));
  chain.Append(std::make_unique<TTestOrder>(unit.GetId(), resolver_, "C", 3.0f));

  EXPECT_EQ(a->StartPosition(), TVector3(3.0f, 4.0f, 0.0f));
  // An order that sets no end position ends where it starts, so the unit's own position passes
  // through all three orders.
  EXPECT_EQ(chain.EndPosition(), TVector3(3.0f, 4.0f, 0.0f));
  b->SetEndPosition(TVector3(6.0f, 1.0f, 0.0f));
  // C now starts and ends where B ends, while B's start still comes from A and does not move.
  EXPECT_EQ(chain.EndPosition(), TVector3(6.0f, 1.0f, 0.0f));
  EXPECT_EQ(b->StartPosition(), TVector3(3.0f, 4.0f, 0.0f));
  EXPECT_EQ(chain.UnitId(), unit.GetId());
  EXPECT_FALSE(a->StartPoint().has_value());
  EXPECT_EQ(a->TargetId(), -1);
}

TEST_F(OrderChainTest, TheUnitIsFoundByIdAmongTheResolversUnits) {
  Combatant& unit = AddUnit(TVector3(1.0f, 1.0f, 0.0f));
  TTestOrder order(unit.GetId(), resolver_, "A", 1.0f);
  EXPECT_EQ(order.GetUnit(), &unit);
  EXPECT_TRUE(order.IsUnitValid());
  EXPECT_EQ(order.GetResolver(), &resolver_);

  TTestOrder missing(unit.GetId() + 100, resolver_, "B", 1.0f);
  EXPECT_EQ(missing.GetUnit(), nullptr);
  EXPECT_FALSE(missing.IsUnitValid());
  // The unit of a Deploy order exists only once the order has placed it.
  missing.SetUnitId(unit.GetId());
  // The unit is looked up by id at each call, so a changed id takes effect at once, and so does
  // the removal from the world below.
  EXPECT_EQ(missing.GetUnit(), &unit);

  world_.RemoveById(unit.GetId());
  EXPECT_EQ(order.GetUnit(), nullptr);
  // The orders keep their id after the unit is gone; only the lookup fails.
  EXPECT_EQ(order.GetUnitId(), missing.GetUnitId());
}

TEST_F(OrderChainTest, AnIdleUnitStandsFromTheMomentItsLastOrderEnded) {
  Combatant& unit = AddUnit(TVector3(1.0f, 1.0f, 0.0f));
  TEventList events;
  resolver_.SetEvents(&events);
  TTestOrder first(unit.GetId(), resolver_, "A", 1.0f);
  first.Append(std::make_unique<TTestOrder>(unit.GetId(), resolver_, "B", 2.0f));

  // Not while another order follows.
  first.IdleRest(2.0f);
  EXPECT_EQ(events.GetEventCount(), 0);

  TOrder* last = first.Next();
  last->SetTimeUsed(0.25f);
  last->IdleRest(2.0f);
  ASSERT_EQ(events.GetEventCount(), 1);
  const auto* animation = dynamic_cast<const TAnimationEvent*>(events.GetEvent(0));
  ASSERT_NE(animation, nullptr);
  // The order ended 0.25 before the tick at 2.0, so the animation is dated 1.75, not the tick
  // time.
  EXPECT_FLOAT_EQ(animation->GetTime(), 1.75f);
  EXPECT_EQ(animation->GetState(), "Stand");
  EXPECT_EQ(unit.GetVisualState(), "Stand");

  // Nothing for a unit that is gone.
  world_.RemoveById(unit.GetId());
  last->IdleRest(3.0f);
  EXPECT_EQ(events.GetEventCount(), 1);
  // The event list is a local while the resolver belongs to the fixture, so the pointer is taken
  // back before the list goes out of scope.
  resolver_.SetEvents(nullptr);
}

TEST_F(OrderChainTest, AnEmptiedChainTakesAnAppendedOrderAsItsFirst) {
  std::vector<TTestOrder*> orders;
  auto chain = MakeChain({1.0f}, orders);
  chain->Remove(orders[0]);
  ASSERT_TRUE(chain->IsEmpty());
  TTestOrder* next = nullptr;
  chain->Append(Make("B", 2.0f, &next));
  EXPECT_EQ(chain->Head(), next);
  // The removal left no current order, so the appended one has to become both head and current, or
  // the chain could not run again.
  EXPECT_EQ(chain->Current(), next);
  EXPECT_EQ(Journal("begin"), (Lines{"begin A", "begin B"}));
}

}  // namespace
