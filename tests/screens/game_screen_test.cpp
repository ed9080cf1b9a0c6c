// The battle screen as a player meets it: a received results file of a later
// turn opens on it and plays back from the turn's start; the panel's
// buttons and the keys change the speed, step through the turns, turn to
// the orders and finish the turn.
#include "screens/game_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle_screens.h"
#include "display/map_view.h"
#include "platform/window.h"
#include "screens/commands/game_command_table.h"
#include "screens/screen_manager.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/screen_host.h"
#include "session/server_battle.h"
#include "session/server_game.h"
#include "sim/clock.h"
#include "sim/explosion.h"
#include "sim/game_record.h"
#include "sim/smoke.h"
#include "sim/turn_simulator.h"
#include "session/playback_pace.h"
#include "support/frame_clock.h"
#include "support/own_force_view.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "ui/button.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/map.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;

using testing_screens::ScreenHarness;

using battle_screens::kBattle;
// The harness's frames come 30 to the second; the playback keeps to that.
constexpr float kFrameStep = 1.0f / static_cast<float>(testing_clock::FrameClock::kFramesPerSecond);

using battle_screens::TwoTurnGame;

// The player's living units: kind and place in hundredths.
std::vector<std::tuple<std::string, long, long>> OwnUnits(const TWorld& world) {
  std::vector<std::tuple<std::string, long, long>> units;
  const TCombatantList& list = world.GetUnits();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const Combatant* unit = list.UnitAt(i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != 0) continue;
    units.emplace_back(unit->GetType().GetName(), std::lround(unit->Position().x * 100),
                       std::lround(unit->Position().y * 100));
  }
  std::sort(units.begin(), units.end());
  return units;
}

class GameScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TwoTurnGame(); }

  // The game of the first turn rebuilt from its stored results, as the
  // player's machine holds it, that turn closed on the game screen, then
  // the results file of turn 2 opened.
  void SetUp() override {
    ASSERT_TRUE(battle_screens::OpenSecondTurn(harness_, TwoTurnGame()));
    ASSERT_EQ(Session().GetTurn(), 2);
    screen_ = dynamic_cast<TGameScreen*>(&harness_.Screen());
    ASSERT_NE(screen_, nullptr) << harness_.ScreenName();
  }

  static TBattleSession& Session() { return *TGame::Instance()->GetSession(); }
  static TTurnClock& Clock() { return Session().GetTurnClock(); }
  static int32_t SimulatorMode() { return Session().GetSimulator().GetMode(); }

  // Whether the switch of the panel stands down.
  bool Pressed(const std::string& name) {
    const auto* button = dynamic_cast<const TButton*>(harness_.Screen().FindByName(name));
    EXPECT_NE(button, nullptr) << name;
    return button != nullptr && button->IsPressed();
  }

  // Presses and lets go of a letter key.
  void PressKey(char letter) { harness_.Press(static_cast<uint32_t>(letter)); }

  // Runs a script line on the screen as a widget of it would; the result of
  // a query, false for a command without one.
  bool RunLine(const std::string& line) {
    TGameCommandInterpreter interpreter(GetGameCommandTable(), screen_, &Session(),
                                        "# probe\n[Probe]\n" + line + "\n");
    std::unique_ptr<TCommand> command = interpreter.Run("Probe");
    EXPECT_NE(command, nullptr);
    if (command == nullptr) return false;
    EXPECT_FALSE(command->IsNull()) << line;
    command->Execute();
    bool result = false;
    if (auto* answer = dynamic_cast<TResultCommand*>(command.get())) answer->GetResult(result);
    return result;
  }

  // Selects the player's first unit with the tab key.
  const Combatant* SelectFirstUnit() {
    PressKey('\t');
    harness_.Frame();
    return Session().GetCombatantList().GetSelected();
  }

  // The received turn stands a frame or two past its start and plays at the
  // normal speed: ten frames play ten frames' time.
  void ExpectPlayingFromItsStart() {
    const float start = 2 * TTurnClock::kTurnLength;
    EXPECT_EQ(Clock().GetTurn(), 2);
    EXPECT_GE(Clock().GetTime(), start);
    EXPECT_LT(Clock().GetTime(), start + 0.2f);
    EXPECT_FLOAT_EQ(Clock().GetRate(), Clock().GetSpeed());
    const float before = Clock().GetTime();
    harness_.Frame(10);
    EXPECT_NEAR(Clock().GetTime() - before, 10 * kFrameStep * Clock().GetSpeed(), 0.004f);
  }

  std::vector<std::string> OrdersOf(int32_t unitId) {
    std::vector<std::string> names;
    for (const TOrder* order : Session().GetOrderList().CollectOrders()) {
      if (order->GetUnitId() == unitId) names.emplace_back(order->Name());
    }
    return names;
  }

  ScreenHarness harness_{battle_screens::ShippedInterface()};
  TGameScreen* screen_ = nullptr;
};

