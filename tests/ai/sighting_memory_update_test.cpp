// The sighting memory's update over a whole battle: the enemy's objects the
// world shows, the "Vision" events of the last played turn only, the
// matching, the order-end draws, the end game and the forgetting, in that
// order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ai_unit_record.h"
#include "ai/sighting_memory.h"
#include "app/data_stream.h"
#include "app/random.h"
#include "session/battle_session.h"
#include "sim/clock.h"
#include "sim/event_list.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "support/game_folder_test.h"
#include "support/shipped_world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/game_data.h"
#include "world/id_mapper.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

constexpr const char* kTag = "Vorhelm-2-26";

class SightingMemoryUpdateTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    session_ = std::make_unique<TBattleSession>(1);
  }
  void TearDown() override {
    session_.reset();
    GameFolderTest::TearDown();
  }

  TWorld& World() { return session_->GetWorld(); }

  // A unit outside the world, for the record a "Vision" event carries.
  std::unique_ptr<Combatant> Outsider(const char* type, int32_t owner, const TVector3& at) {
    const TGameData& data = World().GetGameData();
    auto unit = std::make_unique<Combatant>(*data.FindUnitType(type), data.FindWeaponType(type), owner, at, 0.0f);
    unit->SetId(nextId_++);
    return unit;
  }

  // One turn of the events as side 1 receives them.
  void AddTurn(std::vector<std::unique_ptr<TEvent>> events) {
    TEventList recorded;
    for (auto& event : events) {
      event->SetFlag(1);
      recorded.Add(std::move(event));
    }
    TRawIdMapper ids;
    TDataStream stream(kTag);
    ASSERT_TRUE(recorded.SaveForPlayer(stream, ids, 1));
    stream.Rewind();
    TEventFactoryContext context;
    context.world = &World();
    ASSERT_TRUE(session_->GetEventList().LoadTurn(stream, context));
  }

  std::unique_ptr<TEvent> Vision(float time, const TGameObject& object) {
    return std::make_unique<TVisionEvent>(time, object, World());
  }

  std::unique_ptr<TBattleSession> session_;
  int32_t nextId_ = 900;
};

