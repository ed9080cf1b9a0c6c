/*
 * Covers the list that keeps a battle's events in time order, plays them through a cursor and
 * divides them into turns. Test events note in a shared log when they are applied, so tests can
 * tell adding and loading, which must apply nothing, from playback. Most streams come from a
 * computed list saved for one player and are loaded as a turn; whole saves also carry the table of
 * turn starts. Later tests feed in damaged or oversized streams and check what is left of the
 * list. Readers for the test events must be registered before any stream is loaded.
 */
#include "sim/event_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "sim/event.h"
#include "support/registry_scope.h"
#include "support/temp_folder.h"
#include "world/id_mapper.h"

namespace {

// What the test events did when applied: each notes its tag and the list's
// cursor at that moment.
struct TPlayLog {
  // May be null, in which case events note a cursor of 0.
  const TEventList* list = nullptr;
  std::vector<std::pair<int32_t, uint32_t>> applied;
};

// Test event borrowing the name "Score": a tag, and the players who see it.
class TMarkEvent : public TEvent {
 public:
  static constexpr std::string_view kTypeName = "Score";

  // Keeps a reference to the log, so the log must outlive each event built on it.
  TMarkEvent(float time, int32_t tag, TPlayLog& log) : TEvent(time), tag_(tag), log_(log) {}
  TMarkEvent(TDataStream& stream, TPlayLog& log)
      : TEvent(stream), tag_(static_cast<int32_t>(stream.ReadInt())), log_(log) {}

  // Notes the cursor as seen from inside Apply, which shows whether the list moves it before or
  // after the call.
  void Apply() override { log_.applied.emplace_back(tag_, log_.list != nullptr ? log_.list->GetCursor() : 0u); }
  bool Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const override {
    if (!TEvent::Save(stream, idWriter, nameTable)) return false;
    stream.WriteInt(static_cast<uint32_t>(tag_));
    return true;
  }
  std::string_view TypeName() const override { return kTypeName; }

  int32_t Tag() const { return tag_; }

 private:
  int32_t tag_;
  TPlayLog& log_;
};

// Test event borrowing the name "RevealMap": a field that names a thing
// through the stream's name table, as terrain names are written.
class TNamingEvent : public TMarkEvent {
 public:
  static constexpr std::string_view kTypeName = "RevealMap";

  TNamingEvent(float time, int32_t tag, std::string thing, TPlayLog& log)
      : TMarkEvent(time, tag, log), thing_(std::move(thing)) {}
  // The base reads the time and the tag first, then two bytes give an index into the name table.
  // The table must therefore have been loaded in full before the events are read.
  TNamingEvent(TDataStream& stream, const TStringList& names, TPlayLog& log)
      : TMarkEvent(stream, log), thing_(names.At(stream.ReadShort())) {}

  bool Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const override {
    if (!TMarkEvent::Save(stream, idWriter, nameTable)) return false;
    // Looked up after the base has written, so a new thing enters the table behind the event's own
    // type name.
    stream.WriteShort(static_cast<uint16_t>(nameTable.IndexOf(thing_)));
    return true;
  }
  std::string_view TypeName() const override { return kTypeName; }

  const std::string& Thing() const { return thing_; }

 private:
  std::string thing_;
};

using TPlayers = std::initializer_list<int32_t>;

class EventListTest : public ::testing::Test {
 protected:
  // The test events take real names; the real readers come back afterwards.
  TRegistryScope<TEventFactory> scope_;

  void SetUp() override {
    log_.list = &list_;
    TEventFactory::Instance().Register(
        TMarkEvent::kTypeName,
        [this](TDataStream& stream, const TEventFactoryContext&, const TStringList&) -> std::unique_ptr<TEvent> {
          return std::make_unique<TMarkEvent>(stream, log_);
        });
    TEventFactory::Instance().Register(
        TNamingEvent::kTypeName,
        [this](TDataStream& stream, const TEventFactoryContext&, const TStringList& names) -> std::unique_ptr<TEvent> {
          return std::make_unique<TNamingEvent>(stream, names, log_);
        });
  }
  // Runs before the members are destroyed, so no reader is left pointing at a dead log.
  void TearDown() override {
    TEventFactory::Instance().Unregister(TMarkEvent::kTypeName);
    TEventFactory::Instance().Unregister(TNamingEvent::kTypeName);
  }

