// The playback of a hot-seat game's turns on the game screen, read from the
// world the screen draws: each seat is shown its own battle alone, as it
// stood at the turn's start, and the playback controls set it back to that
// time; both seats see the turn that ended the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle_screens.h"
#include "display/map_view.h"
#include "display/mapview/draw_layer.h"
#include "display/unit_visual_hooks.h"
#include "display/visuals/visual.h"
#include "display/visuals/visual_node.h"
#include "platform/sdl_keys.h"
#include "screens/game_screen.h"
#include "screens/message_dialogue.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_game.h"
#include "session/hot_seat_mode.h"
#include "session/server_battle.h"
#include "sim/clock.h"
#include "support/frame_clock.h"
#include "sim/corpse.h"
#include "sim/game_record.h"
#include "sim/projectile.h"
#include "sim/world.h"
#include "sim/world_effect.h"
#include "support/hot_seat_driver.h"
#include "support/own_force_view.h"
#include "support/screen_harness.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/object_list.h"
#include "world/sides.h"
#include "world/unit_visual_state.h"

namespace {

using testing_screens::ScreenHarness;

// A unit as the screen shows it: its id and its place in hundredths.
using TUnitMark = std::tuple<int32_t, int32_t, int32_t>;
using TUnitMarks = std::vector<TUnitMark>;

int32_t Hundredths(float value) { return static_cast<int32_t>(std::lround(value * 100.0f)); }

class HotSeatPlaybackTest : public ::testing::Test {
 protected:
  explicit HotSeatPlaybackTest(const testing_screens::HarnessSetup& setup = battle_screens::ShippedInterface())
      : harness_(setup) {}

  void SetUp() override {
    harness_.Frame();
    auto mode = std::make_unique<THotSeatMode>();
    mode_ = mode.get();
    TGame::Instance()->AdoptMode(std::move(mode));
    driver_ = std::make_unique<THotSeatDriver>(*mode_);
  }

