// The controller of side 1 in a battle on one machine: the mode ticks it in
// every frame in which side 1 is to move, with side 1's session, and the
// controller's own orders hand the seat back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hot_seat_game.h"
#include "session/battle_session.h"
#include "session/hot_seat_mode.h"
#include "session/player_controller.h"
#include "sound/sound_system.h"
#include "support/hot_seat_driver.h"

namespace {

class TRecordingController : public TPlayerController {
 public:
  struct TLog {
    int32_t idleAsked = 0;
    std::vector<TBattleSession*> updates;
  };

  TRecordingController(TLog& log, bool idle) : log_(log), idle_(idle) {}
  bool IsIdle(TBattleSession& /*battle*/) override {
    ++log_.idleAsked;
    return idle_;
  }
  void Update(TBattleSession& battle) override {
    log_.updates.push_back(&battle);
    // On its third frame the controller sends a deployment, as the keys
    // "D" and "S" would.
    if (log_.updates.size() == 3) {
      THotSeatDriver driver(*mode_);
      hot_seat_game::GiveOrders(driver, 1);
      battle.FinishOrders(true);
    }
  }
  void SetMode(THotSeatMode& mode) { mode_ = &mode; }

 private:
  TLog& log_;
  bool idle_;
  THotSeatMode* mode_ = nullptr;
};

class SideControllerTest : public hot_seat_game::HotSeatFixture {
 protected:
  THotSeatMode& StartWith(TRecordingController::TLog& log, bool idle) {
    THotSeatMode& mode = EnterHotSeat();
    auto controller = std::make_unique<TRecordingController>(log, idle);
    controller->SetMode(mode);
    mode.SetSideController(std::move(controller));
    THotSeatDriver driver(mode);
    EXPECT_TRUE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit))
        << mode.GetFailure();
    return mode;
  }
};

TEST_F(SideControllerTest, TheControllerPlaysSideOneEachFrameUntilItsOrdersComputeTheTurn) {
  TRecordingController::TLog log;
  THotSeatMode& mode = StartWith(log, false);
  THotSeatDriver driver(mode);
  // Side 0's frames are its own.
  for (int32_t frame = 0; frame < 3; ++frame) mode.Update();
  EXPECT_EQ(log.idleAsked, 0);
  EXPECT_TRUE(log.updates.empty());

  hot_seat_game::GiveOrders(driver, 1);
  // The frame that hands the seat on already lets side 1 play.
  ASSERT_TRUE(driver.SendOrders());
  ASSERT_EQ(driver.Side(), 1);
  ASSERT_EQ(log.updates.size(), 1U);
  mode.Update();
  mode.Update();
  // The third update sent side 1's orders; the next frame computes the turn.
  ASSERT_EQ(log.updates.size(), 3U);
  for (TBattleSession* session : log.updates) EXPECT_EQ(session, &mode.GetSideSession(1));
  mode.Update();
  EXPECT_EQ(mode.GetFailure(), "");
  EXPECT_EQ(driver.Side(), 0);
  EXPECT_EQ(mode.GetSideSession(0).GetTurn(), 1);
  const std::size_t played = log.updates.size();
  for (int32_t frame = 0; frame < 3; ++frame) mode.Update();
  EXPECT_EQ(log.updates.size(), played);
}

TEST_F(SideControllerTest, AnIdleControllerIsAskedEachFrameAndNotUpdated) {
  TRecordingController::TLog log;
  THotSeatMode& mode = StartWith(log, true);
  THotSeatDriver driver(mode);
  hot_seat_game::GiveOrders(driver, 1);
  ASSERT_TRUE(driver.SendOrders());
  for (int32_t frame = 0; frame < 4; ++frame) mode.Update();
  EXPECT_EQ(log.idleAsked, 5);
  EXPECT_TRUE(log.updates.empty());
  EXPECT_EQ(driver.Side(), 1);
}

TEST_F(SideControllerTest, ANewControllerReplacesTheOldAndTheHotSeatModeHasNone) {
  THotSeatMode& mode = EnterHotSeat();
  EXPECT_EQ(mode.GetSideController(), nullptr);
  TRecordingController::TLog first;
  TRecordingController::TLog second;
  mode.SetSideController(std::make_unique<TRecordingController>(first, false));
  auto replacement = std::make_unique<TRecordingController>(second, false);
  TPlayerController* kept = replacement.get();
  mode.SetSideController(std::move(replacement));
  EXPECT_EQ(mode.GetSideController(), kept);
}

// The controller's side plays behind the thinking panel without sound; the
// sound comes back with the seat.
TEST_F(SideControllerTest, SoundIsOffWhileTheControllerPlays) {
  tSoundSystem* sound = tSoundSystem::Create();
  ASSERT_NE(sound, nullptr);
  TRecordingController::TLog log;
  THotSeatMode& mode = StartWith(log, false);
  THotSeatDriver driver(mode);
  hot_seat_game::GiveOrders(driver, 1);
  EXPECT_FALSE(sound->IsMuted());
  ASSERT_TRUE(driver.SendOrders());
  EXPECT_TRUE(sound->IsMuted());
  EXPECT_FALSE(mode.IsDrawEnabled());
  mode.Update();
  mode.Update();
  mode.Update();
  ASSERT_EQ(driver.Side(), 0);
  EXPECT_FALSE(sound->IsMuted());
  EXPECT_TRUE(mode.IsDrawEnabled());
  tSoundSystem::Destroy();
}

// A key the controller presses may start a new lesson, which replaces the
// controller while it is still in its tick: it must live until it returns.
class TSelfReplacingController : public TPlayerController {
 public:
  TSelfReplacingController(THotSeatMode& mode, int32_t& updates) : mode_(mode), updates_(updates) {}
  bool IsIdle(TBattleSession& /*battle*/) override { return false; }
  void Update(TBattleSession& /*battle*/) override {
    ++updates_;
    mode_.SetSideController(std::make_unique<TSelfReplacingController>(mode_, updates_));
    // Still this controller's own state after the replacement.
    marker_ = updates_;
  }

 private:
  THotSeatMode& mode_;
  int32_t& updates_;
  int32_t marker_ = 0;
};

TEST_F(SideControllerTest, AControllerReplacedDuringItsTickFinishesIt) {
  THotSeatMode& mode = EnterHotSeat();
  THotSeatDriver driver(mode);
  ASSERT_TRUE(driver.StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit));
  int32_t updates = 0;
  mode.SetSideController(std::make_unique<TSelfReplacingController>(mode, updates));
  hot_seat_game::GiveOrders(driver, 1);
  ASSERT_TRUE(driver.SendOrders());
  mode.Update();
  mode.Update();
  // One update a frame, each by the controller its predecessor put in.
  EXPECT_EQ(updates, 3);
  EXPECT_NE(mode.GetSideController(), nullptr);
}

TEST(PlayerControllerFactoryTest, WithoutAFactoryThereIsNoScriptedPlayer) {
  InstallPlayerControllerFactory(nullptr);
  EXPECT_EQ(MakeScriptedPlayer("Configs\\tutorial1.cfg"), nullptr);
}

}  // namespace