  std::unique_ptr<TEvent> Mark(float time, int32_t tag, TPlayers players = {0, 1}) {
    auto event = std::make_unique<TMarkEvent>(time, tag, log_);
    // Visibility decides what SaveForPlayer keeps; an empty player list makes an event that goes
    // to nobody.
    for (int32_t player : players) event->SetFlag(player);
    return event;
  }

  static std::vector<int32_t> Tags(const TEventList& list) {
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < list.GetEventCount(); ++i)
      tags.push_back(static_cast<TMarkEvent*>(list.GetEvent(i))->Tag());
    return tags;
  }

  static std::vector<int32_t> TurnStarts(const TEventList& list) {
    std::vector<int32_t> starts;
    // The loop includes the turn count itself, since the table has one more entry than there are
    // turns: two turns of three and two events give 0, 3 and 5.
    for (int32_t i = 0; i <= list.GetTurnCount(); ++i) starts.push_back(list.GetTurnStart(i));
    return starts;
  }

  std::vector<int32_t> AppliedTags() const {
    std::vector<int32_t> tags;
    for (const auto& [tag, cursor] : log_.applied) tags.push_back(tag);
    return tags;
  }

  // One computed turn as a player's results carry it: the events recorded
  // from `firstTag` on, one per time, seen by both players.
  TDataStream TurnForPlayer(const std::vector<float>& times, int32_t firstTag, int32_t player = 0) {
    TEventList computed;
    int32_t tag = firstTag;
    // Tags follow the order of the given times, not the sorted order, so callers can see where
    // each time ended up.
    for (float time : times) computed.Add(Mark(time, tag++));
    TDataStream stream;
    TRawIdMapper ids;
    // An ASSERT would not compile in a function that returns a value, so a failed save is reported
    // and the test goes on.
    EXPECT_TRUE(computed.SaveForPlayer(stream, ids, player));
    stream.Rewind();
    return stream;
  }

  // Table, events and end marker of a list of marks at times 1, 2, 3 (no
  // turn starts): a body to append hand-made turn starts to.
  TDataStream ThreeEventsWithoutTurnStarts() { return TurnForPlayer({1.0f, 2.0f, 3.0f}, 1); }

  // Declared before the list and so destroyed after it, since the list's events hold references to
  // the log.
  TPlayLog log_;
  TEventList list_;
  // Left empty, because the test readers use nothing from it.
  TEventFactoryContext context_;
  TRawIdMapper ids_;
};

// --- insertion ---------------------------------------------------------------------

struct TAddCase {
  const char* label;
  float time;
  std::vector<int32_t> order;  // the new event is tag 9
};

class EventListAddTest : public EventListTest, public ::testing::WithParamInterface<TAddCase> {};

// Every case starts from times 1, 5 and 5 with tags 1, 2 and 3; tag 9 is the newcomer whose place
// is checked.
TEST_P(EventListAddTest, InsertsInTimeOrderWithinTheTolerance) {
  list_.Add(Mark(1.0f, 1));
  list_.Add(Mark(5.0f, 2));
  list_.Add(Mark(5.0f, 3));
  list_.Add(Mark(GetParam().time, 9));
  EXPECT_EQ(Tags(list_), GetParam().order);
  EXPECT_EQ(list_.GetCursor(), 0u);
  EXPECT_TRUE(log_.applied.empty());  // adding is not applying
}

// A time 0.00005 below 5 counts as equal, so the event goes behind both fives. One 0.001 below is
// clearly earlier and goes in front of them.
INSTANTIATE_TEST_SUITE_P(Times, EventListAddTest,
                         ::testing::Values(TAddCase{"SameTimeGoesBehind", 5.0f, {1, 2, 3, 9}},
                                           TAddCase{"HalfToleranceEarlierStillBehind", 5.0f - 0.00005f, {1, 2, 3, 9}},
                                           TAddCase{"ClearlyEarlierGoesBefore", 5.0f - 0.001f, {1, 9, 2, 3}},
                                           TAddCase{"EarliestGoesFirst", 0.5f, {9, 1, 2, 3}},
                                           TAddCase{"LaterGoesLast", 7.0f, {1, 2, 3, 9}}),
                         [](const ::testing::TestParamInfo<TAddCase>& info) { return std::string(info.param.label); });