  // Both sides deploy (through the sessions: the deployment screen stands
  // elsewhere); the first turn is computed.
  void StartAndDeploy(int32_t turnLimit = 0) {
    if (turnLimit > 0) driver_->Session().GetGameRecord().SetTurns(turnLimit);
    ASSERT_TRUE(driver_->StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit))
        << mode_->GetFailure();
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(driver_->Side(), side);
      ASSERT_TRUE(driver_->PlayUntilOrders());
      hot_seat_game::GiveOrders(*driver_, 1);
      ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    }
    ASSERT_EQ(mode_->GetFailure(), "");
  }

  // A game that ends with turn 2: both seats play turn 1 back and give
  // their orders; then the first seat opens the turn that ended the game.
  void OpenTheLastTurn() {
    ASSERT_NO_FATAL_FAILURE(StartAndDeploy(2));
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
      ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
      ASSERT_NO_FATAL_FAILURE(GiveOrdersAndFinish(2));
    }
    ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
    ASSERT_EQ(driver_->Side(), 0);
    ASSERT_TRUE(TGame::Instance()->GetGameRecord()->IsGameOver());
  }

  // The splash screen's Continue: the game screen opens on the playback. A
  // seat told that the game is over hands the seat on from there first.
  void ContinueToPlayback() {
    harness_.Frame();
    if (harness_.ScreenName() == "Game Over Screen") {
      ASSERT_TRUE(harness_.ClickElement("MainMenu"));
      harness_.Frame(2);
    }
    ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
    ASSERT_TRUE(harness_.ClickElement("Continue"));
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
  }

  // The playback, which started by itself, paused and stepped back to the
  // turn's start: the world the seat's turn starts from, standing still.
  void PauseAtTheTurnStart() {
    // A frame for the panel to show the turn playing.
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement("Pause"));
    harness_.Frame();
    ASSERT_FALSE(driver_->Session().GetTurnClock().IsAtTurnStart()) << "the turn did not play";
    ASSERT_TRUE(harness_.ClickElement("PreviousTurn"));
    harness_.Frame();
    const TTurnClock& clock = driver_->Session().GetTurnClock();
    ASSERT_TRUE(clock.IsAtTurnStart()) << clock.GetTime() << " at the rate " << clock.GetRate();
  }

  // The orders key, the script's orders for the seated side, then the
  // finish key. What the side saw while giving the orders is kept.
  void GiveOrdersAndFinish(int32_t turn) {
    harness_.Press('O');
    harness_.Frame(2);
    seenAtOrders_[driver_->Side()] = LivingUnits(driver_->Session());
    hot_seat_game::GiveOrders(*driver_, turn);
    harness_.PressSendAndConfirm();
    harness_.Frame(2);
  }

  // Both seats watch each turn to its end and give the script's orders for
  // the next, through the given turn.
  void PlayTurnsThrough(int32_t lastTurn) {
    for (int32_t turn = 1; turn <= lastTurn; ++turn) {
      for (int32_t side = 0; side < 2; ++side) {
        ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
        ASSERT_NO_FATAL_FAILURE(GiveOrdersAndFinish(turn + 1));
      }
    }
  }

  // The play button, then frames until the shown clock stops at the end of
  // the turns played back; the frames it took, the press's own first.
  void PlayToTheEnd(int32_t* framesTaken = nullptr) {
    ASSERT_TRUE(harness_.ClickElement("Play"));
    harness_.Frame();
    for (int32_t frame = 1; frame < THotSeatDriver::kMaxFrames; ++frame) {
      if (driver_->Session().GetTurnClock().IsPaused()) {
        if (framesTaken != nullptr) *framesTaken = frame;
        return;
      }
      harness_.Frame();
    }
    FAIL() << "the playback never ended";
  }

  static TUnitMarks LivingUnits(const TBattleSession& session) {
    TUnitMarks marks;
    const TCombatantList& units = session.GetWorld().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit == nullptr || unit->IsDestroyed()) continue;
      marks.emplace_back(unit->GetId(), Hundredths(unit->Position().x), Hundredths(unit->Position().y));
    }
    std::sort(marks.begin(), marks.end());
    return marks;
  }

  // The units the map view draws now, whichever battle of the mode they
  // belong to, at the places their pictures stand; a hidden picture is not
  // drawn.
  TUnitMarks DrawnUnits() const {
    std::map<const TVisual*, int32_t> owners;
    const TBattle* battles[] = {&mode_->GetSideSession(0), &mode_->GetSideSession(1), &mode_->GetServerBattle()};
    for (const TBattle* battle : battles) {
      const TCombatantList& units = battle->GetWorld().GetUnits();
      for (int32_t i = 0; i < units.Count(); ++i) {
        const Combatant* unit = units.UnitAt(i);
        if (unit != nullptr && unit->GetVisual() != nullptr) owners[unit->GetVisual()] = unit->GetId();
      }
    }
    TUnitMarks marks;
    for (const TVisual* visual : TMapView::Instance()->GetCurrentLayer()->DrawOrder()) {
      const auto owner = owners.find(visual);
      if (owner == owners.end() || visual->IsHidden()) continue;
      const TVector3& at = *visual->GetPositionObject();
      marks.emplace_back(owner->second, Hundredths(at.x), Hundredths(at.y));
    }
    std::sort(marks.begin(), marks.end());
    return marks;
  }

  // How many pictures the map view draws now of the objects (units, shots,
  // tiles, effects...) of the mode's battles other than the seated side's.
  int32_t DrawnOfOtherBattles() const {
    std::set<const TVisual*> others;
    const TBattle* battles[] = {&mode_->GetSideSession(1 - driver_->Side()), &mode_->GetServerBattle()};
    for (const TBattle* battle : battles) {
      const TWorld& world = battle->GetWorld();
      for (int32_t list = 0; list < TWorld::GetListCount(); ++list) {
        const TObjectList* objects = world.GetList(list);
        for (int32_t i = 0; objects != nullptr && i < objects->Count(); ++i) {
          for (const TVisual* visual : objects->GetAt(i)->GetVisuals()) others.insert(visual);
        }
      }
    }
    int32_t drawn = 0;
    for (const TVisual* visual : TMapView::Instance()->GetCurrentLayer()->DrawOrder()) {
      if (others.count(visual) != 0 && !visual->IsHidden()) ++drawn;
    }
    return drawn;
  }

  // The objects of the seated side's world, units apart, that are over (a
  // shot that hit, a blast that has burnt out) and how many of them the map
  // view still draws.
  std::pair<int32_t, int32_t> SpentAndDrawn() const {
    std::set<const TVisual*> drawn;
    for (const TVisual* visual : TMapView::Instance()->GetCurrentLayer()->DrawOrder()) {
      if (!visual->IsHidden()) drawn.insert(visual);
    }
    const TWorld& world = driver_->Session().GetWorld();
    int32_t spent = 0;
    int32_t shown = 0;
    for (int32_t list = 0; list < TWorld::GetListCount(); ++list) {
      const TObjectList* objects = world.GetList(list);
      if (objects == nullptr || objects == &world.GetUnits()) continue;
      for (int32_t i = 0; i < objects->Count(); ++i) {
        const TGameObject* object = objects->GetAt(i);
        if (!object->IsDestroyed()) continue;
        ++spent;
        if (drawn.count(object->GetVisual()) != 0) ++shown;
      }
    }
    return {spent, shown};
  }

  ScreenHarness harness_;
  THotSeatMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
  std::map<int32_t, TUnitMarks> seenAtOrders_;
};

