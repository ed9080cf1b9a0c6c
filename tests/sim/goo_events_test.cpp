/*
 * Checks the event that renews a goo patch, from its making to its replay. The event keeps the
 * patch's id and looks the patch up in a world when needed, so it can outlive the patch. Saving an
 * event renews the patch at once, while reading one back through the factory leaves the patch
 * alone until Apply is called. The factory is a shared instance, so the reader registered in SetUp
 * is removed again in TearDown.
 */
#include "sim/goo_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/data_stream.h"
#include "app/files.h"
#include "sim/event_factory.h"
#include "sim/goo.h"
#include "sim/world.h"
#include "support/temp_folder.h"
#include "world/id_mapper.h"

namespace {

class GooEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGooEventReaders();
    world_ = std::make_unique<TWorld>();
  }
  void TearDown() override { TEventFactory::Instance().Unregister(TRenewGooEvent::kTypeName); }

  // The reference is taken before the pointer moves into the world, which then owns the patch; it
  // is good until the patch is removed.
  Goo& AddGoo(const TVector3& position, float startTime) {
    auto goo = std::make_unique<Goo>(position, startTime);
    Goo& added = *goo;
    world_->Add(std::move(goo));
    return added;
  }

  TTempFolder folder_;
  std::unique_ptr<TWorld> world_;
};

TEST_F(GooEventTest, IsSeenByThePatchsPlayersAndRenewsItWhenApplied) {
  AddGoo(TVector3(1.0f, 1.0f, 0.0f), 0.5f);
  Goo& goo = AddGoo(TVector3(2.0f, 1.0f, 0.0f), 1.0f);
  goo.SetFlag(1, true);
  goo.TakeDamage(7.5f);
  goo.Update(4.0f);

  TRenewGooEvent event(4.0f, goo, *world_);
  // The event takes its visibility from the patch, whose flag was set for player 1 but not for
  // player 0.
  EXPECT_FALSE(event.TestFlag(0));
  EXPECT_TRUE(event.TestFlag(1));
  EXPECT_EQ(event.GetGooId(), goo.GetId());
  EXPECT_EQ(event.ResolveGoo(), &goo);

  event.Apply();
  EXPECT_FLOAT_EQ(goo.GetStartTime(), 4.0f);
  EXPECT_FLOAT_EQ(goo.GetGooStrength(), Goo::kFullStrength);
  EXPECT_FLOAT_EQ(goo.GetDamageTaken(), 0.0f);
  EXPECT_FALSE(goo.IsDestroyed());
}

TEST_F(GooEventTest, APatchThatIsGoneIsNotRenewed) {
  Goo& goo = AddGoo(TVector3(2.0f, 1.0f, 0.0f), 1.0f);
  TRenewGooEvent event(4.0f, goo, *world_);
  // Copied first, because goo must not be used once the patch is removed.
  const int32_t id = goo.GetId();
  world_->RemoveById(id);
  EXPECT_EQ(event.ResolveGoo(), nullptr);
  // The lookup finds nothing, so Apply has no patch to change, and the id can still be read
  // afterwards.
  event.Apply();
  EXPECT_EQ(event.GetGooId(), id);
}

TEST_F(GooEventTest, RoundTripsThroughTheFactoryAndFindsThePatchInTheWorld) {
  AddGoo(TVector3(1.0f, 1.0f, 0.0f), 0.5f);
  Goo& goo = AddGoo(TVector3(3.0f, 2.0f, 0.0f), 1.0f);
  TDataStream stream("Vorhelm-3-10");
  TStringList names;
  TRawIdMapper ids;
  // Recording renews the patch at once.
  goo.TakeDamage(2.0f);
  ASSERT_TRUE(TRenewGooEvent(6.5f, goo, *world_).Save(stream, ids, names));
  EXPECT_FLOAT_EQ(goo.GetStartTime(), 6.5f);
  EXPECT_FLOAT_EQ(goo.GetDamageTaken(), 0.0f);
  // Damage is dealt again after the save, so the checks below can tell whether reading the events
  // renewed the patch.
  goo.TakeDamage(2.0f);
  // Type index, time, id.
  EXPECT_EQ(stream.Body().size(), 2u + 4u + 4u);
  stream.WriteShort(static_cast<uint16_t>(names.IndexOf("End")));
  stream.Rewind();

  TEventVector events;
  TEventFactoryContext context;
  // ResolveGoo depends on the world given here; an event read without one finds no patch, as the
  // next test shows.
  context.world = world_.get();
  ASSERT_TRUE(TEventFactory::Instance().ReadEvents(context, events, stream, names));
  ASSERT_EQ(events.size(), 1u);
  ASSERT_EQ(events[0]->TypeName(), TRenewGooEvent::kTypeName);
  const auto& read = static_cast<const TRenewGooEvent&>(*events[0]);
  EXPECT_FLOAT_EQ(read.GetTime(), 6.5f);
  EXPECT_EQ(read.GetGooId(), goo.GetId());
  // Loading never applies an event; replaying does.
  EXPECT_FLOAT_EQ(goo.GetDamageTaken(), 2.0f);
  events[0]->Apply();
  EXPECT_FLOAT_EQ(goo.GetStartTime(), 6.5f);
  EXPECT_FLOAT_EQ(goo.GetDamageTaken(), 0.0f);
}

TEST_F(GooEventTest, ReadWithoutAWorldFindsNothing) {
  Goo& goo = AddGoo(TVector3(3.0f, 2.0f, 0.0f), 1.0f);
  TDataStream stream("Vorhelm-3-10");
  TStringList names;
  TRawIdMapper ids;
  ASSERT_TRUE(TRenewGooEvent(6.5f, goo, *world_).Save(stream, ids, names));
  stream.WriteShort(static_cast<uint16_t>(names.IndexOf("End")));
  stream.Rewind();
  TEventVector events;
  ASSERT_TRUE(TEventFactory::Instance().ReadEvents(TEventFactoryContext{}, events, stream, names));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(static_cast<const TRenewGooEvent&>(*events[0]).ResolveGoo(), nullptr);
  // Dealt after the save, which would have cleared it, so it shows whether Apply touched the
  // patch.
  goo.TakeDamage(1.0f);
  events[0]->Apply();
  EXPECT_FLOAT_EQ(goo.GetDamageTaken(), 1.0f);
}

TEST_F(GooEventTest, ATruncatedEventIsRejected) {
  TDataStream stream("Vorhelm-3-10");
  TStringList names;
  stream.WriteShort(static_cast<uint16_t>(names.IndexOf(std::string(TRenewGooEvent::kTypeName))));
  stream.WriteFloat(1.0f);
  stream.WriteShort(0);  // half an id
  stream.Rewind();
  TEventVector events;
  // The id needs 4 bytes and 2 are there, so the read fails and no half-read event is handed over.
  EXPECT_FALSE(TEventFactory::Instance().ReadEvents(TEventFactoryContext{}, events, stream, names));
  EXPECT_TRUE(events.empty());
}

}  // namespace