TEST_F(GameScreenTest, AReceivedLaterTurnPlaysBackFromItsStartOverThePlayersUnits) {
  EXPECT_EQ(screen_->GetMode(), TGameScreen::kResults);
  EXPECT_FALSE(screen_->IsModeChangePending());
  EXPECT_EQ(Clock().GetTurn(), 2);
  EXPECT_EQ(SimulatorMode(), TTurnSimulator::kPlayback);
  EXPECT_FALSE(Session().IsTurnCommitted());
  // Nothing pressed, the turn plays.
  ExpectPlayingFromItsStart();
  // The panel shows its state: results lit, the speed at full.
  EXPECT_TRUE(Pressed("Results"));
  EXPECT_FALSE(Pressed("Orders"));
  EXPECT_TRUE(Pressed("Play"));
  EXPECT_FALSE(Pressed("Pause"));
  EXPECT_TRUE(harness_.Drew("2/"));
}

// R, or the panel's Results, plays the received turn again from its start,
// whatever the player did meanwhile.
TEST_F(GameScreenTest, ResultsPlaysTheTurnAgainFromItsStart) {
  struct TCase {
    const char* meanwhile;
    std::vector<const char*> clicks;
    // The R key, or else the panel's Results.
    bool byKey;
  };
  const TCase cases[] = {
      {"paused midway", {"Pause"}, true},
      {"stepped back a turn, at a quarter speed", {"PreviousTurn", "PreviousTurn", "QuarterPlay"}, true},
      {"turned to the orders", {"Orders"}, true},
      {"turned to the orders, then the panel's Results", {"Orders"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    harness_.Frame(20);
    for (const char* click : c.clicks) {
      ASSERT_TRUE(harness_.ClickElement(click));
      harness_.Frame();
    }
    ASSERT_FALSE(Clock().GetTurn() == 2 && Clock().GetRate() == Clock().GetSpeed()) << "nothing to set back";
    if (c.byKey) {
      PressKey('R');
    } else {
      ASSERT_TRUE(harness_.ClickElement("Results"));
    }
    harness_.Frame();
    EXPECT_EQ(screen_->GetMode(), TGameScreen::kResults);
    ExpectPlayingFromItsStart();
  }
}

// The first played turn of a game, as the player's machine takes the game
// up: nothing pressed, the turn plays, its landing places the player's
// units and the view goes to them.
TEST(GameScreenFirstTurnTest, TheFirstTurnPlaysByItselfAndTheViewGoesToThePlayersLanding) {
  const battle_screens::TServerGameFolder& game = TwoTurnGame();
  ScreenHarness harness(battle_screens::ShippedInterface());
  ASSERT_TRUE(battle_screens::OpenFirstPlayedTurn(harness, game));
  harness.Frame(3);
  const TBattleSession& session = *TGame::Instance()->GetSession();
  const TTurnClock& clock = session.GetTurnClock();
  EXPECT_EQ(clock.GetTurn(), 1);
  EXPECT_GT(clock.GetTime(), TTurnClock::kTurnLength);
  EXPECT_FLOAT_EQ(clock.GetRate(), clock.GetSpeed());
  EXPECT_TRUE(own_force_view::ViewIsOnOwnForce(session));
}

TEST_F(GameScreenTest, APlayedBackTurnWaitsAtItsEndUntilThePlayerTurnsToTheOrders) {
  // A fast clock plays the turn out in a few frames.
  Clock().SetSpeed(40.0f);
  PressKey('P');
  harness_.Frame(12);
  EXPECT_TRUE(Clock().IsPaused());
  EXPECT_EQ(Clock().GetTurn(), 2);
  // The turn's end is stored for the next turn's file; the playback stays.
  EXPECT_TRUE(Session().IsTurnCommitted());
  EXPECT_EQ(SimulatorMode(), TTurnSimulator::kPlayback);
  PressKey('O');
  harness_.Frame();
  EXPECT_TRUE(Session().IsTurnCommitted());
  EXPECT_EQ(Clock().GetTurn(), 3);
}

TEST_F(GameScreenTest, TheSpeedButtonsSetTheRateAndOnlyTheirOwnQueryHolds) {
  struct TCase {
    const char* button;
    float rate;
    const char* lit;
  };
  const TCase cases[] = {
      {"HalfPlay", 0.5f, "GetHalfPlay"},
      {"QuarterPlay", 0.25f, "GetQuarterPlay"},
      {"Pause", 0.0f, "GetPaused"},
      {"Play", 1.0f, "GetPlay"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(harness_.ClickElement(c.button));
    harness_.Frame();
    EXPECT_FLOAT_EQ(Clock().GetRate(), c.rate * Clock().GetSpeed());
    for (const char* query : {"GetPlay", "GetHalfPlay", "GetQuarterPlay", "GetPaused"}) {
      EXPECT_EQ(RunLine(query), std::string(query) == c.lit) << query;
    }
    // The clock moves by the rate each frame, and not at all when paused.
    const float before = Clock().GetTime();
    harness_.Frame(3);
    EXPECT_NEAR(Clock().GetTime() - before, 3 * kFrameStep * c.rate * Clock().GetSpeed(), 0.004f);
  }
}

// The playback keeps to the clock, not to the frames drawn: a slow display
// and a fast one show the same game time after the same second, and a
// stall of the machine moves it on by one short step only.
TEST_F(GameScreenTest, ASecondOfPlaybackIsASecondOfGameTimeOnSlowAndFastDisplays) {
  using testing_clock::FrameClock;
  ASSERT_TRUE(harness_.ClickElement("Play"));
  harness_.Frame();
  for (const int32_t rate : {10, 60}) {
    SCOPED_TRACE(std::to_string(rate) + " frames a second");
    FrameClock::SetFramesPerSecond(rate);
    harness_.Frame();
    const float before = Clock().GetTime();
    harness_.Frame(rate);
    EXPECT_NEAR(Clock().GetTime() - before, Clock().GetSpeed(), 0.002f);
  }
  const float before = Clock().GetTime();
  FrameClock::Wait(5000);
  harness_.Frame();
  EXPECT_NEAR(Clock().GetTime() - before, TPlaybackPace::kLongestStep * Clock().GetSpeed(), 0.002f);
  FrameClock::SetFramesPerSecond(FrameClock::kFramesPerSecond);
}

TEST_F(GameScreenTest, TurnButtonsStepBackToTheTurnStartThenWholeTurns) {
  ASSERT_TRUE(harness_.ClickElement("Play"));
  harness_.Frame(20);
  ASSERT_TRUE(harness_.ClickElement("Pause"));
  harness_.Frame();
  ASSERT_FALSE(Clock().IsAtTurnStart());
  ASSERT_TRUE(harness_.ClickElement("PreviousTurn"));
  EXPECT_EQ(Clock().GetTurn(), 2);
  EXPECT_TRUE(Clock().IsAtTurnStart());
  ASSERT_TRUE(harness_.ClickElement("PreviousTurn"));
  EXPECT_EQ(Clock().GetTurn(), 1);
  ASSERT_TRUE(harness_.ClickElement("NextTurn"));
  EXPECT_EQ(Clock().GetTurn(), 2);
  // Past the received turn there is nothing to show.
  ASSERT_TRUE(harness_.ClickElement("NextTurn"));
  EXPECT_EQ(Clock().GetTurn(), 2);
  ASSERT_TRUE(harness_.ClickElement("FirstTurn"));
  EXPECT_EQ(Clock().GetTurn(), 1);
  ASSERT_TRUE(harness_.ClickElement("LastTurn"));
  EXPECT_EQ(Clock().GetTurn(), 2);
  EXPECT_EQ(SimulatorMode(), TTurnSimulator::kPlayback);
}

TEST_F(GameScreenTest, TheOrdersKeyClosesTheTurnOnTheNextFrameAndASecondPressWaits) {
  PressKey('O');
  PressKey('T');
  EXPECT_EQ(screen_->GetMode(), TGameScreen::kOrders);
  EXPECT_TRUE(screen_->IsModeChangePending());
  EXPECT_FALSE(Session().IsTurnCommitted());
  harness_.Frame();
  EXPECT_FALSE(screen_->IsModeChangePending());
  EXPECT_TRUE(Session().IsTurnCommitted());
  EXPECT_EQ(Clock().GetTurn(), 3);
  EXPECT_TRUE(Clock().IsAtTurnStart());
  EXPECT_TRUE(Clock().IsPaused());
  EXPECT_EQ(SimulatorMode(), TTurnSimulator::kSimulate);
  // The turn buttons are grey in orders mode.
  EXPECT_TRUE(RunLine("NoTurnBack"));
  EXPECT_TRUE(RunLine("NoPlayBack"));
  EXPECT_TRUE(Pressed("Orders"));

  // Test orders run the player's own orders on screen.
  PressKey('T');
  harness_.Frame();
  EXPECT_EQ(screen_->GetMode(), TGameScreen::kTestOrders);
  EXPECT_FALSE(Clock().IsPaused());
  EXPECT_FALSE(RunLine("NoPlayBack"));
  EXPECT_TRUE(RunLine("NoTurnBack"));
}

// In Test the tested turn is the only turn there is: "<" takes the test
// back to its start and plays it again at the pace chosen; ">" has nothing
// further to show.
TEST_F(GameScreenTest, BackOneTurnInTestRunsTheTestedTurnAgainFromItsStart) {
  PressKey('O');
  harness_.Frame();
  PressKey('T');
  harness_.Frame();
  ASSERT_EQ(screen_->GetMode(), TGameScreen::kTestOrders);
  ASSERT_TRUE(harness_.ClickElement("HalfPlay"));
  harness_.Frame(20);
  const float start = 3 * TTurnClock::kTurnLength;
  ASSERT_EQ(Clock().GetTurn(), 3);
  ASSERT_GT(Clock().GetTime(), start + 0.1f);
  ASSERT_TRUE(harness_.ClickElement("PreviousTurn"));
  EXPECT_EQ(Clock().GetTurn(), 3);
  EXPECT_TRUE(Clock().IsAtTurnStart());
  EXPECT_FLOAT_EQ(Clock().GetTime(), start);
  EXPECT_EQ(SimulatorMode(), TTurnSimulator::kSimulate);
  EXPECT_EQ(screen_->GetMode(), TGameScreen::kTestOrders);
  EXPECT_TRUE(RunLine("GetHalfPlay"));
  harness_.Frame(10);
  EXPECT_NEAR(Clock().GetTime() - start, 10 * kFrameStep * 0.5f * Clock().GetSpeed(), 0.004f);
  const float before = Clock().GetTime();
  ASSERT_TRUE(harness_.ClickElement("NextTurn"));
  EXPECT_FLOAT_EQ(Clock().GetTime(), before);
  EXPECT_EQ(Clock().GetTurn(), 3);
}

TEST_F(GameScreenTest, GoingBackAndThenToOrdersClosesTheReceivedTurnNotTheOneShown) {
  ASSERT_TRUE(harness_.ClickElement("FirstTurn"));
  ASSERT_EQ(Clock().GetTurn(), 1);
  PressKey('O');
  harness_.Frame();
  EXPECT_TRUE(Session().IsTurnCommitted());
  EXPECT_EQ(Clock().GetTurn(), 3);
  // The player's units stand where the server left them after turn 2.
  TServerBattle server;
  const fs::path state = fs::path(TwoTurnGame().ResultsFile(0, 2)).parent_path() / "gamestate_Ginfantry_T2.dvx";
  ASSERT_TRUE(server.LoadGameState(state.string())) << server.GetError();
  EXPECT_EQ(OwnUnits(Session().GetWorld()), OwnUnits(server.GetWorld()));
  EXPECT_FALSE(OwnUnits(server.GetWorld()).empty());
}

TEST_F(GameScreenTest, AnOrderButtonDuringPlaybackFirstLeadsToTheOrders) {
  // Without a unit selected the button does nothing.
  ASSERT_TRUE(harness_.ClickElement("Hold"));
  harness_.Frame();
  EXPECT_EQ(screen_->GetMode(), TGameScreen::kResults);

  const Combatant* unit = SelectFirstUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetOwner(), Session().GetPlayerNumber());
  const int32_t id = unit->GetId();
  EXPECT_EQ(screen_->GetSelectedName().GetText(), unit->GetName());
  PressKey('H');
  EXPECT_EQ(screen_->GetMode(), TGameScreen::kOrders);
  harness_.Frame();
  EXPECT_TRUE(OrdersOf(id).empty());
  PressKey('H');
  EXPECT_EQ(OrdersOf(id), std::vector<std::string>{"Hold"});
  PressKey('U');
  EXPECT_TRUE(OrdersOf(id).empty());
  // "D" lets the unit go.
  PressKey('D');
  EXPECT_EQ(Session().GetCombatantList().GetSelected(), nullptr);
}

TEST_F(GameScreenTest, FireModeAndWarpWordsMustBeExact) {
  struct TCase {
    const char* line;
    int32_t fireMode;
  };
  const TCase cases[] = {
      {"SetFireMode | Terrain", TGameScreen::kFireTerrain}, {"SetFireMode | direct", TGameScreen::kFireTerrain},
      {"SetFireMode | Op", TGameScreen::kFireOpportunity},   {"SetFireMode | Direct", TGameScreen::kFireDirect},
  };
  for (const TCase& c : cases) {
    RunLine(c.line);
    EXPECT_EQ(screen_->GetFireModeValue(), c.fireMode) << c.line;
  }
  EXPECT_TRUE(RunLine("GetFireMode | Direct"));
  EXPECT_FALSE(RunLine("GetFireMode | Nothing"));
  ASSERT_TRUE(harness_.ClickElement("FireOp"));
  EXPECT_EQ(screen_->GetFireModeValue(), TGameScreen::kFireOpportunity);

  PressKey('O');
  harness_.Frame();
  RunLine("WarpMode | on");
  EXPECT_FALSE(screen_->IsWarpMode());
  RunLine("WarpMode | On");
  EXPECT_TRUE(screen_->IsWarpMode());
  // No warp gunner is selected: the next frame turns it off again.
  harness_.Frame();
  EXPECT_FALSE(screen_->IsWarpMode());
  EXPECT_FALSE(RunLine("CanTurnWarpOn"));
}

TEST_F(GameScreenTest, AGameOverLeadsToItsScreenInsteadOfTheOrders) {
  TGame::Instance()->GetGameRecord()->SetGameOver(true);
  PressKey('O');
  EXPECT_EQ(screen_->GetMode(), TGameScreen::kResults);
  EXPECT_TRUE(screen_->IsGameOverPending());
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Game Over Screen");
}

TEST_F(GameScreenTest, FinishingAReceivedGameLeadsToTheOrdersScreenWithoutSending) {
  PressKey('S');
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Send Orders Screen");
  EXPECT_TRUE(Session().IsTurnCommitted());
  EXPECT_FALSE(Session().HaveOrdersBeenSent());
}

TEST_F(GameScreenTest, VisionCheckingChangesItsHighlightsEveryFifthFrame) {
  ASSERT_NE(SelectFirstUnit(), nullptr);
  ASSERT_TRUE(harness_.ClickElement("Vision"));
  EXPECT_TRUE(screen_->IsVisionChecking());
  for (int32_t frame = 1; frame < TGameScreen::kVisionSteps; ++frame) {
    harness_.Frame();
    EXPECT_EQ(screen_->GetVisionStep(), frame);
    EXPECT_EQ(screen_->ShownHighlightCount(), 0u);
  }
  harness_.Frame();
  EXPECT_EQ(screen_->GetVisionStep(), 0);
  // The unit sees the ground around it at least.
  EXPECT_GT(screen_->ShownHighlightCount(), 0u);
  ASSERT_TRUE(harness_.ClickElement("Vision"));
  harness_.Frame();
  EXPECT_EQ(screen_->ShownHighlightCount(), 0u);
}

TEST_F(GameScreenTest, TheViewButtonsToggleWallsWithTheirSmokeAndBlastsAndTheFeatures) {
  TWorld& world = Session().GetWorld();
  const bool walls = Session().GetMap().WallsToggled();
  const bool features = Session().GetMap().ObjectsToggled();
  ASSERT_FALSE(world.GetExplosions().GetVisualFlag());
  ASSERT_TRUE(harness_.ClickElement("Walls"));
  EXPECT_NE(Session().GetMap().WallsToggled(), walls);
  EXPECT_TRUE(world.GetSmoke().IsShown());
  EXPECT_TRUE(world.GetExplosions().GetVisualFlag());
  EXPECT_EQ(Session().GetMap().ObjectsToggled(), features);
  ASSERT_TRUE(harness_.ClickElement("Walls"));
  EXPECT_FALSE(world.GetExplosions().GetVisualFlag());
  ASSERT_TRUE(harness_.ClickElement("Features"));
  EXPECT_NE(Session().GetMap().ObjectsToggled(), features);
}

TEST_F(GameScreenTest, TheHoverNameFollowsTheUnitUnderTheMouseAndIsEmptyElsewhere) {
  const Combatant* unit = SelectFirstUnit();
  ASSERT_NE(unit, nullptr);
  harness_.MoveMouseToWorld(unit->Position());
  harness_.Frame();
  EXPECT_EQ(screen_->GetHoverName().GetText(), unit->GetName());
  // The name stands below the unit's foot on the screen.
  EXPECT_GT(screen_->GetHoverName().ScreenPosition().y, 0.0f);
  const TVector3 ground(unit->Position().x + 3.0f, unit->Position().y - 3.0f, 0.0f);
  ASSERT_EQ(Session().GetCombatantList().FindAtPoint(ground), nullptr);
  harness_.MoveMouseToWorld(ground);
  harness_.Frame();
  EXPECT_EQ(screen_->GetHoverName().GetText(), "");
}

}  // namespace