TEST_F(EventListTest, AddAllKeepsTheVectorOrderForEqualTimes) {
  list_.Add(Mark(2.0f, 1));
  TEventVector more;
  more.push_back(Mark(2.0f, 2));
  more.push_back(Mark(1.0f, 3));
  more.push_back(Mark(2.0f, 4));
  list_.AddAll(more);
  // The events are moved out, and the caller's vector is left empty rather than full of null
  // pointers.
  EXPECT_TRUE(more.empty());
  // Tag 3 goes first for its earlier time. The others tie at 2.0 and keep their order of arrival:
  // 1 from before, then 2 and 4 from the batch.
  EXPECT_EQ(Tags(list_), (std::vector<int32_t>{3, 1, 2, 4}));
}

// The place of each new event as the list has always chosen it: in front of
// the first event clearly later than it, found from the front.
std::vector<int32_t> PlacedFromTheFront(const std::vector<float>& times) {
  std::vector<std::pair<float, int32_t>> placed;
  for (std::size_t i = 0; i < times.size(); ++i) {
    // The negated test matters for NaN. Comparing with NaN is false, so the walk steps over a NaN
    // entry, and a new NaN walks past everything to the end. Being equal within a tolerance also
    // does not carry over from one pair to the next, so an ordinary sort could give a different
    // order.
    auto place = placed.begin();
    while (place != placed.end() && !(place->first - TEventList::kTimeTolerance > times[i])) ++place;
    placed.insert(place, {times[i], static_cast<int32_t>(i)});
  }
  std::vector<int32_t> tags;
  for (const auto& entry : placed) tags.push_back(entry.second);
  return tags;
}

// Times that meet the tolerance's odd cases: near-ties either way, runs that
// go back in time, and a NaN and infinities as computed times can be.
std::vector<float> AwkwardTimes(std::size_t count, uint32_t seed) {
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY};
  std::vector<float> times;
  for (std::size_t i = 0; i < count; ++i) {
    // Unsigned arithmetic wraps by definition, so a seed gives the same series on every platform
    // and a failure can be repeated.
    seed = seed * 1664525U + 1013904223U;
    // The top eight bits, 0 to 255. Three of the 256 values choose a special time, roughly seven
    // in a series of 600.
    const uint32_t pick = seed >> 24U;
    if (pick < 3U) {
      times.push_back(specials[pick]);
    } else {
      // Quarter steps from 0 to 9.75, plus 0, 0.00004, 0.00008 or 0.00012. Two times on the same
      // step may therefore lie just inside the tolerance or just outside it.
      times.push_back(static_cast<float>((seed >> 8U) % 40U) * 0.25f + static_cast<float>(pick % 4U) * 0.00004f);
    }
  }
  return times;
}

TEST_F(EventListTest, AddAndAddAllPlaceEveryEventWhereTheScanFromTheFrontDid) {
  for (const uint32_t seed : {1U, 2U, 3U}) {
    const std::vector<float> times = AwkwardTimes(600, seed);
    TEventList oneByOne;
    // The tag is the index into the times, the same numbering that PlacedFromTheFront returns, so
    // the two orders compare directly.
    for (std::size_t i = 0; i < times.size(); ++i) oneByOne.Add(Mark(times[i], static_cast<int32_t>(i)));
    EXPECT_EQ(Tags(oneByOne), PlacedFromTheFront(times)) << seed;

    // Part one by one, the rest as one batch large enough for the tree.
    TEventList batched;
    TEventVector batch;
    for (std::size_t i = 0; i < times.size(); ++i) {
      // The first 100 go in singly and the other 500 as one batch, so the batch has to merge with
      // events already placed.
      if (i < 100) {
        batched.Add(Mark(times[i], static_cast<int32_t>(i)));
      } else {
        batch.push_back(Mark(times[i], static_cast<int32_t>(i)));
      }
    }
    batched.AddAll(batch);
    EXPECT_EQ(Tags(batched), PlacedFromTheFront(times)) << seed;
    // And the list goes on placing as before after a batch.
    batched.Add(Mark(2.0f, 9999));
    std::vector<float> more = times;
    more.push_back(2.0f);
    std::vector<int32_t> expected = PlacedFromTheFront(more);
    // The model numbers the extra event by its position, 600, while the list knows it as 9999;
    // renaming it makes the two comparable.
    std::replace(expected.begin(), expected.end(), static_cast<int32_t>(times.size()), 9999);
    EXPECT_EQ(Tags(batched), expected) << seed;
  }
}