// The game screen sets the battle to its turn in its first think. The frame
// before it would show no turn, every button and a view off the seat's
// units, and on a large map it stands for as long as the turn takes to
// open: the first frame drawn comes after it.
TEST_F(HotSeatPlaybackTest, TheGameScreensFirstFrameShowsTheTurnOnTheSeatsOwnForce) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
  ASSERT_TRUE(harness_.ClickElement("Continue"));
  for (int32_t frame = 0; frame < 4; ++frame) {
    // A frame draws the screen that stood when it began.
    const bool gameScreenDrawn = harness_.ScreenName() == TGameScreen::kScreenName;
    harness_.Frame();
    if (!gameScreenDrawn || harness_.DrawnTexts().empty()) continue;
    std::string drawn;
    for (const std::string& text : harness_.DrawnTexts()) drawn += "[" + text + "]";
    // The map's name heads the turn; the marines' panel has no other
    // race's buttons.
    EXPECT_TRUE(harness_.Drew("Foundry")) << drawn;
    for (const char* label : {"Shld+", "Egg", "Warp+"}) EXPECT_FALSE(harness_.Drew(label)) << label << " in " << drawn;
    EXPECT_TRUE(own_force_view::ViewIsOnOwnForce(driver_->Session(), 2.0f));
    return;
  }
  FAIL() << "the game screen was never drawn";
}

TEST_F(HotSeatPlaybackTest, EachPlaybackStartsFromTheWorldTheSeatLeftAndDrawsItOnce) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  // Turn 1 places the units; in turn 3 two units of each side die. Each
  // seat finishes the last turn without orders.
  for (int32_t turn = 1; turn <= 4; ++turn) {
    for (int32_t side = 0; side < 2; ++side) {
      SCOPED_TRACE("turn " + std::to_string(turn) + " side " + std::to_string(side + 1));
      ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
      ASSERT_EQ(driver_->Side(), side);
      ASSERT_NO_FATAL_FAILURE(PauseAtTheTurnStart());
      if (turn == 1) {
        // The first turn starts before any unit stands on the map.
        EXPECT_EQ(DrawnUnits(), TUnitMarks());
      } else {
        // The units the seat gave its orders to, and the enemies it saw
        // then, each once and where they stood: nothing of the other seat's
        // battle or of the computation, and no unit that died before.
        ASSERT_FALSE(seenAtOrders_[side].empty());
        EXPECT_EQ(DrawnUnits(), seenAtOrders_[side]);
      }
      EXPECT_EQ(DrawnOfOtherBattles(), 0);
      if (turn == 4) {
        // Turn 3 ended with shots and blasts over; none hangs in the air.
        const auto [spent, shown] = SpentAndDrawn();
        EXPECT_GT(spent, 0);
        EXPECT_EQ(shown, 0);
      }
      ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
      EXPECT_EQ(DrawnOfOtherBattles(), 0) << "at the end of the playback";
      if (turn < 4) {
        ASSERT_NO_FATAL_FAILURE(GiveOrdersAndFinish(turn + 1));
      } else {
        harness_.PressSendAndConfirm();
        harness_.Frame(2);
      }
    }
  }
  // The deaths of turn 3 left fewer units at the start of turn 4 than the
  // six that were placed.
  EXPECT_LT(seenAtOrders_[0].size(), 6U);
  EXPECT_LT(seenAtOrders_[1].size(), 6U);
}

// A turn's playback takes its ten seconds whether the seat's display draws
// 10 frames a second or 60.
TEST_F(HotSeatPlaybackTest, ATurnPlaysBackInTenSecondsOnSlowAndFastDisplays) {
  using testing_clock::FrameClock;
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  const int32_t rates[] = {10, 60};
  for (int32_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(std::to_string(rates[side]) + " frames a second");
    ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
    ASSERT_EQ(driver_->Side(), side);
    FrameClock::SetFramesPerSecond(rates[side]);
    harness_.Frame();
    // The turn again from its start, at this display's pace.
    harness_.Press('R');
    int32_t frames = 0;
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(&frames));
    EXPECT_NEAR(frames, 10 * rates[side], 2);
    EXPECT_FLOAT_EQ(driver_->Session().GetTurnClock().GetTime(), 20.0f);
    FrameClock::SetFramesPerSecond(FrameClock::kFramesPerSecond);
    ASSERT_NO_FATAL_FAILURE(GiveOrdersAndFinish(2));
  }
}