TEST_F(SightingMemoryUpdateTest, TheSixStepsOverABattle) {
  Combatant* grunt = test_world::PlaceUnit(World(), "Grunt", 0, TVector3(5.0f, 5.0f, 0.0f));
  // A unit without a weapon.
  Combatant* scanner = AsCombatant(test_world::Place(
      World(), std::make_unique<Combatant>(*World().GetGameData().FindUnitType("Scanner"), nullptr, 0,
                                           TVector3(9.0f, 5.0f, 0.0f), 0.0f)));
  Combatant* own = test_world::PlaceUnit(World(), "Psyker", 1, TVector3(20.0f, 20.0f, 0.0f));
  ASSERT_NE(grunt, nullptr);
  ASSERT_NE(scanner, nullptr);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(scanner->GetWeapon(), nullptr);
  const auto seenEarlier = Outsider("Grenadier", 0, TVector3(30.0f, 30.0f, 0.0f));
  const auto seenLast = Outsider("Grenadier", 0, TVector3(12.0f, 14.0f, 0.0f));
  const auto killed = Outsider("Grunt", 0, TVector3(15.0f, 15.0f, 0.0f));
  killed->LoseEndurance(killed->GetEndurance());
  ASSERT_NEAR(killed->GetEndurance(), 0.0f, 0.0001f);
  // Turn 1 is older than the last played turn: its sighting is not read.
  {
    std::vector<std::unique_ptr<TEvent>> events;
    events.push_back(Vision(3.0f, *seenEarlier));
    AddTurn(std::move(events));
  }
  {
    std::vector<std::unique_ptr<TEvent>> events;
    events.push_back(Vision(12.0f, *seenLast));
    // The grunt the world shows now is not taken back to an older place.
    events.push_back(Vision(13.0f, *grunt));
    events.push_back(Vision(14.0f, *killed));
    AddTurn(std::move(events));
  }
  session_->GetTurnClock().SetTime(50.0f);

  TSightingMemory memory;
  // Known before: the killed unit (forgotten by its event), one seen exactly
  // 40 ago (kept) and one seen longer ago (forgotten).
  memory.RecordSightingEvent({killed->GetId(), TVector3(1, 1, 0), 50.0f, 5.0f}, 45.0f, false);
  memory.RecordSightingEvent({800, TVector3(2, 2, 0), 50.0f, 5.0f}, 10.0f, false);
  memory.RecordSightingEvent({801, TVector3(3, 3, 0), 50.0f, 5.0f}, 9.5f, false);

  GetRandom()->Seed(3);
  memory.Update(*session_, false);

  ASSERT_EQ(memory.Count(), 4);
  const TSightingRecord* kept = memory.FindByObjectId(800);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->IsCurrent());
  EXPECT_EQ(memory.FindByObjectId(801), nullptr);
  EXPECT_EQ(memory.FindByObjectId(killed->GetId()), nullptr);
  EXPECT_EQ(memory.FindByObjectId(seenEarlier->GetId()), nullptr);
  EXPECT_EQ(memory.FindByObjectId(own->GetId()), nullptr);

  // From the world: current, matched to themselves, with the weapon's damage
  // (none for the scanner, which has no weapon).
  const TSightingRecord* gruntRecord = memory.FindByObjectId(grunt->GetId());
  ASSERT_NE(gruntRecord, nullptr);
  EXPECT_TRUE(gruntRecord->IsCurrent());
  EXPECT_EQ(gruntRecord->unitId, grunt->GetId());
  EXPECT_EQ(gruntRecord->danger, grunt->GetWeapon()->GetDamage());
  EXPECT_EQ(gruntRecord->strength, grunt->GetEndurance());
  EXPECT_EQ(gruntRecord->time, 50.0f);
  EXPECT_EQ(gruntRecord->lastPosition, TVector3(5.0f, 5.0f, 0.0f));
  const TSightingRecord* scannerRecord = memory.FindByObjectId(scanner->GetId());
  ASSERT_NE(scannerRecord, nullptr);
  EXPECT_EQ(scannerRecord->danger, 0.0f);
  EXPECT_EQ(scannerRecord->unitId, scanner->GetId());

  // From the last turn's events: remembered, not current, danger 5.
  const TSightingRecord* sighted = memory.FindByObjectId(seenLast->GetId());
  ASSERT_NE(sighted, nullptr);
  EXPECT_FALSE(sighted->IsCurrent());
  EXPECT_EQ(sighted->unitId, -1);
  EXPECT_EQ(sighted->danger, TSightingMemory::kSightedDanger);
  EXPECT_EQ(sighted->time, 12.0f);
  EXPECT_EQ(sighted->lastPosition, TVector3(12.0f, 14.0f, 0.0f));

  // One draw for each current record (the grunt and the scanner), in order.
  TRandom expected;
  expected.Seed(3);
  expected.Float(100.0f);
  expected.Float(100.0f);
  EXPECT_EQ(GetRandom()->Float(1.0f), expected.Float(1.0f));
}

// A destroyed unit stays in the battle's lists; the memory must not take it
// for an enemy still there, nor keep its old record.
TEST_F(SightingMemoryUpdateTest, AnEnemyUnitDestroyedSinceItWasSeenIsForgotten) {
  Combatant* killed = test_world::PlaceUnit(World(), "Grunt", 0, TVector3(5.0f, 5.0f, 0.0f));
  Combatant* standing = test_world::PlaceUnit(World(), "Grunt", 0, TVector3(9.0f, 5.0f, 0.0f));
  ASSERT_TRUE(killed != nullptr && standing != nullptr);
  TSightingMemory memory;
  session_->GetTurnClock().SetTime(10.0f);
  memory.Update(*session_, false);
  ASSERT_NE(memory.FindByObjectId(killed->GetId()), nullptr);
  killed->LoseEndurance(killed->GetEndurance());
  ASSERT_TRUE(killed->IsDestroyed());
  session_->GetTurnClock().SetTime(12.0f);
  memory.Update(*session_, false);
  EXPECT_EQ(memory.FindByObjectId(killed->GetId()), nullptr);
  const TSightingRecord* kept = memory.FindByObjectId(standing->GetId());
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->IsCurrent());
  // Nor is a unit destroyed before it was ever seen taken in.
  TSightingMemory fresh;
  fresh.Update(*session_, false);
  EXPECT_EQ(fresh.FindByObjectId(killed->GetId()), nullptr);
}