TEST_F(EventListTest, ATurnOfEventsInFallingTimeOrderLoadsInOrder) {
  // The worst order for placing one by one: every event goes to the front.
  constexpr int32_t kCount = 50000;
  std::vector<float> times;
  // Falls from 50 to 0.001 in steps of 0.001, wide enough apart that no two neighbours count as
  // equal.
  for (int32_t i = 0; i < kCount; ++i) times.push_back(static_cast<float>(kCount - i) * 0.001f);
  TEventVector events;
  for (int32_t i = 0; i < kCount; ++i) events.push_back(Mark(times[static_cast<std::size_t>(i)], i));
  TEventList computed;
  computed.AddAll(events);
  // Has to stop the test on failure, as the loop below uses each event without a null check.
  ASSERT_EQ(computed.GetEventCount(), kCount);
  // The order is fully reversed: event 0 has the latest time and ends at the last position.
  for (int32_t i = 0; i < kCount; ++i) EXPECT_EQ(static_cast<TMarkEvent*>(computed.GetEvent(i))->Tag(), kCount - 1 - i);
}

TEST_F(EventListTest, TurnsWithTimesThatAreNotFiniteOrTooManyEventsAreRefused) {
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY}) {
    // The list itself takes and saves such times, as computed ones may hold them; it is loading
    // that refuses them.
    TDataStream turn = TurnForPlayer({1.0f, bad, 3.0f}, 1);
    EXPECT_FALSE(list_.LoadTurn(turn, context_)) << bad;
    // The two good events around the bad one must not be kept either.
    EXPECT_EQ(list_.GetEventCount(), 0) << bad;
  }
  // One event beyond the bound, written by hand: the table, the events, End.
  TDataStream many;
  TStringList names;
  names.IndexOf(std::string(TMarkEvent::kTypeName));
  names.IndexOf("End");
  names.Save(many);
  // The loop includes the bound itself, so it writes exactly one event too many.
  for (std::size_t i = 0; i <= TEventFactory::kMaxEventsPerTurn; ++i) {
    // Index 0 is "Score" in the table above, followed by a time and a tag as its reader expects.
    many.WriteShort(0);
    many.WriteFloat(1.0f);
    many.WriteInt(0);
  }
  many.WriteShort(1);
  many.Rewind();
  EXPECT_FALSE(list_.LoadTurn(many, context_));
  EXPECT_EQ(list_.GetEventCount(), 0);
}

// --- playback ----------------------------------------------------------------------