// The zoom keys, the main keyboard's and the keypad's: the zoom a seat
// chose holds on the next game screen, the next turn's or the other seat's.
TEST_F(HotSeatPlaybackTest, TheZoomChosenByTheKeysHoldsOnTheNextGameScreen) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  struct TKeyPress {
    const char* key;
    uint32_t virtualKey;
    bool closer;
  };
  // Out and in by turns: the 2D display has two zooms only.
  const TKeyPress presses[] = {
      {"main keyboard's -", platform::VK_OEM_MINUS, false},
      {"keypad's +", platform::VK_ADD, true},
      {"keypad's -", platform::VK_SUBTRACT, false},
      {"main keyboard's +", platform::VK_OEM_PLUS, true},
  };
  float held = -1.0f;
  int32_t turn = 1;
  for (const TKeyPress& press : presses) {
    SCOPED_TRACE(std::string(press.key) + ", turn " + std::to_string(turn) + " of side " +
                 std::to_string(driver_->Side() + 1));
    ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
    const float shown = TMapView::Instance()->GetZoom();
    if (held > 0.0f) {
      EXPECT_EQ(shown, held);
    }
    harness_.Press(press.virtualKey);
    harness_.Frame();
    held = TMapView::Instance()->GetZoom();
    if (press.closer) {
      ASSERT_GT(held, shown);
    } else {
      ASSERT_LT(held, shown);
    }
    const int32_t side = driver_->Side();
    ASSERT_NO_FATAL_FAILURE(GiveOrdersAndFinish(turn + 1));
    if (side == 1) ++turn;
  }
  ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
  EXPECT_EQ(TMapView::Instance()->GetZoom(), held);
}

TEST_F(HotSeatPlaybackTest, TheStepBackButtonsShowTheWorldAsItWasThen) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  ASSERT_NO_FATAL_FAILURE(PlayTurnsThrough(2));
  // Turn 3 of the first side: its grunts walk up.
  ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
  ASSERT_NO_FATAL_FAILURE(PauseAtTheTurnStart());
  const TUnitMarks start = seenAtOrders_[0];
  ASSERT_EQ(DrawnUnits(), start);
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  const TUnitMarks end = DrawnUnits();
  ASSERT_NE(end, start) << "the turn moves units";
  const TTurnClock& clock = driver_->Session().GetTurnClock();
  EXPECT_FLOAT_EQ(clock.GetTime(), 40.0f);

  // "<": back to the start of the turn shown.
  ASSERT_TRUE(harness_.ClickElement("PreviousTurn"));
  harness_.Frame();
  EXPECT_FLOAT_EQ(clock.GetTime(), 30.0f);
  EXPECT_EQ(DrawnUnits(), start);

  // "<<", twice: the start of the first turn, before the units were placed.
  for (int32_t press = 0; press < 2; ++press) {
    ASSERT_TRUE(harness_.ClickElement("FirstTurn"));
    harness_.Frame();
    EXPECT_FLOAT_EQ(clock.GetTime(), 10.0f);
    EXPECT_EQ(DrawnUnits(), TUnitMarks()) << "press " << press + 1;
  }

  // Played on from there, the turns come back to the same end.
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  EXPECT_FLOAT_EQ(clock.GetTime(), 40.0f);
  EXPECT_EQ(DrawnUnits(), end);
}

TEST_F(HotSeatPlaybackTest, AUnitThatDiedIsNoUnitToPick) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  ASSERT_NO_FATAL_FAILURE(PlayTurnsThrough(2));
  ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  ASSERT_NO_FATAL_FAILURE(GiveOrdersAndFinish(4));
  // The second side watches turn 3, in which two of its units die.
  ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
  ASSERT_EQ(driver_->Side(), 1);
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  const TCorpseList& corpses = driver_->Session().GetWorld().GetCorpses();
  ASSERT_EQ(corpses.Count(), 2);
  for (int32_t i = 0; i < corpses.Count(); ++i) {
    const TVector3 at = corpses.GetAt(i)->Position();
    TMapView::Instance()->CentreOn(at);
    harness_.Frame();
    harness_.ClickWorld(at);
    harness_.Frame();
    const Combatant* picked = driver_->Session().GetCombatantList().GetSelected();
    EXPECT_TRUE(picked == nullptr || !picked->IsDestroyed()) << "a dead unit was picked where corpse " << i << " lies";
  }
}

TEST_F(HotSeatPlaybackTest, BothSeatsSeeTheTurnThatEndedTheGame) {
  ASSERT_NO_FATAL_FAILURE(OpenTheLastTurn());
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  harness_.PressSendAndConfirm();
  harness_.Frame(2);
  // The first seat is told the end, then hands the seat on for the second
  // seat's turn to watch.
  ASSERT_EQ(harness_.ScreenName(), "Game Over Screen");
  ASSERT_EQ(driver_->Side(), 0);
  ASSERT_TRUE(harness_.ClickElement("MainMenu"));
  harness_.Frame(2);
  ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
  ASSERT_EQ(driver_->Side(), 1);
  ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
  ASSERT_NO_FATAL_FAILURE(PauseAtTheTurnStart());
  auto* screen = dynamic_cast<TGameScreen*>(&harness_.Screen());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetMode(), TGameScreen::kResults);
  const TTurnClock& clock = driver_->Session().GetTurnClock();
  EXPECT_FLOAT_EQ(clock.GetTime(), 20.0f) << "the last turn from its start";
  EXPECT_EQ(DrawnUnits(), seenAtOrders_[1]);
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  EXPECT_FLOAT_EQ(clock.GetTime(), 30.0f);
  harness_.PressSendAndConfirm();
  harness_.Frame(2);
  EXPECT_EQ(harness_.ScreenName(), "Game Over Screen");
  EXPECT_EQ(driver_->Side(), 1);
}