// Each object that lands comes to its own side in a "Vision" event too: the
// computer's own units and stores are no sightings of the enemy, the
// enemy's are.
TEST_F(SightingMemoryUpdateTest, TheLandingOfTheComputersOwnObjectsIsNoSighting) {
  const TGameData& data = World().GetGameData();
  const auto ownUnit = Outsider("Grunt", 1, TVector3(6.0f, 6.0f, 0.0f));
  const auto enemyUnit = Outsider("Grunt", 0, TVector3(16.0f, 6.0f, 0.0f));
  auto ownStore = std::make_unique<AmmoDump>(TVector3(4.0f, 8.0f, 0.0f), *data.FindUnitType("Marine HQ"), 1);
  ownStore->SetId(nextId_++);
  auto enemyStore = std::make_unique<AmmoDump>(TVector3(18.0f, 8.0f, 0.0f), *data.FindUnitType("Marine HQ"), 0);
  enemyStore->SetId(nextId_++);
  {
    std::vector<std::unique_ptr<TEvent>> events;
    const TGameObject* landed[] = {ownUnit.get(), enemyUnit.get(), ownStore.get(), enemyStore.get()};
    for (const TGameObject* object : landed) events.push_back(Vision(2.0f, *object));
    AddTurn(std::move(events));
  }
  session_->GetTurnClock().SetTime(10.0f);
  TSightingMemory memory;
  memory.Update(*session_, false);
  EXPECT_EQ(memory.FindByObjectId(ownUnit->GetId()), nullptr);
  EXPECT_EQ(memory.FindByObjectId(ownStore->GetId()), nullptr);
  EXPECT_NE(memory.FindByObjectId(enemyUnit->GetId()), nullptr);
  EXPECT_NE(memory.FindByObjectId(enemyStore->GetId()), nullptr);
}

TEST_F(SightingMemoryUpdateTest, TheEndGameMovesTheRecordsOfTheEnemysUnits) {
  Combatant* grunt = test_world::PlaceUnit(World(), "Grunt", 0, TVector3(5.0f, 5.0f, 0.0f));
  ASSERT_NE(grunt, nullptr);
  session_->GetTurnClock().SetTime(20.0f);
  TSightingMemory memory;
  memory.Update(*session_, true);
  ASSERT_EQ(memory.Count(), 1);
  grunt->SetPosition(TVector3(7.0f, 5.0f, 0.0f));
  memory.Update(*session_, true);
  ASSERT_EQ(memory.Count(), 1);
  EXPECT_EQ(memory.At(0)->lastPosition, TVector3(7.0f, 5.0f, 0.0f));
  EXPECT_EQ(memory.At(0)->unitId, grunt->GetId());
}