TEST_F(EventListTest, PlayUntilAppliesWhatIsDueWithinTheToleranceOnce) {
  list_.Add(Mark(1.0f, 1));
  // 0.00009 past the asked time is still due; the next event, 0.001 past it, is not.
  list_.Add(Mark(3.0f + 0.00009f, 2));
  list_.Add(Mark(3.0f + 0.001f, 3));

  list_.PlayUntil(3.0f);
  EXPECT_EQ(AppliedTags(), (std::vector<int32_t>{1, 2}));
  // The cursor has moved past each event when it is applied.
  EXPECT_EQ(log_.applied[0].second, 1u);
  EXPECT_EQ(log_.applied[1].second, 2u);
  EXPECT_EQ(list_.GetCursor(), 2u);

  // The same time again must apply nothing, because the cursor already stands behind both events.
  list_.PlayUntil(3.0f);
  EXPECT_EQ(log_.applied.size(), 2u);
  list_.PlayUntil(3.001f);
  EXPECT_EQ(AppliedTags(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(list_.GetCursor(), 3u);
}

// --- saving --------------------------------------------------------------------------

TEST_F(EventListTest, PlayerSavesKeepOnlyWhatThatPlayerSees) {
  TEventList computed;
  computed.Add(Mark(1.0f, 1, {0}));
  computed.Add(Mark(2.0f, 2, {1}));
  computed.Add(Mark(3.0f, 3, {0, 1}));
  // Seen by nobody, so it must be missing from both saves.
  computed.Add(Mark(4.0f, 4, {}));

  for (const auto& [player, expected] :
       {std::pair{0, std::vector<int32_t>{1, 3}}, std::pair{1, std::vector<int32_t>{2, 3}}}) {
    TDataStream stream;
    ASSERT_TRUE(computed.SaveForPlayer(stream, ids_, player));
    stream.Rewind();
    TEventList received;
    ASSERT_TRUE(received.LoadTurn(stream, context_));
    EXPECT_EQ(Tags(received), expected) << "player " << player;
    EXPECT_EQ(stream.Remaining(), 0u) << "no turn starts in a player's save";
  }
}

TEST_F(EventListTest, PlayerWhoSeesNothingGetsTheEndTableAndMarkerOnly) {
  list_.Add(Mark(1.0f, 1, {0}));
  list_.Add(Mark(2.0f, 2, {0}));
  TDataStream stream;
  ASSERT_TRUE(list_.SaveForPlayer(stream, ids_, 1));

  // All that remains is a table holding one name and the index 0 that points at it.
  TDataStream expected;
  expected.WriteShort(1);
  expected.WriteString("End");
  expected.WriteShort(0);
  EXPECT_EQ(stream.Body(), expected.Body());

  // A full save differs from a player's save only in what follows the end marker, so the expected
  // bytes are simply continued.
  TEventList empty;
  TDataStream whole;
  ASSERT_TRUE(empty.Save(whole, ids_));
  expected.WriteInt(1);  // one turn start, 0
  expected.WriteInt(0);
  EXPECT_EQ(whole.Body(), expected.Body());
}

TEST_F(EventListTest, NameTableListsNamesInOrderOfFirstUseWithEndLast) {
  list_.Add(Mark(1.0f, 1));
  list_.Add(std::make_unique<TNamingEvent>(2.0f, 2, "Rubble", log_));
  list_.Add(Mark(3.0f, 3));
  list_.Add(std::make_unique<TNamingEvent>(4.0f, 4, "Crater", log_));
  TDataStream stream;
  ASSERT_TRUE(list_.Save(stream, ids_));
  stream.Rewind();

  TStringList names;
  ASSERT_TRUE(names.Load(stream));
  // Four events need only five names, because the second use of "Score" and of "RevealMap" finds
  // the existing entry.
  ASSERT_EQ(names.Count(), 5);
  const std::vector<std::string> table = {names.At(0), names.At(1), names.At(2), names.At(3), names.At(4)};
  EXPECT_EQ(table, (std::vector<std::string>{"Score", "RevealMap", "Rubble", "Crater", "End"}));
  // The first event follows the table at once: index 0, its time, its tag.
  EXPECT_EQ(stream.ReadShort(), 0);
  EXPECT_FLOAT_EQ(stream.ReadFloat(), 1.0f);
  EXPECT_EQ(stream.ReadInt(), 1u);

  stream.Rewind();
  TEventList loaded;
  ASSERT_TRUE(loaded.Load(stream, context_));
  // "Crater" is reached only through its index in the table, so this fails if loading shifts or
  // reorders the names.
  EXPECT_EQ(static_cast<TNamingEvent*>(loaded.GetEvent(3))->Thing(), "Crater");
}

TEST_F(EventListTest, SaveInsertsAtThePositionAndEndsBehindWhatItWrote) {
  list_.Add(Mark(1.0f, 1));
  list_.Add(Mark(2.0f, 2));
  TDataStream stream;
  stream.WriteInt(0x11111111u);
  stream.WriteInt(0x33333333u);
  // Places the save between the two numbers. It has to push the second one back instead of writing
  // over it.
  stream.Seek(4);
  ASSERT_TRUE(list_.Save(stream, ids_));
  // Written without another seek, so it lands between the events and the last number only if Save
  // left the position right behind its own bytes.
  stream.WriteInt(0x22222222u);

  stream.Rewind();
  EXPECT_EQ(stream.ReadInt(), 0x11111111u);
  TEventList loaded;
  ASSERT_TRUE(loaded.Load(stream, context_));
  EXPECT_EQ(Tags(loaded), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(stream.ReadInt(), 0x22222222u);
  EXPECT_EQ(stream.ReadInt(), 0x33333333u);
  EXPECT_EQ(stream.Remaining(), 0u);
}

TEST_F(EventListTest, SeveralTurnsRoundTripThroughACompressedFileToIdenticalBytes) {
  TTempFolder folder;
  TDataStream turn1 = TurnForPlayer({10.5f, 11.0f, 11.0f, 14.25f}, 1);
  TDataStream turn2 = TurnForPlayer({20.0f, 29.9f}, 11);
  TDataStream turn3 = TurnForPlayer({30.0f, 31.0f, 32.0f}, 21);
  for (TDataStream* turn : {&turn1, &turn2, &turn3}) ASSERT_TRUE(list_.LoadTurn(*turn, context_));
  // Added directly and not through LoadTurn, so it lies behind the last turn start and belongs to
  // no finished turn.
  list_.Add(std::make_unique<TNamingEvent>(33.0f, 31, "Rubble", log_));  // unfinished turn

  TDataStream saved;
  saved.SetCompressed(true);
  ASSERT_TRUE(list_.Save(saved, ids_));
  ASSERT_TRUE(saved.SaveToFile("events.dvx"));
  EXPECT_NE(folder.ReadBytes("events.dvx").size(), 0u);

  TDataStream read;
  ASSERT_TRUE(read.LoadFromFile("events.dvx"));
  // Body is compared in unpacked form: compression affects the file and must not show once it has
  // been read.
  ASSERT_EQ(read.Body(), saved.Body());
  TEventList loaded;
  ASSERT_TRUE(loaded.Load(read, context_));
  EXPECT_EQ(Tags(loaded), Tags(list_));
  // Turns of 4, 2 and 3 events start at 0, 4 and 6, and 9 closes the last one. The tenth event
  // adds no start.
  EXPECT_EQ(TurnStarts(loaded), (std::vector<int32_t>{0, 4, 6, 9}));
  EXPECT_EQ(loaded.GetCursor(), 0u);
  for (int32_t i = 0; i < loaded.GetEventCount(); ++i) {
    // Compared exactly, without a tolerance, as the time has to come back with the same bits.
    EXPECT_EQ(loaded.GetEvent(i)->GetTime(), list_.GetEvent(i)->GetTime()) << i;
  }
  EXPECT_TRUE(log_.applied.empty());  // loading applies nothing

  TDataStream again;
  ASSERT_TRUE(loaded.Save(again, ids_));
  EXPECT_EQ(again.Body(), saved.Body());
}

TEST_F(EventListTest, FailedEventSaveLeavesTheStreamAsItWas) {
  // An event that wrote part of itself and then found the name table full.
  class TCrowdEvent : public TMarkEvent {
   public:
    using TMarkEvent::TMarkEvent;
    bool Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const override {
      // The result is dropped on purpose: the bytes are written and the failure is reported only
      // afterwards.
      TMarkEvent::Save(stream, idWriter, nameTable);
      return false;
    }
  };
  // A good event comes first, so the save has already produced output when the second one fails.
  list_.Add(Mark(1.0f, 1));
  list_.Add(std::make_unique<TCrowdEvent>(2.0f, 2, log_));
  TDataStream stream;
  stream.WriteInt(0x11111111u);
  stream.WriteInt(0x33333333u);
  stream.Seek(4);
  const std::vector<uint8_t> before = stream.Body();

  EXPECT_FALSE(list_.Save(stream, ids_));
  EXPECT_EQ(stream.Body(), before);
  // Bytes and position both have to be restored, so the caller can go on as if nothing had been
  // tried.
  EXPECT_EQ(stream.GetPosition(), 4u);
}

// --- turns ---------------------------------------------------------------------------

TEST_F(EventListTest, LoadTurnAppendsTurnsAndRewindReplaysOne) {
  TDataStream turn1 = TurnForPlayer({10.0f, 12.0f, 19.0f}, 1);
  TDataStream turn2 = TurnForPlayer({20.0f, 25.0f}, 11);

  list_.Clear();
  ASSERT_TRUE(list_.LoadTurn(turn1, context_));
  EXPECT_EQ(list_.GetCursor(), 0u);
  // Plays the whole first turn, which leaves the cursor at 3, exactly where the next turn will
  // start.
  list_.PlayUntil(20.0f);
  ASSERT_TRUE(list_.LoadTurn(turn2, context_));
  EXPECT_EQ(list_.GetCursor(), 3u);  // playback resumes at the new turn
  EXPECT_EQ(TurnStarts(list_), (std::vector<int32_t>{0, 3, 5}));
  EXPECT_EQ(list_.GetTurnCount(), 2);
  EXPECT_EQ(log_.applied.size(), 3u);  // appending applied nothing

  log_.applied.clear();
  // Turns count from 0, so this is the second one. Rewinding moves only the cursor; PlayUntil then
  // applies the turn's events again.
  ASSERT_TRUE(list_.RewindToTurn(1));
  EXPECT_EQ(list_.GetCursor(), 3u);
  list_.PlayUntil(30.0f);
  EXPECT_EQ(AppliedTags(), (std::vector<int32_t>{11, 12}));

  ASSERT_TRUE(list_.RewindToTurn(0));
  EXPECT_EQ(list_.GetCursor(), 0u);
  // A number equal to the turn count is allowed and puts the cursor behind the last finished turn.
  // Anything beyond is refused and leaves the cursor alone.
  ASSERT_TRUE(list_.RewindToTurn(2));
  EXPECT_EQ(list_.GetCursor(), 5u);
  for (int32_t beyond : {3, -1}) {
    EXPECT_FALSE(list_.RewindToTurn(beyond)) << beyond;
    EXPECT_EQ(list_.GetCursor(), 5u);
  }
}

TEST_F(EventListTest, DiscardUnfinishedTurnDropsOnlyEventsAfterTheLastTurn) {
  TDataStream turn1 = TurnForPlayer({10.0f, 12.0f}, 1);
  ASSERT_TRUE(list_.LoadTurn(turn1, context_));
  // With no events behind the last turn start, this must change nothing.
  list_.DiscardUnfinishedTurn();
  EXPECT_EQ(Tags(list_), (std::vector<int32_t>{1, 2}));

  list_.Add(Mark(21.0f, 3));
  list_.Add(Mark(22.0f, 4));
  list_.PlayUntil(30.0f);
  EXPECT_EQ(list_.GetCursor(), 4u);
  list_.DiscardUnfinishedTurn();
  EXPECT_EQ(Tags(list_), (std::vector<int32_t>{1, 2}));
  // The cursor stood at 4, behind events that are now gone, and has to come back to the new end.
  EXPECT_EQ(list_.GetCursor(), 2u);
  EXPECT_EQ(TurnStarts(list_), (std::vector<int32_t>{0, 2}));

  TEventList computing;
  computing.Add(Mark(1.0f, 1));
  // No turn was ever finished here, so the last start is 0 and the whole list goes.
  computing.DiscardUnfinishedTurn();
  EXPECT_EQ(computing.GetEventCount(), 0);
}

TEST_F(EventListTest, ClearLeavesAFreshList) {
  TDataStream turn1 = TurnForPlayer({10.0f, 12.0f}, 1);
  ASSERT_TRUE(list_.LoadTurn(turn1, context_));
  list_.PlayUntil(11.0f);
  list_.Clear();
  EXPECT_EQ(list_.GetEventCount(), 0);
  EXPECT_EQ(list_.GetCursor(), 0u);
  // The table is never empty: even a fresh list has the start 0, which stands for no turns.
  EXPECT_EQ(TurnStarts(list_), (std::vector<int32_t>{0}));
  // Positions outside the list give null, and turn starts outside the table give -1.
  EXPECT_EQ(list_.GetEvent(0), nullptr);
  EXPECT_EQ(list_.GetTurnStart(1), -1);
}

// --- hostile streams -----------------------------------------------------------------

struct TTurnTableCase {
  const char* label;
  std::vector<uint32_t> words;  // what follows the end marker
  bool accepted;
  std::vector<int32_t> starts;  // when accepted
};

class EventListTurnTableTest : public EventListTest, public ::testing::WithParamInterface<TTurnTableCase> {};

TEST_P(EventListTurnTableTest, LoadBoundsTheTurnStarts) {
  const TTurnTableCase& table = GetParam();
  TDataStream stream = ThreeEventsWithoutTurnStarts();
  // The words must go behind the end marker, as writing at the current position would put them in
  // front of the table.
  stream.SeekEnd();
  for (uint32_t word : table.words) stream.WriteInt(word);
  stream.Rewind();

  // Load replaces the whole list, so this event must be gone after a success and after a failure.
  list_.Add(Mark(50.0f, 50));  // replaced either way
  EXPECT_EQ(list_.Load(stream, context_), table.accepted);
  // A refused table also marks the stream as failed, so later reads cannot mistake its rest for
  // good data.
  EXPECT_EQ(stream.HasFailed(), !table.accepted);
  EXPECT_EQ(list_.GetCursor(), 0u);
  if (table.accepted) {
    EXPECT_EQ(Tags(list_), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(TurnStarts(list_), table.starts);
  } else {
    EXPECT_EQ(list_.GetEventCount(), 0);
    EXPECT_EQ(TurnStarts(list_), (std::vector<int32_t>{0}));
  }
}

// The first word is the count, the rest are starts, checked against three events. {3, 0, 1, 3}
// gives two turns, of one and two events. {3, 0, 2, 2} is allowed and has an empty second turn.
// 0xFFFFFFFF is -1 as a signed number, and {2, 0, 4} points past the third event.
INSTANTIATE_TEST_SUITE_P(Tables, EventListTurnTableTest,
                         ::testing::Values(TTurnTableCase{"Whole", {3, 0, 1, 3}, true, {0, 1, 3}},
                                           TTurnTableCase{"EqualStarts", {3, 0, 2, 2}, true, {0, 2, 2}},
                                           TTurnTableCase{"NoStartsGiveTheFreshTable", {0}, true, {0}},
                                           TTurnTableCase{"MissingCount", {}, false, {}},
                                           TTurnTableCase{"NegativeCount", {0xFFFFFFFFu, 0}, false, {}},
                                           TTurnTableCase{"CountBeyondTheBytes", {3, 0, 1}, false, {}},
                                           TTurnTableCase{"HugeCount", {0x7FFFFFFFu, 0, 1}, false, {}},
                                           TTurnTableCase{"Decreasing", {3, 0, 2, 1}, false, {}},
                                           TTurnTableCase{"PastTheEvents", {2, 0, 4}, false, {}}),
                         [](const ::testing::TestParamInfo<TTurnTableCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(EventListTest, RejectedEventsLeaveAClearedListOrAnUnchangedTurn) {
  TDataStream turn1 = TurnForPlayer({10.0f, 12.0f}, 1);
  ASSERT_TRUE(list_.LoadTurn(turn1, context_));
  // Applies only the event at 10, so the cursor stands inside the turn at 1 and any change by the
  // failed load would show.
  list_.PlayUntil(11.0f);

  // A turn whose event names a type that no reader knows ("Heal").
  TDataStream unknown;
  // A table of two names, then one event of type 0 with its time, then index 1 for "End".
  unknown.WriteShort(2);
  unknown.WriteString("Heal");
  unknown.WriteString("End");
  unknown.WriteShort(0);
  unknown.WriteFloat(21.0f);
  unknown.WriteShort(1);
  unknown.Rewind();
  EXPECT_FALSE(list_.LoadTurn(unknown, context_));
  EXPECT_TRUE(unknown.HasFailed());
  // A refused turn leaves events, cursor and turn starts as they were, so playback can go on.
  EXPECT_EQ(Tags(list_), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(list_.GetCursor(), 1u);
  EXPECT_EQ(TurnStarts(list_), (std::vector<int32_t>{0, 2}));

  // A whole list cut short before its end marker.
  TDataStream cut = ThreeEventsWithoutTurnStarts();
  // Removes the two bytes of the end marker; the three events themselves are complete.
  cut.Body().resize(cut.Body().size() - 2);
  EXPECT_FALSE(list_.Load(cut, context_));
  // Unlike LoadTurn, a failed Load does not keep the old contents: the list ends up empty, with
  // the fresh table of starts.
  EXPECT_EQ(list_.GetEventCount(), 0);
  EXPECT_EQ(TurnStarts(list_), (std::vector<int32_t>{0}));
  EXPECT_EQ(log_.applied.size(), 1u);  // only what playback reached
}

}  // namespace