// Each seat that plays the last turn back to its end is shown there who won,
// why and the scores, before anything it presses passes the game on; a seat
// that goes on before the end is not held up.
TEST_F(HotSeatPlaybackTest, TheSeatThatWatchesTheLastTurnIsToldAtItsEnd) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy(2));
  for (int32_t side = 0; side < 2; ++side) {
    ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    harness_.Frame(static_cast<int32_t>(3.0 * TGameScreen::kEndingHoldSeconds * 30.0));
    EXPECT_EQ(harness_.ScreenName(), TGameScreen::kScreenName) << "told in a turn that did not end the game";
    ASSERT_NO_FATAL_FAILURE(GiveOrdersAndFinish(2));
  }
  const char* const after[] = {"Splash Screen", "Intro Screen"};
  for (int32_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
    ASSERT_EQ(driver_->Side(), side);
    ASSERT_TRUE(TGame::Instance()->GetGameRecord()->IsGameOver());
    harness_.Frame();
    EXPECT_EQ(harness_.ScreenName(), TGameScreen::kScreenName) << "told before the playback";
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    // The last moment stands for the hold, then the seat is told.
    harness_.Frame(static_cast<int32_t>(1.5 * TGameScreen::kEndingHoldSeconds * 30.0));
    EXPECT_EQ(harness_.ScreenName(), "Game Over Screen");
    EXPECT_EQ(driver_->Side(), side);
    // The scripted orders leave the first side ahead when the limit comes.
    EXPECT_TRUE(harness_.Drew("The turn limit was reached: the higher score won."));
    EXPECT_TRUE(harness_.Drew("Winner: Player 1"));
    ASSERT_TRUE(harness_.ClickElement("MainMenu"));
    harness_.Frame(2);
    EXPECT_EQ(harness_.ScreenName(), after[side]);
  }
}

// On a battle that is over the menu offers no concession, and the orders
// key gives no orders: it tells the seat how the battle ended.
TEST_F(HotSeatPlaybackTest, AFinishedBattleOffersNoConcessionAndNoOrders) {
  ASSERT_NO_FATAL_FAILURE(OpenTheLastTurn());
  harness_.Press(platform::VK_ESCAPE);
  harness_.Frame();
  ASSERT_TRUE(harness_.Manager().IsQuestionShown());
  EXPECT_TRUE(harness_.Drew("Leave the battle"));
  EXPECT_FALSE(harness_.Drew("Concede"));
  // Its last answer goes back to the battle.
  ASSERT_TRUE(harness_.ClickElement(ChoiceButtonName(1)));
  harness_.Frame(2);
  ASSERT_FALSE(harness_.Manager().IsQuestionShown());
  ASSERT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
  harness_.Press('O');
  harness_.Frame(3);
  EXPECT_EQ(harness_.ScreenName(), "Game Over Screen");
  EXPECT_EQ(driver_->Side(), 0);
}

// A battle that is over has no turn left to order: its panel keeps only the
// playback, a click where Orders, Test or Send stood gives no orders, and
// the keys of the orders tell the seat how the battle ended.
TEST_F(HotSeatPlaybackTest, AFinishedBattlesPanelOffersOnlyThePlayback) {
  ASSERT_NO_FATAL_FAILURE(OpenTheLastTurn());
  harness_.Frame();
  EXPECT_TRUE(battle_screens::PanelOffersOnlyThePlayback(harness_));
  for (const char* button : {"Orders", "TestOrders", "SendOrders"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(harness_.ClickElement(button));
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
    EXPECT_EQ(dynamic_cast<TGameScreen&>(harness_.Screen()).GetMode(), TGameScreen::kResults);
  }
  harness_.Press('T');
  harness_.Frame(3);
  EXPECT_EQ(harness_.ScreenName(), "Game Over Screen");
  EXPECT_EQ(driver_->Side(), 0);
}

// At a game's first turn the seats' units are placed only as it plays: the
// view goes to each seat's own force as its landing places it, and a seat
// whose units stand already opens on them.
TEST_F(HotSeatPlaybackTest, EachSeatLooksAtItsOwnForceFromTheFirstTurn) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  auto expectOnOwnForce = [this](const char* when) {
    EXPECT_TRUE(own_force_view::ViewIsOnOwnForce(driver_->Session())) << when << ", side " << driver_->Side();
  };
  for (int32_t side = 0; side < 2; ++side) {
    ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
    // Nothing pressed: the turn plays, its landing places the units, and
    // the view is on them.
    harness_.Frame(3);
    expectOnOwnForce("the first turn's playback");
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    harness_.Press('O');
    harness_.Frame(2);
    expectOnOwnForce("the first orders");
    hot_seat_game::GiveOrders(*driver_, 2);
    harness_.PressSendAndConfirm();
    harness_.Frame(2);
  }
  ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
  expectOnOwnForce("the second turn's playback");
}