// Three Psykers (7 each) against Grunts (4 each): the end game comes with a
// force half as large again as the enemy's, and goes when the enemy
// recovers the balance.
TEST_F(SightingMemoryUpdateTest, TheEndGameFollowsTheBalanceOfForces) {
  std::vector<std::unique_ptr<TAIUnitRecord>> records;
  records.push_back(std::make_unique<TAIUnitRecord>(1, "a"));
  records.back()->SetActive(false);
  bool endGame = false;
  for (int32_t i = 0; i < 5; ++i) test_world::PlaceUnit(World(), "Grunt", 0, TVector3(5.0f + 2 * i, 5.0f, 0.0f));
  for (int32_t i = 0; i < 3; ++i) test_world::PlaceUnit(World(), "Psyker", 1, TVector3(5.0f + 2 * i, 25.0f, 0.0f));
  // 21 against 20.
  CheckEndGame(*session_, endGame, records);
  EXPECT_FALSE(endGame);
  EXPECT_FALSE(records[0]->IsActive());
  // 21 against 16: not yet half as large again.
  World().GetUnits().UnitAt(0)->LoseEndurance(1000.0f);
  CheckEndGame(*session_, endGame, records);
  EXPECT_FALSE(endGame);
  // A wounded Grunt weighs what is left of it: one at a quarter of its
  // endurance brings 21 against 13.
  Combatant* wounded = World().GetUnits().UnitAt(1);
  wounded->LoseEndurance(wounded->GetType().GetEndurance() * 0.75f);
  EXPECT_NEAR(ForceOf(*session_, 0), 13.0f, 0.001f);
  CheckEndGame(*session_, endGame, records);
  EXPECT_TRUE(endGame);
  EXPECT_TRUE(records[0]->IsActive());
  // Reinforced to 21 against 21, the end game is over; the records stay
  // active.
  for (int32_t i = 0; i < 2; ++i) test_world::PlaceUnit(World(), "Grunt", 0, TVector3(15.0f + 2 * i, 5.0f, 0.0f));
  CheckEndGame(*session_, endGame, records);
  EXPECT_FALSE(endGame);
  EXPECT_TRUE(records[0]->IsActive());
  // Down to one unit against many is no end game either.
  EXPECT_FALSE(IsEndGameBalance(7.0f, 17.0f));
  EXPECT_FALSE(IsEndGameBalance(7.0f, 0.0f));
  EXPECT_TRUE(IsEndGameBalance(6.0f, 4.0f));
}

// The computer's battle shows only the enemy units it sees; the whole game's
// battle holds them all, and the enemy is counted there.
TEST_F(SightingMemoryUpdateTest, TheEnemyIsCountedInTheWholeGameNotInWhatTheComputerSees) {
  std::vector<std::unique_ptr<TAIUnitRecord>> records;
  for (int32_t i = 0; i < 3; ++i) test_world::PlaceUnit(World(), "Psyker", 1, TVector3(5.0f + 2 * i, 25.0f, 0.0f));
  test_world::PlaceUnit(World(), "Grunt", 0, TVector3(5.0f, 5.0f, 0.0f));
  TBattleSession game(0);
  for (int32_t i = 0; i < 5; ++i) {
    test_world::PlaceUnit(game.GetWorld(), "Grunt", 0, TVector3(5.0f + 2 * i, 5.0f, 0.0f));
  }
  bool endGame = false;
  // 21 against the game's 20, though the computer sees only 4 of them.
  CheckEndGame(*session_, game, endGame, records);
  EXPECT_FALSE(endGame);
  // With the game down to two, the end game lists the enemy units of the
  // game: the one seen and the one out of sight.
  TBattleSession lateGame(0);
  const Combatant* seen = test_world::PlaceUnit(lateGame.GetWorld(), "Grunt", 0, TVector3(5.0f, 5.0f, 0.0f));
  const Combatant* unseen = test_world::PlaceUnit(lateGame.GetWorld(), "Grunt", 0, TVector3(30.0f, 5.0f, 0.0f));
  ASSERT_TRUE(seen != nullptr && unseen != nullptr);
  CheckEndGame(*session_, lateGame, endGame, records);
  ASSERT_TRUE(endGame);
  TSightingMemory memory;
  memory.Update(*session_, lateGame, endGame);
  ASSERT_NE(memory.FindByUnitId(seen->GetId()), nullptr);
  ASSERT_NE(memory.FindByUnitId(unseen->GetId()), nullptr);
  EXPECT_EQ(memory.FindByUnitId(unseen->GetId())->lastPosition, TVector3(30.0f, 5.0f, 0.0f));
  EXPECT_FALSE(memory.FindByUnitId(unseen->GetId())->IsCurrent());
}

}  // namespace