// Each seat's turn plays by itself from its start at the normal speed, at
// every turn; paused or not, R plays it again from its start.
TEST_F(HotSeatPlaybackTest, EachSeatsTurnPlaysByItselfAndRPlaysItAgainFromItsStart) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  const TTurnClock* clock = nullptr;
  // A second of frames plays a second of the turn.
  const auto expectPlaying = [this, &clock](const char* when) {
    EXPECT_FLOAT_EQ(clock->GetRate(), clock->GetSpeed()) << when;
    const float before = clock->GetTime();
    harness_.Frame(testing_clock::FrameClock::kFramesPerSecond);
    EXPECT_NEAR(clock->GetTime() - before, clock->GetSpeed(), 0.01f) << when;
  };
  for (int32_t turn = 1; turn <= 3; ++turn) {
    for (int32_t side = 0; side < 2; ++side) {
      SCOPED_TRACE("turn " + std::to_string(turn) + ", side " + std::to_string(side + 1));
      ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
      clock = &driver_->Session().GetTurnClock();
      const float start = static_cast<float>(turn) * TTurnClock::kTurnLength;
      EXPECT_GT(clock->GetTime(), start) << "the turn waits at its start";
      expectPlaying("as the screen opens");
      for (const bool paused : {true, false}) {
        if (paused) {
          ASSERT_TRUE(harness_.ClickElement("Pause"));
          harness_.Frame();
        }
        harness_.Press('R');
        harness_.Frame();
        EXPECT_EQ(clock->GetTurn(), turn);
        EXPECT_LT(clock->GetTime() - start, 0.1f) << "R from " << (paused ? "a pause" : "the playing turn");
        expectPlaying(paused ? "after R in a pause" : "after R");
      }
      ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
      ASSERT_NO_FATAL_FAILURE(GiveOrdersAndFinish(turn + 1));
    }
  }
}

// Orders turned to from the middle of a playback start from the turn's end,
// the game's scores too, which the turn's events set as it plays: in turn 3
// two units of each side die.
TEST_F(HotSeatPlaybackTest, OrdersFromTheMiddleOfAPlaybackKeepTheScoresOfTheTurnsEnd) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  ASSERT_NO_FATAL_FAILURE(PlayTurnsThrough(2));
  const TWorld& computed = mode_->GetServerBattle().GetWorld();
  const std::vector<float> turnEnd = {computed.GetScore(0), computed.GetScore(1)};
  ASSERT_GT(turnEnd[0] + turnEnd[1], 0.0f) << "nobody scored in the turn";
  for (int32_t side = 0; side < 2; ++side) {
    SCOPED_TRACE("side " + std::to_string(side + 1));
    ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
    harness_.Frame(5);
    harness_.Press('O');
    harness_.Frame(2);
    EXPECT_EQ(driver_->Session().GetGameRecord().GetScores(), turnEnd);
    hot_seat_game::GiveOrders(*driver_, 4);
    harness_.PressSendAndConfirm();
    harness_.Frame(2);
  }
}

// Between two turns the picture stands still: a shot still flying when the
// turn ended is not drawn hanging in the air through the orders, no weapon
// stays lit with its flash, no spark stays lit, and the next playback shows
// the shot flying on.
TEST_F(HotSeatPlaybackTest, TheOrdersShowNoShotHangingInTheAirAndNoFlashLit) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  auto drawnNow = [] {
    std::set<const TVisual*> drawn;
    for (const TVisual* visual : TMapView::Instance()->GetCurrentLayer()->DrawOrder()) {
      if (!visual->IsHidden()) drawn.insert(visual);
    }
    return drawn;
  };
  // The sparks and puffs of the shown battle that are drawn now.
  auto litEffects = [this, &drawnNow](const char* when) {
    const std::set<const TVisual*> drawn = drawnNow();
    const TSpecialEffectList& effects = driver_->Session().GetSpecialEffects();
    int32_t lit = 0;
    for (int32_t i = 0; i < effects.Count(); ++i) {
      const TGameObject* effect = effects.GetAt(i);
      if (effect->IsDestroyed() || effect->GetVisual() == nullptr) continue;
      ++lit;
      EXPECT_EQ(drawn.count(effect->GetVisual()), 0u) << "a spark stays lit " << when;
    }
    return lit;
  };
  int32_t shotsInFlight = 0;
  int32_t firing = 0;
  int32_t sparks = 0;
  for (int32_t turn = 1; turn <= 4; ++turn) {
    for (int32_t side = 0; side < 2; ++side) {
      SCOPED_TRACE("turn " + std::to_string(turn) + ", side " + std::to_string(side));
      ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
      ASSERT_NO_FATAL_FAILURE(PauseAtTheTurnStart());
      sparks += litEffects("at the playback's start");
      const TWorld& atStart = driver_->Session().GetWorld();
      std::map<int32_t, TVector3> flying;
      for (int32_t i = 0; i < atStart.GetProjectiles().Count(); ++i) {
        const TGameObject* shot = atStart.GetProjectiles().GetAt(i);
        if (shot->IsDestroyed()) continue;
        flying[shot->GetId()] = shot->Position();
        EXPECT_EQ(drawnNow().count(shot->GetVisual()), 0u) << "a shot hangs in the air before the turn plays";
      }
      ASSERT_TRUE(harness_.ClickElement("Play"));
      harness_.Frame(4);
      const std::set<const TVisual*> playing = drawnNow();
      for (int32_t i = 0; i < atStart.GetProjectiles().Count(); ++i) {
        const TGameObject* shot = atStart.GetProjectiles().GetAt(i);
        const auto before = flying.find(shot->GetId());
        if (before == flying.end() || shot->IsDestroyed()) continue;
        EXPECT_FALSE(shot->Position() == before->second) << "a shot of the turn before stands still";
        EXPECT_EQ(playing.count(shot->GetVisual()), 1u) << "a shot flying on is drawn";
      }
      ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
      harness_.Press('O');
      harness_.Frame(2);
      // The turn that ended the game leads to its end instead of orders.
      if (harness_.ScreenName() != TGameScreen::kScreenName) continue;
      sparks += litEffects("in the orders");
      const std::set<const TVisual*> drawn = drawnNow();
      const TWorld& world = driver_->Session().GetWorld();
      for (int32_t i = 0; i < world.GetProjectiles().Count(); ++i) {
        const TGameObject* shot = world.GetProjectiles().GetAt(i);
        if (shot->IsDestroyed()) continue;
        ++shotsInFlight;
        EXPECT_EQ(drawn.count(shot->GetVisual()), 0u) << "a shot hangs in the air";
      }
      for (int32_t i = 0; i < world.GetUnits().Count(); ++i) {
        const Combatant* unit = world.GetUnits().UnitAt(i);
        if (unit == nullptr || unit->IsDestroyed()) continue;
        if (!unit->GetAnimator().IsInState("Fire")) continue;
        ++firing;
        const auto* body = dynamic_cast<const TVisualSwitch*>(GetVisualPart(unit->GetVisual(), kBodyPart));
        ASSERT_NE(body, nullptr);
        EXPECT_NE(body->GetSelectedIndex(), unit->GetAnimator().GetDisplayState().bodyAnimation)
            << "unit " << unit->GetId() << " is drawn firing, its flash lit";
      }
      hot_seat_game::GiveOrders(*driver_, turn + 1);
      harness_.PressSendAndConfirm();
      harness_.Frame(2);
    }
  }
  EXPECT_GT(shotsInFlight + firing, 0) << "the game never ended a turn with a shot flying or a unit firing";
  EXPECT_GT(sparks, 0) << "the game never ended a turn with a spark lit";
}

// The name of the unit picked with the tab key stands just under its feet,
// where the mouse points at its ground, at each zoom of the view.
TEST_F(HotSeatPlaybackTest, TheSelectedUnitsNameStandsUnderItsFeetAtEachZoom) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  harness_.Press('O');
  harness_.Frame(2);
  for (const float zoom : {1.0f, 0.5f}) {
    SCOPED_TRACE(zoom);
    if (zoom < 1.0f) {
      ASSERT_TRUE(harness_.ClickElement("ZoomOut"));
      harness_.MoveMouse(300, 300);
      harness_.Frame(2);
    }
    ASSERT_FLOAT_EQ(TMapView::Instance()->GetZoom(), zoom);
    harness_.Press(platform::VK_TAB);
    harness_.Frame(2);
    Combatant* unit = driver_->Session().GetCombatantList().GetSelected();
    ASSERT_NE(unit, nullptr);
    // The deployment screen names the units; the script's deployment does not.
    unit->SetName("Abel");
    harness_.Frame(2);
    const TText* name = nullptr;
    TScreen& screen = harness_.Screen();
    for (std::size_t i = 0; i < screen.ChildCount() && name == nullptr; ++i) {
      const auto* text = dynamic_cast<const TText*>(screen.ChildAt(i));
      if (text != nullptr && !text->IsHidden() && text->GetText() == unit->GetName()) name = text;
    }
    ASSERT_NE(name, nullptr) << "no name under the unit";
    const auto [footX, footY] = ScreenHarness::DisplayPointOf(unit->Position());
    EXPECT_NEAR(name->ScreenPosition().x, static_cast<float>(footX), 2.0f);
    EXPECT_GE(name->ScreenPosition().y, static_cast<float>(footY));
    EXPECT_LE(name->ScreenPosition().y, static_cast<float>(footY) + 16.0f);
  }
}

// A hot-seat game as a player sees it on each display: the map's own
// pictures are drawn.
class HotSeatOnDisplayTest : public HotSeatPlaybackTest, public ::testing::WithParamInterface<const char*> {
 protected:
  HotSeatOnDisplayTest() : HotSeatPlaybackTest(Setup(GetParam())) {}
  static testing_screens::HarnessSetup Setup(const char* display) {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.harnessPictures = false;
    setup.userSettings += std::string("  DisplayType = ") + display + "\n";
    return setup;
  }

  // The view pixels the visual's pictures cover in the last frame, as
  // left, top, right, bottom (right and bottom included); searched within
  // `reach` of the point.
  static std::array<int32_t, 4> DrawnBox(const TVisual& visual, std::pair<int32_t, int32_t> near, int32_t reach) {
    std::array<int32_t, 4> box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = near.second - reach; y <= near.second + reach; ++y) {
      for (int32_t x = near.first - reach; x <= near.first + reach; ++x) {
        if (visual.DrawnOver(x, y) == 0) continue;
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
    return box;
  }
};

// The name of the unit picked with the tab key stands centred under the
// unit's picture as the display draws it, at each zoom the display's zoom
// buttons reach (the 2D display has two).
TEST_P(HotSeatOnDisplayTest, TheSelectedUnitsNameStandsCentredUnderItsPictureAtEachZoom) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploy());
  ASSERT_NO_FATAL_FAILURE(ContinueToPlayback());
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  harness_.Press('O');
  harness_.Frame(2);
  const bool threeD = std::string(GetParam()) == "DD8_3D";
  const std::vector<float> zooms = threeD ? std::vector<float>{1.0f, 0.5f, 2.0f} : std::vector<float>{1.0f, 0.5f};
  for (const float zoom : zooms) {
    SCOPED_TRACE(zoom);
    harness_.Press('Z');
    harness_.Frame();
    for (int32_t click = 0; click < 8 && TMapView::Instance()->GetZoom() != zoom; ++click) {
      ASSERT_TRUE(harness_.ClickElement(zoom < 1.0f ? "ZoomOut" : "ZoomIn"));
      harness_.Frame();
    }
    ASSERT_FLOAT_EQ(TMapView::Instance()->GetZoom(), zoom);
    harness_.MoveMouse(2, 2);
    harness_.Press(platform::VK_TAB);
    harness_.Frame(2);
    Combatant* unit = driver_->Session().GetCombatantList().GetSelected();
    ASSERT_NE(unit, nullptr);
    // The deployment screen names the units; the script's deployment does not.
    unit->SetName("Abel");
    harness_.Frame(2);
    const testing_fonts::DrawnText* name = nullptr;
    for (const testing_fonts::DrawnText& drawn : harness_.DrawnRuns()) {
      if (drawn.text == "Abel") name = &drawn;
    }
    ASSERT_NE(name, nullptr) << "no name drawn";
    const TText* label = nullptr;
    TScreen& screen = harness_.Screen();
    for (std::size_t i = 0; i < screen.ChildCount() && label == nullptr; ++i) {
      const auto* text = dynamic_cast<const TText*>(screen.ChildAt(i));
      if (text != nullptr && !text->IsHidden() && text->GetText() == "Abel") label = text;
    }
    ASSERT_NE(label, nullptr);
    const std::array<int32_t, 4> picture =
        DrawnBox(*unit->GetVisual(), ScreenHarness::DisplayPointOf(unit->Position()), static_cast<int32_t>(80 * zoom));
    ASSERT_LE(picture[0], picture[2]) << "the unit is not drawn near its place";
    const float pictureMiddle = 0.5f * static_cast<float>(picture[0] + picture[2] + 1);
    EXPECT_NEAR(name->x + 0.5f * label->GetWidth(), pictureMiddle, 4.0f)
        << "the name is drawn from " << name->x << ", " << label->GetWidth() << " wide; the unit from " << picture[0]
        << " to " << picture[2];
    EXPECT_GT(name->y, 0.5f * static_cast<float>(picture[1] + picture[3])) << "the name stands over the unit's middle";
    EXPECT_LT(name->y, static_cast<float>(picture[3]) + 24.0f) << "the name stands far below the unit";
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, HotSeatOnDisplayTest, ::testing::Values("DIRECTDRAW_2D", "DD8_3D"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "DD8_3D" ? std::string("Display3D") : std::string("Display2D");
                         });

}  // namespace
